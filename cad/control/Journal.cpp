// The undo journal: snapshots of the shapes concerned by each action, bounded
// by UndoRedoSize actions (not entries), the oldest action dropped first.
#include "cad/control/DeDUV.h"

namespace dduv {

namespace {
constexpr size_t kMaxJournalName = 255;
}

void TDeDUV::SetUndoRedoSize(unsigned char v) {
    if (v == FUndoRedoSize) return;
    FUndoRedoSize = v;
    if (v == 0) ClearJournal();
}

void TDeDUV::ClearJournal() { FJournal.clear(); }

void TDeDUV::RecordShapeCopy(TMyShape* S, int ActionNo, const std::string& AAction) {
    std::unique_ptr<TMyShape> copy = CreateShapeByClassName(S->ClassName(), this);
    if (!copy) return;
    copy->AssignShape(*S);
    copy->FLinkLines.clear();
    TSavedShape entry;
    entry.ActionNo = ActionNo;
    entry.Name = S->Name().substr(0, kMaxJournalName);
    entry.Shape = std::move(copy);
    entry.Action = AAction;
    FJournal.push_back(std::move(entry));
}

// A shape, then all its members recursively (a group before its members).
void TDeDUV::RecordTree(TMyShape* S, int ActionNo, const std::string& AAction) {
    RecordShapeCopy(S, ActionNo, AAction);
    for (int idx : S->FChildren)
        if (TMyShape* m = ShapeAt(idx); m && m != S) RecordTree(m, ActionNo, AAction);
}

void TDeDUV::DropOldestAction() {
    const int oldest = FJournal.front().ActionNo;
    size_t n = 0;
    while (n < FJournal.size() && FJournal[n].ActionNo == oldest) ++n;
    FJournal.erase(FJournal.begin(), FJournal.begin() + static_cast<std::ptrdiff_t>(n));
    for (TSavedShape& e : FJournal) --e.ActionNo;
}

void TDeDUV::RecordAction(const std::vector<TMyShape*>& AShapes, const std::string& AAction) {
    if (FUndoRedoSize == 0) return;
    const int last = FJournal.empty() ? -1 : FJournal.back().ActionNo;
    if (last == FUndoRedoSize - 1) DropOldestAction();
    const int n = (FJournal.empty() ? -1 : FJournal.back().ActionNo) + 1;
    if (AShapes.empty()) return;

    if (AAction == "ACT_ADD") {
        for (auto it = AShapes.rbegin(); it != AShapes.rend(); ++it)
            if (*it) RecordShapeCopy(*it, n, AAction);
    } else if (AAction == "ACT_CHANGE" || AAction == "ACT_DELETE") {
        for (auto it = AShapes.rbegin(); it != AShapes.rend(); ++it)
            if (*it) RecordTree(*it, n, AAction);
    } else if (AAction == "ACT_UNGROUP") {
        if (TMyShape* g = AShapes.front())
            for (int idx : g->FChildren)
                if (TMyShape* m = ShapeAt(idx)) RecordShapeCopy(m, n, AAction);
    } else if (AAction == "ACT_GROUP" || AAction == "ACT_BRINGTOFRONT" || AAction == "ACT_BRINGTOFRONTBYSTEP" ||
               AAction == "ACT_SENDTOBACK" || AAction == "ACT_SENDTOBACKBYSTEP") {
        if (AShapes.front()) RecordShapeCopy(AShapes.front(), n, AAction);
    }
}

}  // namespace dduv
