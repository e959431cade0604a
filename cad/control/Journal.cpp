// The undo journal: snapshots of the shapes concerned by each action, bounded
// by UndoRedoSize actions (not entries), the oldest action dropped first.
#include <algorithm>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/ShapeFactory.h"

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

std::unique_ptr<TMyShape> TDeDUV::JournalCopyOf(const TMyShape& S) {
    std::unique_ptr<TMyShape> copy = CreateShapeByClassName(S.ClassName(), this);
    if (!copy) return nullptr;
    copy->AssignShape(S);
    copy->FLinkLines.clear();
    return copy;
}

TMyShape* TJournalCopy::TSource::Get() {
    if (Shape) {
        Copy = Owner->JournalCopyOf(*Shape);
        Shape = nullptr;
    }
    return Copy.get();
}

// The undo step's entry for S when the action being recorded took it, with no journal copy
// waiting on it yet.
TUndoShape* TDeDUV::TakenNow(const TMyShape& S) {
    TUndoCapture* c = FCapture.get();
    if (!c || c->JournalFromEntry == SIZE_MAX) return nullptr;
    const auto it = c->Captured.find(&S);
    if (it == c->Captured.end() || it->second < c->JournalFromEntry) return nullptr;
    TUndoShape& e = c->Before.Shapes[it->second];
    return e.Copy && !e.Journal ? &e : nullptr;
}

bool TDeDUV::RecordShapeCopy(TMyShape* S, std::vector<TSavedShape>& Entries, const std::string& AAction) {
    TSavedShape entry;
    if (FCapture && FCapture->DeferJournal && !S->FLocked && ShapeAt(S->FIndex) == S) {
        // S is about to leave the list: the copy is made from the object the undo step keeps
        // (see JournalCopy.h).
        const std::string kind = S->ClassName();
        const auto kinds = ShapeKinds();
        if (std::none_of(kinds.begin(), kinds.end(), [&kind](const TShapeKind& k) { return kind == k.ClassName; }))
            return false;   // a kind the control cannot copy
        entry.Shape = TJournalCopy(std::make_shared<TJournalCopy::TSource>(*S, *this));
    } else if (TUndoShape* taken = TakenNow(*S)) {
        // The undo step took S just now: the copy is made from the step's copy when first read.
        taken->Journal = std::make_shared<TJournalCopy::TSource>(*taken->Copy, *this);
        entry.Shape = TJournalCopy(taken->Journal);
    } else {
        std::unique_ptr<TMyShape> copy = JournalCopyOf(*S);
        if (!copy) return false;   // a kind the control cannot copy
        entry.Shape = TJournalCopy(std::move(copy));
    }
    entry.Name = S->Name().substr(0, kMaxJournalName);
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
    const size_t taking = FCapture ? FCapture->Before.Shapes.size() : 0;
    NoteRecordedAction(AShapes, AAction);
    if (!KeepCopies) return false;
    // The copies are made first: an action is kept whole or not at all, and a copy that
    // cannot be made costs no older action its place. As long as the list has not changed yet
    // in this step (the undo step's objects then hold the positions the copies want), the
    // copies are made when first read: those of shapes a deletion takes out of the list from
    // the objects the undo step keeps, those of shapes the undo step took for this action
    // from its copies of them.
    std::vector<TSavedShape> entries;
    TUndoCapture* c = FCapture.get();
    const bool lazy = c && !Then && !c->Remapped && !FReplaying;
    if (c) {
        c->DeferJournal = lazy && AAction == "ACT_DELETE";
        c->JournalFromEntry = lazy ? taking : SIZE_MAX;
    }
    const bool complete = AShapes.empty() || CopiesForAction(AShapes, AAction, entries);
    if (c) {
        c->DeferJournal = false;
        c->JournalFromEntry = SIZE_MAX;
    }
    if (!complete) return false;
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
        // A copy waiting for a shape still in the list waits for it to leave (NoteRemap).
        if (const auto& d = e.Shape.Deferred(); c && d && d->From() && ShapeAt(d->From()->FIndex) == d->From())
            c->JournalToMake.push_back(d);
        FJournal.push_back(std::move(e));
    }
    return true;
}

}  // namespace dduv
