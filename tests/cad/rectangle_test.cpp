// The rectangle family: corners built from two presses, the diagonal centre,
// sizing by a corner (also in a turned frame) and its refusal, the region hit
// test, the ellipse outline and fill, the measurement texts, and boxes added
// by code through the control.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyRectangle.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

class RectangleTest : public ::testing::Test {
protected:
    TDeDUV cad;

    // A box of kind T, outside the control's list, with corners (10, 10)-(110, 60).
    template <class T>
    std::unique_ptr<T> MakeBox() {
        auto s = std::make_unique<T>(&cad);
        *s->EditPoints() = {{10, 10}, {110, 10}, {110, 60}, {10, 60}};
        TTestAccess::CentreRotation(*s);
        return s;
    }

    // One empty shape of each kind.
    std::vector<std::unique_ptr<TMyRectangle>> Kinds() {
        std::vector<std::unique_ptr<TMyRectangle>> kinds;
        kinds.push_back(std::make_unique<TMyRectangle>(&cad));
        kinds.push_back(std::make_unique<TMyEllipse>(&cad));
        return kinds;
    }

    TMyShape* AddByCode(TDrawTool tool, const std::vector<TMyPoint>& pts) {
        const int no = cad.AddShapeByCode(&cad, tool, "", pts, 0, "");
        return no < 0 ? nullptr : cad.FindShapeByNo(no);
    }

    static void ExpectCorners(const TMyShape& s, const TArrMyPoint& expected, float tolerance = 0) {
        ASSERT_EQ(s.Points().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(s.Points()[i].x, expected[i].x, tolerance) << "corner " << i;
            EXPECT_NEAR(s.Points()[i].y, expected[i].y, tolerance) << "corner " << i;
        }
    }
};

// ---- creation with the mouse

TEST_F(RectangleTest, TwoPressesGiveTheCornersInBoxOrder) {
    struct Case {
        double Zoom;
        TPoint First, Second;
        TArrMyPoint Corners;
    };
    const Case cases[] = {
        {1, {10, 10}, {110, 60}, {{10, 10}, {110, 10}, {110, 60}, {10, 60}}},
        {1, {110, 60}, {10, 10}, {{110, 60}, {10, 60}, {10, 10}, {110, 10}}},
        {2, {20, 20}, {220, 120}, {{10, 10}, {110, 10}, {110, 60}, {10, 60}}},
    };
    for (const Case& c : cases) {
        cad.SetZoom(c.Zoom);
        for (auto& s : Kinds()) {
            SCOPED_TRACE(s->ClassName() + " at zoom " + std::to_string(c.Zoom));
            s->AddPoint(c.First);
            EXPECT_FALSE(s->CreationComplete(mbLeft, c.First));
            s->AddPoint(c.Second);
            EXPECT_TRUE(s->CreationComplete(mbLeft, c.Second));
            s->AddPoint({500, 500});   // a further press changes nothing
            ExpectCorners(*s, c.Corners);
            EXPECT_TRUE(s->CreationComplete(mbLeft, {500, 500}));
        }
    }
}

// ---- centre

TEST_F(RectangleTest, CentreIsTheDiagonalIntersectionAlsoWhenTurned) {
    auto box = MakeBox<TMyRectangle>();
    TMyPoint c;
    box->GetRotateCentre(c);
    EXPECT_EQ(c, (TMyPoint{60, 35}));

    // Turned about a point off the box, the centre travels with the corners.
    box->Rotate({0, 0}, kHalfPi);
    box->GetRotateCentre(c);
    EXPECT_NEAR(c.x, -35, 1e-3);
    EXPECT_NEAR(c.y, 60, 1e-3);

    auto turned = MakeBox<TMyEllipse>();
    turned->Rotate({60, 35}, 0.7);
    turned->GetRotateCentre(c);
    EXPECT_NEAR(c.x, 60, 1e-3);
    EXPECT_NEAR(c.y, 35, 1e-3);
    cad.SetZoom(2);
    turned->GetRotateCentreZoomed(c);
    EXPECT_NEAR(c.x, 120, 2e-3);
    EXPECT_NEAR(c.y, 70, 2e-3);
}

// ---- sizing by a corner

TEST_F(RectangleTest, DraggingACornerSizesTheBoxButNeverPastItsFarSide) {
    TMyShape* box = AddByCode(SpRectangle, {{10, 10}, {110, 10}, {110, 60}, {10, 60}});
    ASSERT_TRUE(box);
    ASSERT_EQ(box->HotPointAt({111, 59}), 2);

    box->MoveHotPoint({110, 60}, {130, 80});
    ExpectCorners(*box, {{10, 10}, {130, 10}, {130, 80}, {10, 80}});
    EXPECT_EQ(box->RotateCentre(), (TMyPoint{70, 45}));
    EXPECT_FLOAT_EQ(box->Angle(), 0);

    box->MoveHotPoint({130, 80}, {5, 80});   // past the left side
    ExpectCorners(*box, {{10, 10}, {130, 10}, {130, 80}, {10, 80}});
    box->MoveHotPoint({130, 80}, {130, 5});  // past the top side
    ExpectCorners(*box, {{10, 10}, {130, 10}, {130, 80}, {10, 80}});

    // A handle number that is not a corner changes nothing.
    TTestAccess::HotIndex(*box) = 4;
    box->MoveHotPoint({130, 80}, {150, 100});
    ExpectCorners(*box, {{10, 10}, {130, 10}, {130, 80}, {10, 80}});
}

TEST_F(RectangleTest, SizingATurnedBoxFollowsItsOwnAxes) {
    auto box = MakeBox<TMyRectangle>();
    box->Rotate({60, 35}, kHalfPi);
    // On screen: P0 (85, -15), P1 (85, 85), P2 (35, 85), P3 (35, -15).
    ExpectCorners(*box, {{85, -15}, {85, 85}, {35, 85}, {35, -15}}, 1e-3f);

    TTestAccess::HotIndex(*box) = 2;
    box->MoveHotPoint({35, 85}, {25, 95});
    // The fixed corner keeps its two edges; the dragged corner lands on the target.
    ExpectCorners(*box, {{85, -15}, {85, 95}, {25, 95}, {25, -15}}, 1e-3f);
    EXPECT_NEAR(box->Angle(), kHalfPi, 1e-6);
    EXPECT_FLOAT_EQ(box->GetUnrotatedWidth(), 110);
    EXPECT_FLOAT_EQ(box->GetUnrotatedHeight(), 60);

    // Dragging corner 2 above the fixed corner passes the far side of the box: refused.
    box->MoveHotPoint({25, 95}, {25, -30});
    ExpectCorners(*box, {{85, -15}, {85, 95}, {25, 95}, {25, -15}}, 1e-3f);
}

// The sizing preview works on screen coordinates and draws nothing for a refused move.
TEST_F(RectangleTest, ResizingPreviewShowsOnlyAllowedMoves) {
    cad.SetZoom(2);
    auto box = MakeBox<TMyRectangle>();   // on screen (20, 20)-(220, 120)
    TTestAccess::HotIndex(*box) = 2;
    TBitmap bmp(300, 200);
    TCanvas& canvas = bmp.Canvas();
    canvas.Pen().SetColor(clBlack);
    auto inked = [&](int x, int y) {
        canvas.Flush();
        return (canvas.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    };

    box->DrawResizing(canvas, {220, 120}, {10, 160});   // past the left side
    for (int x = 0; x < 300; x += 5)
        for (int y = 0; y < 200; y += 5) ASSERT_FALSE(inked(x, y)) << x << "," << y;

    box->DrawResizing(canvas, {220, 120}, {260, 160});
    EXPECT_TRUE(inked(260, 100));   // the moved right edge
    EXPECT_TRUE(inked(100, 160));   // the moved bottom edge
    EXPECT_TRUE(inked(20, 100));    // the fixed left edge
    EXPECT_FALSE(inked(220, 100));  // the old right edge is not drawn
    ExpectCorners(*box, {{10, 10}, {110, 10}, {110, 60}, {10, 60}});   // a preview only
}

// ---- hit test

TEST_F(RectangleTest, HitTestIsTheBoxRegionForBothKinds) {
    auto rect = MakeBox<TMyRectangle>();
    auto ellipse = MakeBox<TMyEllipse>();
    TBitmap bmp(4, 4);
    struct Case {
        TPoint Pt;
        bool Hit;
    };
    const Case cases[] = {
        {{12, 12}, true},    // inside the box, outside the inscribed ellipse
        {{60, 35}, true},
        {{10, 10}, true},    // top-left corner
        {{109, 59}, true},
        {{110, 35}, false},  // the right edge itself misses
        {{60, 60}, false},   // so does the bottom edge
        {{9, 35}, false},
        {{60, 61}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rect->ContainsPoint(bmp.Canvas(), c.Pt), c.Hit) << "rectangle at " << c.Pt.X << "," << c.Pt.Y;
        EXPECT_EQ(ellipse->ContainsPoint(bmp.Canvas(), c.Pt), c.Hit) << "ellipse at " << c.Pt.X << "," << c.Pt.Y;
    }

    // Turned by a quarter, the box stands upright about its centre: x 35..85, y -15..85.
    rect->Rotate({60, 35}, kHalfPi);
    EXPECT_FALSE(rect->ContainsPoint(bmp.Canvas(), {15, 35}));
    EXPECT_TRUE(rect->ContainsPoint(bmp.Canvas(), {60, 80}));
    // At zoom 2 the test runs on the zoomed corners.
    cad.SetZoom(2);
    EXPECT_TRUE(ellipse->ContainsPoint(bmp.Canvas(), {200, 100}));
    EXPECT_FALSE(ellipse->ContainsPoint(bmp.Canvas(), {230, 100}));
}

// ---- ellipse outline and drawing

TEST_F(RectangleTest, EllipseOutlineHas73PointsEveryFiveDegrees) {
    const TArrPoint flat = EllipseOutline(100, 50, 40, 20, 0);
    ASSERT_EQ(flat.size(), 73u);
    EXPECT_EQ(flat[0], (TPoint{100, 70}));    // starts below the centre
    EXPECT_EQ(flat[18], (TPoint{140, 50}));   // a quarter on: the end of the x half-axis
    EXPECT_EQ(flat[36], (TPoint{100, 30}));
    EXPECT_EQ(flat[54], (TPoint{60, 50}));
    EXPECT_EQ(flat[72], flat[0]);
    EXPECT_EQ(flat[1], (TPoint{103, 70}));    // 5 degrees: (40 sin 5, 20 cos 5) = (3.49, 19.92)

    const TArrPoint upright = EllipseOutline(100, 50, 40, 20, static_cast<float>(kHalfPi));
    EXPECT_EQ(upright[0], (TPoint{80, 50}));
    EXPECT_EQ(upright[18], (TPoint{100, 90}));

    // The shape's own outline: zoomed centre and half of the zoomed unrotated sides.
    cad.SetZoom(2);
    auto ellipse = MakeBox<TMyEllipse>();
    const TArrPoint zoomed = ellipse->ZoomedOutline();
    ASSERT_EQ(zoomed.size(), 73u);
    EXPECT_EQ(zoomed[0], (TPoint{120, 120}));
    EXPECT_EQ(zoomed[18], (TPoint{220, 70}));
    EXPECT_EQ(ellipse->ZoomedOutline(5, -3)[18], (TPoint{225, 67}));
}

TEST_F(RectangleTest, DrawFillsTheBoxOrTheInscribedEllipse) {
    for (auto& s : Kinds()) {
        SCOPED_TRACE(s->ClassName());
        *s->EditPoints() = {{10, 10}, {110, 10}, {110, 60}, {10, 60}};
        TBitmap bmp(200, 100);
        s->Pen().SetColor(clBlack);
        s->Brush().SetColor(clRed);
        s->Brush().SetStyle(bsSolid);
        s->Draw(bmp.Canvas());
        bmp.Canvas().Flush();
        const bool isEllipse = s->ClassName() == "TMyEllipse";
        EXPECT_EQ(bmp.Canvas().Pixel(60, 35) & 0xFFFFFF, clRed);
        EXPECT_EQ((bmp.Canvas().Pixel(13, 13) & 0xFFFFFF) == clRed, !isEllipse);
        EXPECT_EQ(bmp.Canvas().Pixel(150, 35) & 0xFFFFFF, clWhite);
    }
}

// ---- measurement texts

TEST_F(RectangleTest, AreaTextInEachUnit) {
    auto rect = MakeBox<TMyRectangle>();      // 100 x 50
    auto ellipse = MakeBox<TMyEllipse>();     // pi x 50 x 25
    struct Case {
        TUnits Unit;
        const char* Rect;
        const char* Ellipse;
    };
    const Case cases[] = {
        {mm, "Area=   350.02mm2", "Area=   274.91mm2"},
        {pixel, "Area=  5000.00pixel(s)2", "Area=  3926.99pixel(s)2"},
        {cm, "Area=     3.50cm2", "Area=     2.75cm2"},
        {inch, "Area=     0.54inch2", "Area=     0.43inch2"},
    };
    for (const Case& c : cases) {
        cad.SetTheUNIT(c.Unit);
        std::string s;
        rect->UpdateMeasureInfo(s);
        EXPECT_EQ(s, c.Rect);
        EXPECT_EQ(rect->Info(), c.Rect);
        ellipse->UpdateMeasureInfo(s);
        EXPECT_EQ(s, c.Ellipse);
    }
    // The area is of the stored box: the zoom does not change it, the drawing scale does.
    cad.SetTheUNIT(pixel);
    cad.SetZoom(3);
    cad.SetRatio(2);
    std::string s;
    rect->UpdateMeasureInfo(s);
    EXPECT_EQ(s, "Area= 20000.00pixel(s)2");
}

TEST_F(RectangleTest, WidthAndHeightTextWhileDrawing) {
    auto rect = MakeBox<TMyRectangle>();
    std::string s;
    cad.SetTheUNIT(cm);
    rect->GetMeasureText({0, 0}, {96, 48}, s);
    EXPECT_EQ(s, "m=     2.54 cm\rn=     1.27cm");
    // Either press order gives positive sides; the zoom is cancelled out.
    cad.SetTheUNIT(pixel);
    cad.SetZoom(2);
    rect->GetMeasureText({192, 96}, {0, 0}, s);
    EXPECT_EQ(s, "m=    96.00 pixel(s)\rn=    48.00pixel(s)");
}

// ---- added by code

TEST_F(RectangleTest, AddedByCodeWithExactlyFourPoints) {
    const std::vector<TMyPoint> four{{10, 10}, {110, 10}, {110, 60}, {10, 60}};
    TMyShape* rect = AddByCode(SpRectangle, four);
    TMyShape* ellipse = AddByCode(SpEllipse, four);
    ASSERT_TRUE(rect && ellipse);
    EXPECT_EQ(rect->ClassName(), "TMyRectangle");
    EXPECT_EQ(ellipse->ClassName(), "TMyEllipse");
    EXPECT_TRUE(rect->IsRectangleFamily());
    EXPECT_TRUE(ellipse->IsRectangleFamily());
    ExpectCorners(*ellipse, four);

    for (TDrawTool tool : {SpRectangle, SpEllipse})
        for (const std::vector<TMyPoint>& pts :
             {std::vector<TMyPoint>{{0, 0}, {10, 10}}, std::vector<TMyPoint>{{0, 0}, {10, 0}, {10, 10}},
              std::vector<TMyPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}})
            EXPECT_EQ(cad.AddShapeByCode(&cad, tool, "", pts, 0, ""), -1) << tool << " with " << pts.size();
    EXPECT_EQ(cad.ShapeCount(), 2);

    for (const char* cls : {"TMyRectangle", "TMyEllipse"}) {
        auto s = cad.CreateShapeByClassName(cls);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->ClassName(), cls);
    }
}

}  // namespace
