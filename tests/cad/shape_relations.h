// Every relation between shapes (group, members, link lines held, link-line ends) named by
// shape number instead of list position, so that a drawing can be compared across a change
// that moves shapes in the list or removes some.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyLinkLine.h"

namespace dduv::testing {

struct TShapeRelations {
    int Parent = -1;
    std::vector<int> Children, LinkLines;
    int Start = -1, StartLink = -1, End = -1, EndLink = -1;   // link lines only
    friend bool operator==(const TShapeRelations&, const TShapeRelations&) = default;
};
using TDrawingRelations = std::map<int, TShapeRelations>;   // by shape number

// The number of the shape at Position: -1 for none (a negative position), -2 for a position
// that names no shape, so that a dangling reference shows.
inline int NumberAt(const TDeDUV& Cad, int Position) {
    if (Position < 0) return -1;
    const TMyShape* s = Cad.ShapeAt(Position);
    return s ? s->ShapeNo() : -2;
}

inline TDrawingRelations RelationsOf(const TDeDUV& Cad) {
    TDrawingRelations all;
    for (const TMyShape* s : Cad.Shapes()) {
        TShapeRelations& r = all[s->ShapeNo()];
        r.Parent = NumberAt(Cad, s->Parent());
        for (int c : s->Children()) r.Children.push_back(NumberAt(Cad, c));
        for (int l : s->LinkLines()) r.LinkLines.push_back(NumberAt(Cad, l));
        if (const auto* line = dynamic_cast<const TMyLinkLine*>(s)) {
            r.Start = NumberAt(Cad, line->StartShape());
            r.StartLink = line->StartLink();
            r.End = NumberAt(Cad, line->EndShape());
            r.EndLink = line->EndLink();
        }
    }
    return all;
}

// What Before becomes when the shapes numbered in Gone leave the drawing: they go, and so
// does every relation to them (an end attached to one is freed).
inline TDrawingRelations WithoutShapes(TDrawingRelations Before, const std::set<int>& Gone) {
    const auto gone = [&Gone](int n) { return Gone.count(n) != 0; };
    for (int n : Gone) Before.erase(n);
    for (auto& [no, r] : Before) {
        if (gone(r.Parent)) r.Parent = -1;
        std::erase_if(r.Children, gone);
        std::erase_if(r.LinkLines, gone);
        if (gone(r.Start)) r.Start = r.StartLink = -1;
        if (gone(r.End)) r.End = r.EndLink = -1;
    }
    return Before;
}

// The numbers in Before that After no longer holds.
inline std::set<int> Departed(const TDrawingRelations& Before, const TDrawingRelations& After) {
    std::set<int> gone;
    for (const auto& [no, r] : Before)
        if (!After.count(no)) gone.insert(no);
    return gone;
}

// After, restricted to the shapes Before knew (a shape added meanwhile left out).
inline TDrawingRelations Known(const TDrawingRelations& After, const TDrawingRelations& Before) {
    TDrawingRelations known;
    for (const auto& [no, r] : After)
        if (Before.count(no)) known[no] = r;
    return known;
}

// The shape at each list position says it is there.
inline ::testing::AssertionResult PositionsAreIndices(const TDeDUV& Cad) {
    for (int i = 0; i < Cad.ShapeCount(); ++i)
        if (Cad.ShapeAt(i)->Index() != i)
            return ::testing::AssertionFailure() << "the shape at " << i << " says it is at " << Cad.ShapeAt(i)->Index();
    return ::testing::AssertionSuccess();
}

// Readable in a failure message.
inline void PrintTo(const TShapeRelations& r, std::ostream* os) {
    auto list = [os](const std::vector<int>& v) {
        *os << "[";
        for (size_t k = 0; k < v.size(); ++k) *os << (k ? "," : "") << v[k];
        *os << "]";
    };
    *os << "group " << r.Parent << " members ";
    list(r.Children);
    *os << " lines ";
    list(r.LinkLines);
    *os << " ends " << r.Start << "/" << r.StartLink << " " << r.End << "/" << r.EndLink;
}

}  // namespace dduv::testing
