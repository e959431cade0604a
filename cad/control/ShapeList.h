// TShapeList: the control's shapes in stacking order, owned. It is the one place that
// appends, removes, moves and renumbers shapes: each shape's FIndex is its position here,
// and every relation between shapes (a group's parent and members, the link lines a shape
// holds, a link line's ends) is a position too. A change of positions goes through Remap,
// which moves the entries and has every shape rewrite the positions it holds through
// TMyShape::RemapPositions, so that each relation keeps naming the same shapes. A change
// costs the part of the list from its first changed position on, plus the shapes that hold a
// relation into that part, so that deleting or adding near the top of the stack stays cheap
// however long the list is.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_map>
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
    // The shape with number ShapeNo, nil when there is none.
    TMyShape* FindByNo(int ShapeNo) const;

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
    // Relations may have been written on one side only (by something other than the
    // control's own operations): every shape follows each change from now on.
    void NoteOneSidedRelations() { FOneSided = true; }
    // Puts Shape on top of the stack at the next position.
    void Append(std::unique_ptr<TMyShape> Shape);
    // Puts Shapes in place of every shape held (which are freed), in their order.
    void Replace(std::vector<std::unique_ptr<TMyShape>> Shapes);
    // Takes every shape out of the list and hands them to the caller, who frees them (the
    // list is empty by then, so nothing a shape's destructor reaches finds a freed one).
    std::vector<std::unique_ptr<TMyShape>> TakeAll();
    // Map says where the shape now at each position goes, or that it leaves the list (it
    // must be made for a list of this length); the positions kept must be 0 up to their
    // count, each once. Every shape that holds a position of the changed part, and Follower
    // (a shape outside the list that refers to it, such as one being drawn), rewrites the
    // positions it holds. The shapes that left are handed back, for the caller to forget
    // before they are freed. False, and nothing changed, for a map that is not one.
    // Inserted shapes take the given positions among the kept ones (kept and inserted then
    // fill 0 up to their count); their own positions are already those of the new list.
    bool Remap(const TPositionMap& Map, TMyShape* Follower, std::vector<std::unique_ptr<TMyShape>>& Removed,
               std::vector<std::pair<int, std::unique_ptr<TMyShape>>> Inserted = {});

private:
    void Renumber(size_t From);
    void Added(TMyShape& S);
    void RemapHolders(const TPositionMap& Map);
    TDeDUV& FOwner;
    TItems FItems;
    // Whether a relation may be written on one side only. Groups and members always name
    // each other both ways; link relations need not (a file may name a line that does not
    // name the shape back), so while this is set every shape follows a change of the list.
    // Set by a link line or a shape listing link lines entering the list, cleared only when
    // the whole list is replaced.
    bool FOneSided = false;
    // Shape numbers to shapes, kept as shapes enter and leave; an entry that no longer
    // answers (a number written over in place) sends the search through the list once and
    // the table is built again.
    mutable std::unordered_map<int, TMyShape*> FByNo;
    mutable bool FByNoStale = false;
};

}  // namespace dduv
