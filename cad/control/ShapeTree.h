// The one walk over group relations. Every operation that reaches a group's members
// (lock, flip, rotate, move, scale, style copy, journal copies, painting, hit tests,
// deletion) goes through WalkShapeTree, and every climb to the outermost group through
// OutermostGroup.
//
// Relations are list positions that a stream or a host can leave in any state: a member
// list may name a position outside the list, repeat a member, or lead back into the
// group itself. The walk skips positions that name no shape and visits each shape at
// most once, so such a list can neither hang the control nor exhaust its stack (the walk
// keeps its own stack instead of recursing).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "cad/control/DeDUV.h"

namespace dduv {

// The list positions (below Count) a walk or a climb has reached: a short list while it is
// small, a bit per list position beyond, so that a small walk never pays for the length of
// the list (walks run once per shape in bulk operations).
class TReachedPositions {
public:
    explicit TReachedPositions(std::size_t Count) : FCount(Count) {}

    // True when Position had not been reached before (it has now).
    bool Reach(int Position) {
        const auto p = static_cast<std::size_t>(Position);
        if (!FDense) {
            if (std::find(FFew.begin(), FFew.end(), Position) != FFew.end()) return false;
            if (FFew.size() < kFew) {
                FFew.push_back(Position);
                return true;
            }
            FDense = true;
            FMany.assign(FCount, false);
            for (int f : FFew) FMany[static_cast<std::size_t>(f)] = true;
        }
        if (FMany[p]) return false;
        FMany[p] = true;
        return true;
    }
    // Whether Position has been reached.
    bool Reached(int Position) const {
        if (!FDense) return std::find(FFew.begin(), FFew.end(), Position) != FFew.end();
        return Position >= 0 && static_cast<std::size_t>(Position) < FCount && FMany[static_cast<std::size_t>(Position)];
    }

private:
    static constexpr std::size_t kFew = 32;
    std::size_t FCount;
    bool FDense = false;
    std::vector<int> FFew;
    std::vector<bool> FMany;
};

enum class TTreeOrder {
    ShapeFirst,     // a shape, then its members (journal copies, rotation, link-point marks)
    MembersFirst,   // the members, then the shape (moving, flipping, drawing, deletion)
};

// Visits Root and every shape below it through FChildren, in member order, each once.
// IntoMembers(shape) says whether the members of a visited shape are walked (a hidden
// shape hides its members); Visit(shape) is called for every shape reached.
template <typename IntoMembersFn, typename VisitFn>
void WalkShapeTree(const TDeDUV& Cad, TMyShape& Root, TTreeOrder Order, IntoMembersFn&& IntoMembers,
                   VisitFn&& Visit) {
    const bool shapeFirst = Order == TTreeOrder::ShapeFirst;
    if (Root.Children().empty()) {   // the common case: no group, nothing to remember
        Visit(Root);
        return;
    }
    TReachedPositions seen(static_cast<std::size_t>(Cad.ShapeCount()));
    if (Cad.ShapeAt(Root.Index()) == &Root) seen.Reach(Root.Index());
    struct Frame {
        TMyShape* Shape;
        size_t Next;
        bool Enter;
    };
    std::vector<Frame> stack;
    if (shapeFirst) Visit(Root);
    stack.push_back({&Root, 0, static_cast<bool>(IntoMembers(Root))});
    while (!stack.empty()) {
        Frame& top = stack.back();
        // The member list is read afresh on each step: a visit may not change relations,
        // but a stale size must never index past the end.
        if (top.Enter && top.Next < top.Shape->Children().size()) {
            const int position = top.Shape->Children()[top.Next++];
            TMyShape* m = Cad.ShapeAt(position);
            if (!m || !seen.Reach(position)) continue;
            if (shapeFirst) Visit(*m);
            const bool enter = static_cast<bool>(IntoMembers(*m));
            stack.push_back({m, 0, enter});   // may move the frames: top is not used after this
            continue;
        }
        TMyShape* done = top.Shape;
        stack.pop_back();
        if (!shapeFirst) Visit(*done);
    }
}

// The whole tree below Root, members always walked.
template <typename VisitFn>
void WalkShapeTree(const TDeDUV& Cad, TMyShape& Root, TTreeOrder Order, VisitFn&& Visit) {
    WalkShapeTree(Cad, Root, Order, [](TMyShape&) { return true; }, Visit);
}

// The direct members of Group, in member order, each once, never Group itself.
template <typename VisitFn>
void ForEachMember(const TDeDUV& Cad, TMyShape& Group, VisitFn&& Visit) {
    WalkShapeTree(Cad, Group, TTreeOrder::ShapeFirst, [&Group](TMyShape& S) { return &S == &Group; },
                  [&](TMyShape& S) {
                      if (&S != &Group) Visit(S);
                  });
}

// The outermost group of Shape, following FParent; a chain that leads back into itself
// ends at the last shape before the repeat.
inline TMyShape* OutermostGroup(const TDeDUV& Cad, TMyShape* Shape) {
    if (!Shape || !Cad.ShapeAt(Shape->Parent())) return Shape;
    TReachedPositions seen(static_cast<std::size_t>(Cad.ShapeCount()));
    if (Cad.ShapeAt(Shape->Index()) == Shape) seen.Reach(Shape->Index());
    while (TMyShape* parent = Cad.ShapeAt(Shape->Parent())) {
        if (!seen.Reach(Shape->Parent())) break;
        Shape = parent;
    }
    return Shape;
}

}  // namespace dduv
