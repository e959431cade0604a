// Groups and combines: drawing only the label, scaling the members when the box is
// resized with the mouse (one journal action, locked members kept, degenerate boxes).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "cad/shapes/MyGroup.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::MakeGroup;

namespace {

class GroupTest : public ::testing::Test {
protected:
    TDeDUV cad;

    void SetUp() override { cad.SetSnap(false); }

    TMyShape* Square(float x, float y, float side, const std::string& name) {
        const int no = cad.AddShapeByCode(&cad, SpPolygon, name,
                                          {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, 0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        s->AfterCreate({}, {});
        return s;
    }
    template <typename Kind = TMyGroup>
    Kind* Group(float l, float t, float r, float b, std::initializer_list<TMyShape*> members) {
        auto* g = new Kind(&cad);
        *g->EditPoints() = {{l, t}, {r, t}, {r, b}, {l, b}};
        TTestAccess::ShapeNo(*g) = cad.NextShapeNo();
        TTestAccess::Index(*g) = cad.ShapeCount();
        g->SetName("G" + std::to_string(g->ShapeNo()));
        g->AfterCreate({}, {});
        EXPECT_TRUE(cad.AppendShape(g, false, false));
        MakeGroup(*g, members);
        return g;
    }
    void Drag(TPoint from, TPoint to) {
        cad.DoMouseDown(mbLeft, ssLeft, from.X, from.Y);
        cad.DoMouseMove(ssLeft, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
        cad.DoMouseMove(ssLeft, to.X, to.Y);
        cad.DoMouseUp(mbLeft, 0, to.X, to.Y);
    }
    static TMyRect Bounds(const TMyShape* s) {
        TMyPoint tl, br;
        s->GetTopLeft(tl);
        s->GetBottomRight(br);
        return {tl.x, tl.y, br.x, br.y};
    }
};

TEST_F(GroupTest, ClassNamesMakeGroupsAndCombines) {
    EXPECT_TRUE(IsGroupKind(cad.CreateShapeByClassName("TMyGroup").get()));
    auto combine = cad.CreateShapeByClassName("TMyCombine");
    EXPECT_TRUE(IsCombine(combine.get()));
    EXPECT_EQ(combine->ClassName(), "TMyCombine");
    EXPECT_FALSE(IsCombine(cad.CreateShapeByClassName("TMyGroup").get()));
}

TEST_F(GroupTest, AGroupDrawsOnlyItsLabel) {
    TMyGroup* g = Group(50, 50, 250, 150, {});
    g->Brush().SetColor(clRed);
    g->Pen().SetColor(clBlue);
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(300, 200);
    bmp.Canvas().Brush().SetColor(clWhite);
    bmp.Canvas().FillRect({0, 0, 300, 200});
    auto changed = [&bmp](int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += bmp.Canvas().Pixel(x, y) != clWhite;
        return n;
    };
    g->Draw(bmp.Canvas());
    EXPECT_EQ(changed(0, 0, 300, 200), 0);
    g->SetInfo("Group");
    g->SetInfoPos({150, 100});
    g->Draw(bmp.Canvas());
    EXPECT_GT(changed(110, 85, 190, 115), 0);   // the label
    EXPECT_EQ(changed(0, 0, 300, 80), 0);       // no outline, no fill
}

// Dragging corner 2 of a 100 x 50 box to make it 200 x 100 doubles every unlocked member about
// the fixed corner 0, scales the box itself, and journals the resize as one action.
TEST_F(GroupTest, ResizingByTheMouseScalesUnlockedMembersAboutTheFixedCornerInOneAction) {
    TMyShape* m = Square(110, 110, 20, "M");
    TMyShape* locked = Square(160, 120, 10, "Locked");
    locked->SetLocked(true);
    TMyGroup* g = Group(100, 100, 200, 150, {m, locked});
    const TArrMyPoint lockedBefore = locked->Points();
    cad.ClearJournal();
    cad.ClearSelection();
    cad.AddToSelection(g);

    Drag({200, 150}, {300, 200});

    EXPECT_EQ(Bounds(m), (TMyRect{120, 120, 160, 160}));
    EXPECT_EQ(Bounds(g), (TMyRect{100, 100, 300, 200}));
    EXPECT_EQ(locked->Points(), lockedBefore);
    std::set<int> actions;
    for (const TSavedShape& e : cad.Journal()) actions.insert(e.ActionNo);
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_EQ(cad.Journal().size(), 3u);   // the group and its two members, before the change
    EXPECT_EQ(cad.Journal()[0].Shape->Points()[2], (TMyPoint{200, 150}));
}

TEST_F(GroupTest, ARotatedGroupScalesInItsOwnFrame) {
    TMyShape* m = Square(110, 110, 20, "M");
    TMyGroup* g = Group(100, 100, 200, 150, {m});
    g->SetAngle(static_cast<float>(M_PI / 2));   // turns the members along
    const float w = m->GetWidth(), h = m->GetHeight();
    cad.ClearSelection();
    cad.AddToSelection(g);
    TMyPoint corner;
    g->GetZoomedPoint(2, corner);
    const TPoint from = MyPointToPoint(corner);
    // After a quarter turn the box's own x axis points down the screen.
    Drag(from, {from.X, from.Y + 100});
    EXPECT_NEAR(g->GetUnrotatedWidth(), 200, 1);
    EXPECT_NEAR(g->GetUnrotatedHeight(), 50, 1);
    EXPECT_NEAR(m->GetWidth(), w, 0.01);
    EXPECT_NEAR(m->GetHeight(), 2 * h, 0.01);
}

// A box without width scales only along the axis it has; nothing becomes infinite or NaN.
TEST_F(GroupTest, AGroupWithAZeroWidthBoxScalesOnlyItsHeight) {
    TMyShape* m = Square(100, 110, 0, "Flat");
    TMyGroup* g = Group(100, 100, 100, 150, {m});
    cad.ClearSelection();
    cad.AddToSelection(g);
    Drag({100, 150}, {150, 200});
    for (const TMyShape* s : {static_cast<const TMyShape*>(m), static_cast<const TMyShape*>(g)})
        for (const TMyPoint& p : s->Points()) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            EXPECT_EQ(p.x, 100);
        }
}

}  // namespace
