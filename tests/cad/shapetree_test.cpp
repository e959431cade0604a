// Group relations as a stream or a host may leave them: member lists that lead back into
// the group, repeat a member or name positions outside the list, parent chains that loop,
// and nesting far deeper than any drawing. Every operation over members must finish,
// reach each shape once and never overflow the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/TestShape.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyLine.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::AppendTestShape;
using dduv::testing::MakeGroup;

namespace {

class ShapeTreeTest : public ::testing::Test {
protected:
    TDeDUV cad;
    TMyShape* G = nullptr;   // a group of A and B whose member list is corrupt
    TMyShape* A = nullptr;
    TMyShape* B = nullptr;

    TMyShape* Line(const std::string& name, float x) {
        return cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpLine, name, {{x, 10}, {x + 20, 30}}, 0, ""));
    }
    void SetUp() override {
        G = Line("G", 10);
        A = Line("A", 50);
        B = Line("B", 90);
        MakeGroup(*G, {A, B});
        // A repeated member, positions outside the list, the group itself, and a member
        // whose own member list leads back to its group.
        TTestAccess::Children(*G).insert(G->Children().end(), {A->Index(), 99, -7, G->Index()});
        TTestAccess::Children(*A) = {G->Index(), A->Index()};
        cad.ClearSelection();
        cad.ClearJournal();
    }
    std::string Order(TMyShape& root, TTreeOrder order) {
        std::string r;
        WalkShapeTree(cad, root, order, [&r](TMyShape& s) { r += s.Name(); });
        return r;
    }
};

TEST_F(ShapeTreeTest, TheWalkReachesEachShapeOnceInTheAskedOrder) {
    EXPECT_EQ(Order(*G, TTreeOrder::ShapeFirst), "GAB");
    EXPECT_EQ(Order(*G, TTreeOrder::MembersFirst), "ABG");
    EXPECT_EQ(Order(*A, TTreeOrder::ShapeFirst), "AGB");   // from a member, the loop leads on to B
    std::string members;
    ForEachMember(cad, *G, [&](TMyShape& s) { members += s.Name(); });
    EXPECT_EQ(members, "AB");
    // A hidden shape can keep its members out of the walk.
    std::string shown;
    WalkShapeTree(cad, *G, TTreeOrder::MembersFirst, [this](TMyShape& s) { return &s != G; },
                  [&](TMyShape& s) { shown += s.Name(); });
    EXPECT_EQ(shown, "G");
    TTestAccess::Children(*B) = {B->Index()};   // a shape listed as its own member
    EXPECT_EQ(Order(*B, TTreeOrder::MembersFirst), "B");
}

TEST_F(ShapeTreeTest, EveryOperationOverMembersActsOnceOnACorruptGroup) {
    const TMyPoint a0 = A->Points()[0];
    cad.MoveTree(G, 5, 0);
    EXPECT_FLOAT_EQ(A->Points()[0].x, a0.x + 5);   // moved once, although listed twice
    cad.FlipShapeHorz(G);
    EXPECT_TRUE(A->IsFlipHorz());   // flipped once: a second flip would undo it
    EXPECT_TRUE(B->IsFlipHorz());
    cad.RotateTree(G, {0, 0}, 0.5);
    G->SetLocked(true);
    EXPECT_TRUE(A->Locked() && B->Locked() && G->Locked());
    G->SetLocked(false);
    G->Pen().SetColor(clRed);
    EXPECT_EQ(A->Pen().Color(), clRed);
    EXPECT_EQ(B->Pen().Color(), clRed);
    // A member whose member list holds its own group passes the style back without looping.
    A->Brush().SetColor(clBlue);
    EXPECT_EQ(G->Brush().Color(), clBlue);

    cad.ClearJournal();
    EXPECT_TRUE(cad.RecordAction({G}, "ACT_CHANGE"));
    std::string names;
    for (const TSavedShape& e : cad.Journal()) names += e.Name;
    EXPECT_EQ(names, "GAB");

    TCanvas& canvas = cad.Canvas();
    EXPECT_FALSE(cad.HitTestShape(canvas, G, {500, 500}));
    cad.Invalidate();
    cad.PaintRect({0, 0, 200, 200});

    // The parent chain loops too: the outermost group is still found, and selecting works.
    TTestAccess::Parent(*G) = A->Index();
    EXPECT_NE(cad.TopGroupOf(B), nullptr);
    EXPECT_EQ(cad.AddToSelection(B), 0);
    TTestAccess::Parent(*G) = -1;
    cad.ClearSelection();

    EXPECT_TRUE(cad.DeleteShape(G->ShapeNo(), true));
    EXPECT_EQ(cad.ShapeCount(), 0);
}

TEST(ShapeTreeDepth, NestingDeeperThanTheStackIsWalkedWithoutRecursion) {
    TDeDUV cad;
    constexpr int kDepth = 200000;
    std::vector<TMyShape*> chain;
    for (int i = 0; i < kDepth; ++i) chain.push_back(AppendTestShape(cad, {{0, 0}, {1, 1}}));
    for (int i = 0; i + 1 < kDepth; ++i) MakeGroup(*chain[static_cast<size_t>(i)], {chain[static_cast<size_t>(i) + 1]});
    cad.MoveTree(chain.front(), 3, 4);
    EXPECT_FLOAT_EQ(chain.back()->Points()[0].x, 3);
    EXPECT_EQ(cad.TopGroupOf(chain.back()), chain.front());
    chain.front()->SetLocked(true);
    EXPECT_TRUE(chain.back()->Locked());
}

TEST(JournalWhole, AnActionWhoseCopyCannotBeMadeIsNotRecordedAtAll) {
    TDeDUV cad;
    cad.SetUndoRedoSize(2);
    TMyShape* line = cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpLine, "L", {{0, 0}, {5, 5}}, 0, ""));
    TMyShape* other = cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpLine, "M", {{0, 0}, {5, 5}}, 0, ""));
    ASSERT_EQ(cad.Journal().size(), 2u);
    // A kind the control has no class name for cannot be copied: the group action that
    // would need its copy is refused whole and costs no older action its place.
    TMyShape* foreign = AppendTestShape(cad, {{1, 1}, {2, 2}});
    MakeGroup(*line, {foreign});
    EXPECT_FALSE(cad.RecordAction({other, line}, "ACT_CHANGE"));
    ASSERT_EQ(cad.Journal().size(), 2u);
    EXPECT_EQ(cad.Journal()[0].Name, "L");
    EXPECT_EQ(cad.Journal()[1].Name, "M");
}

}  // namespace
