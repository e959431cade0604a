// Bitmap adjustments on 24-bit scan lines. Every routine reads and writes three
// bytes per pixel (blue, green, red) at byte offset 3 x of its row; callers hand
// them 24-bit bitmaps.
#include "cad/BitmapAdjust.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Rounding.h"

namespace dduv {

std::uint8_t ClampByte(int V) {
    if (V > 255)
        return 255;
    if (V < 0)
        return 0;
    return static_cast<std::uint8_t>(V);
}

namespace {

// The mirror is written into a fresh bitmap and assigned back, so B keeps its
// identity. Transparency goes with the content: a mirrored picture is still drawn
// with the same see-through colour.
void CopyTransparency(const TBitmap& From, TBitmap& To) {
    if (From.TransparentMode() == tmFixed)
        To.SetTransparentColor(From.TransparentColor());
    To.SetTransparentMode(From.TransparentMode());
    To.SetTransparent(From.Transparent());
}

// A bitmap without width or height has no scan lines to change.
bool HasPixels(const TBitmap& B) { return B.Width() > 0 && B.Height() > 0 && !B.Empty(); }

// Applies F to every byte of every pixel, row by row.
template <typename TByteFn>
void ForEachByte(TBitmap& B, TByteFn F) {
    if (!HasPixels(B))
        return;
    const int Bytes = 3 * B.Width();
    for (int r = 0; r < B.Height(); ++r) {
        std::uint8_t* Row = B.ScanLine(r);
        for (int i = 0; i < Bytes; ++i)
            Row[i] = F(Row[i]);
    }
}

}  // namespace

void MirrorBitmap(TBitmap& B, bool Horz, bool Vert) {
    if ((!Horz && !Vert) || !HasPixels(B))
        return;
    const int W = B.Width();
    const int H = B.Height();
    TBitmap N(W, H, B.PixelFormat());
    for (int r = 0; r < H; ++r) {
        const std::uint8_t* Src = B.ScanLine(r);
        std::uint8_t* Dst = N.ScanLine(Vert ? H - 1 - r : r);
        for (int x = 0; x < W; ++x)
            std::memcpy(Dst + 3 * x, Src + 3 * (Horz ? W - 1 - x : x), 3);
    }
    CopyTransparency(B, N);
    B.Assign(N);
}

void GrayScaleBitmap(TBitmap& B, bool On) {
    if (!On || !HasPixels(B))
        return;
    const int W = B.Width();
    for (int r = 0; r < B.Height(); ++r) {
        std::uint8_t* Row = B.ScanLine(r);
        for (int x = 0; x < W; ++x) {
            std::uint8_t* P = Row + 3 * x;
            const unsigned Sum = static_cast<unsigned>(P[0]) + P[1] + P[2];
            const auto G = static_cast<std::uint8_t>(Sum / 3);
            P[0] = P[1] = P[2] = G;
        }
    }
}

void BrightenBitmap(TBitmap& B, int Amount) {
    if (Amount == 0)
        return;
    // Beyond a full byte every value ends at 0 or 255 anyway; the bound keeps the sum in range.
    const int A = std::clamp(Amount, -255, 255);
    ForEachByte(B, [A](std::uint8_t V) { return ClampByte(V + A); });
}

void ContrastBitmap(TBitmap& B, int Amount) {
    if (Amount == 0)
        return;
    // Bytes move away from 127 in proportion to their distance from it (towards
    // it for a negative Amount); truncation toward zero keeps 127 fixed. From 256 x 255 on,
    // every byte but 127 moves a full byte or more: the bound changes no result and keeps
    // the product in range.
    const int A = std::clamp(Amount, -256 * 255, 256 * 255);
    ForEachByte(B, [A](std::uint8_t V) {
        const int D = (std::abs(127 - V) * A) / 255;
        return ClampByte(V > 127 ? V + D : V - D);
    });
}

namespace {

// The part Window of Src stretched onto a white W x H bitmap (Window in the stretched
// picture's pixels): the same pixels as the whole stretched picture has there.
std::unique_ptr<TBitmap> StretchOnWhite(const TBitmap& Src, int W, int H, const TRect& Window) {
    auto T = std::make_unique<TBitmap>(std::max(Window.Width(), 0), std::max(Window.Height(), 0), pf24bit);
    const TRect Area = Rect(0, 0, T->Width(), T->Height());
    TCanvas& Canvas = T->Canvas();
    Canvas.FillRect(Area);   // a new canvas's brush is solid white
    Canvas.StretchDraw(Rect(-Window.Left, -Window.Top, W - Window.Left, H - Window.Top), Src);
    Canvas.Flush();
    return T;
}

long double CosOrZero(long double A) {
    const long double V = std::cos(A);
    return std::isfinite(V) ? V : 0.0L;
}

long double SinOrZero(long double A) {
    const long double V = std::sin(A);
    return std::isfinite(V) ? V : 0.0L;
}

// The turn of a W x H picture by Angle: the size of the result and, for a result pixel,
// the picture pixel it comes from. Inverse mapping in doubled coordinates keeps pixel
// centres on integers, so the rounding and the truncating halving pick the same source
// pixel on every platform. 64-bit throughout: sizes may be anything an int holds.
struct TTurn {
    long double c, s;
    long long W, H, RW, RH, cx, cy, dx, dy;
    TTurn(int AW, int AH, long double Angle) : c(CosOrZero(Angle)), s(SinOrZero(Angle)), W(AW), H(AH) {
        RW = RoundToInt(std::fabs(c * W) + std::fabs(s * H));
        RH = RoundToInt(std::fabs(c * H) + std::fabs(s * W));
        cx = W / 2;
        cy = H / 2;
        dx = (RW - W) / 2 + cx;
        dy = (RH - H) / 2 + cy;
    }
    void SourceOf(long long x, long long y, long long& sx, long long& sy) const {
        const long long xx = 2 * (x - dx) + 1, yy = 2 * (y - dy) + 1;
        sx = (RoundToInt64(c * xx - s * yy) - 1) / 2 + cx;
        sy = (RoundToInt64(s * xx + c * yy) - 1) / 2 + cy;
    }
    // The picture pixels that the result pixels of Part come from (the map is affine, so
    // its corners bound it; one pixel more covers the rounding), within the picture.
    TRect SourceWindow(const TRect& Part) const {
        long long l = W, t = H, r = -1, b = -1;
        for (long long x : {static_cast<long long>(Part.Left), static_cast<long long>(Part.Right) - 1})
            for (long long y : {static_cast<long long>(Part.Top), static_cast<long long>(Part.Bottom) - 1}) {
                long long sx, sy;
                SourceOf(x, y, sx, sy);
                l = std::min(l, sx - 1), r = std::max(r, sx + 1), t = std::min(t, sy - 1), b = std::max(b, sy + 1);
            }
        l = std::max(l, 0LL), t = std::max(t, 0LL), r = std::min(r, W - 1), b = std::min(b, H - 1);
        if (l > r || t > b) return TRect{};
        return Rect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r + 1), static_cast<int>(b + 1));
    }
};

// The result pixels of Part; T holds the picture's pixels of Window.
std::unique_ptr<TBitmap> TurnBitmap(const TBitmap& T, const TRect& Window, const TTurn& Turn, const TRect& Part) {
    auto R = std::make_unique<TBitmap>(Part.Width(), Part.Height(), pf24bit);
    for (int y = Part.Bottom - 1; y >= Part.Top; --y) {
        std::uint8_t* Row = R->ScanLine(y - Part.Top);
        for (int x = Part.Right - 1; x >= Part.Left; --x) {
            long long sx, sy;
            Turn.SourceOf(x, y, sx, sy);
            std::uint8_t* P = Row + 3 * (x - Part.Left);
            if (sx >= Window.Left && sx < Window.Right && sy >= Window.Top && sy < Window.Bottom)
                std::memcpy(P, T.ScanLine(static_cast<int>(sy - Window.Top)) + 3 * (sx - Window.Left), 3);
            else
                std::memset(P, 255, 3);
        }
    }
    return R;
}

}  // namespace

TSize RotatedStretchSize(int W, int H, double Angle) {
    if (Angle == 0) return {std::max(W, 0), std::max(H, 0)};
    const TTurn turn(std::max(W, 0), std::max(H, 0), Angle);
    return {static_cast<int>(std::min<long long>(turn.RW, INT_MAX)), static_cast<int>(std::min<long long>(turn.RH, INT_MAX))};
}

TRect PicturePartOver(const TRect& Shown, long long X, long long Y, const TSize& Size) {
    auto within = [](long long V, int Extent) { return static_cast<int>(std::clamp<long long>(V, 0, Extent)); };
    const TRect part = Rect(within(Shown.Left - X, Size.cx), within(Shown.Top - Y, Size.cy),
                            within(Shown.Right - X, Size.cx), within(Shown.Bottom - Y, Size.cy));
    if (part.Width() <= 0 || part.Height() <= 0) return TRect{};
    return part;
}

std::unique_ptr<TBitmap> RotateStretchBitmap(const TBitmap& Src, int W, int H, double Angle) {
    const TSize size = RotatedStretchSize(W, H, Angle);
    return RotateStretchBitmapPart(Src, W, H, Angle, Rect(0, 0, size.cx, size.cy));
}

std::unique_ptr<TBitmap> RotateStretchBitmapPart(const TBitmap& Src, int W, int H, double Angle, const TRect& Part) {
    W = std::max(W, 0);
    H = std::max(H, 0);
    std::unique_ptr<TBitmap> R;
    if (Angle == 0) {
        R = StretchOnWhite(Src, W, H, Part);
    } else {
        const TTurn turn(W, H, Angle);
        const TRect window = turn.SourceWindow(Part);
        R = TurnBitmap(*StretchOnWhite(Src, W, H, window), window, turn, Part);
    }
    R->SetTransparent(Src.Transparent());
    R->SetTransparentMode(Src.TransparentMode());
    return R;
}

}  // namespace dduv
