// Connector ends and their shapes: attached ends stay exactly on their link points through
// painting, drawing, end drags, joins and group moves; lines being drawn follow restacking
// and deletion; link points follow their shape's box; and host callbacks that change the
// drawing in the middle of a connector operation leave nothing dangling.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "toolkit/Stream.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::MakeGroup;

namespace {

using Points = std::vector<TMyPoint>;

Points PointsOf(const TMyShape* s) { return Points(s->Points().begin(), s->Points().end()); }

// A host whose repaint and surface callbacks run host code of the test's choosing, once.
class TMeddlingHost : public TControlHost {
public:
    std::function<void()> OnInvalidate, OnShow;
    void InvalidateRect(const TRect&) override { RunOnce(OnInvalidate); }
    void ShowSurface(const TRect&) override { RunOnce(OnShow); }
    void SetCursor(TCursor) override {}
    void ConfineCursor(const TRect*) override {}
    TPoint CursorPos() override { return {}; }
    void ShowHint(const TPoint&, const std::string&) override {}
    bool EditStrings(TStrings&, const std::string&) override { return false; }
    void SizeChanged() override {}

private:
    static void RunOnce(std::function<void()>& F) {
        if (!F) return;
        const std::function<void()> f = std::move(F);
        F = nullptr;
        f();
    }
};

class ConnectorAttachTest : public ::testing::Test {
protected:
    TMeddlingHost host;   // outlives the control
    TDeDUV cad;

    void SetUp() override {
        cad.SetSnap(false);
        cad.SetBoundsKeepingPage(0, 0, 800, 600);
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
        l->EditPoints()->assign(pts.begin(), pts.end());
        TTestAccess::ShapeNo(*l) = cad.NextShapeNo();
        TTestAccess::Index(*l) = cad.ShapeCount();
        l->AfterCreate({}, {});
        EXPECT_TRUE(cad.AppendShape(l, false, false));
        cad.ClearSelection();
        cad.AttachLinkLineEnd(l, 0, pts.front());
        cad.AttachLinkLineEnd(l, 1, pts.back());
        return l;
    }
    void Press(int x, int y) { cad.DoMouseDown(mbLeft, ssLeft, x, y); }
    void Move(int x, int y) { cad.DoMouseMove(cad.MouseIsDown() ? ssLeft : 0, x, y); }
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

// Every shape lists exactly the link lines attached to it.
void ExpectConsistentAttachments(const TDeDUV& cad) {
    for (int i = 0; i < cad.ShapeCount(); ++i) {
        const TMyShape* s = cad.ShapeAt(i);
        for (int idx : s->LinkLines()) {
            const auto* line = dynamic_cast<const TMyLinkLine*>(cad.ShapeAt(idx));
            EXPECT_TRUE(line && (line->StartShape() == i || line->EndShape() == i)) << s->Name() << " lists " << idx;
        }
        if (const auto* line = dynamic_cast<const TMyLinkLine*>(s)) {
            for (int end : {line->StartShape(), line->EndShape()}) {
                if (end < 0) continue;
                const TMyShape* t = cad.ShapeAt(end);
                EXPECT_TRUE(t && std::count(t->LinkLines().begin(), t->LinkLines().end(), i) == 1) << s->Name();
            }
        }
    }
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

// ---------------------------------------------------------------- ends snap onto link points

TEST_F(ConnectorAttachTest, ALineReleasedBesideALinkPointEndsExactlyOnIt) {
    cad.SetAutoLinkPoints(true);
    TMyShape* a = Rect(100, 100, 80, 60);   // right side's middle (180, 130)
    TMyShape* b = Rect(400, 320, 80, 60);   // left side's middle (400, 350)
    cad.ClearSelection();
    TMyLinkLine* l = DrawLine({180, 130}, {403, 348});
    ASSERT_NE(l, nullptr);
    ExpectOnLinkPoints(l, a, b);
    EXPECT_EQ(Last(l), (TMyPoint{400, 350}));
}

TEST_F(ConnectorAttachTest, AnEndHandleDroppedBesideALinkPointAttachesExactlyOnIt) {
    TMyShape* a = Rect(0, 80, 40, 40, {{40, 100}});
    TMyShape* b = Rect(400, 130, 40, 40, {{400, 150}});
    TMyLinkLine* l = Line({{40, 100}, {200, 100}, {200, 300}, {300, 300}});
    ASSERT_EQ(l->GetStartShape(), a);
    ASSERT_EQ(l->GetEndShape(), nullptr);
    cad.SelectShapeByNo(l->ShapeNo(), true);
    Drag({300, 300}, {403, 152});
    ExpectOnLinkPoints(l, a, b);
    EXPECT_EQ(Last(l), (TMyPoint{400, 150}));
}

TEST_F(ConnectorAttachTest, ALineJoinedOntoAnotherEndsExactlyOnTheNewJunction) {
    Line({{300, 0}, {300, 400}});
    TMyLinkLine* fresh = DrawLine({100, 150}, {302, 200});
    ASSERT_NE(fresh, nullptr);
    TMyShape* j = fresh->GetEndShape();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->LinkPoints(), (TArrMyPoint{{300, 200}}));
    ExpectOnLinkPoints(fresh, nullptr, j);
    EXPECT_EQ(Last(fresh), (TMyPoint{300, 200}));
}

// ---------------------------------------------------------------- groups holding connectors

// A group holding a connector moves its attached ends with their shapes and takes the line
// back to shapes outside the group, whatever the order of its members.
TEST_F(ConnectorAttachTest, MovingAGroupKeepsItsConnectorsAttached) {
    enum Members { LineThenStart, StartThenLine, LineOnly };
    for (Members members : {LineThenStart, StartThenLine, LineOnly}) {
        SCOPED_TRACE(members);
        cad.SetShapeTool(SpSelecting);
        while (cad.ShapeCount() > 0) ASSERT_TRUE(cad.DeleteShape(cad.ShapeAt(0)->ShapeNo(), false));
        TMyShape* a = Rect(100, 100, 40, 40, {{140, 120}});
        TMyShape* b = Rect(400, 300, 40, 40, {{400, 320}});
        TMyLinkLine* l = Line({{140, 120}, {300, 120}, {300, 320}, {400, 320}});
        ASSERT_EQ(l->GetStartShape(), a);
        ASSERT_EQ(l->GetEndShape(), b);
        auto* g = new TMyGroup(&cad);
        *g->EditPoints() = {{90, 90}, {310, 90}, {310, 330}, {90, 330}};
        TTestAccess::ShapeNo(*g) = cad.NextShapeNo();
        TTestAccess::Index(*g) = cad.ShapeCount();
        g->AfterCreate({}, {});
        ASSERT_TRUE(cad.AppendShape(g, false, false));
        if (members == LineThenStart) MakeGroup(*g, {l, a});
        else if (members == StartThenLine) MakeGroup(*g, {a, l});
        else MakeGroup(*g, {l});
        cad.ClearSelection();
        cad.AddToSelection(g);
        Drag({300, 200}, {300, 260});   // on the line's vertical piece
        ExpectOnLinkPoints(l, a, b);
        EXPECT_EQ(a->LinkLines(), TMyShapeNo{l->Index()});
        EXPECT_EQ(b->LinkLines(), TMyShapeNo{l->Index()});
        EXPECT_EQ(First(l), members == LineOnly ? (TMyPoint{140, 120}) : (TMyPoint{140, 180}));
        EXPECT_EQ(Last(l), (TMyPoint{400, 320}));
    }
}

// ---------------------------------------------------------------- the line being drawn

// A host that restacks or deletes shapes while a connector is being drawn: the line keeps its
// start on the shape it started on, and no shape is left listing a line it does not hold.
TEST_F(ConnectorAttachTest, ALineBeingDrawnFollowsRestackingAndDeletion) {
    enum Change { StartToFront, DeleteBelowStart, DeleteAboveStart };
    for (Change change : {StartToFront, DeleteBelowStart, DeleteAboveStart}) {
        for (bool finish : {true, false}) {
            SCOPED_TRACE(std::to_string(change) + (finish ? " finished" : " abandoned"));
            cad.OnMouseMove = nullptr;
            cad.SetShapeTool(SpSelecting);
            while (cad.ShapeCount() > 0) ASSERT_TRUE(cad.DeleteShape(cad.ShapeAt(0)->ShapeNo(), false));
            TMyShape* below = Rect(250, 400, 20, 20);
            TMyShape* a = Rect(100, 100, 40, 40, {{140, 120}});
            TMyShape* above = Rect(300, 450, 20, 20);
            TMyShape* b = Rect(400, 300, 40, 40, {{400, 320}});
            const int aNo = a->ShapeNo(), bNo = b->ShapeNo();
            bool done = false;
            cad.OnMouseMove = [&](TObject*, TShiftState, int, int) {
                if (done || !cad.MouseIsDown()) return;
                done = true;
                if (change == StartToFront) cad.BringToFront(a, false);
                else cad.DeleteShape((change == DeleteBelowStart ? below : above)->ShapeNo(), false);
            };
            cad.ClearSelection();
            cad.SetShapeTool(SpLinkLine);
            Press(140, 120);
            Move(300, 200);
            Move(400, 320);
            if (!finish) cad.SetShapeTool(SpSelecting);
            Release(400, 320);
            cad.OnMouseMove = nullptr;
            EXPECT_TRUE(done);
            a = cad.FindShapeByNo(aNo);
            b = cad.FindShapeByNo(bNo);
            TMyLinkLine* l = nullptr;
            for (int i = 0; i < cad.ShapeCount(); ++i)
                if (auto* line = dynamic_cast<TMyLinkLine*>(cad.ShapeAt(i))) l = line;
            if (finish && !l) {
                ADD_FAILURE() << "the line was not finished";
                continue;
            }
            if (finish) {
                ExpectOnLinkPoints(l, a, b);
            } else {
                EXPECT_EQ(l, nullptr);
                Rect(500, 500, 10, 10);   // takes the position the line would have had
            }
            for (int i = 0; i < cad.ShapeCount(); ++i) {
                TMyShape* s = cad.ShapeAt(i);
                const bool lists = finish && (s == a || s == b);
                EXPECT_EQ(s->LinkLines(), lists ? TMyShapeNo{l->Index()} : TMyShapeNo{}) << s->Name();
            }
        }
    }
}

// A drawing loaded by the host while a line is being drawn replaces that line too: its start
// named a position in the drawing that went, which the loaded drawing gives to another shape.
TEST_F(ConnectorAttachTest, LoadingADrawingWhileALineIsDrawnDropsTheLine) {
    Rect(400, 300, 40, 40, {{400, 320}});
    TMemoryStream saved;
    cad.SaveToStream(saved);
    Rect(100, 100, 40, 40, {{140, 120}});
    cad.BringToFront(cad.ShapeAt(1), false);   // the start shape is at position 0, as the loaded one will be
    bool loaded = false;
    cad.OnMouseMove = [&](TObject*, TShiftState, int, int) {
        if (loaded || !cad.MouseIsDown()) return;
        loaded = true;
        saved.SetPosition(0);
        cad.LoadFromStream(saved);
    };
    cad.ClearSelection();
    cad.SetShapeTool(SpLinkLine);
    Press(140, 120);
    Move(300, 200);
    Move(400, 320);
    Release(400, 320);
    cad.OnMouseMove = nullptr;
    ASSERT_TRUE(loaded);
    ASSERT_EQ(cad.ShapeCount(), 1);
    EXPECT_EQ(dynamic_cast<TMyLinkLine*>(cad.ShapeAt(0)), nullptr);
    EXPECT_TRUE(cad.ShapeAt(0)->LinkLines().empty());
}

// ---------------------------------------------------------------- link points follow the box

// Each link point made on a side's middle is still that side's middle.
void ExpectLinkPointsOnSideMiddles(const TMyShape* s) {
    ASSERT_EQ(s->LinkPointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        TMyPoint a, b, link;
        s->GetPoint(i, a);
        s->GetPoint((i + 1) % 4, b);
        s->GetLinkPoint(i, link);
        EXPECT_NEAR(link.x, (a.x + b.x) / 2, 1e-3) << "side " << i;
        EXPECT_NEAR(link.y, (a.y + b.y) / 2, 1e-3) << "side " << i;
    }
}

// The box of a shape changes by a picture loaded into an image, or by a handle dragged by the
// host's code rather than the mouse: its side middles move with it, turned or not.
TEST_F(ConnectorAttachTest, LinkPointsFollowTheBoxWhateverChangesIt) {
    cad.SetAutoLinkPoints(true);
    for (double angle : {0.0, 0.5}) {
        SCOPED_TRACE(angle);
        cad.SetShapeTool(SpImage);
        const int before = cad.ShapeCount();
        Press(100, 100);
        Release(100, 100);
        Press(200, 200);
        Release(200, 200);
        ASSERT_EQ(cad.ShapeCount(), before + 1);
        auto* image = dynamic_cast<TMyImage*>(cad.ShapeAt(before));
        ASSERT_NE(image, nullptr);
        image->SetAngle(static_cast<float>(angle));
        image->SetBitmap(TBitmap(40, 60, pf24bit));
        EXPECT_NEAR(image->GetUnrotatedWidth(), 40, 1e-3);
        ExpectLinkPointsOnSideMiddles(image);

        TMyShape* box = Rect(300, 300, 100, 80);
        box->SetAngle(static_cast<float>(angle));
        TMyPoint corner;
        box->GetZoomedPoint(2, corner);
        TTestAccess::HotIndex(*box) = 2;
        box->MoveHotPoint(corner, {corner.x + 30, corner.y + 20});
        ExpectLinkPointsOnSideMiddles(box);
    }
}

// ---------------------------------------------------------------- host callbacks

// The link point under the press is highlighted and shown: a host that changes the tool when
// asked to show the surface drops the line being started.
TEST_F(ConnectorAttachTest, AHostChangingTheToolWhenShownDropsTheLineBeingStarted) {
    TMyShape* a = Rect(100, 100, 40, 40, {{140, 120}});
    Rect(400, 300, 40, 40, {{400, 320}});
    cad.SetHost(&host);
    cad.ClearSelection();
    cad.SetShapeTool(SpLinkLine);
    host.OnShow = [this] { cad.SetShapeTool(SpLinkLine); };
    Press(140, 120);
    EXPECT_FALSE(host.OnShow);   // the host was asked
    Move(300, 200);
    Move(400, 320);
    Release(400, 320);
    EXPECT_EQ(cad.ShapeCount(), 2);
    EXPECT_TRUE(a->LinkLines().empty());
    ExpectConsistentAttachments(cad);
    cad.SetHost(nullptr);
}

// A host that deletes the shape being moved, resized or turned when asked to repaint at the
// release: the connectors attached to it are left detached, and no event names the shape.
TEST_F(ConnectorAttachTest, AHostDeletingTheDraggedShapeWhenAskedToRepaint) {
    enum Step { Moving, Resizing, Turning };
    for (Step step : {Moving, Resizing, Turning}) {
        SCOPED_TRACE(step);
        cad.SetShapeTool(SpSelecting);
        while (cad.ShapeCount() > 0) ASSERT_TRUE(cad.DeleteShape(cad.ShapeAt(0)->ShapeNo(), false));
        TMyShape* a = Rect(100, 100, 40, 40, {{140, 120}});
        TMyShape* b = Rect(400, 300, 40, 40, {{400, 320}});
        TMyLinkLine* l = Line({{140, 120}, {300, 120}, {300, 320}, {400, 320}});
        ASSERT_EQ(l->GetStartShape(), a);
        const int aNo = a->ShapeNo();
        std::vector<int> events;
        auto record = [&events](TMyShape* s, const TPoint&, const TPoint&) { events.push_back(s ? s->ShapeNo() : -1); };
        cad.OnShapeMouseDragged = cad.OnShapeMouseResized = cad.OnShapeMouseRotated = record;
        cad.SetShapeTool(step == Turning ? SpRotateSelecting : SpSelecting);
        cad.ClearSelection();
        cad.AddToSelection(a);
        cad.SetHost(&host);
        const TPoint from = step == Moving ? TPoint{120, 110} : TPoint{140, 140};
        Press(from.X, from.Y);
        Move(from.X + 20, from.Y + 30);
        host.OnInvalidate = [this, aNo] { cad.DeleteShape(aNo, false); };
        Release(from.X + 20, from.Y + 30);
        cad.SetHost(nullptr);
        cad.OnShapeMouseDragged = cad.OnShapeMouseResized = cad.OnShapeMouseRotated = nullptr;
        EXPECT_EQ(cad.FindShapeByNo(aNo), nullptr);
        EXPECT_EQ(l->GetStartShape(), nullptr);
        EXPECT_EQ(l->GetEndShape(), b);
        for (int no : events) EXPECT_NE(no, aNo);
        EXPECT_FALSE(host.OnInvalidate);   // the host was asked
        ExpectConsistentAttachments(cad);
    }
}

}  // namespace
