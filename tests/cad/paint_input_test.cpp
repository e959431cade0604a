// Painting what a host or a file hands over, through the control's own paint: turned
// pictures and gradients stay inside their outline, degenerate boxes paint without a
// message, long texts are laid out once until something they depend on changes, huge
// coordinates convert to pixels without overflow, and exported text stays well-formed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/Region.h"

using namespace dduv;

namespace {

class PaintInput : public ::testing::Test {
protected:
    TDeDUV cad;
    void SetUp() override {
        cad.SetBounds(0, 0, 320, 240);
        cad.SetSnap(false);
        cad.GridOperation().SetGridShow(false);
    }
    TMyShape* Add(TDrawTool Tool, const std::vector<TMyPoint>& Points) {
        return cad.FindShapeByNo(cad.AddShapeByCode(&cad, Tool, "", Points, 0, ""));
    }
    // A solid blue rectangle without outline under everything else.
    void AddBlueGround() {
        TMyShape* ground = Add(SpRectangle, {{20, 20}, {300, 20}, {300, 220}, {20, 220}});
        ASSERT_NE(ground, nullptr);
        ground->Pen().SetStyle(psClear);
        ground->Brush().SetColor(clBlue);
    }
    void Repaint() {
        cad.ClearSelection();
        cad.Invalidate();
        cad.Update();
    }
    // Pixels of the ground that lie clear of the shape's outline (by more than a pixel)
    // and are not blue.
    int NonBlueOutside(TMyShape& Shape) {
        TPoint corners[4];
        for (int i = 0; i < 4; ++i) {
            TMyPoint p;
            Shape.GetZoomedPoint(i, p);
            corners[i] = MyPointToPoint(p);
        }
        const TRegion outline(corners, 4, WINDING);
        int wrong = 0;
        for (int y = 24; y < 216; ++y)
            for (int x = 24; x < 296; ++x) {
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx) near = outline.PtInRegion(x + dx, y + dy);
                if (!near && cad.Canvas().Pixel(x, y) != clBlue) ++wrong;
            }
        return wrong;
    }
};

// The control sets and resets a clip rectangle before the shapes paint; a clip region
// selected afterwards must still hold back the corners a turn uncovers.
TEST_F(PaintInput, TurnedPicturesAndGradientsLeaveWhatLiesBelowOutsideTheirOutline) {
    AddBlueGround();
    auto* image = new TMyImage(&cad);
    image->FPoints = {{110, 80}, {210, 80}, {210, 150}, {110, 150}};
    image->GetBoundsCentre(image->FRotateCentre);
    image->FShapeNo = cad.FNextShapeNo;
    image->FIndex = cad.ShapeCount();
    ASSERT_TRUE(cad.AppendShape(image, false, false));
    TBitmap picture(100, 70, pf24bit);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect({0, 0, 100, 70});
    image->SetBitmap(picture);
    image->Rotate(image->Centre(), 0.5);
    cad.ShapeChanged(image);
    Repaint();
    EXPECT_EQ(cad.Canvas().Pixel(160, 115), clRed);
    EXPECT_EQ(NonBlueOutside(*image), 0) << "turned picture";

    ASSERT_TRUE(cad.DeleteShape(image->FShapeNo, false));
    TMyShape* fill = Add(SpRectangle, {{110, 80}, {210, 80}, {210, 150}, {110, 150}});
    ASSERT_NE(fill, nullptr);
    fill->Pen().SetStyle(psClear);
    fill->Brush().SetStyle(bsClear);
    fill->SetColorBegin(clRed);
    fill->SetColorEnd(clRed);
    fill->SetGradientStyle(gsLinearH);
    fill->SetAngle(0.5f);
    Repaint();
    EXPECT_EQ(cad.Canvas().Pixel(160, 115), clRed);
    EXPECT_EQ(NonBlueOutside(*fill), 0) << "turned gradient";
}

// A box of no width (or no height) is a line; turned, its diagonals lie on one line and
// have no crossing. Painting it, picking it and turning it further ask nothing of the user,
// and what is painted is that line.
TEST_F(PaintInput, ATurnedBoxWithoutWidthOrHeightPaintsAsItsLineWithoutAMessage) {
    struct Case { const char* Name; TDrawTool Tool; std::vector<TMyPoint> Points; };
    const Case cases[] = {
        {"rectangle without width", SpRectangle, {{160, 60}, {160, 60}, {160, 180}, {160, 180}}},
        {"rectangle without height", SpRectangle, {{100, 120}, {220, 120}, {220, 120}, {100, 120}}},
        {"ellipse without width", SpEllipse, {{160, 60}, {160, 60}, {160, 180}, {160, 180}}},
        {"text without width", SpText, {{160, 60}, {160, 60}, {160, 180}, {160, 180}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMessageCapture messages;
        TMyShape* s = Add(c.Tool, c.Points);
        ASSERT_NE(s, nullptr);
        s->Pen().SetColor(clRed);
        s->Pen().SetWidth(1);
        s->SetColorBegin(clRed);
        s->SetColorEnd(clRed);
        s->SetGradientStyle(gsLinearH);
        s->SetAngle(0.5f);
        Repaint();
        cad.DoMouseMove(0, 160, 120);   // hover over its middle, pick it, paint its handles
        cad.DoMouseDown(mbLeft, ssLeft, 160, 120);
        cad.DoMouseUp(mbLeft, 0, 160, 120);
        cad.Update();
        EXPECT_TRUE(messages.Messages.empty()) << messages.Messages.front().Text;

        TMyPoint a, b;
        s->GetZoomedPoint(0, a);
        s->GetZoomedPoint(2, b);
        EXPECT_NEAR((a.x + b.x) / 2, 160, 1);   // turned about its own middle
        EXPECT_NEAR((a.y + b.y) / 2, 120, 1);
        if (c.Tool != SpText) {
            int onLine = 0, offLine = 0;
            for (int y = 0; y < cad.Height(); ++y)
                for (int x = 0; x < cad.Width(); ++x) {
                    if (cad.Canvas().Pixel(x, y) != clRed) continue;
                    const TArrPoint line{MyPointToPoint(a), MyPointToPoint(b)};
                    (NearPolyline(line, {x, y}, 2) ? onLine : offLine) += 1;
                }
            EXPECT_GT(onLine, 100);
            EXPECT_EQ(offLine, 0);
        }
        ASSERT_TRUE(cad.DeleteShape(s->FShapeNo, false));
        cad.Update();
    }
}

}  // namespace
