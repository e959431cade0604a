// The drawing helpers every kind uses: canvas style from the shape (screen and
// printer), the filled and stroked outline with its gradient, segments, the
// Info label, handles, the Info handle and the link-point marks.
#include <algorithm>
#include <optional>

#include "cad/BitmapAdjust.h"
#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyShape.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/Region.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

// The grey a monochrome printer prints for a colour: (R + G + B) div 3 of the colour
// value's own red, green and blue bytes.
TColor GreyOf(TColor c) {
    const int g = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
    return RGB(g, g, g);
}

TPoint RoundedPoint(Extended x, Extended y) { return {RoundToInt(x), RoundToInt(y)}; }

// A colour as Canvas puts it on paper: a monochrome printer prints its grey, everything
// else the colour itself. Pens, geometric pens and fills all go through it, so that a
// shape prints in one grey on a monochrome printer, outline and inside alike.
TColor PrintedColor(const TCanvas& Canvas, TColor c) {
    return IsPrinterCanvas(Canvas) && IsMonochromePrinter() ? GreyOf(c) : c;
}

}  // namespace

// The canvas brush is borrowed only when it differs, which on screen it never does.
void FillRegionWith(TCanvas& Canvas, const TRegion& Region, const TBrush& Brush) {
    TBrush& cb = Canvas.Brush();
    if (cb.Color() == Brush.Color() && cb.Style() == Brush.Style() && !cb.Bitmap() && !Brush.Bitmap()) {
        Canvas.FillRgn(Region);
        return;
    }
    TBrush saved;
    saved.Assign(cb);
    cb.Assign(Brush);
    Canvas.FillRgn(Region);
    cb.Assign(saved);
}

void TMyShape::ApplyPenAndBrush(TCanvas& Canvas) {
    if (!IsPrinterCanvas(Canvas)) {
        Canvas.Pen().SetColor(FPen->Color());
        Canvas.Pen().SetStyle(FPen->Style());
        Canvas.Pen().SetWidth(FPen->Width());
        Canvas.Pen().SetMode(pmCopy);
        Canvas.Brush().SetColor(FBrush->Color());
        Canvas.Brush().SetStyle(FBrush->Style());
        return;
    }
    Canvas.Brush().SetStyle(FBrush->Style());
    Canvas.Pen().SetColor(PrintedColor(Canvas, FPen->Color()));
    Canvas.Brush().SetColor(PrintedColor(Canvas, FBrush->Color()));
    if (FBrush->Style() == bsClear) Canvas.Brush().SetStyle(bsClear);
    Canvas.Pen().SetStyle(FPen->Style());
    Canvas.Pen().SetWidth(FPen->Width());
    Canvas.Pen().SetMode(pmCopy);
}

void TMyShape::ApplyPenAsFill(TCanvas& Canvas) {
    Canvas.Font().Assign(*FFont);
    Canvas.Pen().Assign(*FPen);
    Canvas.Brush().SetColor(FPen->Color());
    Canvas.Brush().SetStyle(bsSolid);
}

std::optional<TGeometricPen> TMyShape::SelectGeometricPen(TCanvas& Canvas, TPenStyle Style, int Width, TColor Color) {
    TGeometricPen pen;
    pen.Style = Style;
    pen.Width = Width;
    pen.Color = PrintedColor(Canvas, Color);
    pen.EndCap = pecSquare;
    pen.Join = pjRound;
    return Canvas.SelectGeometricPen(pen);
}

void TMyShape::DrawPolygonShape(TCanvas& Canvas, const TArrPoint& Points, bool Filled, int Count) {
    Count = std::min<int>(Count, static_cast<int>(Points.size()));
    if (Count <= 0) return;
    if (Filled) {
        const TRegion region(Points.data(), Count, WINDING);
        // The gradient is stretched to the unrotated box, turned with the shape and clipped to
        // the outline; the brush then goes over it (a clear brush leaves it showing).
        const bool gradient = FGradientStyle != gsNone && FGradientBitmap && !FGradientBitmap->Empty();
        if (gradient) {
            // Only the part of the picture over the canvas is rendered: at a high zoom the
            // whole of it would not fit in memory.
            const Extended z = Zoom();
            const int w = RoundToInt(z * GetUnrotatedWidth()), h = RoundToInt(z * GetUnrotatedHeight());
            TMyPoint tl;
            GetTopLeft(tl);
            const long long x = RoundToInt(z * tl.x), y = RoundToInt(z * tl.y);
            const TSize size = RotatedStretchSize(w, h, -FAngle);
            const TRect shown = Canvas.ClipRect();
            const TRect part = Rect(static_cast<int>(std::clamp<long long>(shown.Left - x, 0, size.cx)),
                                    static_cast<int>(std::clamp<long long>(shown.Top - y, 0, size.cy)),
                                    static_cast<int>(std::clamp<long long>(shown.Right - x, 0, size.cx)),
                                    static_cast<int>(std::clamp<long long>(shown.Bottom - y, 0, size.cy)));
            if (part.Width() > 0 && part.Height() > 0) {
                const auto picture = RotateStretchBitmapPart(*FGradientBitmap, w, h, -FAngle, part);
                Canvas.SelectClipRgn(&region);
                Canvas.Draw(static_cast<int>(x + part.Left), static_cast<int>(y + part.Top), *picture);
            }
        }
        const TColor printed = PrintedColor(Canvas, FBrush->Color());
        if (printed == FBrush->Color()) {
            FillRegionWith(Canvas, region, *FBrush);
        } else {
            TBrush grey;
            grey.Assign(*FBrush);
            grey.SetColor(printed);
            FillRegionWith(Canvas, region, grey);
        }
        if (gradient) Canvas.SelectClipRgn(nullptr);
    }
    Canvas.BeginPath();
    const auto old = SelectGeometricPen(Canvas, FPen->Style(), FPen->Width(), FPen->Color());
    // The corners are whole pixels already: each side goes to the canvas as it is.
    for (int i = 0; i + 1 < Count; ++i)
        DrawLineSegment(Canvas, Points[static_cast<size_t>(i)], Points[static_cast<size_t>(i + 1)]);
    Canvas.EndPath();
    Canvas.StrokeAndFillPath();
    Canvas.SelectGeometricPen(old);
}

void DrawLineSegment(TCanvas& Canvas, const TPoint& A, const TPoint& B) {
    Canvas.MoveTo(A.X, A.Y);
    Canvas.LineTo(B.X, B.Y);
}

void StrokeChain(TCanvas& Canvas, std::span<const TPoint> Points, bool Close) {
    if (Points.empty()) return;
    Canvas.MoveTo(Points[0].X, Points[0].Y);
    for (size_t i = 1; i < Points.size(); ++i) Canvas.LineTo(Points[i].X, Points[i].Y);
    if (Close) Canvas.LineTo(Points[0].X, Points[0].Y);
}

void TMyShape::DrawSegment(TCanvas& Canvas, const TMyPoint& P1, const TMyPoint& P2) {
    DrawLineSegment(Canvas, MyPointToPoint(P1), MyPointToPoint(P2));
}

void TMyShape::DrawInfo(TCanvas& Canvas) {
    if (FInfo.empty() || !FCaptionShow) return;
    const Extended z = Zoom();
    TSize ext;
    MeasureRotatedText(Canvas, FInfo, *FFont, 0, z, ext);
    const int x = RoundToInt(RoundToInt(z * FInfoPos.x) - ext.cx / 2.0L);
    const int y = RoundToInt(RoundToInt(z * FInfoPos.y) - ext.cy / 2.0L);
    DrawRotatedText(Canvas, x, y, FInfo, *FFont, 0, z);
}

void TMyShape::DrawHotPoint(TCanvas& Canvas, const TMyPoint& P) {
    if (!FCAD || !FCAD->HotShow()) return;
    const int h = FCAD->HotSize();
    const int s = InGroup() ? h / 2 : h;
    const TPoint a = RoundedPoint(static_cast<Extended>(P.x) - s, static_cast<Extended>(P.y) - s);
    const TPoint b = RoundedPoint(static_cast<Extended>(P.x) + s, static_cast<Extended>(P.y) + s);
    if (FLocked) {
        SetLockedHotPointStyle(Canvas);
        Canvas.Rectangle(a.X, a.Y, b.X, b.Y);
        return;
    }
    SetHotPointStyle(Canvas);
    const bool rotating = FCAD->MouseAction() == maRotateSelecting || FCAD->MouseAction() == maRotating;
    if (rotating && !FCAD->RotateEnable()) return;
    if (rotating && !InGroup())
        Canvas.Ellipse(a.X, a.Y, b.X, b.Y);
    else
        Canvas.Rectangle(a.X, a.Y, b.X, b.Y);
}

void TMyShape::DrawInfoHandle(TCanvas& Canvas, const TMyPoint& P) {
    if (FInfo.empty() || IsExactly<TMyText>()) return;
    const Extended h = FCAD ? FCAD->HotSize() : 4;
    const Extended x = P.x, y = P.y;
    const TPoint diamond[4] = {RoundedPoint(x - h, y), RoundedPoint(x, y - h), RoundedPoint(x + h, y),
                               RoundedPoint(x, y + h)};
    Canvas.Polygon(diamond, 4);
}

void TMyShape::DrawHandlesAtPoints(TCanvas& Canvas, int Count) {
    Count = std::min(Count, PointCount());
    for (int i = 0; i < Count; ++i) {
        TMyPoint z;
        GetZoomedPoint(i, z);
        DrawHotPoint(Canvas, z);
    }
}

void TMyShape::DrawInfoHandleAtAnchor(TCanvas& Canvas) {
    TMyPoint info;
    ZoomMyPoint(FInfoPos, info);
    DrawInfoHandle(Canvas, info);
}

void TMyShape::DrawPointHandles(TCanvas& Canvas, int Count) {
    if (!FCAD || !FCAD->HotShow()) return;
    DrawHandlesAtPoints(Canvas, Count);
    DrawInfoHandleAtAnchor(Canvas);
}

void TMyShape::DrawLinkPoints(TCanvas& Canvas) {
    if (!FCAD || !FCAD->HotShow()) return;
    for (int i = 0; i < LinkPointCount(); ++i) {
        TMyPoint z;
        GetZoomedLinkPoint(i, z);
        DrawLinkPointMark(Canvas, z);
    }
}

void DrawLinkPointMark(TCanvas& Canvas, const TMyPoint& P) {
    SetHotPointStyle(Canvas);
    Canvas.Pen().SetMode(pmCopy);
    Canvas.Pen().SetColor(clBlue);
    const Extended x = P.x, y = P.y, r = 2.5L;
    const TPoint a = RoundedPoint(x - r, y - r), b = RoundedPoint(x + r, y + r);
    const TPoint c = RoundedPoint(x + r, y - r), d = RoundedPoint(x - r, y + r);
    Canvas.MoveTo(a.X, a.Y);
    Canvas.LineTo(b.X, b.Y);
    Canvas.MoveTo(c.X, c.Y);
    Canvas.LineTo(d.X, d.Y);
}

void TMyShape::DrawLinkPointHighlight(TCanvas& Canvas, const TMyPoint& P) {
    if (FLocked) return;
    SetHotPointStyle(Canvas);
    Canvas.Pen().SetWidth(2);
    Canvas.Pen().SetColor(clRed);
    Canvas.Pen().SetMode(pmNotXor);
    Canvas.Brush().SetStyle(bsClear);
    const TPoint a = RoundedPoint(static_cast<Extended>(P.x) - 5, static_cast<Extended>(P.y) - 5);
    const TPoint b = RoundedPoint(static_cast<Extended>(P.x) + 5, static_cast<Extended>(P.y) + 5);
    Canvas.Rectangle(a.X, a.Y, b.X, b.Y);
}

void SetHotPointStyle(TCanvas& Canvas) {
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(clBlack);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetMode(pmCopy);
    Canvas.Brush().SetColor(SharedHotColor());
    Canvas.Brush().SetStyle(bsSolid);
}

void SetLockedHotPointStyle(TCanvas& Canvas) {
    SetHotPointStyle(Canvas);
    Canvas.Brush().SetColor(clGray);
}

}  // namespace dduv
