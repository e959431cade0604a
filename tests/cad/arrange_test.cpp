// Arranging: send to back, one step up or down the stacking order (a group moving with its
// members as one block), aligning and distributing the selection's boxes. Each keeps every
// relation on the same shapes and records one journal action.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/TestShape.h"
#include "cad/sample_drawing.h"
#include "cad/shape_relations.h"

using namespace dduv;
using dduv::testing::Connect;
using dduv::testing::MakeGroup;
using dduv::testing::RelationsOf;

namespace {

struct TLeftTop {
    float x, y;
    friend bool operator==(const TLeftTop&, const TLeftTop&) = default;
};
void PrintTo(const TLeftTop& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

// In list order: A (0,0)-(40,40), B (30,30)-(70,70) over A, C (200,0)-(240,40) apart, the
// group G (100,100)-(150,120) of M1 and M2 (appended after them), and the link line L from
// A's link point (40,20) to C's (200,20).
class ArrangeTest : public ::testing::Test {
protected:
    std::unique_ptr<TDeDUV> cad;   // a fresh control for each case of a table
    TMyShape *A, *B, *C, *M1, *M2, *G;
    TMyLinkLine* L;

    void SetUp() override {
        cad = std::make_unique<TDeDUV>();
        cad->SetSnap(false);
        A = Square(0, 0, 40, "A");
        B = Square(30, 30, 40, "B");
        C = Square(200, 0, 40, "C");
        M1 = Square(100, 100, 20, "M1");
        M2 = Square(130, 100, 20, "M2");
        G = dduv::testing::AppendByClass(*cad, "TMyGroup", "G", {{100, 100}, {150, 100}, {150, 120}, {100, 120}});
        MakeGroup(*G, {M1, M2});
        *A->EditLinkPoints() = {{40, 20}};
        *C->EditLinkPoints() = {{200, 20}};
        L = Connect(*cad, "L", A, C, lldsFree, {{40, 20}, {200, 20}});
        cad->ClearJournal();
    }
    TMyShape* Square(float x, float y, float side, const std::string& name) {
        const int no = cad->AddShapeByCode(cad.get(), SpPolygon, name,
                                           {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, 0, "");
        return cad->FindShapeByNo(no);
    }
    void Select(std::initializer_list<TMyShape*> shapes) {
        cad->ClearSelection();
        for (TMyShape* s : shapes) cad->AddToSelection(s);
    }
    std::string Order() const {
        std::string names;
        for (const TMyShape* s : cad->Shapes()) names += (names.empty() ? "" : " ") + s->Name();
        return names;
    }
    static TLeftTop LeftTop(const TMyShape* s) {
        TMyPoint p;
        s->GetTopLeft(p);
        return {p.x, p.y};
    }
    // The names of the last action's copies and the action's name; empty when none.
    std::pair<std::string, std::set<std::string>> LastAction() const {
        const auto& j = cad->Journal();
        if (j.empty()) return {};
        std::set<std::string> names;
        for (const TSavedShape& e : j)
            if (e.ActionNo == j.back().ActionNo) names.insert(e.Name);
        return {j.back().Action, names};
    }
    // The link line still runs from A's link point to C's.
    void ExpectLinkLineOnItsEnds() const {
        EXPECT_EQ(L->Points().front().x, A->LinkPoints()[0].x);
        EXPECT_EQ(L->Points().front().y, A->LinkPoints()[0].y);
        EXPECT_EQ(L->Points().back().x, C->LinkPoints()[0].x);
        EXPECT_EQ(L->Points().back().y, C->LinkPoints()[0].y);
    }
};

TEST_F(ArrangeTest, SendToBackSinksBelowEveryTopLevelShapeAndLeavesMembersInPlace) {
    struct Case {
        const char* shape;
        const char* order;
    };
    for (const Case& c : {Case{"C", "C A B M1 M2 G L"}, Case{"G", "G A B M1 M2 C L"}, Case{"L", "L A B M1 M2 C G"},
                          Case{"A", "A B C M1 M2 G L"}}) {
        SCOPED_TRACE(c.shape);
        SetUp();
        const auto relations = RelationsOf(*cad);
        cad->SendToBack(cad->FindShapeByName(c.shape), true);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(RelationsOf(*cad), relations);
        // Recorded after the move, even when the shape was already at the back.
        EXPECT_EQ(cad->Journal().size(), 1u);
        EXPECT_EQ(LastAction().first, "ACT_SENDTOBACK");
        EXPECT_EQ(cad->Journal().back().Shape->Index(), 0);
    }
    cad->SendToBack(nullptr, true);
    cad->SendToBack(A, false);
    EXPECT_EQ(cad->Journal().size(), 1u);
}

TEST_F(ArrangeTest, OneStepPassesTheNextOverlappingShapeElseOnePositionGroupsAsABlock) {
    struct Case {
        const char* name;
        std::vector<const char*> selection;
        bool forward;
        const char* order;   // empty: nothing moves
    };
    const Case cases[] = {
        {"overlapping neighbour above", {"A"}, true, "B A C M1 M2 G L"},
        {"nothing above overlaps: one place", {"B"}, true, "A C B M1 M2 G L"},
        {"past a group block to the overlapping shape", {"L"}, false, "A B L C M1 M2 G"},
        {"group up past the line", {"G"}, true, "A B C L M1 M2 G"},
        {"group down one place, members with it", {"M1"}, false, "A B M1 M2 G C L"},
        {"two selected keep their order", {"A", "B"}, true, "C A B M1 M2 G L"},
        {"two selected downwards", {"C", "G"}, false, "A C M1 M2 G B L"},
        {"topmost cannot rise", {"L"}, true, ""},
        {"bottommost cannot sink", {"A"}, false, ""},
        {"selected shapes do not pass each other", {"B", "C", "G", "L"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cad->ClearSelection();
        for (const char* n : c.selection) cad->AddToSelection(cad->FindShapeByName(n));
        const std::string before = Order();
        const auto relations = RelationsOf(*cad);
        const bool moved = c.forward ? cad->BringForwardOneStep() : cad->SendBackwardOneStep();
        EXPECT_EQ(moved, *c.order != 0);
        EXPECT_EQ(Order(), *c.order ? c.order : before);
        EXPECT_EQ(RelationsOf(*cad), relations);
        for (size_t i = 0; i < cad->Shapes().size(); ++i)
            EXPECT_EQ(cad->ShapeAt(static_cast<int>(i))->Index(), static_cast<int>(i));
        if (moved) {
            EXPECT_EQ(cad->Journal().size(), 1u);
            EXPECT_EQ(LastAction().first, c.forward ? "ACT_BRINGTOFRONTBYSTEP" : "ACT_SENDTOBACKBYSTEP");
        } else {
            EXPECT_TRUE(cad->Journal().empty());
        }
    }
}

TEST_F(ArrangeTest, AlignToTheSelectionsBoundsMovesGroupsWithMembersAndReroutes) {
    // Bounds of A, C and G: (0,0)-(240,120). The link line is selected too but follows its ends.
    struct Case {
        TAlign align;
        TLeftTop a, c, g;
    };
    const Case cases[] = {
        {TAlign::Left, {0, 0}, {0, 0}, {0, 100}},        {TAlign::Centre, {100, 0}, {100, 0}, {95, 100}},
        {TAlign::Right, {200, 0}, {200, 0}, {190, 100}}, {TAlign::Top, {0, 0}, {200, 0}, {100, 0}},
        {TAlign::Middle, {0, 40}, {200, 40}, {100, 50}}, {TAlign::Bottom, {0, 80}, {200, 80}, {100, 100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.align));
        SetUp();
        Select({A, C, G, L});
        const std::string order = Order();
        const auto relations = RelationsOf(*cad);
        const TLeftTop g0 = LeftTop(G), m0 = LeftTop(M2);
        ASSERT_TRUE(cad->AlignSelection(k.align));
        EXPECT_EQ(LeftTop(A), k.a);
        EXPECT_EQ(LeftTop(C), k.c);
        EXPECT_EQ(LeftTop(G), k.g);
        EXPECT_EQ(LeftTop(M2), (TLeftTop{m0.x + k.g.x - g0.x, m0.y + k.g.y - g0.y}));
        ExpectLinkLineOnItsEnds();
        EXPECT_EQ(Order(), order);
        EXPECT_EQ(RelationsOf(*cad), relations);
        // One action holding the shapes as they were, groups with their members.
        EXPECT_EQ(LastAction(),
                  (std::pair<std::string, std::set<std::string>>{"ACT_ALIGN", {"A", "C", "G", "M1", "M2"}}));
        EXPECT_EQ(cad->Journal().size(), 5u);
    }
}

TEST_F(ArrangeTest, AlignLeavesLockedShapesWhereTheyAreAndNeedsTwoBoxes) {
    C->SetLocked(true);
    Select({A, C});
    ASSERT_TRUE(cad->AlignSelection(TAlign::Right));
    EXPECT_EQ(LeftTop(C), (TLeftTop{200, 0}));
    EXPECT_EQ(LeftTop(A), (TLeftTop{200, 0}));
    EXPECT_EQ(LastAction().second, std::set<std::string>{"A"});

    cad->ClearJournal();
    Select({C});
    EXPECT_FALSE(cad->AlignSelection(TAlign::Left));   // one box: nothing to align to
    Select({A, L});
    EXPECT_FALSE(cad->AlignSelection(TAlign::Left));   // a link line takes no part
    A->SetLocked(true);
    Select({A, C});
    EXPECT_FALSE(cad->AlignSelection(TAlign::Left));   // nothing can move
    EXPECT_TRUE(cad->Journal().empty());
}

TEST_F(ArrangeTest, DistributeMakesEqualGapsWithTheEndsFixed) {
    struct Case {
        bool horizontal;
        std::vector<const char*> selection;
        TLeftTop a, c, g;
    };
    // Across: A 0..40, G 100..150, C 200..240: gaps of 55, G moves to 95. Down, by centre
    // A and C (20, tied: selection order) then G (110): the ends A and G stay, C gets gaps of 10.
    for (const Case& k : {Case{true, {"A", "G", "C"}, {0, 0}, {200, 0}, {95, 100}},
                          Case{false, {"G", "A", "C"}, {0, 0}, {200, 50}, {100, 100}}}) {
        SCOPED_TRACE(k.horizontal);
        SetUp();
        cad->ClearSelection();
        for (const char* n : k.selection) cad->AddToSelection(cad->FindShapeByName(n));
        const auto relations = RelationsOf(*cad);
        ASSERT_TRUE(cad->DistributeSelection(k.horizontal));
        EXPECT_EQ(LeftTop(A), k.a);
        EXPECT_EQ(LeftTop(C), k.c);
        EXPECT_EQ(LeftTop(G), k.g);
        ExpectLinkLineOnItsEnds();
        EXPECT_EQ(RelationsOf(*cad), relations);
        EXPECT_EQ(cad->Journal().size(), k.horizontal ? 3u : 1u);   // G with its members, or C
        EXPECT_EQ(LastAction().first, "ACT_DISTRIBUTE");
    }
    SetUp();
    Select({A, C});
    EXPECT_FALSE(cad->DistributeSelection(true));
    Select({A, G, C});
    G->SetLocked(true);
    EXPECT_FALSE(cad->DistributeSelection(true));
    EXPECT_TRUE(cad->Journal().empty());
}

}  // namespace
