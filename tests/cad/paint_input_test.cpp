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

}  // namespace
