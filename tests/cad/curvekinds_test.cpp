// The rule line, the poly-Bezier and the elliptic arc under rotating, moving,
// flipping and zooming: handles, hit test and drawing keep agreeing; and every
// XOR preview of these kinds drawn twice restores the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyElliArc.h"
#include "cad/shapes/MyPolyBezier.h"
#include "cad/shapes/MyRuleLine.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

// One row of the table that both tests loop over. Setup may be empty, so it has to be tested
// before it is called.
struct Kind {
    std::string Name;
    TDrawTool Tool;
    std::vector<TMyPoint> Points;
    std::function<void(TMyShape&)> Setup;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"rule line", SpRuleLine, {{120, 150}, {260, 110}}, nullptr},
        {"poly-Bezier", SpPolyBezier, {{100, 100}, {140, 40}, {200, 40}, {230, 120}, {260, 200}, {320, 200}, {340, 140}}, nullptr},
        {"circle sector", SpElliArc, {{150, 100}, {250, 120}, {200, 200}},
         [](TMyShape& s) { dynamic_cast<TMyElliArc&>(s).SetArcStyle(asSector); }},
        {"conic arc", SpElliArc, {{120, 200}, {220, 80}, {320, 200}},
         [](TMyShape& s) { dynamic_cast<TMyElliArc&>(s).SetArcMode(amEllipse); }},
    };
    return kinds;
}

class CurveKinds : public ::testing::Test {
protected:
    TDeDUV cad;
    TBitmap bmp{600, 500};

    TMyShape* Add(const Kind& k) {
        TMyShape* s = cad.FindShapeByNo(cad.AddShapeByCode(&cad, k.Tool, "", k.Points, 0, ""));
        if (!s) return nullptr;
        // Runs before AfterCreate, so that the arc already has its final style and mode when it is
        // centred.
        if (k.Setup) k.Setup(*s);
        s->AfterCreate({0, 0}, {0, 0});   // centred as a shape drawn with the mouse
        s->Pen().SetColor(clBlack);
        s->Pen().SetWidth(1);
        // Black on white with no fill, so a pixel that is not white belongs to the drawn outline.
        s->Brush().SetStyle(bsClear);
        return s;
    }
    void Clear() {
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().Brush().SetStyle(bsSolid);
        bmp.Canvas().FillRect({0, 0, 600, 500});
    }
    // The mask keeps the low 24 bits, so a difference in the top byte does not count as ink.
    bool Inked(int x, int y) { return (bmp.Canvas().Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }

    // Every handle is found at its own point, and what is drawn is what is hit.
    void ExpectConsistent(TMyShape& s, const std::string& step) {
        SCOPED_TRACE(step);
        for (int i = 0; i < s.PointCount(); ++i) EXPECT_EQ(s.HotPointAt(s.RoundedZoomedPoint(i)), i);
        Clear();
        s.Draw(bmp.Canvas());
        bmp.Canvas().Flush();
        if (dynamic_cast<TMyRuleLine*>(&s)) {
            // The chain's middle is drawn and hit; the ticks cross the ends.
            const TPoint a = s.RoundedZoomedPoint(0), b = s.RoundedZoomedPoint(1);
            const TPoint mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
            EXPECT_TRUE(s.ContainsPoint(bmp.Canvas(), mid));
            // The midpoint is computed in integers and can fall just beside the drawn line, so the
            // neighbours to the right and below are accepted too.
            EXPECT_TRUE(Inked(mid.X, mid.Y) || Inked(mid.X + 1, mid.Y) || Inked(mid.X, mid.Y + 1));
            TMyPoint za, zb;
            s.GetZoomedPoint(0, za);
            s.GetZoomedPoint(1, zb);
            // The stored angle must agree with the direction between the zoomed end points, taken
            // from the second to the first.
            EXPECT_FLOAT_EQ(s.Angle(), static_cast<float>(PointDirection(zb, za)));
            return;
        }
        // Checks one direction only: a drawn pixel must be hit, while a hit beside the line is
        // allowed. The minimum of 100 inked pixels keeps an empty drawing from passing.
        int ink = 0, missed = 0;
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 600; ++x)
                if (Inked(x, y)) {
                    ++ink;
                    missed += !s.ContainsPoint(bmp.Canvas(), {x, y});
                }
        EXPECT_GT(ink, 100);
        EXPECT_EQ(missed, 0);
    }
};

TEST_F(CurveKinds, RotatingMovingFlippingAndZoomingKeepHandlesHitTestAndDrawingInStep) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        // The previous kind left the zoom at 1.5. Within one kind the steps build on each other,
        // so a later check covers the combined result.
        cad.SetZoom(1);
        TMyShape* s = Add(k);
        ASSERT_NE(s, nullptr);
        const int no = s->ShapeNo();
        ExpectConsistent(*s, "as added");
        s->SetAngle(0.6f);
        ExpectConsistent(*s, "rotated");
        s->MoveBy(17, -9);
        ExpectConsistent(*s, "moved");
        cad.FlipShapeHorz(s);
        // The shape is fetched again by its number, so the check does not rely on the old pointer
        // after a flip.
        ExpectConsistent(*cad.FindShapeByNo(no), "flipped left-right");
        cad.FlipShapeVert(cad.FindShapeByNo(no));
        ExpectConsistent(*cad.FindShapeByNo(no), "flipped top-bottom");
        cad.SetZoom(1.5);
        ExpectConsistent(*cad.FindShapeByNo(no), "zoomed");
        cad.DeleteShape(no, false);
    }
}

TEST_F(CurveKinds, XorPreviewsDrawnTwiceRestoreThePicture) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        TMyShape* s = Add(k);
        ASSERT_NE(s, nullptr);
        Clear();
        s->Draw(bmp.Canvas());
        bmp.Canvas().Flush();
        // A deep copy, so that later drawing on the bitmap cannot alter the reference picture.
        const QImage before = bmp.Image().copy();
        TMyPoint centre;
        s->GetRotateCentreZoomed(centre);
        // Chooses the handle that the resize preview drags. The remainder keeps it valid: with two
        // points it is 0, with three or seven it is 2.
        TTestAccess::HotIndex(*s) = 2 % s->PointCount();
        const std::vector<std::pair<std::string, std::function<void()>>> previews = {
            {"drag", [&] { s->DrawDragOutline(bmp.Canvas(), {10, 10}, {47, 31}); }},
            {"rotate", [&] { s->DrawRotating(bmp.Canvas(), centre, 0.8); }},
            {"resize", [&] { s->DrawResizing(bmp.Canvas(), {200, 40}, {230, 70}); }},
        };
        for (const auto& [name, draw] : previews) {
            SetXorStyle(bmp.Canvas());
            draw();
            bmp.Canvas().Flush();
            // Without this check a preview that draws nothing would pass the restore test below.
            EXPECT_FALSE(bmp.Image() == before) << name << " drew nothing";
            // The style is set again, so changes the first pass made to the pen or brush cannot
            // spoil the second.
            SetXorStyle(bmp.Canvas());
            draw();
            bmp.Canvas().Flush();
            EXPECT_TRUE(bmp.Image() == before) << name;
        }
    }
    // The rubber bands of shapes being drawn, with their points so far.
    TMyPolyBezier curve(&cad);
    TMyElliArc conic(&cad);
    conic.SetArcMode(amEllipse);
    // The casts give the list a common element type, as the two shapes have different classes.
    // Neither shape is appended to the control.
    for (TMyShape* s : {static_cast<TMyShape*>(&curve), static_cast<TMyShape*>(&conic)}) {
        for (const TPoint p : {TPoint{100, 100}, TPoint{200, 60}}) {
            // Points are added one at a time, so the rubber band is checked with one point and
            // then with two.
            s->AddPoint(p);
            Clear();
            bmp.Canvas().Flush();
            const QImage before = bmp.Image().copy();
            SetXorStyle(bmp.Canvas());
            s->DrawCreating(bmp.Canvas(), {0, 0}, {260, 180});
            bmp.Canvas().Flush();
            EXPECT_FALSE(bmp.Image() == before) << s->ClassName();
            // Unlike above, the XOR style is not set again, so the first pass must leave the
            // canvas in a state in which the second cancels it.
            s->DrawCreating(bmp.Canvas(), {0, 0}, {260, 180});
            bmp.Canvas().Flush();
            EXPECT_TRUE(bmp.Image() == before) << s->ClassName();
        }
    }
}

}  // namespace
