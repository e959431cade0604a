// A control larger than the part its host shows: the surface holds only that part, scrolling
// keeps the pixels still in view and paints the rest, and whatever was scrolled, zoomed,
// edited or partly repainted, the view shows exactly what a repaint of all of it gives.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Canvas.h"

using namespace dduv;

namespace {

constexpr int kViewWidth = 300, kViewHeight = 220;

struct TViewCase {
    const char* Name;
    TRenderMode Mode;
    int Ratio;
};

void PrintTo(const TViewCase& C, std::ostream* Os) { *Os << C.Name; }

class ViewTest : public ::testing::TestWithParam<TViewCase> {
protected:
    TDeDUV cad;
    std::mt19937 rng{20261218};
    int Uni(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(rng); }

    void SetUp() override {
        cad.SetRenderMode(GetParam().Mode);
        cad.SetDevicePixelRatio(GetParam().Ratio);
        cad.SetUndoRedoSize(0);
        cad.GridOperation().SetGridShow(true);
        cad.Update();
    }

    TRect View() const { return cad.VisibleRect(); }

    void ScrollTo(int X, int Y) {
        const int x = std::clamp(X, 0, std::max(0, cad.Width() - kViewWidth));
        const int y = std::clamp(Y, 0, std::max(0, cad.Height() - kViewHeight));
        cad.SetVisibleRect({x, y, x + kViewWidth, y + kViewHeight});
    }

    void AddRandomShape() {
        const TDrawTool tools[] = {SpLine, SpPolyLine, SpPolygon, SpRectangle, SpEllipse};
        const TBrushStyle brushes[] = {bsSolid, bsClear, bsCross, bsFDiagonal, bsHorizontal};
        const TDrawTool tool = tools[Uni(0, 4)];
        auto coord = [&](int Lo, int Hi) { return static_cast<float>(Uni(Lo * 4, Hi * 4)) / 4; };
        const float x = coord(-20, 800), y = coord(-20, 1100), w = coord(2, 200), h = coord(2, 150);
        std::vector<TMyPoint> pts;
        if (tool == SpRectangle || tool == SpEllipse) pts = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        else if (tool == SpLine) pts = {{x, y}, {x + w, y + (Uni(0, 1) ? h : -h)}};
        else
            for (int i = Uni(2, 5); i > 0; --i) pts.push_back({x + coord(0, 150), y + coord(0, 120)});
        const int no = cad.AddShapeByCode(&cad, tool, "", pts, 0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        if (!s) return;
        if (Uni(0, 3) == 0) s->SetInfo("Label " + std::to_string(Uni(0, 999)));
        s->Pen().SetWidth(Uni(1, 6));
        s->Pen().SetColor(static_cast<TColor>(Uni(0, 0xFFFFFF)));
        s->Brush().SetStyle(brushes[Uni(0, 4)]);
        s->Brush().SetColor(static_cast<TColor>(Uni(0, 0xFFFFFF)));
        if (auto* line = dynamic_cast<TMyLine*>(s); line && tool == SpLine)
            line->SetArrowStyle(static_cast<TArrowStyle>(Uni(0, 3)));
        if (Uni(0, 2) == 0) s->SetAngle(static_cast<float>(Uni(-300, 300)) / 100);
        cad.ClearSelection();
    }

    QImage Shown() {
        cad.Update();
        cad.Canvas().Flush();
        return cad.Surface().Image().copy();
    }

    QImage RepaintOfAll() {
        cad.Invalidate();
        return Shown();
    }

    // The view's part of a picture of the surface.
    QImage ViewPart(const QImage& Surface) const {
        const TRect view = View(), held = cad.SurfaceArea();
        const int r = GetParam().Ratio;
        return Surface.copy((view.Left - held.Left) * r, (view.Top - held.Top) * r, view.Width() * r, view.Height() * r);
    }

    // The view's part of a paint of the whole control at once, with no view: what the host
    // would see without a scroll area. Null when the whole control is too large to hold.
    QImage ViewOfWholeControl() {
        const TRect view = View();
        cad.SetVisibleRect({});
        QImage part;
        if (cad.SurfaceArea() == cad.ClientRect()) {
            const int r = GetParam().Ratio;
            part = Shown().copy(view.Left * r, view.Top * r, view.Width() * r, view.Height() * r);
        }
        cad.SetVisibleRect(view);
        return part;
    }
};

// The first pixel where two pictures differ, as text ("" when none).
std::string FirstDifference(const QImage& A, const QImage& B) {
    if (A.size() != B.size()) return "sizes differ";
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            if (A.pixel(x, y) != B.pixel(x, y)) return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return "";
}

// How many pixels of two pictures of one size differ by more than a shade in some channel.
int PixelsApart(const QImage& A, const QImage& B) {
    int apart = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            apart += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8;
        }
    return apart;
}

TEST_P(ViewTest, ScrollsZoomsEditsAndPartialRepaintsShowWhatAFullRepaintShows) {
    for (int i = 0; i < 120; ++i) AddRandomShape();
    ScrollTo(0, 0);
    cad.Update();
    const double zooms[] = {1, 1.5, 2, 4, 0.5, 10, 16, 60};
    for (int step = 0; step < 80; ++step) {
        const int op = Uni(0, 9);
        std::string what;
        if (op <= 3) {
            // Mostly small scrolls along one scroll bar, which keep most of the view and paint
            // only the strip that comes in, now and then a jump.
            const TRect v = View();
            if (Uni(0, 4) == 0) ScrollTo(Uni(0, cad.Width()), Uni(0, cad.Height()));
            else if (Uni(0, 1) == 0) ScrollTo(v.Left + Uni(-90, 90), v.Top);
            else ScrollTo(v.Left, v.Top + Uni(-70, 70));
            what = "scroll";
        } else if (op == 4) {
            const double zoom = zooms[Uni(0, 7)];
            if (!cad.SetZoom(zoom)) continue;
            ScrollTo(View().Left, View().Top);
            what = "zoom";
        } else if (op <= 6 && cad.ShapeCount() > 0) {
            TMyShape* s = cad.ShapeAt(Uni(0, cad.ShapeCount() - 1));
            cad.SelectShapeByNo(s->ShapeNo(), true);
            cad.NudgeSelection(Uni(-40, 40), Uni(-40, 40));
            cad.ClearSelection();
            what = "move";
        } else if (op == 7) {
            AddRandomShape();
            what = "add";
        } else {
            // A partial repaint of an area of the view, over scribbles.
            const TRect v = View();
            const int l = v.Left + Uni(-10, kViewWidth), t = v.Top + Uni(-10, kViewHeight);
            cad.Update();
            cad.Canvas().Brush().SetColor(clRed);
            cad.Canvas().Brush().SetStyle(bsSolid);
            const TRect r{l, t, l + Uni(1, 160), t + Uni(1, 120)};
            TRect inView;
            if (IntersectRect(inView, r, cad.SurfaceArea())) {
                cad.Canvas().FillRect(inView);
                cad.InvalidateRect(inView);
            }
            what = "partial repaint";
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        // The surface holds the view and, at most, the rows kept for scrolling.
        const TRect held = cad.SurfaceArea();
        ASSERT_EQ(held.Left, View().Left);
        ASSERT_EQ(held.Width(), kViewWidth);
        ASSERT_TRUE(held.Top <= View().Top && held.Bottom >= View().Bottom) << "the surface misses some of the view";
        ASSERT_LE(held.Height(), kViewHeight + TGraphicControl::kScrollMargin) << "the surface holds more than the view";
        ASSERT_EQ(cad.Surface().Width(), kViewWidth);
        const QImage shown = Shown();
        ASSERT_EQ(FirstDifference(shown, RepaintOfAll()), "");
    }
    // And what the view shows is the drawing: the same as a paint of the whole control, but
    // for the odd edge pixel that a rasterizer places differently from another offset.
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(cad.SetZoom(zoom));
        ScrollTo(View().Left, View().Top);
        const QImage shown = ViewPart(Shown());
        const QImage whole = ViewOfWholeControl();
        ASSERT_FALSE(whole.isNull());
        EXPECT_LE(PixelsApart(shown, whole), shown.width() * shown.height() / 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewTest,
                         ::testing::Values(TViewCase{"classic", TRenderMode::Classic, 1},
                                           TViewCase{"smooth", TRenderMode::Smooth, 1},
                                           TViewCase{"classic_x2", TRenderMode::Classic, 2},
                                           TViewCase{"smooth_x2", TRenderMode::Smooth, 2}),
                         [](const ::testing::TestParamInfo<TViewCase>& info) { return std::string(info.param.Name); });

// Without a visible rectangle the surface holds the whole control, as before.
TEST(ViewWhole, AControlWithoutAViewHoldsAllOfIt) {
    TDeDUV cad;
    cad.SetBounds(0, 0, 700, 500);
    EXPECT_EQ(cad.SurfaceArea(), cad.ClientRect());
    const int bottom = cad.Height();   // about 500: the page is taken from the size and rounded
    cad.SetVisibleRect({100, 50, 400, 250});
    EXPECT_EQ(cad.SurfaceArea(), (TRect{100, 50, 400, std::min(bottom, 250 + TGraphicControl::kScrollMargin)}));
    EXPECT_EQ(cad.Surface().Width(), 300);
    // Scrolling within the rows kept moves nothing; beyond them the margin goes ahead again,
    // above the view when it moves up.
    cad.SetVisibleRect({100, 250, 400, 450});
    EXPECT_EQ(cad.SurfaceArea(), (TRect{100, 50, 400, std::min(bottom, 250 + TGraphicControl::kScrollMargin)}));
    cad.SetVisibleRect({100, 30, 400, 230});
    EXPECT_EQ(cad.SurfaceArea(), (TRect{100, 0, 400, 230}));
    cad.SetVisibleRect({100, 300, 400, 480});
    EXPECT_EQ(cad.SurfaceArea(), (TRect{100, 300, 400, bottom}));
    cad.SetVisibleRect({});
    EXPECT_EQ(cad.SurfaceArea(), cad.ClientRect());
    // A view beside the control holds nothing, not the whole control.
    cad.SetVisibleRect({800, 0, 1100, 200});
    EXPECT_TRUE(cad.SurfaceArea().IsEmpty());
    EXPECT_TRUE(cad.Surface().Empty());
    cad.Invalidate();
    cad.Update();
}

// An A0 plan at zoom 16 is a control of about 67,000 x 95,000 pixels: it opens, and holds no
// more than its view, or no more than the surface limits when its host gives no view.
TEST(ViewWhole, AnA0PlanAtZoom16HoldsOnlyWhatItShows) {
    TDeDUV cad;
    ASSERT_TRUE(cad.SetPageStyle(A0));
    ASSERT_TRUE(cad.SetZoom(16));
    const int w = cad.Width(), h = cad.Height();
    EXPECT_GT(std::max(w, h), TGraphicControl::kMaxSurfaceSide);
    const TRect held = cad.SurfaceArea();
    EXPECT_EQ(held.Left, 0);
    EXPECT_EQ(held.Top, 0);
    EXPECT_LE(held.Width(), TGraphicControl::kMaxSurfaceSide);
    EXPECT_LE(std::int64_t{held.Width()} * held.Height(), TGraphicControl::kMaxSurfacePixels);
    EXPECT_EQ(cad.Surface().Width(), held.Width());
    cad.Update();
    EXPECT_EQ(cad.Canvas().Pixel(5, 5), cad.ColorOfBackGround());

    // A box near the far corner of the page (w - 1600 .. w - 800 across), seen through a view there.
    const float x = static_cast<float>(w - 1600), y = static_cast<float>(h - 1600);
    const int no = cad.AddShapeByCode(&cad, SpRectangle, "", {{x, y}, {x + 800, y}, {x + 800, y + 800}, {x, y + 800}}, 0, "");
    TMyShape* box = cad.FindShapeByNo(no);
    ASSERT_NE(box, nullptr);
    box->Brush().SetStyle(bsSolid);
    box->Brush().SetColor(clBlue);
    cad.ClearSelection();
    const TRect view{w - 2000, h - 2000, w - 1200, h - 1400};
    cad.SetVisibleRect(view);
    EXPECT_EQ(cad.SurfaceArea(), (TRect{view.Left, view.Top, view.Right, view.Bottom + TGraphicControl::kScrollMargin}));
    EXPECT_EQ(cad.Surface().Width(), 800);
    cad.Update();
    EXPECT_EQ(cad.Canvas().Pixel(w - 1200 - 10, h - 1400 - 10), clBlue);   // inside the box
    EXPECT_EQ(cad.Canvas().Pixel(w - 2000 + 10, h - 2000 + 10), cad.ColorOfBackGround());
}

}  // namespace
