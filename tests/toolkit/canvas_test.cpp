// The canvas over a bitmap: raster-op pen modes, the pixel extent of figures, arcs,
// clipping, transparent drawing, text, paths, geometric pens and polygon regions.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Region.h"

namespace dduv {
namespace {

// A background where every pixel differs from its neighbours, so a pixel that a figure
// fails to restore shows.
void PaintPattern(TBitmap& B) {
    TCanvas& c = B.Canvas();
    // Pixel (2, 3) becomes RGB(10, 9, 6): a step to the right changes red by 5, a step down
    // changes green by 3, and the mask keeps the product within a byte.
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) c.SetPixel(x, y, RGB(x * 5, y * 3, (x * y) & 0xFF));
}

// Row by row from the top, so pixel (x, y) sits at index y * Width + x. Two canvases of the same
// size can then be compared with a single vector comparison.
std::vector<TColor> Pixels(TCanvas& C) {
    std::vector<TColor> out;
    for (int y = 0; y < C.Target().Height(); ++y)
        for (int x = 0; x < C.Target().Width(); ++x) out.push_back(C.Pixel(x, y));
    return out;
}

// The smallest rectangle around the pixels that differ from Background (empty when none do).
TRect InkBounds(TCanvas& C, TColor Background) {
    // The rectangle starts inside out, so the first differing pixel sets all four edges through
    // min and max. Right and bottom lie one past the last such pixel: a lone pixel at (3, 4) gives
    // {3, 4, 4, 5}.
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < C.Target().Height(); ++y)
        for (int x = 0; x < C.Target().Width(); ++x)
            if (C.Pixel(x, y) != Background) r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
    // Left can still be INT32_MAX only if no pixel differed; the inverted rectangle is then
    // replaced by the empty one that tests compare with TRect{}.
    return r.Left == INT32_MAX ? TRect{} : r;
}

// Leaves traces in the canvas: the pen is in copy mode and the brush keeps Colour. Pen colour, pen
// style and clipping are not touched, so a test that clears between figures has to set its brush
// again, while its pen carries over.
void Clear(TCanvas& C, TColor Colour = clWhite) {
    C.Pen().SetMode(pmCopy);
    C.Brush().SetColor(Colour);
    C.FillRect(Rect(0, 0, C.Target().Width(), C.Target().Height()));
}

struct RasterOpCase {
    TPixelFormat Format;
    TPenMode Mode;
    TColor Colour;
};

// Both modes undo themselves. Xor with white turns 0x12 into 0xED and back into 0x12; not-xor
// computes ~(d ^ p), and applying it twice yields d again. This holds only if both passes touch
// the same pixels equally often, so the dots of the pen must start at the same place each time.
TEST(CanvasPenMode, FiguresDrawnTwiceRestoreEveryPixel) {
    const RasterOpCase cases[] = {
        {pf24bit, pmXor, clWhite}, {pf32bit, pmXor, clWhite},
        {pf24bit, pmNotXor, RGB(0x12, 0x34, 0x56)}, {pf32bit, pmNotXor, RGB(0x12, 0x34, 0x56)},
    };
    const std::vector<TPoint> polyline = {{3, 4}, {60, 17}, {12, 55}, {70, 70}, {70, 5}};
    for (const auto& c : cases) {
        for (int figure = 0; figure < 3; ++figure) {
            TBitmap bitmap(80, 80, c.Format);
            PaintPattern(bitmap);
            TCanvas& canvas = bitmap.Canvas();
            // Taken after the pattern and before the first figure, as the reference for both
            // comparisons below.
            const std::vector<TColor> before = Pixels(canvas);
            canvas.Pen().SetColor(c.Colour);
            canvas.Pen().SetStyle(psDot);
            canvas.Pen().SetMode(c.Mode);
            // With a clear brush the rectangle and the ellipse leave their inside alone, so the
            // outline is what gets compared.
            canvas.Brush().SetStyle(bsClear);
            auto draw = [&] {
                if (figure == 0) canvas.Rectangle(5, 5, 60, 50);
                if (figure == 1) canvas.Polyline(polyline);
                if (figure == 2) canvas.Ellipse(10, 8, 75, 61);
            };
            draw();
            // Without this check a figure that draws nothing at all would pass the restoring check
            // below.
            EXPECT_NE(Pixels(canvas), before) << "format " << c.Format << " mode " << c.Mode << " figure " << figure;
            draw();
            EXPECT_EQ(Pixels(canvas), before) << "format " << c.Format << " mode " << c.Mode << " figure " << figure;
        }
    }
}

TEST(CanvasFigures, BoxLeavesRightAndBottomEdgesOut) {
    TBitmap bitmap(40, 40, pf32bit);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(clRed);
    c.Rectangle(10, 10, 20, 20);
    // A box from 10 to 20 covers pixels 10 to 19, so the bounds, whose right and bottom are
    // exclusive, equal the arguments.
    EXPECT_EQ(InkBounds(c, clWhite), Rect(10, 10, 20, 20));
    EXPECT_EQ(c.Pixel(19, 19), clBlack);
    EXPECT_EQ(c.Pixel(10, 15), clBlack);
    EXPECT_EQ(c.Pixel(15, 15), clRed);

    Clear(c);
    // Clear left the brush white, so red is set again; the black pen is still in place from the
    // rectangle.
    c.Brush().SetColor(clRed);
    c.Ellipse(10, 10, 20, 20);
    EXPECT_EQ(InkBounds(c, clWhite), Rect(10, 10, 20, 20));
    EXPECT_EQ(c.Pixel(15, 15), clRed);

    // No outline with a clear pen: the brush covers the whole box.
    Clear(c);
    c.Pen().SetStyle(psClear);
    c.Brush().SetColor(clBlue);
    c.Rectangle(10, 10, 20, 20);
    EXPECT_EQ(InkBounds(c, clWhite), Rect(10, 10, 20, 20));
    EXPECT_EQ(c.Pixel(10, 10), clBlue);
}

// The ends cover the eight straight and diagonal directions plus two other slopes. The pen is left
// at its default, which the checks expect to draw in black.
TEST(CanvasFigures, LineToLeavesTheEndPixelOutWhicheverWayItRuns) {
    TBitmap bitmap(30, 30);
    TCanvas& c = bitmap.Canvas();
    const TPoint ends[] = {{25, 15}, {5, 15}, {15, 25}, {15, 5}, {25, 25}, {5, 5}, {25, 5}, {5, 25}, {24, 10}, {8, 20}};
    for (const TPoint& e : ends) {
        Clear(c);
        c.MoveTo(15, 15);
        c.LineTo(e.X, e.Y);
        // The sign of the step towards the end on each axis. For the end (25, 5) it is (1, -1), so
        // the last drawn pixel is (24, 6).
        const int sx = e.X > 15 ? 1 : e.X < 15 ? -1 : 0, sy = e.Y > 15 ? 1 : e.Y < 15 ? -1 : 0;
        EXPECT_EQ(c.Pixel(15, 15), clBlack) << e.X << "," << e.Y;
        EXPECT_EQ(c.Pixel(e.X, e.Y), clWhite) << e.X << "," << e.Y;
        // One step back along both axes is the last drawn pixel only for horizontal, vertical and
        // 45 degree lines. Towards (24, 10) the line moves 9 across and 5 up, so the row of its
        // last pixel depends on rounding and is not checked.
        if (sx == 0 || sy == 0 || std::abs(e.X - 15) == std::abs(e.Y - 15)) {
            EXPECT_EQ(c.Pixel(e.X - sx, e.Y - sy), clBlack) << e.X << "," << e.Y;
        }
        // The pen position is the end point although that pixel is not painted, so a following
        // LineTo begins there and paints it.
        EXPECT_EQ(c.PenPos(), e);
    }
    // A polyline leaves out only its last point.
    Clear(c);
    c.Polyline(std::vector<TPoint>{{20, 2}, {2, 2}, {2, 20}});
    // Right is 21 because the first point (20, 2) is painted; bottom is 20 because the last point
    // (2, 20) is not.
    EXPECT_EQ(InkBounds(c, clWhite), Rect(2, 2, 21, 20));
}

TEST(CanvasFigures, ArcRunsCounterClockwiseFromStartToEndRadial) {
    TBitmap bitmap(110, 110);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    // From the ray to the right to the ray upwards: the upper right quarter only.
    c.Arc(0, 0, 101, 101, 100, 50, 50, 0);
    // The bounds are compared with a pixel or so of slack, since the exact pixels where the arc
    // meets the two rays depend on rounding.
    const TRect ink = InkBounds(c, clWhite);
    EXPECT_GE(ink.Left, 49);
    EXPECT_LE(ink.Bottom, 52);
    EXPECT_GE(ink.Right, 99);
    EXPECT_LE(ink.Top, 1);

    // Swapping the radials draws the other three quarters.
    Clear(c);
    c.Arc(0, 0, 101, 101, 50, 0, 100, 50);
    // (75, 7) is about 49.7 from the centre (50, 50), so it lies on the upper right quarter, the
    // one that must now stay empty.
    EXPECT_EQ(c.Pixel(75, 7), clWhite);
    EXPECT_EQ(InkBounds(c, clWhite).Bottom, 101);
}

TEST(CanvasFigures, PolygonFillsByTheAlternateRule) {
    TBitmap bitmap(60, 60);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    c.Pen().SetStyle(psClear);
    c.Brush().SetColor(clBlack);
    // A pentagram: its centre is enclosed twice, hence empty under the alternate rule.
    const std::vector<TPoint> star = {{30, 2}, {48, 56}, {2, 22}, {58, 22}, {12, 56}};
    c.Polygon(star);
    EXPECT_EQ(c.Pixel(30, 32), clWhite);
    // The tip below (30, 2) is enclosed once, an odd count, so it is filled.
    EXPECT_EQ(c.Pixel(30, 10), clBlack);
}

TEST(CanvasClip, ClipRectAndRegionLimitDrawing) {
    TBitmap bitmap(50, 50);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    // With nothing set, the clip rectangle is the whole target.
    EXPECT_EQ(c.ClipRect(), Rect(0, 0, 50, 50));
    c.SetClipRect(Rect(10, 10, 30, 30));
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(0, 0, 50, 50));
    EXPECT_EQ(InkBounds(c, clWhite), Rect(10, 10, 30, 30));

    // The region is intersected with the clip rectangle.
    const TRegion triangle(std::vector<TPoint>{{0, 0}, {40, 0}, {0, 40}}.data(), 3, ALTERNATE);
    // The triangle holds points with x + y below 40. (12, 12) is in both shapes and turns blue;
    // (28, 28) is in the rectangle but adds up to 56, so it stays red; (5, 5) is in the triangle
    // but outside the rectangle, so neither fill reaches it.
    c.SelectClipRgn(&triangle);
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(0, 0, 50, 50));
    EXPECT_EQ(c.Pixel(12, 12), clBlue);
    EXPECT_EQ(c.Pixel(28, 28), clRed);
    EXPECT_EQ(c.Pixel(5, 5), clWhite);

    // Region and rectangle are two separate limits, and both have to go before a fill reaches the
    // whole target again.
    c.SelectClipRgn(nullptr);
    c.ResetClipRect();
    c.Brush().SetColor(clLime);
    c.FillRect(Rect(0, 0, 50, 50));
    EXPECT_EQ(InkBounds(c, clLime), TRect{});
}

// The painting pipeline sets and resets a clip rectangle before shapes select regions.
TEST(CanvasClip, ARegionSelectedAfterTheClipRectangleIsResetLimitsEveryDrawing) {
    TBitmap picture(50, 50);
    Clear(picture.Canvas(), clRed);
    // The vector is a temporary, so its points can be read only while the constructor runs.
    const TRegion triangle(std::vector<TPoint>{{0, 0}, {40, 0}, {0, 40}}.data(), 3, ALTERNATE);
    TBitmap bitmap(50, 50);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    // The order matters here: set, reset, then select. Resetting the rectangle must not leave a
    // state in which the region selected next is ignored.
    c.SetClipRect(Rect(0, 0, 50, 50));
    c.ResetClipRect();
    c.SelectClipRgn(&triangle);
    // A picture and, further down, a brush fill are both tried under the same region. (2, 35) adds
    // up to 37 and is inside the triangle; (35, 35) adds up to 70 and is outside.
    c.Draw(0, 0, picture);
    EXPECT_EQ(c.Pixel(5, 5), clRed);
    EXPECT_EQ(c.Pixel(2, 35), clRed);
    EXPECT_EQ(c.Pixel(35, 35), clWhite);
    EXPECT_EQ(c.Pixel(45, 45), clWhite);
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(0, 0, 50, 50));
    c.SelectClipRgn(nullptr);
    EXPECT_EQ(c.Pixel(5, 5), clBlue);
    EXPECT_EQ(c.Pixel(35, 35), clWhite);
}

// The bottom left pixel of the picture is red, so red is the colour left out once the picture is
// transparent, and the blue square is all that shows.
TEST(CanvasPictures, TransparentDrawSkipsTheBottomLeftColour) {
    TBitmap picture(10, 10);
    TCanvas& p = picture.Canvas();
    Clear(p, clRed);
    p.Brush().SetColor(clBlue);
    p.FillRect(Rect(3, 3, 7, 7));

    TBitmap target(20, 20, pf32bit);
    TCanvas& c = target.Canvas();
    Clear(c);
    c.Draw(5, 5, picture);
    // Not yet transparent: the red border is drawn too.
    EXPECT_EQ(c.Pixel(5, 5), clRed);

    Clear(c);
    picture.SetTransparent(true);
    c.Draw(5, 5, picture);
    // The blue square from 3 to 7, moved by 5, covers 8 to 12.
    EXPECT_EQ(InkBounds(c, clWhite), Rect(8, 8, 12, 12));

    Clear(c);
    c.StretchDraw(Rect(0, 0, 20, 20), picture);
    // Stretching 10 pixels to 20 doubles the square to 6 to 14. The exact bounds also show that no
    // blended colours appear around it.
    EXPECT_EQ(InkBounds(c, clWhite), Rect(6, 6, 14, 14));
}

TEST(CanvasText, ExtentScalesWithTheFont) {
    TBitmap bitmap(10, 10);
    TCanvas& c = bitmap.Canvas();
    c.Font().SetName("MS Sans Serif");
    c.Font().SetHeight(-20);
    const TSize small = c.TextExtent("Scaled label text");
    c.Font().SetHeight(-30);
    const TSize large = c.TextExtent("Scaled label text");
    // With a zero extent the comparisons below would hold trivially, as 0 is near 0.
    ASSERT_GT(small.cx, 0);
    // The heights are 30 to 20, hence 1.5; the tenth of slack leaves room for glyph widths rounded
    // to whole pixels.
    EXPECT_NEAR(large.cx, 1.5 * small.cx, 0.1 * 1.5 * small.cx);
    EXPECT_NEAR(large.cy, 1.5 * small.cy, 0.1 * 1.5 * small.cy);
}

TEST(CanvasText, EscapementTurnsTheTextCounterClockwise) {
    TBitmap bitmap(120, 120);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    // Only the glyphs may count as ink; an opaque background would add its box to the bounds.
    c.SetBkMode(bkTransparent);
    c.Font().SetHeight(-16);
    c.Font().SetColor(clBlack);
    // Escapement is in tenths of a degree, so 900 is a quarter turn.
    c.Font().SetEscapement(900);
    c.TextOut(40, 100, "Upwards");
    const TRect ink = InkBounds(c, clWhite);
    const TSize extent = c.TextExtent("Upwards");
    // Going up from the anchor, the text's top edge on the left of the anchor line.
    EXPECT_LE(ink.Bottom, 101);
    // The extent is used along and across the text, not along the screen axes: cx bounds how far
    // the text climbs and cy how wide it gets. Three quarters of cx is enough to show that it runs
    // upwards.
    EXPECT_LT(ink.Top, 100 - extent.cx * 3 / 4);
    EXPECT_GE(ink.Left, 40);
    EXPECT_LE(ink.Right, 40 + extent.cy + 1);
}

TEST(CanvasText, OpaqueBackgroundFillsTheTextBox) {
    TBitmap bitmap(120, 40);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    c.Brush().SetColor(clYellow);
    c.SetBkMode(bkOpaque);
    c.TextOut(10, 5, "Box");
    const TSize extent = c.TextExtent("Box");
    // The glyphs may not stick out of the box, and the box has to be exactly as large as
    // TextExtent reports.
    EXPECT_EQ(InkBounds(c, clWhite), Rect(10, 5, 10 + extent.cx, 5 + extent.cy));
    EXPECT_EQ(c.Pixel(10, 5), clYellow);
}

// Distance from P to the cubic Bezier A, B, C, D, by dense sampling.
double DistanceToCubic(const TPoint& P, const TPoint* Q) {
    // Q must hold four points: the ends at 0 and 3, the control points at 1 and 2. The result is
    // the distance to the nearest of 2001 samples, so it is never smaller than the true distance,
    // apart from rounding.
    double best = 1e9;
    for (int i = 0; i <= 2000; ++i) {
        const double t = i / 2000.0, u = 1 - t;
        // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8. The curve in the next test then passes
        // through (60, 20).
        const double x = u * u * u * Q[0].X + 3 * u * u * t * Q[1].X + 3 * u * t * t * Q[2].X + t * t * t * Q[3].X;
        const double y = u * u * u * Q[0].Y + 3 * u * u * t * Q[1].Y + 3 * u * t * t * Q[2].Y + t * t * t * Q[3].Y;
        best = std::min(best, std::hypot(x - P.X, y - P.Y));
    }
    return best;
}

TEST(CanvasPath, FlattenedBezierReadsBackPointsOnTheCurve) {
    TBitmap bitmap(10, 10);
    TCanvas& c = bitmap.Canvas();
    const TPoint curve[4] = {{10, 80}, {30, 0}, {90, 0}, {110, 80}};
    c.BeginPath();
    c.PolyBezier(curve, 4);
    c.EndPath();
    std::vector<TPoint> points;
    std::vector<TPathPointType> types;
    // An assertion rather than an expectation, because the lines below index the points and types.
    ASSERT_EQ(c.GetPath(points, &types), 4);
    EXPECT_EQ(types[0], PT_MOVETO);
    EXPECT_EQ(types[3], PT_BEZIERTO);

    c.FlattenPath();
    const int n = c.GetPath(points, &types);
    EXPECT_GT(n, 4);
    // Flattening may add points in between, but both ends must stay exactly where they were.
    EXPECT_EQ(points.front(), curve[0]);
    EXPECT_EQ(points.back(), curve[3]);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(types[static_cast<size_t>(i)], i == 0 ? PT_MOVETO : PT_LINETO);
        // Path points are whole numbers, and rounding alone can move a point by up to 0.71, so the
        // limit is one pixel.
        EXPECT_LE(DistanceToCubic(points[static_cast<size_t>(i)], curve), 1.0) << i;
    }
}

TEST(CanvasPath, FiguresAreCollectedAndConsumedByStroking) {
    TBitmap bitmap(100, 60);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    c.BeginPath();
    c.MoveTo(10, 10);
    c.LineTo(40, 10);
    c.LineTo(40, 30);
    c.CloseFigure();
    c.Rectangle(50, 10, 60, 20);
    c.EndPath();
    EXPECT_EQ(InkBounds(c, clWhite), TRect{});   // nothing drawn while collecting

    std::vector<TPoint> points;
    std::vector<TPathPointType> types;
    // Three points from the lines and four corners from the rectangle. CloseFigure adds no point;
    // it sets a flag on the last one, which the check of types[2] looks for.
    ASSERT_EQ(c.GetPath(points, &types), 7);
    EXPECT_EQ(points[0], Point(10, 10));
    EXPECT_EQ(types[2], PT_LINETO | PT_CLOSEFIGURE);
    EXPECT_EQ(types[3], PT_MOVETO);
    // The corner diagonally opposite the rectangle's first: its right and bottom edges are left
    // out in a path too, so 60 and 20 become 59 and 19.
    EXPECT_EQ(points[5], Point(59, 19));

    c.StrokePath();
    // Stroking uses the path up, so nothing is left to read.
    EXPECT_EQ(c.GetPath(points), 0);
    EXPECT_EQ(c.Pixel(25, 10), clBlack);
    EXPECT_EQ(c.Pixel(40, 20), clBlack);
    // (25, 20) is halfway between (40, 30) and (10, 10).
    EXPECT_EQ(c.Pixel(25, 20), clBlack);   // the closing line of the first figure
    EXPECT_EQ(c.Pixel(59, 15), clBlack);
}

TEST(CanvasPath, TextBecomesHollowGlyphOutlines) {
    TBitmap bitmap(200, 80);
    TCanvas& c = bitmap.Canvas();
    c.Font().SetHeight(-60);
    const TSize extent = c.TextExtent("OI");
    // Called once before filling and once before stroking, because each uses the path up. Its
    // Clear also wipes the previous drawing, so the two counts do not mix.
    auto textPath = [&] {
        Clear(c);
        c.BeginPath();
        c.TextOut(10, 5, "OI");
        c.EndPath();
    };
    textPath();
    std::vector<TPoint> points;
    ASSERT_GT(c.GetPath(points), 8);
    for (const TPoint& p : points) {
        EXPECT_GE(p.X, 10);
        EXPECT_LE(p.X, 10 + extent.cx);
        EXPECT_GE(p.Y, 5);
        EXPECT_LE(p.Y, 5 + extent.cy);
    }
    auto inked = [&] {
        const std::vector<TColor> all = Pixels(c);
        return std::count_if(all.begin(), all.end(), [](TColor p) { return p != clWhite; });
    };
    // Set after textPath, whose Clear leaves the brush white; a fill in white would count as no
    // ink.
    c.Brush().SetColor(clBlack);
    c.FillPath();
    const auto filled = inked();
    textPath();
    c.StrokePath();
    const auto hollow = inked();
    EXPECT_GT(hollow, 0);
    // Outlines alone must ink clearly less than solid glyphs, here under four fifths.
    EXPECT_LT(hollow, filled * 4 / 5);
}

TEST(CanvasPath, GeometricPenStrokesWithSquareCaps) {
    TBitmap bitmap(80, 40);
    TCanvas& c = bitmap.Canvas();
    Clear(c);
    TGeometricPen pen;
    pen.Width = 6;
    pen.Color = clBlue;
    // The call returns the geometric pen selected before, and at first there is none.
    EXPECT_FALSE(c.SelectGeometricPen(pen).has_value());
    c.BeginPath();
    c.MoveTo(20, 20);
    c.LineTo(50, 20);
    c.EndPath();
    c.StrokePath();
    // Six pixels wide around row 20, square ends reaching three pixels past each end.
    EXPECT_EQ(InkBounds(c, clWhite), Rect(17, 17, 53, 23));
    // Selecting nothing hands back the pen used above.
    const auto previous = c.SelectGeometricPen(std::nullopt);
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->Width, 6);
}

TEST(CanvasPath, PathToRegionKeepsEveryFigure) {
    TBitmap bitmap(10, 10);
    TCanvas& c = bitmap.Canvas();
    c.BeginPath();
    c.Rectangle(0, 0, 11, 11);
    c.Rectangle(20, 20, 31, 31);
    c.EndPath();
    // In the path the first rectangle has its corners at 0 and 10, so as a region it holds 0 to 9.
    // (15, 15) and (5, 25) lie within the common bounds but in neither figure.
    const TRegion r = c.PathToRegion(WINDING);
    EXPECT_TRUE(r.PtInRegion(5, 5));
    EXPECT_TRUE(r.PtInRegion(25, 25));
    EXPECT_FALSE(r.PtInRegion(15, 15));
    EXPECT_FALSE(r.PtInRegion(5, 25));
    EXPECT_EQ(r.BoundingRect(), Rect(0, 0, 30, 30));
}

struct PointInRegionCase {
    int X, Y;
    bool Inside;
};

TEST(Region, SquareHoldsItsLeftAndTopEdgesOnly) {
    const TPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const PointInRegionCase cases[] = {
        {10, 10, true}, {19, 19, true}, {15, 10, true}, {10, 15, true},
        {20, 15, false}, {15, 20, false}, {9, 15, false}, {15, 9, false},
    };
    // The outline does not cross itself, so both fill rules must agree, and the polygon must match
    // the region made from the same rectangle.
    for (TPolyFillMode mode : {ALTERNATE, WINDING}) {
        const TRegion polygon(square, 4, mode);
        const TRegion rect(Rect(10, 10, 20, 20));
        for (const auto& c : cases) {
            EXPECT_EQ(polygon.PtInRegion(c.X, c.Y), c.Inside) << c.X << "," << c.Y;
            EXPECT_EQ(rect.PtInRegion(c.X, c.Y), c.Inside) << c.X << "," << c.Y;
        }
        EXPECT_EQ(polygon.BoundingRect(), Rect(10, 10, 20, 20));
    }
}

TEST(Region, FillRulesDifferAtThePentagramCentre) {
    const TPoint star[] = {{30, 2}, {48, 56}, {2, 22}, {58, 22}, {12, 56}};
    const TRegion winding(star, 5, WINDING);
    const TRegion alternate(star, 5, ALTERNATE);
    // The outline winds twice around the centre in the same direction: not zero, so it is inside
    // by winding; even, so it is outside by the alternate rule.
    EXPECT_TRUE(winding.PtInRegion(30, 32));
    EXPECT_FALSE(alternate.PtInRegion(30, 32));
    EXPECT_TRUE(alternate.PtInRegion(30, 10));
    // Two points enclose no area.
    EXPECT_FALSE(TRegion(star, 2, WINDING).PtInRegion(30, 10));
    EXPECT_TRUE(TRegion().IsEmpty());
}

TEST(Region, FillCoversExactlyThePointsInside) {
    const TPoint star[] = {{30, 2}, {48, 56}, {2, 22}, {58, 22}, {12, 56}};
    for (TPolyFillMode mode : {ALTERNATE, WINDING}) {
        const TRegion region(star, 5, mode);
        TBitmap bitmap(60, 60);
        TCanvas& c = bitmap.Canvas();
        Clear(c);
        c.Brush().SetColor(clBlack);
        c.FillRgn(region);
        // Checked in both directions: a pixel is black exactly when the point test accepts it, so
        // gaps and spills both fail.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(c.Pixel(x, y) == clBlack, region.PtInRegion(x, y)) << x << "," << y << " mode " << mode;
    }
}

// A solid fill is written into the pixels from rectangles scanned off the outline; under
// a clip region the same fill goes through the painter with the region's own rectangles.
// Both must cover the pixels the point test accepts, for outlines of a few corners and of
// hundreds (many crossings on a row, more than fit the scan's storage on the stack) up to
// so many that the rows are scanned one at a time instead of edge by edge.
TEST(Region, DirectAndPainterFillsCoverTheSamePixels) {
    // A fixed seed repeats the same outlines on each run, though another standard library may draw
    // different numbers from the distribution.
    std::mt19937 rng(7);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int corners : {3, 5, 8, 40, 300, 1200}) {
        for (TPolyFillMode mode : {ALTERNATE, WINDING}) {
            std::vector<TPoint> outline;
            // The ranges reach past the 80 by 70 target on all sides, so edges get cut off too.
            // Braces evaluate left to right, which fixes x as the first number drawn.
            for (int i = 0; i < corners; ++i) outline.push_back({uni(-20, 100), uni(-20, 90)});
            const TRegion region(outline.data(), corners, mode);
            // As large as the target, so selecting it changes the route the fill takes but not
            // which pixels it may reach.
            const TRegion everything(Rect(0, 0, 80, 70));
            TBitmap direct(80, 70, pf32bit), painted(80, 70, pf32bit);
            for (TBitmap* b : {&direct, &painted}) b->Canvas().Brush().SetColor(clNavy);
            painted.Canvas().SelectClipRgn(&everything);
            direct.Canvas().FillRgn(region);
            painted.Canvas().FillRgn(region);
            EXPECT_EQ(Pixels(direct.Canvas()), Pixels(painted.Canvas())) << corners << " corners, mode " << mode;
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 80; ++x)
                    ASSERT_EQ(direct.Canvas().Pixel(x, y) == clNavy, region.PtInRegion(x, y)) << x << "," << y;
        }
    }
}

// A fill told which part of the target will be used gives the same pixels there as a fill
// of the whole target.
TEST(Region, AFillLimitedToTheUsedPartMatchesAWholeFillThere) {
    const TPoint star[] = {{30, 2}, {48, 56}, {2, 22}, {58, 22}, {12, 56}};
    // The window holds both the tip at (30, 10) and the centre at (30, 32), so the two fill rules
    // give different pictures inside it.
    const TRect used = Rect(17, 9, 41, 33);
    for (TPolyFillMode mode : {ALTERNATE, WINDING}) {
        const TRegion region(star, 5, mode);
        TBitmap whole(60, 60, pf32bit), part(60, 60, pf32bit);
        for (TBitmap* b : {&whole, &part}) b->Canvas().Brush().SetColor(clMaroon);
        part.Canvas().SetUsedRect(used);
        part.Canvas().FillRgn(region);
        whole.Canvas().FillRgn(region);
        // Pixels outside the window are not compared, since a limited fill promises nothing about
        // them.
        for (int y = used.Top; y < used.Bottom; ++y)
            for (int x = used.Left; x < used.Right; ++x)
                ASSERT_EQ(part.Canvas().Pixel(x, y), whole.Canvas().Pixel(x, y)) << x << "," << y << " mode " << mode;
        part.Canvas().ResetUsedRect();
        // Once the limit is gone, a second fill must complete the rest; the same solid colour over
        // the finished part changes nothing.
        part.Canvas().FillRgn(region);
        EXPECT_EQ(Pixels(part.Canvas()), Pixels(whole.Canvas()));
    }
}

// ---- far and huge coordinates: only what shows is rasterized

TEST(CanvasFar, ALineToAFarPointSetsTheSamePixelsAsAShortOneOfItsSlope) {
    // Each case draws from one start to two ends in practically the same direction. The near ends
    // lie outside the 10 by 10 bitmap as well, so the end pixel that LineTo leaves out never shows
    // as a difference.
    struct Case {
        TPoint From, FarEnd, NearEnd;
        TPenStyle Style;
    };
    const Case cases[] = {
        {{0, 0}, {100000000, 50000000}, {20, 10}, psSolid},
        {{0, 0}, {100000000, 0}, {12, 0}, psDot},   // the dash pattern runs on from the start
        {{9, 9}, {-90000000, -30000000}, {-21, -1}, psSolid},
        {{3, -2000000000}, {3, 2000000000}, {3, 20}, psSolid},
    };
    for (const Case& c : cases) {
        TBitmap far(10, 10, pf32bit), near(10, 10, pf32bit);
        for (TBitmap* b : {&far, &near}) {
            b->Canvas().Pen().SetStyle(c.Style);
            b->Canvas().MoveTo(c.From.X, c.From.Y);
        }
        far.Canvas().LineTo(c.FarEnd.X, c.FarEnd.Y);
        near.Canvas().LineTo(c.NearEnd.X, c.NearEnd.Y);
        EXPECT_EQ(Pixels(far.Canvas()), Pixels(near.Canvas())) << c.FarEnd.X << "," << c.FarEnd.Y;
    }
    // From one end of the integers to the other: only the row that shows is set.
    TBitmap b(10, 10, pf32bit);
    b.Canvas().MoveTo(INT32_MIN, 5);
    b.Canvas().LineTo(INT32_MAX, 5);
    EXPECT_EQ(InkBounds(b.Canvas(), clWhite), (TRect{0, 5, 10, 6}));
    const TPoint zigzag[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    // No pixel is checked here; the call only has to come back.
    b.Canvas().Polyline(zigzag, 3);
}

TEST(CanvasFar, ARegionSpanningBillionsOfRowsFillsOnlyTheTarget) {
    const TPoint huge[] = {{-1000000000, -1000000000}, {1000000000, -1000000000}, {1000000000, 1000000000}, {-1000000000, 1000000000}};
    const TPoint extreme[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 3}, {4, INT32_MAX}};
    // In the braces the arrays decay to pointers and lose their lengths, so the count is picked by
    // comparing with huge.
    for (const auto* points : {huge, extreme}) {
        TBitmap b(10, 10, pf32bit);
        const TRegion region(points, points == huge ? 4 : 3, WINDING);
        b.Canvas().Brush().SetColor(clRed);
        b.Canvas().FillRgn(region);
        b.Canvas().FrameRgn(region, 2, 2);
        b.Canvas().SelectClipRgn(&region);
        // The region's bounds run to the billions, but the clip rectangle is cut to the target.
        EXPECT_EQ(b.Canvas().ClipRect(), (TRect{0, 0, 10, 10}));
        b.Canvas().SelectClipRgn(nullptr);
        // The edges of both outlines pass far away from the target, so framing leaves the red of
        // the fill at (5, 5).
        EXPECT_EQ(b.Canvas().Pixel(5, 5), clRed);
        EXPECT_TRUE(region.PtInRegion(5, 5));
        b.Canvas().Polygon(points, points == huge ? 4 : 3);
    }
}

TEST(CanvasFar, AnyFontHeightAStreamCarriesIsUsable) {
    TBitmap b(20, 20, pf32bit);
    // INT32_MIN has no positive counterpart in 32 bits, so a plain sign change of the height would
    // overflow.
    for (int height : {INT32_MIN, INT32_MAX, -70000, 0}) {
        b.Canvas().Font().SetHeight(height);
        EXPECT_GE(b.Canvas().TextExtent("x").cy, 0) << height;
        b.Canvas().TextOut(0, 0, "x");
    }
}

// Everything drawn on a canvas whose origin is O at points moved by O lands on the same
// pixels as on a canvas without an origin, at either scale; what the canvas gives back
// (clip, pen position, path, region) is in the moved points again.
TEST(CanvasOrigin, DrawingWithAnOriginMatchesDrawingMovedPoints) {
    TBitmap picture(6, 4);
    Clear(picture.Canvas(), clRed);
    const TPoint origins[] = {{37, -23}, {-5, 11}};
    for (const double scale : {1.0, 2.0})
        for (const TPoint o : origins) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", origin " << o.X << "," << o.Y);
            // One list of calls serves both canvases: dx and dy move each point and the origin
            // takes the move off again. With origin (37, -23) the point (3, 4) is passed as (40,
            // -19) and must land on the same pixel.
            auto drawAll = [&](TCanvas& c, int dx, int dy) {
                auto P = [&](int x, int y) { return TPoint{x + dx, y + dy}; };
                auto R = [&](int l, int t, int r, int b) { return Rect(l + dx, t + dy, r + dx, b + dy); };
                c.Brush().SetColor(clYellow);
                c.FillRect(R(0, 0, 120, 90));
                c.Pen().SetColor(clBlue);
                c.MoveTo(P(3, 4).X, P(3, 4).Y);
                c.LineTo(P(50, 17).X, P(50, 17).Y);
                EXPECT_EQ(c.PenPos(), P(50, 17));
                c.Brush().SetColor(clLime);
                c.Rectangle(R(5, 20, 25, 35));
                c.Ellipse(P(30, 20).X, P(30, 20).Y, P(55, 38).X, P(55, 38).Y);
                c.Chord(P(60, 5).X, P(60, 5).Y, P(90, 30).X, P(90, 30).Y, P(90, 5).X, P(90, 5).Y, P(60, 30).X, P(60, 30).Y);
                c.Pen().SetWidth(3);
                const std::vector<TPoint> zigzag{P(5, 50), P(20, 70), P(35, 52), P(50, 75)};
                c.Polyline(zigzag);
                c.Pen().SetWidth(1);
                const std::vector<TPoint> triangle{P(60, 40), P(100, 45), P(70, 80)};
                c.Polygon(triangle);
                c.Brush().SetColor(clFuchsia);
                c.FillRgn(TRegion(triangle.data(), 3, WINDING));
                c.FrameRect(R(2, 80, 30, 88));
                c.SetPixel(P(110, 3).X, P(110, 3).Y, clNavy);
                // At scale 2 the point falls at x = 220 on a target 120 wide, and reading outside
                // the target gives -1.
                EXPECT_EQ(c.Pixel(P(110, 3).X, P(110, 3).Y), scale == 1.0 ? clNavy : -1);
                c.Draw(P(100, 60).X, P(100, 60).Y, picture);
                c.TextOut(P(60, 82).X, P(60, 82).Y, "Ag");
                c.BeginPath();
                c.Rectangle(R(80, 50, 95, 58));
                c.EndPath();
                std::vector<TPoint> path;
                c.GetPath(path);
                ASSERT_FALSE(path.empty());
                EXPECT_EQ(path[0], P(80, 50));
                c.SelectClipRgn(nullptr);
                // The region comes back in moved points like the path, so it can be selected on
                // the same canvas further down without converting it.
                const TRegion box = c.PathToRegion();
                c.SetClipRect(R(0, 0, 90, 90));
                // At scale 2 the 120 by 90 pixels show 60 by 45 units, so the rectangle is cut to
                // that.
                EXPECT_EQ(c.ClipRect(), scale == 1.0 ? R(0, 0, 90, 90) : R(0, 0, 60, 45));
                c.SelectClipRgn(&box);
                c.Brush().SetColor(clMaroon);
                c.FillRect(R(0, 0, 120, 90));
                // Both limits are lifted again, because the clip rectangle is compared with the
                // whole target after drawing.
                c.SelectClipRgn(nullptr);
                c.ResetClipRect();
            };
            TBitmap plain(120, 90), shifted(120, 90);
            {
                // Each canvas lives in a block of its own and is gone before the images are
                // compared.
                TCanvas c(plain, scale);
                drawAll(c, 0, 0);
            }
            {
                TCanvas c(shifted, scale);
                c.SetOrigin(o);
                drawAll(c, o.X, o.Y);
                // The origin is the point that falls on pixel (0, 0), so the visible area starts
                // there. For (37, -23) at scale 2 it is (37, -23, 97, 22).
                EXPECT_EQ(c.ClipRect(), Rect(o.X, o.Y, o.X + static_cast<int>(std::ceil(120 / scale)),
                                             o.Y + static_cast<int>(std::ceil(90 / scale))));
            }
            EXPECT_TRUE(plain.Image() == shifted.Image());
        }
}

TEST(CanvasOrigin, ScopePutsThePreviousOriginBack) {
    TBitmap bitmap(10, 10);
    TCanvas c(bitmap);
    c.SetOrigin({3, 4});
    {
        // The scope replaces the origin when it is made and puts back (3, 4), not (0, 0), when the
        // block ends.
        const TCanvasOriginScope scope(c, {-7, 9});
        EXPECT_EQ(c.Origin(), (TPoint{-7, 9}));
    }
    EXPECT_EQ(c.Origin(), (TPoint{3, 4}));
}

}  // namespace
}  // namespace dduv
