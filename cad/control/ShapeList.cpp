// The shape list: ownership, positions and the one renumbering. Every change tells the
// control (ShapeListChanged) before it returns, so that its index and caches never see a
// list they were not told of.
#include "cad/control/ShapeList.h"

#include <algorithm>
#include <utility>

#include "cad/control/DeDUV.h"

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

void TShapeList::Append(std::unique_ptr<TMyShape> Shape) {
    if (!Shape) return;
    FItems.push_back(std::move(Shape));
    Renumber(FItems.size() - 1);
    FOwner.ShapeListChanged();
}

void TShapeList::Replace(std::vector<std::unique_ptr<TMyShape>> Shapes) {
    TItems gone;
    gone.swap(FItems);
    FItems = std::move(Shapes);
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
    Renumber(0);
    FOwner.ShapeListChanged();
    gone.clear();
}

std::vector<std::unique_ptr<TMyShape>> TShapeList::TakeAll() {
    TItems all;
    all.swap(FItems);
    FOwner.ShapeListChanged();
    return all;
}

bool TShapeList::Remap(const std::vector<int>& NewPositionOf, TMyShape* Follower,
                       std::vector<std::unique_ptr<TMyShape>>& Removed,
                       std::vector<std::pair<int, std::unique_ptr<TMyShape>>> Inserted) {
    const size_t n = FItems.size();
    if (NewPositionOf.size() != n) return false;
    for (const auto& [at, shape] : Inserted)
        if (!shape) return false;
    // The kept and inserted positions must fill 0 .. kept + inserted - 1, each once.
    const size_t kept = static_cast<size_t>(std::count_if(NewPositionOf.begin(), NewPositionOf.end(), [](int v) { return v >= 0; })) +
                        Inserted.size();
    std::vector<char> taken(kept, 0);
    const auto take = [&taken, kept](int v) {
        if (v < 0 || static_cast<size_t>(v) >= kept || taken[static_cast<size_t>(v)]) return false;
        taken[static_cast<size_t>(v)] = 1;
        return true;
    };
    for (int v : NewPositionOf)
        if (v >= 0 && !take(v)) return false;
    for (const auto& [at, shape] : Inserted)
        if (!take(at)) return false;

    // Relations first, while each shape still stands where the map says it stood.
    for (const auto& s : FItems) s->RemapPositions(NewPositionOf);
    if (Follower) Follower->RemapPositions(NewPositionOf);

    TItems moved(kept);
    for (size_t i = 0; i < n; ++i) {
        const int to = NewPositionOf[i];
        if (to < 0) Removed.push_back(std::move(FItems[i]));
        else moved[static_cast<size_t>(to)] = std::move(FItems[i]);
    }
    for (auto& [at, shape] : Inserted) moved[static_cast<size_t>(at)] = std::move(shape);
    FItems.swap(moved);
    Renumber(0);
    FOwner.ShapeListChanged();
    return true;
}

}  // namespace dduv
