// A drawing surface over a bitmap with the toolkit's semantics: pen modes as
// bitwise raster operations (no antialiasing, so drawing a figure twice in XOR
// or not-XOR mode restores every pixel), rectangles and ellipses that leave
// the box's right and bottom edges out, GDI-style paths, regions and
// geometric pens, fonts with an escapement and transparent text.
//
// The same canvas also draws on any other Qt paint device (a PDF or SVG generator, a
// printer): there the figures are drawn as vectors, and the raster operations, which
// such devices do not have, draw as plain copies. A canvas may be scaled: its units
// are then Scale device pixels each (exports and printing draw in screen pixels and
// let the scale map them to the target's resolution).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GraphicsObjects.h"
#include "Region.h"
#include "Types.h"

class QPaintDevice;
class QPainter;
class QPainterPath;

namespace dduv {

class TBitmap;

enum TBkMode { bkTransparent = 1, bkOpaque = 2 };
enum TPenEndCap { pecRound, pecSquare, pecFlat };
enum TPenJoin { pjRound, pjBevel, pjMiter };

// A geometric pen as made for stroking paths: dash style, width, colour, caps and joins.
struct TGeometricPen {
    TPenStyle Style = psSolid;
    int Width = 1;
    TColor Color = clBlack;
    TPenEndCap EndCap = pecSquare;
    TPenJoin Join = pjRound;
};

// Vertex kinds read back from a path.
enum TPathPointType : unsigned char { PT_MOVETO = 6, PT_LINETO = 2, PT_BEZIERTO = 4, PT_CLOSEFIGURE = 1 };

class TCanvas {
public:
    // On a bitmap. With a Scale other than 1 it draws like a vector device into the pixels.
    explicit TCanvas(TBitmap& Target, double Scale = 1.0);
    // On any paint device; the canvas opens its painter on it when it first draws and ends
    // it when destroyed (for a PDF or printer device that completes the document).
    TCanvas(QPaintDevice& Device, double Scale);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return FFont; }
    TBitmap& Target();                // the bitmap drawn on; throws on a canvas over another device
    bool HasBitmap() const { return FTarget != nullptr; }
    double Scale() const { return FScale; }

    // Smooth drawing: figures, lines, curves and hatched fills drawn in the copy pen mode
    // are antialiased, and strokes of an odd width are centred on the pixels right and
    // below their points (where the aliased pens put them), so straight edges stay crisp.
    // Raster operations, pictures, rectangle and region fills stay aliased whatever it is.
    // Off unless set.
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool On) { FSmooth = On; }

    // A layer previews are drawn on before they are given one colour and laid over a kept
    // frame: the preview styles there draw solid in the copy mode instead of dotted in XOR.
    bool PreviewLayer() const { return FPreviewLayer; }
    void SetPreviewLayer(bool On) { FPreviewLayer = On; }

    // The canvas point drawn at the target's top-left corner, (0, 0) unless set. Every
    // coordinate the canvas takes or gives back (figures, text, pictures, pixels, clips,
    // regions, paths, the pen position) is a canvas point, placed on the target less the
    // origin: an output of part of a drawing sets the part's corner here, and the drawing
    // itself stays as it is. Set it before drawing (a clip region keeps the origin it was
    // selected under).
    TPoint Origin() const { return FOrigin; }
    void SetOrigin(const TPoint& P) { FOrigin = P; }

    // Clip rectangle: the whole bitmap unless set (the painting pipeline sets it to the dirty area).
    TRect ClipRect() const;
    void SetClipRect(const TRect& R);
    void ResetClipRect();
    // The part of the target whose pixels will be used, when that is not all of it (a partial
    // repaint draws whole figures into a buffer and keeps only its area). Fills whose pixels
    // do not depend on what else they cover (regions) skip what lies outside it; figures the
    // paint engine rasterizes are still drawn whole, as clipping them could move their edges.
    void SetUsedRect(const TRect& R);
    void ResetUsedRect();
    // Clip region (GDI SelectClipRgn): nullptr removes it. Intersects with the clip rectangle.
    void SelectClipRgn(const TRegion* Region);

    TPoint PenPos() const;
    void SetPenPos(const TPoint& P);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);   // the end pixel is not drawn
    void Polyline(const TPoint* Points, int Count);
    void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), static_cast<int>(Points.size())); }
    void Polygon(const TPoint* Points, int Count);   // alternate fill
    void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), static_cast<int>(Points.size())); }
    void PolyBezier(const TPoint* Points, int Count); // 1 + 3n points
    void Rectangle(int X1, int Y1, int X2, int Y2);   // pixels X1..X2-1, Y1..Y2-1
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void Ellipse(int X1, int Y1, int X2, int Y2);     // inscribed in the same box as Rectangle
    // Counter-clockwise from the ray towards (X3,Y3) to the ray towards (X4,Y4) on the box's ellipse.
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void FillRect(const TRect& R);                    // brush only, right/bottom excluded
    void FrameRect(const TRect& R);                   // one-pixel frame in the brush colour
    void CopyRect(const TRect& Dest, TBitmap& Source, const TRect& SourceRect);
    void Draw(int X, int Y, const TBitmap& Graphic);  // honours the bitmap's transparency
    void StretchDraw(const TRect& R, const TBitmap& Graphic);

    TColor Pixel(int X, int Y) const;                 // -1 outside the bitmap
    void SetPixel(int X, int Y, TColor C);

    // Text: top-left anchored, in the canvas font (escapement honoured), background per BkMode.
    void TextOut(int X, int Y, const std::string& Text);
    TSize TextExtent(const std::string& Text);        // unrotated extent of the canvas font
    int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
    int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
    TBkMode BkMode() const { return FBkMode; }
    void SetBkMode(TBkMode M) { FBkMode = M; }

    // Paths: between BeginPath and EndPath the line, curve, figure and text operations
    // add outlines to the path instead of drawing.
    void BeginPath();
    void EndPath();
    void AbortPath();
    void CloseFigure();
    void StrokePath();                // with the selected geometric pen (or the canvas pen); path consumed
    void FillPath();                  // with the brush, winding rule; path consumed
    void StrokeAndFillPath();
    void FlattenPath();               // curves become line segments
    // Reads back the vertices; returns their number. Types may be nullptr.
    int GetPath(std::vector<TPoint>& Points, std::vector<TPathPointType>* Types = nullptr) const;
    TRegion PathToRegion(TPolyFillMode Mode = WINDING);   // path consumed

    // Regions.
    void FillRgn(const TRegion& Region);   // with the canvas brush
    void FrameRgn(const TRegion& Region, int W, int H);

    // Geometric pen: replaces the canvas pen for drawing until deselected. Returns the previous one
    // (nullopt: the canvas pen was in use). Passing nullopt goes back to the canvas pen.
    std::optional<TGeometricPen> SelectGeometricPen(const std::optional<TGeometricPen>& Pen);

    // The area drawn: while tracking, each drawing operation adds the target pixels it may
    // change (device pixels, a little generous); DrawnArea gives their bounds. Turning it
    // on or off starts afresh. Drawing through Painter() directly is not counted.
    void TrackDrawnArea(bool On);
    TRect DrawnArea() const;

    QPainter& Painter();              // for toolkit code that needs Qt directly
    // Opens the painter now; false when the target cannot be painted on (a device that
    // failed to start its document, an empty bitmap).
    bool Ready();
    void Flush();                     // ends pending drawing so the bitmap's pixels are current

private:
    friend class TBitmap;
    void EndPainting();               // the target's image is about to change
    // Canvas points to the target's and back (saturating).
    TPoint OnTarget(int X, int Y) const;
    TRect OnTarget(const TRect& R) const;
    const TPoint* OnTarget(const TPoint* Points, int Count);   // Points itself at origin (0, 0)
    struct Impl;
    TBitmap* FTarget;                 // nullptr: FDevice
    QPaintDevice* FDevice;
    double FScale;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TPoint FOrigin{0, 0};
    TPoint FPenPos;   // on the target
    TBkMode FBkMode = bkOpaque;
    bool FSmooth = false;
    bool FPreviewLayer = false;
    std::unique_ptr<Impl> FImpl;
};

// Sets a canvas's origin for the length of a scope and puts the previous one back.
class TCanvasOriginScope {
public:
    TCanvasOriginScope(TCanvas& Canvas, const TPoint& Origin) : FCanvas(Canvas), FSaved(Canvas.Origin()) {
        Canvas.SetOrigin(Origin);
    }
    ~TCanvasOriginScope() { FCanvas.SetOrigin(FSaved); }
    TCanvasOriginScope(const TCanvasOriginScope&) = delete;
    TCanvasOriginScope& operator=(const TCanvasOriginScope&) = delete;

private:
    TCanvas& FCanvas;
    TPoint FSaved;
};

}  // namespace dduv
