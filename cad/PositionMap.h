// TPositionMap: where the shapes of a list go when the list changes. The shape that stood at
// position Old now stands at NewPosition(Old), or has left the list (-1). Positions below
// From() keep their places, and positions outside the old list (negative, or From() plus the
// tail's length and beyond) are left as they are, so a change near the end of a long list is
// described, and followed, by the part from its first change on alone.
//
// The plain map views a vector of new positions (the tail) owned by the caller; a kind of map
// that works its positions out some other way overrides NewPosition.
#pragma once

#include <cstddef>
#include <vector>

namespace dduv {

class TPositionMap {
public:
    // Every position of the list: Map[i] is the new position of the shape at i.
    TPositionMap(const std::vector<int>& Map) : FTail(&Map) {}   // NOLINT: a vector is a map
    // Positions below From stay; Tail[i] is the new position of the shape at From + i.
    TPositionMap(int From, const std::vector<int>& Tail) : FFrom(From), FTail(&Tail) {}
    virtual ~TPositionMap() = default;

    int From() const { return FFrom; }
    // The length of the list the map was made for.
    int OldCount() const { return FFrom + static_cast<int>(FTail->size()); }
    const std::vector<int>& Tail() const { return *FTail; }

    virtual int NewPosition(int Old) const {
        return Old < FFrom || Old >= OldCount() ? Old : (*FTail)[static_cast<std::size_t>(Old - FFrom)];
    }
    // Whether the shape at Old leaves the list.
    bool Leaves(int Old) const { return Old >= 0 && NewPosition(Old) < 0; }

private:
    int FFrom = 0;
    const std::vector<int>* FTail;
};

}  // namespace dduv
