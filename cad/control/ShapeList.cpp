// The shape list: ownership, positions and the one renumbering. Every change tells the
// control (ShapeListChanged) before it returns, so that its index and caches never see a
// list they were not told of.
#include "cad/control/ShapeList.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"

namespace dduv {

TShapeList::TShapeList(TDeDUV& Owner) : FOwner(Owner) {}

TShapeList::~TShapeList() {
    // Freed with the list already empty, as TakeAll hands them out.
    TItems gone;
    gone.swap(FItems);
}

void TShapeList::Renumber(size_t From) {
    for (size_t i = From; i < FItems.size(); ++i) FItems[i]->FIndex = static_cast<int>(i);
}

void TShapeList::Added(TMyShape& S) {
    if (!FByNoStale) FByNo.emplace(S.ShapeNo(), &S);
    if (S.IsLinkLine() || !S.LinkLines().empty()) FOneSided = true;
}

TMyShape* TShapeList::FindByNo(int ShapeNo) const {
    if (FByNoStale) {
        FByNo.clear();
        for (const auto& s : FItems) FByNo.emplace(s->ShapeNo(), s.get());   // the first of a repeated number, as a search finds it
        FByNoStale = false;
    }
    const auto it = FByNo.find(ShapeNo);
    if (it != FByNo.end() && it->second->ShapeNo() == ShapeNo) return it->second;
    // Not where the table says: a number written over in place, or none. The list decides.
    for (const auto& s : FItems)
        if (s->ShapeNo() == ShapeNo) {
            FByNoStale = true;
            return s.get();
        }
    if (it != FByNo.end()) FByNoStale = true;
    return nullptr;
}

void TShapeList::Append(std::unique_ptr<TMyShape> Shape) {
    if (!Shape) return;
    FItems.push_back(std::move(Shape));
    Renumber(FItems.size() - 1);
    Added(*FItems.back());
    FOwner.ShapeListChanged();
}

void TShapeList::Replace(std::vector<std::unique_ptr<TMyShape>> Shapes) {
    TItems gone;
    gone.swap(FItems);
    FItems = std::move(Shapes);
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
    Renumber(0);
    FByNo.clear();
    FByNoStale = true;
    FOneSided = std::any_of(FItems.begin(), FItems.end(),
                                [](const auto& s) { return s->IsLinkLine() || !s->LinkLines().empty(); });
    FOwner.ShapeListChanged();
    gone.clear();
}

std::vector<std::unique_ptr<TMyShape>> TShapeList::TakeAll() {
    TItems all;
    all.swap(FItems);
    FByNo.clear();
    FByNoStale = false;
    FOneSided = false;
    FOwner.ShapeListChanged();
    return all;
}

// The shapes that hold a position of the changed part rewrite what they hold. Group and member
// relations always name each other both ways (the loader refuses a drawing where they do not),
// so the shapes before the changed part that hold one are found from the changed part itself.
// Link relations need not, so while the list may hold one every shape follows.
void TShapeList::RemapHolders(const TPositionMap& Map) {
    const int from = Map.From();
    const int n = Count();
    if (from == 0 || FOneSided) {
        for (const auto& s : FItems) s->RemapPositions(Map);
        return;
    }
    std::vector<TMyShape*> before;
    TReachedPositions reached(static_cast<size_t>(from));
    const auto note = [&](int Position) {
        if (Position >= 0 && Position < from && reached.Reach(Position)) before.push_back(FItems[static_cast<size_t>(Position)].get());
    };
    for (int i = from; i < n; ++i) {
        const TMyShape& s = *FItems[static_cast<size_t>(i)];
        note(s.Parent());
        for (int m : s.Children()) note(m);
    }
    for (TMyShape* s : before) s->RemapPositions(Map);
    for (int i = from; i < n; ++i) FItems[static_cast<size_t>(i)]->RemapPositions(Map);
}

bool TShapeList::Remap(const TPositionMap& Map, TMyShape* Follower, std::vector<std::unique_ptr<TMyShape>>& Removed,
                       std::vector<std::pair<int, std::unique_ptr<TMyShape>>> Inserted) {
    const size_t n = FItems.size();
    if (Map.From() < 0 || Map.OldCount() != Count()) return false;
    for (const auto& [at, shape] : Inserted)
        if (!shape) return false;
    const size_t from = static_cast<size_t>(Map.From());
    const std::vector<int>& tail = Map.Tail();
    // The kept and inserted positions must fill from .. kept + inserted - 1, each once.
    const size_t kept = from + static_cast<size_t>(std::count_if(tail.begin(), tail.end(), [](int v) { return v >= 0; })) +
                        Inserted.size();
    std::vector<char> taken(kept - from, 0);
    const auto take = [&taken, from, kept](int v) {
        if (v < static_cast<int>(from) || static_cast<size_t>(v) >= kept || taken[static_cast<size_t>(v) - from]) return false;
        taken[static_cast<size_t>(v) - from] = 1;
        return true;
    };
    for (int v : tail)
        if (v >= 0 && !take(v)) return false;
    for (const auto& [at, shape] : Inserted)
        if (!take(at)) return false;

    // Relations first, while each shape still stands where the map says it stood.
    RemapHolders(Map);
    if (Follower) Follower->RemapPositions(Map);

    TItems moved(kept - from);
    for (size_t i = from; i < n; ++i) {
        const int to = tail[i - from];
        if (to >= 0) {
            moved[static_cast<size_t>(to) - from] = std::move(FItems[i]);
            continue;
        }
        TMyShape* s = FItems[i].get();
        if (const auto it = FByNo.find(s->ShapeNo()); it != FByNo.end() && it->second == s) FByNo.erase(it);
        else FByNoStale = true;   // filed under a number it no longer has
        Removed.push_back(std::move(FItems[i]));
    }
    for (auto& [at, shape] : Inserted) {
        // Blank until the caller writes them: filed once they have their numbers.
        FByNoStale = true;
        if (shape->IsLinkLine()) FOneSided = true;
        moved[static_cast<size_t>(at) - from] = std::move(shape);
    }
    FItems.resize(from);
    FItems.insert(FItems.end(), std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    Renumber(from);
    FOwner.ShapeListChanged();
    return true;
}

}  // namespace dduv
