// Painting: grid and background picture placement for full and partial repaints,
// which shapes take part and in what order, the shift into buffer coordinates,
// handles and link-point marks, fills, labels, printer colours and the paint guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::MakeGroup;
using dduv::testing::TTestShape;

namespace {

// A point-list shape that logs its drawing (name and first point at that moment) and
// puts a handle on every point.
class TProbe : public TTestShape {
public:
    // ALog may be null, and then Draw records no name. The log is not owned, so it has to outlive
    // every draw of the probe.
    TProbe(TDeDUV* AOwner, std::vector<std::string>* ALog) : TTestShape(AOwner), Log(ALog) {}
    void Draw(TCanvas& Canvas) override {
        // The name goes in before the base class draws, so the log gives the order in which Draw
        // was entered. The qualified call below goes straight to TMyShape, past any override in
        // TTestShape.
        if (Log) Log->push_back(Name());
        DrawnAt = FPoints.empty() ? TMyPoint{} : FPoints[0];
        TMyShape::Draw(Canvas);
    }
    // GetZoomedPoint supplies surface positions, so handles follow the zoom while the stored
    // points stay unzoomed. DrawHotPoint picks the size, colour and form that the handle tests
    // check.
    void DrawHotPoints(TCanvas& Canvas) override {
        for (int i = 0; i < PointCount(); ++i) {
            TMyPoint z;
            GetZoomedPoint(i, z);
            DrawHotPoint(Canvas, z);
        }
    }
    std::vector<std::string>* Log;
    // Stays at (-1, -1) until the first Draw, which tells a probe that was never drawn from one
    // drawn at the origin.
    TMyPoint DrawnAt{-1, -1};
};

// The line grid test sets no grid colour, so this must equal the one the control starts with.
constexpr TColor kGrid = 0xC0C0C0;

// Fixture around one control of 631 x 363 pixels. Neither side is a multiple of 20 or 100, so the
// last grid cells and the last 100-pixel tiles are cut off by the edge.
class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        cad.SetBounds(0, 0, 631, 363);
        // With the grid off, untouched background reads as plain white, which most expectations
        // below count on.
        cad.GridOperation().SetGridShow(false);
        cad.SetColorOfHot(clLime);
        cad.Update();   // the resize asked for a full paint; partial repaints start from nothing pending
    }
    void Repaint() {
        cad.Invalidate();
        cad.Update();
    }
    // Only R is pending when Update runs, provided nothing else was invalidated since the last
    // Update. Right and bottom are exclusive.
    void RepaintRect(const TRect& R) {
        cad.InvalidateRect(R);
        cad.Update();
    }
    TColor Px(int x, int y) { return cad.Canvas().Pixel(x, y); }
    // Paints the whole surface one colour without going through Paint.
    void Scribble(TColor c) {
        // Pixels that still have this colour after a later RepaintRect were left alone by it. The
        // brush of the canvas stays changed.
        cad.Canvas().Brush().SetColor(c);
        cad.Canvas().Brush().SetStyle(bsSolid);
        cad.Canvas().FillRect(cad.ClientRect());
    }
    // Adds a probe with its points already in place. The control keeps the pointer when it accepts
    // the shape; a refused one is deleted here and the caller gets null.
    TProbe* AddProbe(const std::string& Name, std::initializer_list<TMyPoint> Points) {
        auto* s = new TProbe(&cad, &log);
        for (const TMyPoint& p : Points) s->EditPoints()->push_back(p);
        s->SetName(Name);
        TTestAccess::ShapeNo(*s) = cad.NextShapeNo();
        // The count before appending is the position the new shape will take, so Index() can be
        // compared with the entries of DrawList().
        TTestAccess::Index(*s) = cad.ShapeCount();
        if (!cad.AppendShape(s, false, false)) {
            delete s;
            return nullptr;
        }
        return s;
    }
    // Goes through AddShapeByCode, unlike AddProbe, and leaves the square selected, so tests that
    // look at its edges clear the selection first. AddSquare(100, 100, 100) has corners at 100 and
    // 200. The result is null when the lookup fails or finds another type.
    TMyPolygon* AddSquare(int Left, int Top, int Size) {
        const float l = static_cast<float>(Left), t = static_cast<float>(Top), r = l + Size, b = t + Size;
        const int no = cad.AddShapeByCode(&cad, SpPolygon, "", {{l, t}, {r, t}, {r, b}, {l, b}}, 0, "");
        return dynamic_cast<TMyPolygon*>(cad.FindShapeByNo(no));
    }

    TDeDUV cad;
    // Filled by the probes in drawing order. It grows with every paint, so tests clear it before
    // the repaint they want to compare.
    std::vector<std::string> log;
};

// ---------------------------------------------------------------- grid and background

TEST_F(Painting, GridLinesSitOnMultiplesOfTheSpacingInFullAndPartialRepaints) {
    cad.GridOperation().SetGridShow(true);
    ASSERT_EQ(cad.GridOperation().GridType(), gLine);
    Repaint();
    // Comparing two truth values checks both directions: a line on each multiple of 20 and none
    // between. Row and column 7 are scanned because no crossing line covers them.
    for (int x = 0; x < cad.Width(); ++x) EXPECT_EQ(Px(x, 7) == kGrid, x % 20 == 0) << "x = " << x;
    for (int y = 0; y < cad.Height(); ++y) EXPECT_EQ(Px(7, y) == kGrid, y % 20 == 0) << "y = " << y;
    // The last crossing that fits: 31 * 20 = 620 and 18 * 20 = 360.
    EXPECT_EQ(Px(620, 360), kGrid);

    Scribble(clRed);
    // The corner at 30 is deliberately off the grid. Lines must appear at 40, 60 and 80; a grid
    // started at the rectangle would put them at 30, 50, 70 and 90.
    RepaintRect({30, 30, 100, 100});
    for (int x = 25; x < 105; ++x) {
        const bool inside = x >= 30 && x < 100;
        // Outside the rectangle the scribbled red has to survive, which shows that the repaint was
        // clipped. Column 100 is a multiple of 20 but already outside, so it stays red.
        const TColor expected = !inside ? clRed : x % 20 == 0 ? kGrid : clWhite;
        EXPECT_EQ(Px(x, 37), expected) << "x = " << x;
        EXPECT_EQ(Px(37, x), expected) << "y = " << x;
    }
}

TEST_F(Painting, PixelGridDotsStayPutInAPartialRepaint) {
    cad.GridOperation().SetGridShow(true);
    cad.GridOperation().SetGridType(gPixel);
    cad.GridOperation().SetGridColor(clBlack);
    RepaintRect({30, 30, 100, 100});
    EXPECT_EQ(Px(40, 40), clBlack);
    EXPECT_EQ(Px(80, 60), clBlack);
    // (50, 50) is where a dot would fall if the spacing were counted from the rectangle's corner,
    // 30 + 20. (45, 40) lies on a grid row between two dots and would be black if lines were
    // drawn.
    EXPECT_EQ(Px(50, 50), clWhite);
    EXPECT_EQ(Px(45, 40), clWhite);
}

// Fills B with red and marks its top left pixel blue, so a test can find where each copy of the
// picture begins. Returns B itself for use inside a call.
TBitmap& Picture(TBitmap& B, int W, int H) {
    B.SetSize(W, H);
    B.Canvas().Brush().SetColor(clRed);
    B.Canvas().FillRect({0, 0, W, H});
    B.Canvas().SetPixel(0, 0, clBlue);
    return B;
}

TEST_F(Painting, CentredPictureLiesInTheMiddleOfTheControl) {
    TBitmap b;
    cad.SetBkBitmap(Picture(b, 100, 50));
    cad.SetBkBitmapMode(Center);
    Repaint();
    // The margins round down: (631 - 100) / 2 = 265 and (363 - 50) / 2 = 156. The last picture
    // pixel is then (364, 205), and the four white checks lie one pixel beyond each side.
    EXPECT_EQ(Px(265, 156), clBlue);
    EXPECT_EQ(Px(364, 205), clRed);
    EXPECT_EQ(Px(264, 180), clWhite);
    EXPECT_EQ(Px(365, 180), clWhite);
    EXPECT_EQ(Px(300, 155), clWhite);
    EXPECT_EQ(Px(300, 206), clWhite);
}

TEST_F(Painting, TilesStartAtTheControlCornerWhateverIsRepainted) {
    TBitmap b;
    cad.SetBkBitmap(Picture(b, 100, 100));
    cad.SetBkBitmapMode(Tiled);
    Repaint();
    // Seven columns and four rows of tiles begin inside the control; the last ones show only 31
    // columns and 63 rows.
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 3; ++j) EXPECT_EQ(Px(i * 100, j * 100), clBlue) << i << "," << j;
    EXPECT_EQ(Px(630, 362), clRed);

    Scribble(clWhite);
    // The rectangle starts in the middle of a tile. Tiling from its corner would turn (150, 150)
    // blue, while tiling from the control puts the blue pixel at (200, 200).
    RepaintRect({150, 150, 260, 260});
    EXPECT_EQ(Px(200, 200), clBlue);
    EXPECT_EQ(Px(150, 150), clRed);
    EXPECT_EQ(Px(201, 200), clRed);
    EXPECT_EQ(Px(149, 150), clWhite);
}

// Tiles are copied in blocks of several; every pixel must still be the picture's pixel at
// the control position modulo the picture's size, in a full repaint and in partial ones,
// up to the last column and row of tiles. Pictures narrower and wider than a block.
TEST_F(Painting, TiledBackgroundsGiveEachPixelThePicturePixelUnderIt) {
    for (const TSize size : {TSize{4, 3}, TSize{7, 300}, TSize{700, 5}}) {
        SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy);
        TBitmap b(size.cx, size.cy, pf24bit);
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) b.Canvas().SetPixel(x, y, RGB(x * 37 % 256, y * 53 % 256, (x + y) % 256));
        // The factors 37 and 53 are odd, so neighbouring columns and rows differ in colour and a
        // picture shifted by one pixel is noticed.
        cad.SetBkBitmap(b);
        cad.SetBkBitmapMode(Tiled);
        // Stops at the first wrong pixel, so a misplaced tile gives one failure instead of
        // thousands. With the 4 x 3 picture, control pixel (150, 151) must show picture pixel (2,
        // 1).
        auto check = [&](const TRect& R) {
            for (int y = R.Top; y < R.Bottom; ++y)
                for (int x = R.Left; x < R.Right; ++x)
                    if (Px(x, y) != b.Canvas().Pixel(x % size.cx, y % size.cy)) {
                        ADD_FAILURE() << "pixel " << x << "," << y;
                        return;
                    }
        };
        Repaint();
        check(cad.ClientRect());
        // One small rectangle near the origin, one across the middle and one that ends exactly at
        // the control's right and bottom edges.
        for (const TRect& R : {TRect{1, 2, 5, 9}, TRect{150, 151, 403, 260}, TRect{600, 300, 631, 363}}) {
            Scribble(clWhite);
            RepaintRect(R);
            check(R);
        }
    }
}

// ---------------------------------------------------------------- taking part

TEST(PaintParticipation, PointInsideAndLargerThanTheRectTests) {
    TDeDUV cad;
    struct Case {
        std::vector<TMyPoint> Points;
        double Zoom;
        bool HasPoint, Larger;
    };
    const Case cases[] = {
        {{{50, 50}, {60, 60}}, 1, true, false},
        {{{0, 50}, {-10, 50}}, 1, false, false},     // on the left edge: not strictly inside
        {{{-10, 50}, {50, -10}}, 1, false, false},   // crosses the corner, smaller than R
        {{{-10, 50}, {111, 50}}, 1, false, true},    // wider than R
        {{{50, -1}, {50, 101}}, 1, false, true},     // taller than R
        {{{30, 30}, {31, 31}}, 2, true, false},      // zoomed to (60, 60)
        {{{60, 60}, {61, 61}}, 2, false, false},     // zoomed to (120, 120)
        {{{0, 0}, {0, 60}}, 2, false, true},         // 120 zoomed pixels high
    };
    const TRect R{0, 0, 100, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Points[0].x << "," << c.Points[0].y << " zoom " << c.Zoom);
        cad.SetZoom(c.Zoom);
        // The paint the zoom change asked for is done before the shape exists.
        cad.Update();
        TTestShape* s = dduv::testing::AppendTestShape(cad, {});
        ASSERT_NE(s, nullptr);
        *s->EditPoints() = c.Points;
        // The two tests answer separately. A shape can span R without a point in it, as the
        // 121-pixel-wide line does, or overlap only a corner of its box and satisfy neither.
        // Points are zoomed first, R is not.
        EXPECT_EQ(cad.ShapeHasPointInRect(R, s), c.HasPoint);
        EXPECT_EQ(cad.ShapeLargerThanRect(R, s), c.Larger);
        cad.DeleteShape(s->ShapeNo(), false);
    }
}

TEST_F(Painting, ShapesOnHiddenLayersAreNeitherDrawnNorGivenHandles) {
    // The square added next must land on this hidden layer; the rest of the test depends on that.
    cad.AddLayer("Hidden", false);
    TMyPolygon* p = AddSquare(100, 100, 100);
    ASSERT_NE(p, nullptr);
    p->Brush().SetColor(clRed);
    // Proves the square is selected, so the missing handles below are due to the layer and not to
    // an empty selection.
    ASSERT_EQ(cad.SelectedCount(), 1);
    Repaint();
    EXPECT_TRUE(cad.DrawList().empty());
    EXPECT_EQ(Px(150, 150), clWhite);
    EXPECT_EQ(Px(100, 100), clWhite);   // no handle at the corner
    EXPECT_EQ(Px(97, 97), clWhite);
}

TEST_F(Painting, HiddenShapeKeepsItsLinkPointMarks) {
    TMyPolygon* p = AddSquare(50, 50, 100);
    ASSERT_NE(p, nullptr);
    p->Brush().SetColor(clRed);
    p->EditLinkPoints()->push_back({100, 100});
    // Hides the shape itself rather than its layer: fill and outline go, but the link-point mark
    // stays.
    p->SetVisible(false);
    cad.ClearSelection();
    Repaint();
    EXPECT_EQ(Px(120, 120), clWhite);
    EXPECT_EQ(Px(50, 80), clWhite);
    // The cross reaches 2.5 pixels out, rounded to 98 and 102; the end pixels of strokes stay out.
    for (int d : {-2, -1, 0, 1}) EXPECT_EQ(Px(100 + d, 100 + d), clBlue) << d;
    // This stroke starts at (102, 98) and runs down to (98, 102), whose own pixel is left out,
    // hence d from -1 to 2.
    for (int d : {-1, 0, 1, 2}) EXPECT_EQ(Px(100 + d, 100 - d), clBlue) << d;
    for (const TPoint& q : {TPoint{97, 97}, TPoint{102, 102}, TPoint{103, 97}, TPoint{98, 102}, TPoint{100, 97}})
        EXPECT_EQ(Px(q.X, q.Y), clWhite) << q.X << "," << q.Y;

    // The handle switch also governs link-point marks.
    cad.SetHotShow(false);
    Repaint();
    EXPECT_EQ(Px(100, 100), clWhite);
}

TEST_F(Painting, MembersDrawOnlyThroughTheirGroupBeforeIt) {
    TProbe* a = AddProbe("A", {{50, 50}});
    TProbe* g = AddProbe("G", {{40, 40}, {80, 80}});
    TProbe* b = AddProbe("B", {{60, 60}});
    TProbe* other = AddProbe("C", {{70, 70}});
    MakeGroup(*g, {a, b});
    Repaint();
    // B was added after G yet is drawn before it, so members follow their group and not their own
    // index.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "G", "C"}));
    // The draw list names only top-level shapes; members are reached through G.
    EXPECT_EQ(cad.DrawList(), (TMyShapeNo{g->Index(), other->Index()}));

    log.clear();
    b->SetVisible(false);
    Repaint();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "G", "C"}));

    log.clear();
    // A is still visible itself, but hiding the group takes its members along.
    g->SetVisible(false);
    Repaint();
    EXPECT_EQ(log, (std::vector<std::string>{"C"}));
}

TEST_F(Painting, PartialRepaintDrawsShapesWhereTheyAreThroughTheCanvasOrigin) {
    TProbe* a = AddProbe("A", {{50, 60}});
    TProbe* g = AddProbe("G", {{40, 40}, {80, 80}});
    MakeGroup(*g, {a});
    a->EditLinkPoints()->push_back({45, 45});
    // The link point was pushed straight into the list, so the shape is told about the change.
    a->Changed();
    TMyPolygon* outside = AddSquare(300, 300, 10);
    ASSERT_NE(outside, nullptr);
    cad.SetZoom(2);
    cad.Update();
    // The zoom change above has already painted once and filled the log.
    log.clear();
    // At zoom 2 the group spans 80 to 160 and lies inside the rectangle, while the square starts
    // at 600.
    RepaintRect({30, 30, 200, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"A", "G"}));
    EXPECT_EQ(cad.DrawList(), TMyShapeNo{g->Index()});   // the far square stays out
    // The probe must see its stored coordinates while drawing. Had the points been shifted by the
    // rectangle's corner, x would read 50 - 30 / 2 = 35.
    EXPECT_FLOAT_EQ(a->DrawnAt.x, 50);
    EXPECT_FLOAT_EQ(a->DrawnAt.y, 60);
    EXPECT_FLOAT_EQ(g->DrawnAt.x, 40);
    EXPECT_EQ(a->Points()[0], (TMyPoint{50, 60}));
    EXPECT_EQ(a->LinkPoints()[0], (TMyPoint{45, 45}));
    EXPECT_EQ(g->Points()[1], (TMyPoint{80, 80}));
    EXPECT_EQ(Px(90, 90), clBlue);   // the member's link point, zoomed, at its control position
}

TEST_F(Painting, PartialRepaintsLeaveStoredGeometryExactlyAsItWas) {
    // These fractions have no exact float value, so adding an offset and taking it away again
    // could change their last bits. Fifty repaints would let such errors build up, and the
    // comparisons are exact.
    TProbe* s = AddProbe("S", {{0.1f, 33.3f}, {57.7f, 41.9f}});
    s->EditLinkPoints()->push_back({12.3f, 45.6f});
    s->SetInfoPos({20.7f, 50.1f});
    // auto takes a copy here, so the later comparison is not of the list with itself.
    const auto points = s->Points();
    const TMyPoint link = s->LinkPoints()[0], info = s->InfoPos();
    for (int i = 0; i < 50; ++i) RepaintRect({7, 13, 60, 61});
    EXPECT_EQ(s->Points(), points);
    EXPECT_EQ(s->LinkPoints()[0], link);
    EXPECT_EQ(s->InfoPos(), info);
}

// A shape may change its own geometry while it draws (a connector tidies its route then).
// A partial repaint must keep that change, in control coordinates, rather than bring back
// the points it had before.
TEST_F(Painting, GeometryChangedWhileDrawingSurvivesAPartialRepaint) {
    class TTidying : public TProbe {
    public:
        using TProbe::TProbe;
        void Draw(TCanvas& Canvas) override {
            // Changes the geometry on the first draw only: {50,50}, {60,80}, {70,90} becomes
            // {60,50}, {60,80}, and with two points left later draws keep it.
            if (FPoints.size() > 2) {
                FPoints.pop_back();
                FPoints[0].x = FPoints[1].x;
            }
            TProbe::Draw(Canvas);
        }
    };
    auto* s = new TTidying(&cad, nullptr);
    *s->EditPoints() = {{50, 50}, {60, 80}, {70, 90}};
    TTestAccess::ShapeNo(*s) = cad.NextShapeNo();
    TTestAccess::Index(*s) = cad.ShapeCount();
    ASSERT_TRUE(cad.AppendShape(s, false, false));
    TProbe* other = AddProbe("Other", {{0.1f, 33.3f}, {57.7f, 41.9f}});
    const auto untouched = other->Points();
    RepaintRect({30, 30, 200, 200});
    EXPECT_EQ(s->Points(), (TArrMyPoint{{60, 50}, {60, 80}}));
    // The neighbour did not alter itself, so its points must be bit for bit the same.
    EXPECT_EQ(other->Points(), untouched);
}

TEST_F(Painting, APaintStartedDuringAPaintDrawsNothingAndOnPaintFiresOnce) {
    int paints = 0;
    cad.OnPaint = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &cad);
        ++paints;
        // The second paint leaves the surface alone, so the white checked at the end comes from
        // the control's own painting.
        if (paints > 1) return;
        Scribble(clRed);
        Repaint();   // refused: the first paint is still under way
    };
    Repaint();
    EXPECT_EQ(paints, 1);
    // The red survives, so the nested paint drew nothing, and OnPaint runs after the control has
    // drawn its background.
    EXPECT_EQ(Px(10, 10), clRed);
    // The guard must be released when the paint ends, or every later paint would be refused as
    // well.
    EXPECT_FALSE(TTestAccess::Busy(cad));
    Repaint();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(Px(10, 10), clWhite);
}

// ---------------------------------------------------------------- handles

TEST_F(Painting, HandleSizesColoursAndShapes) {
    enum Look { Square, Circle, Nothing };
    // Half is the expected reach of the handle from its centre in pixels. A top-level shape uses
    // HotSize itself and a member half of it, rounded down: 5 gives 2.
    struct Case {
        const char* What;
        bool Member, Locked;
        unsigned char Action;
        bool RotateEnable;
        int HotSize;
        Look Expect;
        int Half;
        TColor Fill;
    };
    // Circles appear only for an unlocked top-level shape in rotate mode. A lock wins over that
    // mode and over disabled rotation: the handle stays square and turns grey.
    const Case cases[] = {
        {"top level", false, false, maSelecting, true, 4, Square, 4, clLime},
        {"member", true, false, maSelecting, true, 5, Square, 2, clLime},
        {"locked", false, true, maSelecting, true, 4, Square, 4, clGray},
        {"rotating", false, false, maRotateSelecting, true, 4, Circle, 4, clLime},
        {"rotating member", true, false, maRotateSelecting, true, 4, Square, 2, clLime},
        {"rotation disabled", false, false, maRotateSelecting, false, 4, Nothing, 4, clLime},
        {"locked, rotation disabled", false, true, maRotateSelecting, false, 4, Square, 4, clGray},
    };
    TProbe* s = AddProbe("S", {{100, 100}});
    TProbe* g = AddProbe("G", {{0, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Both probes are reused, so each case first undoes the grouping and selection of the one
        // before it.
        TTestAccess::Parent(*s) = -1;
        TTestAccess::Children(*g).clear();
        cad.ClearSelection();
        TTestAccess::SelectedChild(cad) = nullptr;
        if (c.Member) {
            MakeGroup(*g, {s});
            // A member shows handles as the selected child, not through the selection list.
            TTestAccess::SelectedChild(cad) = s;
        } else {
            cad.AddToSelection(s);
        }
        TTestAccess::Locked(*s) = c.Locked;
        cad.SetHotSize(static_cast<unsigned char>(c.HotSize));
        TTestAccess::MouseAction(cad) = c.Action;
        cad.SetRotateEnable(c.RotateEnable);
        Repaint();
        // Half 4 gives the pixels 96 to 103, and half 2 gives 98 to 101.
        const int lo = 100 - c.Half, hi = 100 + c.Half - 1;   // the box leaves its right and bottom out
        if (c.Expect == Nothing) {
            EXPECT_EQ(Px(100, 100), clWhite);
            EXPECT_EQ(Px(lo, 100), clWhite);
            continue;
        }
        EXPECT_EQ(Px(100, 100), c.Fill);
        EXPECT_EQ(Px(lo, 100), clBlack);
        EXPECT_EQ(Px(hi, 100), clBlack);
        EXPECT_EQ(Px(lo - 1, 100), clWhite);
        EXPECT_EQ(Px(hi + 1, 100), clWhite);
        // The corner of the box tells the two forms apart: a square has its outline there, a
        // circle leaves it white.
        EXPECT_EQ(Px(lo, lo), c.Expect == Square ? clBlack : clWhite);
    }
}

TEST_F(Painting, SelectedChildAloneGetsHandles) {
    TProbe* a = AddProbe("A", {{100, 100}});
    TProbe* g = AddProbe("G", {{200, 200}});
    MakeGroup(*g, {a});
    // The group is in the selection too, but while one of its members is the selected child the
    // group shows no handles of its own.
    cad.AddToSelection(g);
    TTestAccess::SelectedChild(cad) = a;
    Repaint();
    EXPECT_EQ(Px(100, 100), clLime);
    EXPECT_EQ(Px(200, 200), clWhite);
}

// ---------------------------------------------------------------- fills, labels, printer

TEST_F(Painting, FilledPolygonCoversItsInsideAndNothingOutside) {
    TMyPolygon* p = AddSquare(100, 100, 100);
    ASSERT_NE(p, nullptr);
    p->Brush().SetColor(clRed);
    p->Pen().SetColor(clBlue);
    cad.ClearSelection();
    Repaint();
    // Runs from 101 to 199, the first and last pixels inside the outline.
    for (int v = 101; v < 200; v += 7) {
        EXPECT_EQ(Px(v, 150), clRed) << v;
        EXPECT_EQ(Px(150, v), clRed) << v;
    }
    EXPECT_EQ(Px(100, 150), clBlue);
    EXPECT_EQ(Px(150, 100), clBlue);
    for (const TPoint& q : {TPoint{98, 150}, TPoint{150, 98}, TPoint{202, 150}, TPoint{150, 202}, TPoint{98, 98}})
        EXPECT_EQ(Px(q.X, q.Y), clWhite) << q.X << "," << q.Y;

    // A partial repaint draws the shape at the same control position.
    p->Brush().SetColor(clGreen);
    // The rectangle covers only part of the square, so (160, 160) takes the new green while (140,
    // 160) keeps the old red.
    RepaintRect({150, 150, 250, 250});
    EXPECT_EQ(Px(160, 160), clGreen);
    EXPECT_EQ(Px(140, 160), clRed);
    EXPECT_EQ(Px(200, 170), clBlue);
    EXPECT_EQ(Px(210, 170), clWhite);
}

TEST_F(Painting, GradientShowsThroughAClearBrushInsideTheOutlineOnly) {
    TMyPolygon* p = AddSquare(100, 100, 100);
    ASSERT_NE(p, nullptr);
    // Without an outline, the pixels next to the edge show the gradient or the background and
    // nothing else.
    p->Pen().SetStyle(psClear);
    p->SetColorBegin(clRed);
    p->SetColorEnd(clBlue);
    p->SetGradientStyle(gsLinearH);
    p->Brush().SetStyle(bsClear);
    cad.ClearSelection();
    Repaint();
    // Horizontal bands: the colour runs from top to bottom.
    const TColor top = Px(150, 102), bottom = Px(150, 197);
    EXPECT_NE(top, bottom);
    EXPECT_NE(top, clWhite);
    EXPECT_NE(bottom, clWhite);
    // Equal colours at both ends of a row show that the gradient does not vary from left to right.
    EXPECT_EQ(Px(102, 150), Px(197, 150));
    EXPECT_EQ(Px(99, 150), clWhite);
    EXPECT_EQ(Px(150, 200), clWhite);

    p->Brush().SetColor(clYellow);   // solid: covers the gradient
    Repaint();
    EXPECT_EQ(Px(150, 102), clYellow);
    EXPECT_EQ(Px(150, 197), clYellow);
}

// The box of the non-white pixels in the rectangle R of the surface.
TRect InkBox(TDeDUV& cad, const TRect& R) {
    // Starts inside out, so the first inked pixel sets all four sides. Without ink it stays that
    // way, with Left not below Right, which callers use as the sign of an empty area. Right and
    // Bottom are exclusive.
    TRect box{R.Right, R.Bottom, R.Left, R.Top};
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (cad.Canvas().Pixel(x, y) != clWhite) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box;
}

TEST_F(Painting, LabelIsCentredOnItsZoomedAnchor) {
    cad.SetZoom(2);
    TProbe* s = AddProbe("S", {{10, 10}});
    s->SetInfo("HHH");
    s->SetInfoPos({100, 50});
    Repaint();
    // The searched area is centred on the zoomed anchor (200, 100) and stays clear of the shape's
    // own point at (20, 20).
    const TRect ink = InkBox(cad, {100, 50, 300, 150});
    // Must come before the centre checks: the inside-out box of an empty area also averages to
    // (200, 100) and would pass them.
    ASSERT_LT(ink.Left, ink.Right);
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 200, 1.0);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 100, 1.0);

    s->SetCaptionShow(false);
    Repaint();
    const TRect none = InkBox(cad, {100, 50, 300, 150});
    EXPECT_GE(none.Left, none.Right);
}

TEST(PrinterColours, MonochromePrinterPrintsGreys) {
    TDeDUV cad;
    TTestShape s(&cad);
    s.Pen().SetColor(clRed);
    s.Brush().SetColor(0x00FFFF);   // yellow: (255 + 255 + 0) div 3 = 170
    // The printer is shared by the whole process, so its colour count is kept here and put back at
    // the end.
    const int colours = Printer().NumColors();
    Printer().SetNumColors(2);
    TCanvas& pc = Printer().Canvas();
    s.ApplyPenAndBrush(pc);
    // Red becomes (255 + 0 + 0) / 3 = 85 in each channel.
    EXPECT_EQ(pc.Pen().Color(), RGB(85, 85, 85));
    EXPECT_EQ(pc.Brush().Color(), RGB(170, 170, 170));
    EXPECT_EQ(pc.Brush().Style(), bsSolid);
    s.Brush().SetStyle(bsClear);
    s.ApplyPenAndBrush(pc);
    // Giving a brush a colour can make it solid, as the gradient test shows, so a clear style has
    // to survive the conversion to grey.
    EXPECT_EQ(pc.Brush().Style(), bsClear);

    // With more than two colours the pen's own colour is passed on unchanged.
    Printer().SetNumColors(1 << 24);
    s.ApplyPenAndBrush(pc);
    EXPECT_EQ(pc.Pen().Color(), clRed);
    Printer().SetNumColors(colours);
}

}  // namespace
