// Undo and redo. While an operation runs (between the opening of its TUndoStepScope and the
// end of the outermost one), the step being made takes each shape's state the first time the
// operation is about to change it: through the journal's recording (the shapes an action
// names, with their groups, members and attached link lines), through the relation writers
// (link-line lists and ends, which Changed() does not report) and through the shape list
// (shapes that leave or change their order among the others). New shapes need nothing
// before. When the outermost scope ends, the same shapes are taken as they are after. A
// shape that reports a change without its earlier state having been taken means the step
// cannot be taken back: the history is dropped rather than ever restoring a wrong drawing.
#include <algorithm>
#include <numeric>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyLinkLine.h"

namespace dduv {

namespace {

// The words a menu shows after "Undo " for a step opened by a journal action alone.
std::string LabelOfAction(const std::string& Action) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"ACT_ADD", "Add"},
        {"ACT_CHANGE", "Change"},
        {"ACT_DELETE", "Delete"},
        {"ACT_GROUP", "Group"},
        {"ACT_UNGROUP", "Ungroup"},
        {"ACT_BRINGTOFRONT", "Bring to Front"},
        {"ACT_BRINGTOFRONTBYSTEP", "Bring Forward"},
        {"ACT_SENDTOBACK", "Send to Back"},
        {"ACT_SENDTOBACKBYSTEP", "Send Backward"},
        {"ACT_ALIGN", "Align"},
        {"ACT_DISTRIBUTE", "Distribute"},
    };
    for (const auto& [action, label] : kLabels)
        if (Action == action) return label;
    return "Change";
}

// Positions (old) whose relative order the map keeps: a longest increasing run of their new
// positions. The others are the shapes that moved among the rest.
std::vector<char> KeepingOrder(const std::vector<int>& NewPositionOf) {
    std::vector<int> tails, tailAt, before(NewPositionOf.size(), -1);
    for (size_t i = 0; i < NewPositionOf.size(); ++i) {
        const int v = NewPositionOf[i];
        if (v < 0) continue;
        const auto it = std::lower_bound(tails.begin(), tails.end(), v);
        const size_t k = static_cast<size_t>(it - tails.begin());
        if (k > 0) before[i] = tailAt[k - 1];
        if (it == tails.end()) {
            tails.push_back(v);
            tailAt.push_back(static_cast<int>(i));
        } else {
            *it = v;
            tailAt[k] = static_cast<int>(i);
        }
    }
    std::vector<char> keeps(NewPositionOf.size(), 0);
    for (int i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = before[static_cast<size_t>(i)])
        keeps[static_cast<size_t>(i)] = 1;
    return keeps;
}

bool KeepsOrder(const std::vector<int>& NewPositionOf) {
    int last = -1;
    for (int v : NewPositionOf) {
        if (v < 0) continue;
        if (v < last) return false;
        last = v;
    }
    return true;
}

}  // namespace

TUndoShape& TUndoShape::operator=(TUndoShape&& Other) noexcept {
    if (this == &Other) return *this;
    LetJournalGo();
    ShapeNo = Other.ShapeNo;
    Position = Other.Position;
    Name = std::move(Other.Name);
    Visible = Other.Visible;
    Copy = std::move(Other.Copy);
    Journal = std::move(Other.Journal);
    return *this;
}

void TUndoShape::LetJournalGo() {
    if (Journal && Journal.use_count() > 1) Journal->Get();
    Journal.reset();
}

TUndoStepScope::TUndoStepScope(TDeDUV& Control, const char* Label) : FControl(Control) {
    FControl.BeginUndoStep(Label);
}

TUndoStepScope::~TUndoStepScope() { FControl.EndUndoStep(); }

// ---------------------------------------------------------------- copies

// Everything a drawing file keeps of a shape, From into To (of the same class); positions
// are taken as they are.
void TDeDUV::CopyWholeShape(TMyShape& To, const TMyShape& From) {
    To.AssignShape(From);
    To.FRotateCentre = From.FRotateCentre;
    To.FCaptionShow = From.FCaptionShow;
    To.FVisible = From.FVisible;
    To.FLinkLines = From.FLinkLines;
    if (From.IsLinkLine()) {
        auto& to = static_cast<TMyLinkLine&>(To);
        const auto& from = static_cast<const TMyLinkLine&>(From);
        to.FAutoRoute = from.FAutoRoute;
        to.FHopRadius = from.FHopRadius;
    }
    To.Changed();
}

std::unique_ptr<TMyShape> TDeDUV::SnapshotOf(const TMyShape& S) {
    std::unique_ptr<TMyShape> copy = CreateShapeByClassName(S.ClassName(), this);
    if (copy) CopyWholeShape(*copy, S);
    return copy;
}

void TDeDUV::TakeCounters(TUndoSide& Side) const {
    Side.Count = ShapeCount();
    Side.NextShapeNo = FNextShapeNo;
    Side.NextLayerId = FNextLayerId;
    Side.CurrentLayer = FCurrentLayer;
    Side.Layers = FLayers;
}

// ---------------------------------------------------------------- making a step

void TDeDUV::BeginUndoStep(const char* Label) {
    if (FReplaying) return;
    if (FCapture && FCapture->Implicit) FinishImplicitStep();
    if (!FCapture) {
        FCapture = std::make_unique<TUndoCapture>();
        FCapture->Label = Label ? Label : "";
        TakeCounters(FCapture->Before);
    }
    ++FCapture->Depth;
}

void TDeDUV::EndUndoStep() {
    if (FReplaying || !FCapture || FCapture->Implicit) return;
    if (--FCapture->Depth > 0) return;
    FinishUndoStep();
}

// A journal action recorded outside any operation (a host calling a shape's handle move
// itself) opens a step that lasts until the next operation or question about the history.
void TDeDUV::FinishImplicitStep() const {
    auto* self = const_cast<TDeDUV*>(this);
    if (self->FCapture && self->FCapture->Implicit) self->FinishUndoStep();
}

void TDeDUV::NoteRecordedAction(const std::vector<TMyShape*>& AShapes, const std::string& AAction) {
    if (FReplaying) return;
    if (!FCapture) {
        FCapture = std::make_unique<TUndoCapture>();
        FCapture->Implicit = true;
        TakeCounters(FCapture->Before);
    }
    if (FCapture->Label.empty()) FCapture->Label = LabelOfAction(AAction);
    FCapture->Recorded = true;
    WillChangeWithRelated(AShapes, AAction == "ACT_DELETE");
    for (TMyShape* s : AShapes)
        if (s) FCapture->Concerned.push_back(s->FShapeNo);
}

void TDeDUV::ShapeWillChange(TMyShape* S) {
    TUndoCapture* c = FCapture.get();
    if (!c || FReplaying || !S || ShapeAt(S->FIndex) != S) return;   // not in the list: a copy or a shape being drawn
    if (c->Added.count(S) || c->Captured.count(S)) return;
    TUndoShape entry;
    entry.ShapeNo = S->FShapeNo;
    entry.Name = S->Name();
    entry.Visible = S->FVisible;
    entry.Copy = SnapshotOf(*S);
    if (!entry.Copy) {
        c->Broken = true;
        return;
    }
    entry.Position = S->FIndex;
    if (c->Remapped) {
        // The list has changed since the step began: positions go back to what they were.
        const TPositionMap origin(c->OriginFrom, c->OriginTail);
        entry.Copy->RemapPositions(origin);
        entry.Position = origin.NewPosition(S->FIndex);
    }
    c->Captured.emplace(S, c->Before.Shapes.size());
    c->Before.Shapes.push_back(std::move(entry));
}

// The shapes with their groups, members and attached link lines, and the shapes those link
// lines end on: what moving, changing or deleting them may change. When they are about to be
// deleted, only the shapes of their outermost groups that stay are taken here: the ones that
// leave (each unlocked shape of their trees) the step keeps whole as they leave, with no copy,
// and the shapes whose relations their leaving rewrites (attached link lines, a leaving
// line's ends, groups and members) NoteRemap takes as the list changes.
void TDeDUV::WillChangeWithRelated(const std::vector<TMyShape*>& Shapes, bool Deleting) {
    for (TMyShape* s : Shapes) {
        if (!s || ShapeAt(s->FIndex) != s) continue;
        TReachedPositions leaving(Deleting ? static_cast<size_t>(ShapeCount()) : 0);
        if (Deleting)
            WalkShapeTree(*this, *s, TTreeOrder::MembersFirst, [&leaving](TMyShape& t) {
                if (!t.FLocked) leaving.Reach(t.FIndex);
            });
        const auto take = [&](TMyShape* t) {
            if (t && !(Deleting && ShapeAt(t->FIndex) == t && leaving.Reached(t->FIndex))) ShapeWillChange(t);
        };
        const auto lineAndEnds = [&](int Position) {
            TMyShape* l = ShapeAt(Position);
            if (!l || !l->IsLinkLine()) return;
            take(l);
            take(ShapeAt(static_cast<TMyLinkLine*>(l)->FStartShape));
            take(ShapeAt(static_cast<TMyLinkLine*>(l)->FEndShape));
        };
        TMyShape* top = TopGroupOf(s);
        WalkShapeTree(*this, top ? *top : *s, TTreeOrder::ShapeFirst, [&](TMyShape& t) {
            take(&t);
            if (Deleting) return;
            for (int l : t.FLinkLines) lineAndEnds(l);
            if (t.IsLinkLine()) lineAndEnds(t.FIndex);
        });
    }
}

// S is about to leave the list and the step has not taken it: its entry will hold S itself
// (KeepLeftShapes), with the relations it holds now.
void TDeDUV::KeepLeaving(TMyShape* S) {
    TUndoCapture* c = FCapture.get();
    if (c->Added.count(S) || c->Captured.count(S)) return;
    TUndoShape entry;
    entry.ShapeNo = S->FShapeNo;
    entry.Name = S->Name();
    entry.Visible = S->FVisible;
    entry.Position = S->FIndex;
    if (c->Remapped) entry.Position = TPositionMap(c->OriginFrom, c->OriginTail).NewPosition(S->FIndex);
    TKeptShape kept;
    kept.Shape = S;
    kept.Entry = c->Before.Shapes.size();
    kept.Parent = S->FParent;
    kept.Children = S->FChildren.Get();
    kept.LinkLines = S->FLinkLines.Get();
    if (S->IsLinkLine()) {
        const auto* l = static_cast<const TMyLinkLine*>(S);
        kept.StartShape = l->FStartShape;
        kept.StartLink = l->FStartLink;
        kept.EndShape = l->FEndShape;
        kept.EndLink = l->FEndLink;
    }
    c->Before.Shapes.push_back(std::move(entry));
    c->Keeping.push_back(std::move(kept));
}

// The list has handed over the shapes that left (Gone, in their old order): those the step
// keeps go to their entries with the relations they held put back, as positions of the
// step's beginning; the others stay in Gone to be freed.
void TDeDUV::KeepLeftShapes(std::vector<std::unique_ptr<TMyShape>>& Gone) {
    TUndoCapture* c = FCapture.get();
    if (!c || c->Keeping.empty()) return;
    const bool remapped = c->KeepingOriginFrom >= 0;
    const TPositionMap origin(std::max(c->KeepingOriginFrom, 0), c->KeepingOriginTail);
    size_t k = 0;
    for (auto& g : Gone) {
        if (k == c->Keeping.size() || c->Keeping[k].Shape != g.get()) continue;
        TKeptShape& kept = c->Keeping[k++];
        TMyShape& s = *g;
        s.FParent = kept.Parent;
        s.FChildren = std::move(kept.Children);
        s.FLinkLines = std::move(kept.LinkLines);
        if (s.IsLinkLine()) {
            auto& l = static_cast<TMyLinkLine&>(s);
            l.FStartShape = kept.StartShape;
            l.FStartLink = kept.StartLink;
            l.FEndShape = kept.EndShape;
            l.FEndLink = kept.EndLink;
        }
        if (remapped) s.RemapPositions(origin);
        s.FIndex = c->Before.Shapes[kept.Entry].Position;
        c->Before.Shapes[kept.Entry].Copy = std::move(g);
        c->Before.Shapes[kept.Entry].Journal = std::move(kept.Journal);
    }
    if (k != c->Keeping.size()) c->Broken = true;   // a kept shape the list did not hand over
    c->Keeping.clear();
    c->KeepingOriginTail.clear();
    std::erase(Gone, nullptr);
}

void TDeDUV::NoteAppended(TMyShape* S) {
    TUndoCapture* c = FCapture.get();
    if (!c || FReplaying) return;
    c->Added.insert(S);
    if (c->Remapped) c->OriginTail.push_back(-1);
}

void TDeDUV::NoteChanged(TMyShape* S) {
    TUndoCapture* c = FCapture.get();
    if (!c || FReplaying || ShapeAt(S->FIndex) != S) return;
    if (!c->Added.count(S) && !c->Captured.count(S)) c->Broken = true;
}

// Before the list moves its entries: the shapes that leave, those that hold a relation to
// one of them (which the move rewrites) and those that change their order among the others.
// Only the part of the list from the map's first change on is looked at.
void TDeDUV::NoteRemap(const TPositionMap& Map) {
    TUndoCapture* c = FCapture.get();
    const int n = ShapeCount();
    if (!c || FReplaying || Map.OldCount() != n) {
        MakeWaitingJournalCopies();
        return;
    }
    const int from = Map.From();
    const std::vector<int>& tail = Map.Tail();
    const size_t leaving = static_cast<size_t>(std::count(tail.begin(), tail.end(), -1));
    c->Before.Shapes.reserve(c->Before.Shapes.size() + leaving);
    c->Keeping.reserve(leaving);
    for (int i = from; i < n; ++i)
        if (Map.NewPosition(i) < 0) KeepLeaving(FShapes[static_cast<size_t>(i)]);
    JournalCopiesOfKept();
    // The shapes that stay and hold a relation to one that leaves.
    const auto holder = [this, &Map](int Position) {
        if (!Map.Leaves(Position)) ShapeWillChange(ShapeAt(Position));
    };
    for (int i = from; i < n; ++i) {
        if (Map.NewPosition(i) >= 0) continue;
        TMyShape* s = FShapes[static_cast<size_t>(i)];
        holder(s->FParent);
        for (int m : s->FChildren) holder(m);
        for (int l : s->FLinkLines) holder(l);
        if (s->IsLinkLine()) {
            const auto* l = static_cast<const TMyLinkLine*>(s);
            holder(l->FStartShape);
            holder(l->FEndShape);
        }
    }
    if (!KeepsOrder(tail)) {
        const std::vector<char> keeps = KeepingOrder(tail);
        for (size_t i = 0; i < tail.size(); ++i)
            if (tail[i] >= 0 && !keeps[i]) ShapeWillChange(FShapes[static_cast<size_t>(from) + i]);
    }
    const bool wasRemapped = c->Remapped;
    if (!c->Remapped) {   // nothing has moved yet: every position is where it began
        c->Remapped = true;
        c->OriginFrom = n;
        c->OriginTail.clear();
    }
    // Positions below both firsts stay where they were and where they began.
    const int first = std::min(from, c->OriginFrom);
    const auto originOf = [c](int Position) {
        return Position < c->OriginFrom ? Position : c->OriginTail[static_cast<size_t>(Position - c->OriginFrom)];
    };
    int kept = from;
    for (int v : tail) kept += v >= 0;
    std::vector<int> origin(static_cast<size_t>(kept - first), -1);
    for (int i = first; i < n; ++i) {
        const int to = Map.NewPosition(i);
        if (to >= 0) {
            origin[static_cast<size_t>(to - first)] = originOf(i);
        } else {
            // Gone: the entry taken before stays; the address may be reused by a new shape.
            c->Captured.erase(FShapes[static_cast<size_t>(i)]);
            c->Added.erase(FShapes[static_cast<size_t>(i)]);
        }
    }
    // The kept shapes' relations go back through the map as it stood before this change.
    c->KeepingOriginFrom = -1;
    if (!c->Keeping.empty() && wasRemapped) {
        c->KeepingOriginFrom = c->OriginFrom;
        c->KeepingOriginTail = std::move(c->OriginTail);
    }
    c->OriginFrom = first;
    c->OriginTail = std::move(origin);
}

// The journal copies still waiting for their shapes to leave the list are made now.
void TDeDUV::MakeWaitingJournalCopies() {
    TUndoCapture* c = FCapture.get();
    if (!c) return;
    for (const auto& j : c->JournalToMake) j->Get();
    c->JournalToMake.clear();
}

// Before the list changes: a journal copy waiting for a shape that the step keeps as it
// leaves goes with that shape's entry, to be made from the kept object; any other is made
// now, from the shape as it still is.
void TDeDUV::JournalCopiesOfKept() {
    TUndoCapture* c = FCapture.get();
    if (c->JournalToMake.empty()) return;
    auto& waiting = c->JournalToMake;
    std::erase_if(waiting, [](const auto& j) { return j->From() == nullptr; });
    std::sort(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) { return a->From()->FIndex < b->From()->FIndex; });
    size_t k = 0;
    for (auto& j : waiting) {
        const TMyShape* s = j->From();
        while (k < c->Keeping.size() && c->Keeping[k].Shape->FIndex < s->FIndex) ++k;
        if (k < c->Keeping.size() && c->Keeping[k].Shape == s && !c->Keeping[k].Journal)
            c->Keeping[k].Journal = std::move(j);
        else
            j->Get();
    }
    waiting.clear();
}

void TDeDUV::FinishUndoStep() {
    MakeWaitingJournalCopies();
    std::unique_ptr<TUndoCapture> c = std::move(FCapture);
    if (!c || !c->Recorded || FUndoRedoSize == 0) return;   // nothing journaled: no step
    if (c->Broken) {
        ++FUndoMisses;
        DropUndoHistory();
        return;
    }
    TUndoStep step;
    step.Label = c->Label;
    step.Concerned = std::move(c->Concerned);
    step.Before = std::move(c->Before);
    TakeCounters(step.After);
    const auto takeAfter = [this, &step](const TMyShape* s) {
        TUndoShape entry;
        entry.ShapeNo = s->FShapeNo;
        entry.Position = s->FIndex;
        entry.Name = s->Name();
        entry.Visible = s->FVisible;
        entry.Copy = SnapshotOf(*s);
        step.After.Shapes.push_back(std::move(entry));
    };
    for (const auto& [s, at] : c->Captured) takeAfter(s);
    for (const TMyShape* s : c->Added) takeAfter(s);
    const auto byPosition = [](const TUndoShape& a, const TUndoShape& b) { return a.Position < b.Position; };
    std::sort(step.Before.Shapes.begin(), step.Before.Shapes.end(), byPosition);
    std::sort(step.After.Shapes.begin(), step.After.Shapes.end(), byPosition);
    // The shapes the step did not concern must be the same on both sides.
    if (step.Before.Count - step.Before.Shapes.size() != step.After.Count - step.After.Shapes.size()) {
        ++FUndoMisses;
        DropUndoHistory();
        return;
    }
    FUndoSteps.erase(FUndoSteps.begin() + static_cast<std::ptrdiff_t>(FUndoDone), FUndoSteps.end());
    FUndoSteps.push_back(std::move(step));
    ++FUndoDone;
    TrimUndoHistory();
    UndoHistoryChanged();
}

void TDeDUV::TrimUndoHistory() {
    while (FUndoSteps.size() > FUndoRedoSize) {
        if (FUndoDone > 0) {
            FUndoSteps.pop_front();
            --FUndoDone;
        } else {
            FUndoSteps.pop_back();
        }
    }
}

void TDeDUV::DropUndoHistory() {
    const bool had = !FUndoSteps.empty();
    FUndoSteps.clear();
    FUndoDone = 0;
    if (FCapture) FCapture->Broken = true;
    if (had) UndoHistoryChanged();
}

void TDeDUV::ClearUndoHistory() { DropUndoHistory(); }

void TDeDUV::UndoHistoryChanged() {
    ++FUndoGeneration;
    FireEvent(OnUndoRedoChange, this);
}

// ---------------------------------------------------------------- questions

bool TDeDUV::CanUndo() const {
    FinishImplicitStep();
    return FUndoDone > 0;
}

bool TDeDUV::CanRedo() const {
    FinishImplicitStep();
    return FUndoDone < FUndoSteps.size();
}

std::string TDeDUV::UndoActionName() const {
    return CanUndo() ? "Undo " + FUndoSteps[FUndoDone - 1].Label : std::string();
}

std::string TDeDUV::RedoActionName() const {
    return CanRedo() ? "Redo " + FUndoSteps[FUndoDone].Label : std::string();
}

// ---------------------------------------------------------------- putting a side back

bool TDeDUV::Undo() { return ReplayStep(false); }
bool TDeDUV::Redo() { return ReplayStep(true); }

// Whether the drawing is as Side left it: as many shapes, the step's shapes where it put them.
bool TDeDUV::SideFits(const TUndoSide& Side) const {
    if (ShapeCount() != Side.Count) return false;
    for (const TUndoShape& e : Side.Shapes) {
        const TMyShape* s = ShapeAt(e.Position);
        if (!s || s->FShapeNo != e.ShapeNo || s->ClassName() != e.Copy->ClassName()) return false;
    }
    return true;
}

bool TDeDUV::ReplayStep(bool Forward) {
    FinishImplicitStep();
    if (FCapture || FReplaying) return false;   // not from inside an operation
    if (Forward ? FUndoDone >= FUndoSteps.size() : FUndoDone == 0) return false;
    // A step in progress with the mouse, or a shape being drawn, is given up first.
    if (FMouseIsDown) AbandonMouseStep();
    DropShapeUnderConstruction();
    const size_t at = Forward ? FUndoDone : FUndoDone - 1;
    const std::uint64_t generation = FUndoGeneration;

    // The host hears of the shapes that go before they go; it may change the drawing then,
    // and the step is put back only onto the drawing it left.
    {
        const TUndoStep& step = FUndoSteps[at];
        const TUndoSide& from = Forward ? step.Before : step.After;
        const TUndoSide& to = Forward ? step.After : step.Before;
        if (!SideFits(from)) {
            DropUndoHistory();
            return false;
        }
        if (OnShapeDeleted) {
            std::vector<THeldShape> going;
            std::unordered_set<int> staying;
            for (const TUndoShape& e : to.Shapes) staying.insert(e.ShapeNo);
            for (const TUndoShape& e : from.Shapes)
                if (!staying.count(e.ShapeNo)) going.push_back({e.ShapeNo, e.Position});
            for (const THeldShape& h : going)
                if (TMyShape* s = Refind(h)) FireEvent(OnShapeDeleted, s);
            if (generation != FUndoGeneration || !SideFits(from)) {
                if (generation == FUndoGeneration) DropUndoHistory();
                return false;
            }
        }
    }

    std::vector<THeldShape> arrived;
    {
        const TFlagHold replaying(FReplaying);
        arrived = PutSideBack(FUndoSteps[at], Forward);
    }
    FUndoDone = Forward ? FUndoDone + 1 : FUndoDone - 1;
    FModified = true;

    // The shapes the step concerned become the selection.
    ClearSelection();
    FCurrentShape = nullptr;
    const TUndoStep& step = FUndoSteps[at];
    const TUndoSide& now = Forward ? step.After : step.Before;
    std::unordered_map<int, int> placed;   // shape number -> position, for the step's shapes
    for (const TUndoShape& e : now.Shapes) placed.emplace(e.ShapeNo, e.Position);
    for (int no : step.Concerned) {
        const auto it = placed.find(no);
        TMyShape* s = it == placed.end() ? nullptr : ShapeAt(it->second);
        if (s && s->FShapeNo == no && IsShown(s)) AddToSelection(s);
    }
    Invalidate();
    UndoHistoryChanged();
    if (OnShapeAdded)
        for (const THeldShape& h : arrived)
            if (TMyShape* s = Refind(h)) FireEvent(OnShapeAdded, s, ShapeCount());
    return true;
}

// Rebuilds the list as the side to be put back had it: the shapes the step did not concern
// keep their order and fill the places its shapes leave free; its shapes that exist on both
// sides are written over in place (a host's pointer to them stays good), the others come back
// or go. A shape that comes back is the object the step holds (the very shape that left,
// when the step kept it as it left), and the step keeps a copy of it for the next time.
// Returns the shapes that came back.
std::vector<THeldShape> TDeDUV::PutSideBack(TUndoStep& Step, bool Forward) {
    const TUndoSide& from = Forward ? Step.Before : Step.After;
    TUndoSide& to = Forward ? Step.After : Step.Before;
    const size_t count = static_cast<size_t>(from.Count);
    std::unordered_map<int, int> nowAt;   // shape number -> position now
    std::vector<char> concernedNow(count, 0), takenThen(static_cast<size_t>(to.Count), 0);
    for (const TUndoShape& e : from.Shapes) {
        nowAt.emplace(e.ShapeNo, e.Position);
        concernedNow[static_cast<size_t>(e.Position)] = 1;
    }
    for (const TUndoShape& e : to.Shapes) takenThen[static_cast<size_t>(e.Position)] = 1;

    std::vector<int> newPositionOf(count, -1);
    size_t slot = 0;
    for (size_t i = 0; i < count; ++i) {
        if (concernedNow[i]) continue;
        while (takenThen[slot]) ++slot;
        newPositionOf[i] = static_cast<int>(slot++);
    }
    std::vector<std::pair<int, std::unique_ptr<TMyShape>>> made;
    std::vector<THeldShape> arrived;
    std::vector<char> comesBack(static_cast<size_t>(to.Count), 0);
    for (TUndoShape& e : to.Shapes) {
        const auto it = nowAt.find(e.ShapeNo);
        if (it != nowAt.end()) {
            newPositionOf[static_cast<size_t>(it->second)] = e.Position;
        } else {
            std::unique_ptr<TMyShape> copy = SnapshotOf(*e.Copy);
            if (e.Journal) e.Journal->MakeFrom(*copy);   // the object changes hands, the copy stays
            made.emplace_back(e.Position, std::move(e.Copy));
            e.Copy = std::move(copy);
            comesBack[static_cast<size_t>(e.Position)] = 1;
            arrived.push_back({e.ShapeNo, e.Position});
        }
    }
    bool same = made.empty() && from.Count == to.Count;
    for (size_t i = 0; same && i < count; ++i) same = newPositionOf[i] == static_cast<int>(i);
    if (!same) RemapShapes(newPositionOf, std::move(made));

    for (const TUndoShape& e : to.Shapes) {
        TMyShape* s = ShapeAt(e.Position);
        if (s->Name() != e.Name) s->SetName(e.Name);   // before the caption, which a name may set
        if (!comesBack[static_cast<size_t>(e.Position)]) CopyWholeShape(*s, *e.Copy);
        s->FIndex = e.Position;
        s->FVisible = e.Visible;
        s->Changed();
    }
    FNextShapeNo = to.NextShapeNo;
    FNextLayerId = to.NextLayerId;
    FLayers = to.Layers;
    FCurrentLayer = to.CurrentLayer;
    return arrived;
}

}  // namespace dduv
