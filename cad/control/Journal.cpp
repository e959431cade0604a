// The undo journal: snapshots of the shapes concerned by each action, bounded
// by UndoRedoSize actions (not entries), the oldest action dropped first.
#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"

namespace dduv {

namespace {
constexpr size_t kMaxJournalName = 255;
}

void TDeDUV::SetUndoRedoSize(unsigned char v) {
    if (v == FUndoRedoSize) return;
    FUndoRedoSize = v;
    TrimJournal(v);
    const size_t had = FUndoSteps.size();
    TrimUndoHistory();
    if (FUndoSteps.size() != had) UndoHistoryChanged();
}

void TDeDUV::ClearJournal() { FJournal.clear(); }

bool TDeDUV::RecordShapeCopy(TMyShape* S, std::vector<TSavedShape>& Entries, const std::string& AAction) {
    std::unique_ptr<TMyShape> copy = CreateShapeByClassName(S->ClassName(), this);
    if (!copy) return false;   // a kind the control cannot copy
    copy->AssignShape(*S);
    copy->FLinkLines.clear();
    TSavedShape entry;
    entry.Name = S->Name().substr(0, kMaxJournalName);
    entry.Shape = std::move(copy);
    entry.Action = AAction;
    Entries.push_back(std::move(entry));
    return true;
}

// A shape, then all its members (a group before its members), each once.
bool TDeDUV::RecordTree(TMyShape* S, std::vector<TSavedShape>& Entries, const std::string& AAction) {
    bool complete = true;
    WalkShapeTree(*this, *S, TTreeOrder::ShapeFirst, [&](TMyShape& m) {
        complete = complete && RecordShapeCopy(&m, Entries, AAction);
    });
    return complete;
}

void TDeDUV::DropOldestAction() {
    const int oldest = FJournal.front().ActionNo;
    size_t n = 0;
    while (n < FJournal.size() && FJournal[n].ActionNo == oldest) ++n;
    FJournal.erase(FJournal.begin(), FJournal.begin() + static_cast<std::ptrdiff_t>(n));
    for (TSavedShape& e : FJournal) --e.ActionNo;
}

// Keeps the UndoRedoSize newest actions.
void TDeDUV::TrimJournal(int KeepActions) {
    if (KeepActions <= 0) {
        ClearJournal();
        return;
    }
    while (!FJournal.empty() && FJournal.back().ActionNo >= KeepActions) DropOldestAction();
}

bool TDeDUV::CopiesForAction(const std::vector<TMyShape*>& AShapes, const std::string& AAction,
                             std::vector<TSavedShape>& Entries) {
    bool complete = true;
    if (AAction == "ACT_ADD") {
        for (auto it = AShapes.rbegin(); it != AShapes.rend(); ++it)
            if (*it) complete = complete && RecordShapeCopy(*it, Entries, AAction);
    } else if (AAction == "ACT_CHANGE" || AAction == "ACT_DELETE" || AAction == "ACT_ALIGN" ||
               AAction == "ACT_DISTRIBUTE") {
        for (auto it = AShapes.rbegin(); it != AShapes.rend(); ++it)
            if (*it) complete = complete && RecordTree(*it, Entries, AAction);
    } else if (AAction == "ACT_UNGROUP") {
        if (TMyShape* g = AShapes.front())
            ForEachMember(*this, *g, [&](TMyShape& m) { complete = complete && RecordShapeCopy(&m, Entries, AAction); });
    } else if (AAction == "ACT_GROUP" || AAction == "ACT_BRINGTOFRONT" || AAction == "ACT_BRINGTOFRONTBYSTEP" ||
               AAction == "ACT_SENDTOBACK" || AAction == "ACT_SENDTOBACKBYSTEP") {
        if (AShapes.front()) complete = RecordShapeCopy(AShapes.front(), Entries, AAction);
    }
    return complete;
}

bool TDeDUV::RecordAction(const std::vector<TMyShape*>& AShapes, const std::string& AAction) {
    return RecordActionAt(AShapes, AAction, nullptr, true);
}

bool TDeDUV::RecordActionAt(const std::vector<TMyShape*>& AShapes, const std::string& AAction, const TPositionMap* Then,
                            bool KeepCopies) {
    if (FUndoRedoSize == 0) return false;
    NoteRecordedAction(AShapes, AAction);
    if (!KeepCopies) return false;
    // The copies are made first: an action is kept whole or not at all, and a copy that
    // cannot be made costs no older action its place.
    std::vector<TSavedShape> entries;
    if (!AShapes.empty() && !CopiesForAction(AShapes, AAction, entries)) return false;
    if (Then)
        for (TSavedShape& e : entries) {
            e.Shape->RemapPositions(*Then);
            e.Shape->FIndex = Then->NewPosition(e.Shape->FIndex);
        }
    TrimJournal(FUndoRedoSize - 1);
    if (AShapes.empty()) return false;
    const int n = (FJournal.empty() ? -1 : FJournal.back().ActionNo) + 1;
    for (TSavedShape& e : entries) {
        e.ActionNo = n;
        FJournal.push_back(std::move(e));
    }
    return true;
}

}  // namespace dduv
