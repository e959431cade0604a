// The image shape: its picture and the box that takes the picture's size, the
// copy that every paint adjusts, stretches, turns and clips to the box, and the
// placeholder shown while there is no picture.
#include "cad/shapes/MyImage.h"

#include <cmath>

#include "cad/BitmapAdjust.h"
#include "cad/Geometry.h"
#include "toolkit/Canvas.h"
#include "toolkit/Region.h"
#include "toolkit/Rounding.h"
#include "toolkit/SysUtils.h"

namespace dduv {

namespace {

constexpr int kAdjustmentLimit = 255;

bool InAdjustmentRange(int v) { return v >= -kAdjustmentLimit && v <= kAdjustmentLimit; }

}  // namespace

TMyImage::TMyImage(TDeDUV* AOwner) : TMyRectangle(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

TMyImage::~TMyImage() = default;

// ---------------------------------------------------------------- properties

void TMyImage::SetBitmap(const TBitmap& v) {
    FBitmap->Assign(v);
    // The shape's own Transparent decides how the picture is shown, whatever the copied
    // bitmap carried.
    SetTransparent(FTransparent);
    // Without a picture the box stays as it is and shows the placeholder: sized to no
    // picture it would shrink to a point that can be neither seen nor picked.
    if (!FBitmap->Empty()) FitBoxToPicture();
}

// The box keeps its first corner and its angle and takes the picture's width along its
// own x axis and the height along its own y axis; unturned, that is (P0.x + width, P0.y)
// and so on. Laying the size along the screen axes instead would leave a turned image
// with an unturned box that no longer agrees with its angle.
void TMyImage::FitBoxToPicture() {
    if (!HasCorners()) return;
    const Extended w = FBitmap->Width(), h = FBitmap->Height();
    const Extended c = std::cos(static_cast<Extended>(FAngle)), s = std::sin(static_cast<Extended>(FAngle));
    TMyPoint old[4];
    for (int i = 0; i < 4; ++i) GetPoint(i, old[i]);
    const TMyPoint p0 = old[0];
    auto corner = [&](Extended u, Extended v) {
        return TMyPoint{static_cast<float>(p0.x + u * c - v * s), static_cast<float>(p0.y + u * s + v * c)};
    };
    SetPoint(1, corner(w, 0));
    SetPoint(2, corner(w, h));
    SetPoint(3, corner(0, h));
    GetBoundsCentre(FRotateCentre);
    LinkPointsFollowBox(old);
}

void TMyImage::SetBrightness(int v) {
    if (!InAdjustmentRange(v)) return;
    FBrightness = v;
    Changed();
}

void TMyImage::SetContrast(int v) {
    if (!InAdjustmentRange(v)) return;
    FContrast = v;
    Changed();
}

void TMyImage::SetTransparent(bool v) {
    FTransparent = v;
    FBitmap->SetTransparent(v);
    if (v) FBitmap->SetTransparentMode(tmAuto);
    Changed();
}

bool TMyImage::LoadBitmapFromFile(const std::string& FileName, std::string& Error) {
    TBitmap picture;
    try {
        picture.LoadFromImageFile(FileName);
    } catch (const Exception& e) {
        Error = e.what();
        return false;
    }
    SetBitmap(picture);
    Error.clear();
    return true;
}

// ---------------------------------------------------------------- copies

void TMyImage::CopyImageFrom(const TMyShape& Source) {
    const auto* src = dynamic_cast<const TMyImage*>(&Source);
    if (!src || typeid(Source) != typeid(TMyImage)) return;
    FBitmap->Assign(*src->FBitmap);
    FTransparent = src->FTransparent;
    FBorder = src->FBorder;
    FBrightness = src->FBrightness;
    FContrast = src->FContrast;
    FGrayScale = src->FGrayScale;
}

void TMyImage::AssignShape(const TMyShape& Source) {
    if (&Source == this) return;
    TMyRectangle::AssignShape(Source);
    CopyImageFrom(Source);
}

void TMyImage::AssignDetached(const TMyShape& Source) {
    if (&Source == this) return;
    TMyRectangle::AssignDetached(Source);
    CopyImageFrom(Source);
}

// ---------------------------------------------------------------- drawing

void TMyImage::Draw(TCanvas& Canvas) {
    ApplyPenAndBrush(Canvas);
    if (HasCorners()) {
        TPoint corners[4];
        RoundedZoomedCorners(corners);
        if (FBitmap->Empty()) DrawPlaceholder(Canvas, corners);
        else DrawPicture(Canvas, corners);
    }
    DrawInfo(Canvas);
}

void TMyImage::DrawPlaceholder(TCanvas& Canvas, const TPoint (&Corners)[4]) {
    Canvas.Pen().SetColor(clGray);
    Canvas.Pen().SetWidth(1);
    StrokeChain(Canvas, Corners, true);
    Canvas.MoveTo(Corners[0].X, Corners[0].Y);
    Canvas.LineTo(Corners[2].X, Corners[2].Y);
    Canvas.MoveTo(Corners[1].X, Corners[1].Y);
    Canvas.LineTo(Corners[3].X, Corners[3].Y);
}

// The adjustments read three bytes a pixel, so the copy is brought to 24 bits first. The
// see-through colour is the adjusted picture's own (its bottom-left pixel unless a fixed
// colour was set), taken before mirroring and turning: the white corners a turn uncovers
// must not decide it. The stretch itself copies every pixel, see-through or not.
void TMyImage::DrawPicture(TCanvas& Canvas, const TPoint (&Corners)[4]) {
    TBitmap work;
    work.Assign(*FBitmap);
    work.SetPixelFormat(pf24bit);
    GrayScaleBitmap(work, FGrayScale);
    ContrastBitmap(work, FContrast);
    BrightenBitmap(work, FBrightness);
    const TColor seeThrough = work.TransparentColor();
    MirrorBitmap(work, FIsFlipHorz, FIsFlipVert);
    work.SetTransparent(false);

    const Extended z = Zoom();
    const auto picture = RotateStretchBitmap(work, RoundToInt(z * GetUnrotatedWidth()),
                                             RoundToInt(z * GetUnrotatedHeight()), -FAngle);
    picture->SetTransparent(FBitmap->Transparent());
    if (picture->Transparent()) picture->SetTransparentColor(seeThrough);

    const TRegion outline(Corners, 4, WINDING);
    Canvas.SelectClipRgn(&outline);
    TMyPoint topLeft;
    GetTopLeft(topLeft);
    Canvas.Draw(RoundToInt(z * topLeft.x), RoundToInt(z * topLeft.y), *picture);
    Canvas.SelectClipRgn(nullptr);
}

}  // namespace dduv
