// The shape list's one renumbering: a map that is not a map of the list's positions is
// refused and changes nothing; a good one moves the entries, hands back those that leave and
// has every shape, and a shape outside the list that follows it, name the same shapes after.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/TestShape.h"
#include "cad/shape_relations.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"

using namespace dduv;
using namespace dduv::testing;

namespace {

class ShapeListTest : public ::testing::Test {
protected:
    void SetUp() override {
        cad.SetUndoRedoSize(0);
        // A (two link points) and B, a junction J, lines A -> J and J -> B, and a group G of A and B.
        a = Box(10, 10);
        a->AddLinkPoint({30, 10});
        a->AddLinkPoint({30, 30});
        b = Box(100, 10);
        b->AddLinkPoint({100, 20});
        std::unique_ptr<TMyShape> made = cad.CreateShapeForTool(SpLineLinkLine);
        made->AddPoint({60, 60});
        EXPECT_TRUE(cad.AppendShape(made.get(), false, false));
        j = made.release();
        aj = Link(a, 1, j, 0);
        jb = Link(j, 0, b, 0);
        g = Box(0, 0);
        MakeGroup(*g, {a, b});
        cad.ClearSelection();
        TTestAccess::CurrentShape(cad) = nullptr;   // the list is remapped behind the control's back
    }

    TMyShape* Box(float x, float y) {
        const int no = cad.AddShapeByCode(&cad, SpRectangle, "", {{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}}, 0, "");
        return cad.FindShapeByNo(no);
    }

    TMyLinkLine* Link(TMyShape* From, int FromLink, TMyShape* To, int ToLink) {
        auto* l = new TMyLinkLine(&cad);
        *l->EditPoints() = {{0, 0}, {50, 50}};
        EXPECT_TRUE(cad.AppendShape(l, false, false));
        TTestAccess::Attach(*l, *From, FromLink, *To, ToLink);
        return l;
    }

    std::vector<const TMyShape*> Order() const { return {cad.Shapes().begin(), cad.Shapes().end()}; }

    TDeDUV cad;
    TMyShape *a = nullptr, *b = nullptr, *j = nullptr, *g = nullptr;
    TMyLinkLine *aj = nullptr, *jb = nullptr;
};

TEST_F(ShapeListTest, AMapThatIsNotOneIsRefusedAndChangesNothing) {
    ASSERT_EQ(cad.ShapeCount(), 6);
    const struct {
        const char* What;
        std::vector<int> Map;
    } cases[] = {
        {"too short", {0, 1, 2, 3, 4}},
        {"too long", {0, 1, 2, 3, 4, 5, 6}},
        {"a position given twice", {0, 1, 2, 3, 4, 4}},
        {"a gap", {0, 1, 2, 3, 5, -1}},
        {"beyond the list", {0, 1, 2, 3, 4, 6}},
    };
    const auto order = Order();
    const TDrawingRelations relations = RelationsOf(cad);
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<TMyShape>> removed;
        EXPECT_FALSE(TTestAccess::ShapeList(cad).Remap(c.Map, nullptr, removed)) << c.What;
        EXPECT_TRUE(removed.empty()) << c.What;
        EXPECT_EQ(Order(), order) << c.What;
        EXPECT_EQ(RelationsOf(cad), relations) << c.What;
        EXPECT_TRUE(PositionsAreIndices(cad)) << c.What;
    }
}

// The list turned round with the junction taken out, while a line being drawn (outside the
// list) starts on B: every relation names the same shapes, those on the junction are gone,
// and the line being drawn follows B.
TEST_F(ShapeListTest, RemapKeepsEveryRelationOnTheSameShapes) {
    TMyLinkLine drawn(&cad);
    TTestAccess::StartShape(drawn) = b->Index();
    TTestAccess::StartLink(drawn) = 0;
    const TDrawingRelations before = RelationsOf(cad);
    const int n = cad.ShapeCount();
    std::vector<int> map(static_cast<size_t>(n));
    int next = n - 2;
    for (int i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i == j->Index() ? -1 : next--;

    std::vector<std::unique_ptr<TMyShape>> removed;
    ASSERT_TRUE(TTestAccess::ShapeList(cad).Remap(map, &drawn, removed));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front().get(), j);
    EXPECT_EQ(Order(), (std::vector<const TMyShape*>{g, jb, aj, b, a}));
    EXPECT_TRUE(PositionsAreIndices(cad));
    EXPECT_EQ(RelationsOf(cad), WithoutShapes(before, {j->ShapeNo()}));
    EXPECT_EQ(aj->EndShape(), -1);
    EXPECT_EQ(aj->EndLink(), -1);
    EXPECT_EQ(aj->StartLink(), 1);   // the link point stays the same
    EXPECT_EQ(drawn.GetStartShape(), b);
    EXPECT_EQ(drawn.StartLink(), 0);
}

// A change of the list from a position on moves only that part; a group before it with a
// member in it, and a group in it with a member before it, keep naming each other.
TEST(ShapeListPart, AChangeFromAPositionOnKeepsTheRelationsThatReachIntoIt) {
    TDeDUV cad;
    cad.SetUndoRedoSize(0);
    std::vector<TMyShape*> s;
    for (int i = 0; i < 6; ++i) {
        const float x = 30.0f * static_cast<float>(i);
        s.push_back(cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpRectangle, "", {{x, 0}, {x + 20, 0}, {x + 20, 20}, {x, 20}}, 0, "")));
    }
    MakeGroup(*s[1], {s[3]});
    MakeGroup(*s[5], {s[0], s[4]});
    cad.ClearSelection();
    TTestAccess::CurrentShape(cad) = nullptr;
    const TDrawingRelations before = RelationsOf(cad);
    const std::vector<int> tail = {-1, 4, 3, 2};   // positions 2 to 5: the third goes, the rest turn round

    std::vector<std::unique_ptr<TMyShape>> removed;
    ASSERT_TRUE(TTestAccess::ShapeList(cad).Remap(TPositionMap(2, tail), nullptr, removed));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front().get(), s[2]);
    EXPECT_EQ((std::vector<const TMyShape*>{cad.Shapes().begin(), cad.Shapes().end()}),
              (std::vector<const TMyShape*>{s[0], s[1], s[5], s[4], s[3]}));
    EXPECT_TRUE(PositionsAreIndices(cad));
    EXPECT_EQ(RelationsOf(cad), WithoutShapes(before, {s[2]->ShapeNo()}));
    EXPECT_FALSE(TTestAccess::ShapeList(cad).Remap(TPositionMap(3, tail), nullptr, removed)) << "a map for another length";
}

}  // namespace
