// Bitmap adjustments on 24-bit scan lines. Every routine reads and writes three
// bytes per pixel (blue, green, red) at byte offset 3 x of its row; callers hand
// them 24-bit bitmaps.
#include "cad/BitmapAdjust.h"

#include <algorithm>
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

// Src stretched onto a white W x H bitmap.
std::unique_ptr<TBitmap> StretchOnWhite(const TBitmap& Src, int W, int H) {
    auto T = std::make_unique<TBitmap>(std::max(W, 0), std::max(H, 0), pf24bit);
    const TRect Area = Rect(0, 0, T->Width(), T->Height());
    TCanvas& Canvas = T->Canvas();
    Canvas.FillRect(Area);   // a new canvas's brush is solid white
    Canvas.StretchDraw(Area, Src);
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

// Inverse mapping: each pixel of R looks up the pixel of T it came from. Working
// in doubled coordinates keeps pixel centres on integers, so the rounding and the
// truncating halving pick the same source pixel on every platform.
std::unique_ptr<TBitmap> TurnBitmap(const TBitmap& T, long double Angle) {
    const long double c = CosOrZero(Angle);
    const long double s = SinOrZero(Angle);
    const int W = T.Width();
    const int H = T.Height();
    const int RW = RoundToInt(std::fabs(c * W) + std::fabs(s * H));
    const int RH = RoundToInt(std::fabs(c * H) + std::fabs(s * W));
    auto R = std::make_unique<TBitmap>(RW, RH, pf24bit);

    const int cx = W / 2;
    const int cy = H / 2;
    const int dx = (RW - W) / 2 + cx;
    const int dy = (RH - H) / 2 + cy;
    for (int y = RH - 1; y >= 0; --y) {
        std::uint8_t* Row = R->ScanLine(y);
        const int yy = 2 * (y - dy) + 1;
        for (int x = RW - 1; x >= 0; --x) {
            const int xx = 2 * (x - dx) + 1;
            const int u = RoundToInt(c * xx - s * yy);
            const int v = RoundToInt(s * xx + c * yy);
            const int sx = (u - 1) / 2 + cx;
            const int sy = (v - 1) / 2 + cy;
            std::uint8_t* P = Row + 3 * x;
            if (sx >= 0 && sx <= W - 1 && sy >= 0 && sy <= H - 1)
                std::memcpy(P, T.ScanLine(sy) + 3 * sx, 3);
            else
                std::memset(P, 255, 3);
        }
    }
    return R;
}

}  // namespace

std::unique_ptr<TBitmap> RotateStretchBitmap(const TBitmap& Src, int W, int H, double Angle) {
    const std::unique_ptr<TBitmap> T = StretchOnWhite(Src, W, H);
    std::unique_ptr<TBitmap> R;
    if (Angle == 0) {
        R = std::make_unique<TBitmap>();
        R->Assign(*T);
    } else {
        R = TurnBitmap(*T, Angle);
    }
    R->SetTransparent(Src.Transparent());
    R->SetTransparentMode(Src.TransparentMode());
    return R;
}

}  // namespace dduv
