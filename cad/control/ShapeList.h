// TShapeList: the control's shapes in stacking order, owned. It is the one place that
// appends, removes, moves and renumbers shapes: each shape's FIndex is its position here,
// and every relation between shapes (a group's parent and members, the link lines a shape
// holds, a link line's ends) is a position too. A change of positions goes through Remap,
// which moves the entries and has every shape rewrite the positions it holds through
// TMyShape::RemapPositions, so that each relation keeps naming the same shapes.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "cad/MyTypes.h"
#include "cad/shapes/MyShape.h"

namespace dduv {

class TDeDUV;

class TShapeList {
    using TItems = std::vector<std::unique_ptr<TMyShape>>;

public:
    // Owner hears of every change through its ShapeListChanged.
    explicit TShapeList(TDeDUV& Owner);
    ~TShapeList();
    TShapeList(const TShapeList&) = delete;
    TShapeList& operator=(const TShapeList&) = delete;

    // ---- Reading ----
    int Count() const { return static_cast<int>(FItems.size()); }
    std::size_t size() const { return FItems.size(); }
    // The shape at Position, nil outside the list.
    TMyShape* At(int Position) const {
        return Position >= 0 && Position < Count() ? FItems[static_cast<size_t>(Position)].get() : nullptr;
    }
    // The shape at Position, which must be inside the list.
    TMyShape* operator[](size_t Position) const { return FItems[Position].get(); }

    // Walks the shapes in stacking order as plain pointers.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TMyShape*;
        using difference_type = std::ptrdiff_t;
        using pointer = TMyShape* const*;
        using reference = TMyShape*;
        const_iterator() = default;
        explicit const_iterator(TItems::const_iterator It) : FIt(It) {}
        TMyShape* operator*() const { return FIt->get(); }
        const_iterator& operator++() { ++FIt; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++FIt; return was; }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
    private:
        TItems::const_iterator FIt{};
    };
    const_iterator begin() const { return const_iterator(FItems.begin()); }
    const_iterator end() const { return const_iterator(FItems.end()); }

    // ---- Changing ----
    // Puts Shape on top of the stack at the next position.
    void Append(std::unique_ptr<TMyShape> Shape);
    // Puts Shapes in place of every shape held (which are freed), in their order.
    void Replace(std::vector<std::unique_ptr<TMyShape>> Shapes);
    // Takes every shape out of the list and hands them to the caller, who frees them (the
    // list is empty by then, so nothing a shape's destructor reaches finds a freed one).
    std::vector<std::unique_ptr<TMyShape>> TakeAll();
    // NewPositionOf[i] is where the shape now at position i goes, or -1 when it leaves the
    // list; the positions kept must be 0 up to their count, each once. Every shape held,
    // and Follower (a shape outside the list that refers to it, such as one being drawn),
    // rewrites the positions it holds. The shapes that left are handed back, for the caller
    // to forget before they are freed. False, and nothing changed, for a map that is not one.
    // Inserted shapes take the given positions among the kept ones (kept and inserted then
    // fill 0 up to their count); their own positions are already those of the new list.
    bool Remap(const std::vector<int>& NewPositionOf, TMyShape* Follower,
               std::vector<std::unique_ptr<TMyShape>>& Removed,
               std::vector<std::pair<int, std::unique_ptr<TMyShape>>> Inserted = {});

private:
    void Renumber(size_t From);
    TDeDUV& FOwner;
    TItems FItems;
};

}  // namespace dduv
