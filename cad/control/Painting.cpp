// Painting: the area to repaint is rendered into the off-screen buffer (background
// colour, background picture, grid, shapes, link-point marks), copied to the surface
// in one step (a paint of the whole control exchanges the two bitmaps' pixels instead),
// and the handles of the selection are drawn on the surface on top.
//
// The buffer covers the whole control, and a repaint of R renders into it in place: the
// background, picture and grid clipped to R, the shapes that take part whole. Every figure
// is thus rasterized exactly as a full repaint rasterizes it, so a partial repaint gives
// the pixels of a full one in R: no stored point is shifted, labels and marks round the
// same way and hatches stay anchored to the control. Neither shifting by whole pixels nor
// clipping the shapes would be exact: wide strokes and round joins are computed in
// floating point and scanned from the top of the clip, and either can move an edge pixel.
// Only R of the buffer reaches the surface; what the shapes paint beyond it is never shown.
// The shapes that take part are those whose extent, as the shape index holds it, meets R
// (in smooth mode, R and the pixel around it, where antialiased edges may reach).
//
// A control larger than the part its host shows holds only that part (the surface area),
// and the buffer is a tile: the control is cut into square tiles at fixed places, and a
// repaint renders each tile it meets as above, always with the tile's own whole-pixel
// offset. A pixel is thus rasterized the same way by every paint that covers it, however
// the view moved in between, and memory follows the view, not the control.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include <QImage>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/control/Overlay.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyLinkLine.h"
#include "toolkit/Canvas.h"

namespace dduv {

namespace {

// How far, in pixels, antialiased edges may reach beyond a shape's measured extent.
constexpr int kSmoothFringe = 1;

// The side of a tile, in control pixels: a multiple of the hatch pattern's 8 pixels, so that
// hatches stay anchored to the control in every tile.
constexpr int kTileSide = 512;

// Division rounding toward minus infinity (Divisor > 0).
int FloorDiv(int Value, int Divisor) {
    return Value >= 0 ? Value / Divisor : -((-Value + Divisor - 1) / Divisor);
}

// The tiles k in [0, Last] of a row of tiles of Size starting at Offset that overlap
// [0, Extent): First > Final when none do.
void TilesOver(int Offset, int Size, int Extent, int Last, int& First, int& Final) {
    First = std::max(0, FloorDiv(-Offset, Size));                  // right edge past 0
    Final = std::min(Last, FloorDiv(Extent - Offset - 1, Size));   // left edge before Extent
}

// A tiled picture is copied in blocks of at least this many pixels a side (or of all the
// tiles, when there are fewer): one copy per tile of a small picture costs a copy per few
// pixels (74,625 copies of a 4 x 3 picture on an A4 page, each a picture of its own in an
// SVG file).
constexpr int kTileBlockSide = 256;

// Picture repeated Across x Down times, in its pixel format. The first row is filled by
// copying the picture's row along, the other rows copy the finished rows above them.
void RepeatPicture(const TBitmap& Picture, int Across, int Down, TBitmap& Block) {
    const int bw = Picture.Width(), bh = Picture.Height();
    Block.Assign(Picture);
    Block.SetSize(bw * Across, bh * Down);
    const size_t pixel = static_cast<size_t>(std::as_const(Block).Image().depth() / 8);
    const size_t tile = pixel * static_cast<size_t>(bw), row = tile * static_cast<size_t>(Across);
    for (int y = 0; y < bh; ++y) {
        std::uint8_t* line = Block.ScanLine(y);
        for (size_t at = tile; at < row; at += tile) std::memcpy(line + at, line, tile);
    }
    for (int y = bh; y < Block.Height(); ++y) std::memcpy(Block.ScanLine(y), Block.ScanLine(y - bh), row);
}

// Tiles start at (OX, OY) whatever part is drawn, in Columns x Rows. They are copied a block
// of several at a time; a block is the tiles it holds side by side, so every pixel lands
// where the tile by tile copy puts it, and the last blocks are cut where the tiles end.
// Blocks that miss the clip would be clipped away, so only the ones over it are drawn.
void DrawTiles(TCanvas& ACanvas, TBitmap& Picture, int OX, int OY, int Columns, int Rows) {
    const int bw = Picture.Width(), bh = Picture.Height();
    const int across = std::clamp((kTileBlockSide + bw - 1) / bw, 1, Columns);
    const int down = std::clamp((kTileBlockSide + bh - 1) / bh, 1, Rows);
    const int blockW = bw * across, blockH = bh * down;
    const long long endX = OX + static_cast<long long>(Columns) * bw, endY = OY + static_cast<long long>(Rows) * bh;
    const TRect clip = ACanvas.ClipRect();
    int i0, i1, j0, j1;
    TilesOver(OX - clip.Left, blockW, clip.Right - clip.Left, (Columns - 1) / across, i0, i1);
    TilesOver(OY - clip.Top, blockH, clip.Bottom - clip.Top, (Rows - 1) / down, j0, j1);
    if (i0 > i1 || j0 > j1) return;
    TBitmap block;
    if (across > 1 || down > 1) RepeatPicture(Picture, across, down, block);
    TBitmap& source = across > 1 || down > 1 ? block : Picture;
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            const int x = OX + i * blockW, y = OY + j * blockH;
            const int w = static_cast<int>(std::min<long long>(blockW, endX - x));
            const int h = static_cast<int>(std::min<long long>(blockH, endY - y));
            ACanvas.CopyRect({x, y, x + w, y + h}, source, {0, 0, w, h});
        }
}

}  // namespace

// ---------------------------------------------------------------- entry

void TDeDUV::SetRenderMode(TRenderMode AMode) {
    if (AMode == FRenderMode) return;
    FRenderMode = AMode;
    Invalidate();
}

void TDeDUV::Paint() {
    if (FBusy) return;   // a paint asked for from inside a paint draws nothing
    const TFlagHold busy(FBusy);   // cleared even when a shape's drawing throws
    TCanvas& screen = Canvas();
    const TRect R = screen.ClipRect();
    if (SurfaceArea() == ClientRect()) {
        PaintRect(R);
        // The buffer is scratch between paints (every paint renders all of its area afresh),
        // so a paint of the whole control hands its pixels over instead of copying them.
        if (R != ClientRect() || !Surface().SwapPixels(*FBuffer)) screen.CopyRect(R, *FBuffer, R);
    } else {
        PaintTiles(R);
    }
    DrawSelectionHotPoints();
    FireEvent(OnPaint, this);
    if (OverlayPreviews()) KeepPaintedFrame(R);
}

// What a change of some shapes needs repainted: Also (outlines to wipe), the smooth preview
// on the screen, what the changed shapes covered before and cover now, and every connector
// over that area. A connector bridges the lines that cross it, and a bridge left out or
// added can decide whether the next one along the segment fits, so a connector crossed by
// a changed line is repainted whole. The whole control when the index cannot tell.
void TDeDUV::InvalidateChanged(const TRect& Also) {
    TRect changed;
    if (!FShapeIndex || !FShapeIndex->ChangedArea(changed)) {
        Invalidate();
        return;
    }
    InvalidateRect(Also);
    if (OverlayPreviews() && FOverlay) InvalidateRect(FOverlay->Extent());
    if (changed.IsEmpty()) return;
    InvalidateRect(changed);
    if (!CrossLine()) return;
    TMyShapeNo near;
    FShapeIndex->ShapesMeeting(changed, near);
    for (int i : near) {
        bool connector = false;
        WalkShapeTree(*this, *FShapes[static_cast<size_t>(i)], TTreeOrder::ShapeFirst,
                      [&connector](TMyShape& m) { connector = connector || m.IsLinkLine(); });
        if (!connector) continue;
        const TPixelExtent e = FShapeIndex->ExtentAt(i);
        if (e.Unbounded) return Invalidate();
        if (!e.Empty) InvalidateRect(e.Box);
    }
}

void TDeDUV::PaintTiles(const TRect& R) {
    const int firstX = FloorDiv(R.Left, kTileSide) * kTileSide, firstY = FloorDiv(R.Top, kTileSide) * kTileSide;
    for (int y = firstY; y < R.Bottom; y += kTileSide)
        for (int x = firstX; x < R.Right; x += kTileSide) {
            const TRect tile{x, y, x + kTileSide, y + kTileSide};
            TRect part;
            if (!IntersectRect(part, tile, R)) continue;
            PaintRect(part, tile);
            Canvas().CopyRect(part, *FBuffer, {part.Left - x, part.Top - y, part.Right - x, part.Bottom - y});
        }
}

void TDeDUV::PaintRect(const TRect& R) { PaintRect(R, ClientRect()); }

void TDeDUV::PaintRect(const TRect& R, const TRect& Held) {
    // 32-bit pixels: the surface has the same layout, so the final copy is a plain blit.
    if (FBuffer->PixelFormat() != pf32bit) FBuffer->SetPixelFormat(pf32bit);
    // At the surface's density, so that the copy to it stays a plain blit.
    FBuffer->SetDevicePixelRatio(DevicePixelRatio());
    FBuffer->SetSize(Held.Width(), Held.Height());   // kept from paint to paint while the size stays
    TCanvas& canvas = FBuffer->Canvas();
    canvas.SetOrigin({Held.Left, Held.Top});
    canvas.SetSmooth(FRenderMode == TRenderMode::Smooth);
    canvas.SetClipRect(R);
    FillBackground(*FBuffer);
    DrawBackgroundBitmap(*FBuffer, 0, 0);
    DrawGrid(*FBuffer, ClientRect());
    canvas.ResetClipRect();
    // Shapes are drawn whole, but only R of the buffer is kept.
    struct UsedArea {
        TCanvas& Canvas;
        UsedArea(TCanvas& C, const TRect& Area) : Canvas(C) { Canvas.SetUsedRect(Area); }
        ~UsedArea() { Canvas.ResetUsedRect(); }
        UsedArea(const UsedArea&) = delete;
        UsedArea& operator=(const UsedArea&) = delete;
    } used(canvas, R);
    DrawShapes(canvas, R);
}

// ---------------------------------------------------------------- background

void TDeDUV::FillBackground(TBitmap& ABitmap) {
    TCanvas& c = ABitmap.Canvas();
    c.Brush().SetColor(FSettings.ColorOfBackGround);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(c.ClipRect());   // the whole bitmap unless a clip limits it
}

void TDeDUV::DrawBackgroundBitmap(TBitmap& ABitmap, int AOffsetX, int AOffsetY) {
    DrawBackgroundPicture(ABitmap.Canvas(), AOffsetX, AOffsetY, Width(), Height());
}

void TDeDUV::DrawBackgroundPicture(TCanvas& ACanvas, int AOffsetX, int AOffsetY, int W, int H) {
    if (FSettings.BkBitmap.Empty()) return;
    const int bw = FSettings.BkBitmap.Width(), bh = FSettings.BkBitmap.Height();
    if (bw <= 0 || bh < 1) return;
    const int ox = AOffsetX, oy = AOffsetY;
    TCanvas& c = ACanvas;
    const TRect source{0, 0, bw, bh};
    auto copyTo = [&](const TRect& Dest) { c.CopyRect(Dest, FSettings.BkBitmap, source); };
    switch (FSettings.BkBitmapMode) {
        case LeftTop:
            copyTo({ox, oy, ox + bw, oy + bh});
            break;
        case Center: {
            const int cx = (W - bw) / 2, cy = (H - bh) / 2;
            copyTo({ox + cx, oy + cy, ox + cx + bw, oy + cy + bh});
            break;
        }
        case Stretch:
            copyTo({ox, oy, ox + W, oy + H});
            break;
        case Tiled:
            DrawTiles(c, FSettings.BkBitmap, ox, oy, W / bw + 1, H / bh + 1);
            break;
    }
}

// ---------------------------------------------------------------- grid

void TDeDUV::DrawGrid(TBitmap& ABitmap, const TRect& R) {
    const TGridObject& g = FSettings.GridOperation;
    const int gw = g.GridWidth(), gh = g.GridHeight();
    if (g.GridType() == gNone || gw == 0 || gh == 0 || !g.GridShow()) return;
    // Grid positions are multiples of the spacing in control pixels, whatever R is.
    const int tx = R.Left % gw, ty = R.Top % gh;
    TCanvas& c = ABitmap.Canvas();
    // The far edges of what the bitmap holds, in the canvas's coordinates.
    const int bw = c.Origin().X + ABitmap.Width(), bh = c.Origin().Y + ABitmap.Height();
    const int p = g.GridPenSize();
    c.Pen().SetColor(g.GridColor());
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(p);
    c.Pen().SetMode(pmCopy);
    // Positions whose mark cannot reach the clip would be clipped away: the loops start at
    // the first that can and stop after the last.
    const TRect clip = c.ClipRect();
    const int reach = std::max(p, 1);
    auto first = [](int From, int Step, int Limit) { return Limit <= From ? From : From + (Limit - From) / Step * Step; };
    const int x0 = first(-tx, gw, clip.Left - reach), y0 = first(-ty, gh, clip.Top - reach);
    const int xEnd = std::min(bw, clip.Right + reach), yEnd = std::min(bh, clip.Bottom + reach);
    if (g.GridType() == gPixel) {
        c.Brush().SetColor(g.GridColor());
        c.Brush().SetStyle(bsSolid);
        for (int x = x0; x <= xEnd; x += gw)
            for (int y = y0; y <= yEnd; y += gh) {
                c.Rectangle(x - p, y - p, x + p, y + p);
                if (PtInRect(clip, {x, y})) c.SetPixel(x, y, g.GridColor());   // pixels ignore the clip
            }
        return;
    }
    for (int x = x0; x <= xEnd; x += gw) {
        c.MoveTo(x, 0);
        c.LineTo(x, bh);
    }
    for (int y = y0; y <= yEnd; y += gh) {
        c.MoveTo(0, y);
        c.LineTo(bw, y);
    }
}

// ---------------------------------------------------------------- shapes

namespace {

// A hidden shape hides its members; members are drawn under their group. A shape with a
// point that is not a number is not drawn.
void DrawTree(const TDeDUV& Cad, TMyShape& S, TCanvas& Canvas) {
    const auto shown = [](TMyShape& m) { return m.Visible(); };
    WalkShapeTree(Cad, S, TTreeOrder::MembersFirst, shown, [&](TMyShape& m) {
        if (!m.Visible() || !m.HasFinitePoints()) return;
        try {
            m.Draw(Canvas);
        } catch (const std::exception&) {
            // A shape that cannot be drawn (a picture that does not fit in memory) is left
            // out; the rest of the drawing is still painted and the paint never throws.
        }
    });
}

// Marks of hidden shapes are drawn too, a shape's before its members'.
void DrawLinkPointsTree(const TDeDUV& Cad, TMyShape& S, TCanvas& Canvas) {
    WalkShapeTree(Cad, S, TTreeOrder::ShapeFirst, [&Canvas](TMyShape& m) { m.DrawLinkPoints(Canvas); });
}

}  // namespace

namespace {

// The inside of R, whichever way round its corners are given, edges excluded.
struct OpenRect {
    float Left, Top, Right, Bottom;
    explicit OpenRect(const TRect& R)
        : Left(static_cast<float>(std::min(R.Left, R.Right))), Top(static_cast<float>(std::min(R.Top, R.Bottom))),
          Right(static_cast<float>(std::max(R.Left, R.Right))), Bottom(static_cast<float>(std::max(R.Top, R.Bottom))) {}
    bool Holds(float x, float y) const { return Left < x && x < Right && Top < y && y < Bottom; }
};

// A point as painting sees it: zoomed, in single precision. At zoom 1 that is the point
// itself, which spares the extended-precision products on every shape of every paint.
TMyPoint ZoomedForTest(const TMyPoint& P, Extended Zoom, bool Unzoomed) {
    if (Unzoomed) return P;
    return {static_cast<float>(P.x * Zoom), static_cast<float>(P.y * Zoom)};
}

// Whether bounds B (unzoomed) are wider or taller than R once zoomed.
bool BoundsLargerThan(const TRect& R, const TMyRect& B, Extended Zoom) {
    const float w = static_cast<float>(static_cast<Extended>(B.Right) - B.Left);
    const float h = static_cast<float>(static_cast<Extended>(B.Bottom) - B.Top);
    return std::abs(R.Right - R.Left) < w * Zoom || std::abs(R.Top - R.Bottom) < h * Zoom;
}

}  // namespace

void TDeDUV::DrawShapes(TCanvas& ACanvas, const TRect& R) {
    // Antialiased edges reach a pixel beyond the pixels a shape's extent holds: the shapes
    // whose fringe meets R take part too.
    const int fringe = FRenderMode == TRenderMode::Smooth ? kSmoothFringe : 0;
    ShapesTakingPart(TRect{R.Left - fringe, R.Top - fringe, R.Right + fringe, R.Bottom + fringe}, FDrawList);
    ScreenHopLines(FHopLines);
    DrawListedShapes(ACanvas, TPoint{0, 0}, true);
}

void TDeDUV::CollectHopSegments() {
    FHopSegments.clear();
    for (int index : FHopLines)
        if (const TMyShape* s = ShapeAt(index); s && s->IsLinkLine()) AddHopSegments(*s);
}

void TDeDUV::AddHopSegments(const TMyShape& Line) {
    for (int k = 0; k + 1 < Line.PointCount(); ++k) {
        TMyPoint p, q;
        Line.GetZoomedPoint(k, p);
        Line.GetZoomedPoint(k + 1, q);
        if (TMyLinkLine::SegmentDirection(p, q) == 2) FHopSegments.push_back({p.x, p.y, q.y, Line.FIndex});
    }
}

// Bridges are ordered by their x when drawn, so where a line's segments stand in the list
// does not matter.
void TDeDUV::HopLineRouteChanged(const TMyShape& Line) {
    if (!std::binary_search(FHopLines.begin(), FHopLines.end(), Line.FIndex) || ShapeAt(Line.FIndex) != &Line) return;
    std::erase_if(FHopSegments, [&Line](const THopSegment& v) { return v.Line == Line.FIndex; });
    AddHopSegments(Line);
}

void TDeDUV::ScreenHopLines(TMyShapeNo& Out) {
    Out.clear();
    if (!CrossLine()) return;
    // A shape's kind never changes in place, so the connectors' positions hold until the
    // list changes.
    if (FLinkLinePositionsRevision != FListRevision) {
        FLinkLinePositions.clear();
        for (size_t i = 0; i < FShapes.size(); ++i)
            if (FShapes[i]->IsLinkLine()) FLinkLinePositions.push_back(static_cast<int>(i));
        FLinkLinePositionsRevision = FListRevision;
    }
    for (int i : FLinkLinePositions) {
        const TMyShape* s = FShapes.At(i);
        if (s && s->FParent == -1 && IsLayerVisible(s->FLayerId) && s->HasFinitePoints()) Out.push_back(i);
    }
}

void TDeDUV::ShapesTakingPart(const TRect& R, TMyShapeNo& Out) const {
    FShapeIndex->ShapesMeeting(R, Out);
    std::erase_if(Out, [this](int i) {
        const TMyShape* s = FShapes[static_cast<size_t>(i)];
        return !IsLayerVisible(s->FLayerId) || !s->HasFinitePoints();
    });
}

void TDeDUV::DrawListedShapes(TCanvas& ACanvas, const TPoint& Origin, bool AMarks) {
    // An output whose area does not start at the control's corner (the selected shapes
    // alone) draws with the canvas's origin moved on to the area's corner; the shapes stay as
    // they are, caches and all. A tile of the view already has its own origin, kept here.
    const TPoint at = ACanvas.Origin();
    const TCanvasOriginScope origin(ACanvas, TPoint{at.X + Origin.X, at.Y + Origin.Y});
    CollectHopSegments();
    for (int i : FDrawList) DrawTree(*this, *FShapes[static_cast<size_t>(i)], ACanvas);
    if (!AMarks) return;
    for (int i : FDrawList) DrawLinkPointsTree(*this, *FShapes[static_cast<size_t>(i)], ACanvas);
}

bool TDeDUV::ShapeHasPointInRect(const TRect& R, TMyShape* AShape) const {
    const OpenRect inside(R);
    const bool unzoomed = FSettings.Zoom == 1.0;
    for (const TMyPoint& p : AShape->FPoints) {
        const TMyPoint z = ZoomedForTest(p, FSettings.Zoom, unzoomed);
        if (inside.Holds(z.x, z.y)) return true;
    }
    return false;
}

bool TDeDUV::ShapeLargerThanRect(const TRect& R, TMyShape* AShape) const {
    TMyRect b;   // no points: 0 by 0
    MyPointsBounds(AShape->FPoints, b);
    return BoundsLargerThan(R, b, FSettings.Zoom);
}

// ---------------------------------------------------------------- handles

void TDeDUV::DrawSelectionHotPoints() {
    TCanvas& screen = Canvas();
    if (FSelectedChild) {
        if (FSelectedChild->Visible()) FSelectedChild->DrawHotPoints(screen);
        return;
    }
    for (TMyShape* s : FSelection)
        if (IsShown(s)) s->DrawHotPoints(screen);
}

}  // namespace dduv
