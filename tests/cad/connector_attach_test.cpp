// Connector ends and their shapes: attached ends stay exactly on their link points through
// painting, drawing, end drags, joins and group moves; lines being drawn follow restacking
// and deletion; link points follow their shape's box; and host callbacks that change the
// drawing in the middle of a connector operation leave nothing dangling.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "toolkit/Canvas.h"

using namespace dduv;
using dduv::testing::MakeGroup;

namespace {

using Points = std::vector<TMyPoint>;

Points PointsOf(const TMyShape* s) { return Points(s->FPoints.begin(), s->FPoints.end()); }

class ConnectorAttachTest : public ::testing::Test {
protected:
    TDeDUV cad;

    void SetUp() override {
        cad.SetSnap(false);
        cad.FBusy = true;
        cad.SetBounds(0, 0, 800, 600);
        cad.FBusy = false;
        cad.GridOperation().SetGridShow(false);
    }

    // A rectangle from code with the given link points (unzoomed).
    TMyShape* Rect(float x, float y, float w, float h, const Points& links = {}) {
        const int no = cad.AddShapeByCode(&cad, SpRectangle, "", {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, 0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        s->AfterCreate({}, {});
        for (const TMyPoint& p : links) s->AddLinkPoint(p);
        return s;
    }
    // A link line with the given route, appended, its ends attached to the link points under
    // its first and last points.
    TMyLinkLine* Line(const Points& pts) {
        auto* l = new TMyLinkLine(&cad);
        l->FPoints.assign(pts.begin(), pts.end());
        l->FShapeNo = cad.FNextShapeNo;
        l->FIndex = cad.ShapeCount();
        l->AfterCreate({}, {});
        EXPECT_TRUE(cad.AppendShape(l, false, false));
        cad.ClearSelection();
        cad.AttachLinkLineEnd(l, 0, pts.front());
        cad.AttachLinkLineEnd(l, 1, pts.back());
        return l;
    }
    void Press(int x, int y) { cad.DoMouseDown(mbLeft, ssLeft, x, y); }
    void Move(int x, int y) { cad.DoMouseMove(cad.FMouseIsDown ? ssLeft : 0, x, y); }
    void Release(int x, int y) { cad.DoMouseUp(mbLeft, 0, x, y); }
    void Drag(TPoint from, TPoint to) {
        Press(from.X, from.Y);
        Move((from.X + to.X) / 2, (from.Y + to.Y) / 2);
        Move(to.X, to.Y);
        Release(to.X, to.Y);
    }
    // Draws a link line with the mouse; the new line (the first link line added), or nil.
    TMyLinkLine* DrawLine(TPoint a, TPoint b) {
        cad.SetShapeTool(SpLinkLine);
        const int before = cad.ShapeCount();
        Drag(a, b);
        for (int i = before; i < cad.ShapeCount(); ++i)
            if (auto* l = dynamic_cast<TMyLinkLine*>(cad.ShapeAt(i))) return l;
        return nullptr;
    }
    void Paint() {
        cad.Invalidate();
        cad.Update();
    }
};

TMyPoint First(const TMyShape* s) {
    TMyPoint p;
    s->GetZoomedPoint(0, p);
    return p;
}
TMyPoint Last(const TMyShape* s) {
    TMyPoint p;
    s->GetZoomedPoint(s->PointCount() - 1, p);
    return p;
}

// Every piece of the route runs along an axis.
bool Orthogonal(const TMyShape* s) {
    for (int i = 0; i + 1 < s->PointCount(); ++i) {
        TMyPoint a, b;
        s->GetPoint(i, a);
        s->GetPoint(i + 1, b);
        if (a.x != b.x && a.y != b.y) return false;
    }
    return true;
}

// Both ends exactly on their link points, the route orthogonal.
void ExpectOnLinkPoints(const TMyLinkLine* l, TMyShape* start, TMyShape* end) {
    ASSERT_GE(l->PointCount(), 2);
    EXPECT_EQ(l->GetStartShape(), start);
    EXPECT_EQ(l->GetEndShape(), end);
    if (start) {
        EXPECT_EQ(First(l), l->GetStartPoint());
    }
    if (end) {
        EXPECT_EQ(Last(l), l->GetEndPoint());
    }
    EXPECT_TRUE(Orthogonal(l)) << "route not orthogonal";
}

// ---------------------------------------------------------------- tidying keeps attached ends

// Link points 9 pixels apart vertically: straightening the route down to two points would
// pull one end off its link point.
TEST_F(ConnectorAttachTest, PaintingNeverMovesAnAttachedEndOffItsLinkPoint) {
    TMyShape* a = Rect(100, 50, 100, 100, {{200, 100}});
    TMyShape* b = Rect(400, 59, 100, 100, {{400, 109}});
    TMyLinkLine* l = Line({{200, 100}, {400, 109}});
    ASSERT_TRUE(cad.RouteLinkLineWithoutPreview(l, a, l->GetStartPoint(), b, l->GetEndPoint()));
    Paint();
    ExpectOnLinkPoints(l, a, b);
    EXPECT_EQ(PointsOf(l), (Points{{200, 100}, {375, 100}, {375, 109}, {400, 109}}));
    Paint();
    EXPECT_EQ(PointsOf(l), (Points{{200, 100}, {375, 100}, {375, 109}, {400, 109}}));
}

}  // namespace
