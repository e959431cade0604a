// The windowless control base driven headless through a recording host.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/GraphicControl.h"

namespace dduv {
namespace {

// Drives a control without a window, between a host that stores the calls it receives and a paint
// handler that stores the clip rectangle it ran under. The tests change bounds, invalidate areas
// or send mouse input, then compare the control's dirty rectangle, surface and pixels with what
// the host was told. Painting waits for Update, so the fixture sizes and paints the control once
// and then empties the records. Each test therefore starts from a white 100 by 50 control with
// nothing pending.
class RecordingHost : public TControlHost {
public:
    std::vector<TRect> Invalidated;
    std::vector<TRect> Shown;
    std::vector<TCursor> Cursors;
    int SizeChanges = 0;

    void InvalidateRect(const TRect& R) override { Invalidated.push_back(R); }
    void ShowSurface(const TRect& R) override { Shown.push_back(R); }
    void SetCursor(TCursor C) override { Cursors.push_back(C); }
    void ConfineCursor(const TRect*) override {}
    TPoint CursorPos() override { return {}; }
    void ShowHint(const TPoint&, const std::string&) override {}
    bool EditStrings(TStrings&, const std::string&) override { return false; }
    void SizeChanged() override { ++SizeChanges; }
};

// Fills the whole client area and records what the canvas was clipped to.
class TestControl : public TGraphicControl {
public:
    TColor Fill = clWhite;
    std::vector<TRect> PaintClips;
    int Resizes = 0;

protected:
    void Paint() override {
        PaintClips.push_back(Canvas().ClipRect());
        Canvas().Brush().SetColor(Fill);
        Canvas().FillRect(ClientRect());
    }
    void Resize() override { ++Resizes; }
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        C.SetHost(&Host);
        C.SetBounds(0, 0, 100, 50);
        C.Update();
        // Assigned in place, so the address given to SetHost stays valid while the set-up calls
        // are forgotten. Resizes is not cleared here; the test that counts resizes zeroes it
        // itself.
        Host = RecordingHost{};
        C.PaintClips.clear();
    }
    // Declared before the control and so destroyed after it: the host pointer stays valid through
    // the control's destructor.
    RecordingHost Host;
    TestControl C;
};

TEST_F(ControlTest, SetBoundsResizesOnlyOnARealSizeChange) {
    EXPECT_EQ(C.Surface().PixelFormat(), pf32bit);
    EXPECT_EQ(C.Surface().Width(), 100);
    C.Resizes = 0;
    C.SetBounds(10, 20, 100, 50);   // a move only
    EXPECT_EQ(C.Resizes, 0);
    EXPECT_EQ(Host.SizeChanges, 0);
    EXPECT_EQ(C.Left(), 10);

    C.SetBounds(10, 20, 120, 60);
    EXPECT_EQ(C.Resizes, 1);
    EXPECT_EQ(Host.SizeChanges, 1);
    EXPECT_EQ(C.Surface().Width(), 120);
    EXPECT_EQ(C.Surface().Height(), 60);
    EXPECT_EQ(C.DirtyRect(), Rect(0, 0, 120, 60));
    // This pixel lies outside the old 100 by 50 area and no Update has run since, so the new
    // surface itself must start out white.
    EXPECT_EQ(C.Canvas().Pixel(110, 55), clWhite);

    C.SetWidth(-5);
    EXPECT_EQ(C.Width(), 0);
    EXPECT_EQ(C.Resizes, 2);
}

TEST_F(ControlTest, InvalidatedAreasAccumulateClippedToTheClient) {
    EXPECT_TRUE(C.DirtyRect().IsEmpty());
    C.InvalidateRect(Rect(10, 10, 20, 20));
    C.InvalidateRect(Rect(90, 40, 130, 70));   // sticks out of the control
    C.InvalidateRect(Rect(200, 0, 210, 10));   // entirely outside: ignored
    // The pending area is one bounding rectangle, while the host hears of each clipped piece
    // separately and of nothing for the outside one.
    EXPECT_EQ(C.DirtyRect(), Rect(10, 10, 100, 50));
    EXPECT_EQ(Host.Invalidated, (std::vector<TRect>{Rect(10, 10, 20, 20), Rect(90, 40, 100, 50)}));
}

TEST_F(ControlTest, UpdatePaintsOnlyThePendingArea) {
    C.Update();
    EXPECT_TRUE(C.PaintClips.empty());   // nothing pending

    C.Fill = clRed;
    C.InvalidateRect(Rect(10, 10, 20, 20));
    C.InvalidateRect(Rect(30, 5, 40, 15));
    C.Update();
    ASSERT_EQ(C.PaintClips.size(), 1u);
    EXPECT_EQ(C.PaintClips[0], Rect(10, 5, 40, 20));
    EXPECT_TRUE(C.DirtyRect().IsEmpty());
    EXPECT_EQ(C.Canvas().ClipRect(), C.ClientRect());

    C.Canvas().Flush();
    // (10, 5) and (39, 19) lie in neither invalidated rectangle but inside their union, so both
    // turn red. Right edges are exclusive: x = 39 is painted, x = 40 is not.
    EXPECT_EQ(C.Canvas().Pixel(10, 5), clRed);
    EXPECT_EQ(C.Canvas().Pixel(39, 19), clRed);
    EXPECT_EQ(C.Canvas().Pixel(40, 19), clWhite);
    EXPECT_EQ(C.Canvas().Pixel(9, 5), clWhite);
}

TEST_F(ControlTest, MouseInputReachesTheHostEvents) {
    struct Down {
        TObject* Sender;
        TMouseButton Button;
        TShiftState Shift;
        int X, Y;
    };
    std::vector<Down> downs;
    int moves = 0, ups = 0;
    // The handlers refer to locals of this test, but the control belongs to the fixture and
    // outlives them, so no mouse input may follow the test body.
    C.OnMouseDown = [&](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { downs.push_back({s, b, sh, x, y}); };
    C.OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    C.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };

    C.DoMouseDown(mbRight, ssShift | ssRight, 7, 8);
    C.DoMouseMove(ssRight, 9, 9);
    C.DoMouseUp(mbRight, ssRight, 9, 9);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].Sender, &C);
    EXPECT_EQ(downs[0].Button, mbRight);
    EXPECT_EQ(downs[0].Shift, ssShift | ssRight);
    EXPECT_EQ(downs[0].X, 7);
    EXPECT_EQ(downs[0].Y, 8);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(ups, 1);

    C.SetEnabled(false);
    C.DoMouseDown(mbLeft, ssLeft, 1, 1);
    C.DoMouseMove(ssLeft, 2, 2);
    C.DoMouseUp(mbLeft, 0, 2, 2);
    EXPECT_EQ(downs.size(), 1u);
    EXPECT_EQ(moves + ups, 2);
}

TEST_F(ControlTest, CursorAndSurfaceCopiesGoToTheHost) {
    C.SetCursor(crCross);
    EXPECT_EQ(C.Cursor(), crCross);
    EXPECT_EQ(Host.Cursors, std::vector<TCursor>{crCross});
    C.ShowSurface(Rect(-5, 0, 10, 10));
    EXPECT_EQ(Host.Shown, std::vector<TRect>{Rect(0, 0, 10, 10)});
    EXPECT_TRUE(C.PaintClips.empty());
}

}  // namespace
}  // namespace dduv
