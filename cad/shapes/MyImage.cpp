// The image shape: its picture and the box that takes the picture's size, the
// adjusted copy kept between paints, the part of it each paint stretches, turns and
// clips to the box, and the placeholder shown while there is no picture.
#include "cad/shapes/MyImage.h"

#include <cmath>
#include <utility>

#include <QImage>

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

// The key of the pixels is Qt's: it changes with every write to them, so a picture
// changed through any door (a stream, a copy, the toolkit) is adjusted again.
TMyImage::TAdjustKey TMyImage::CurrentAdjustKey() const {
    TAdjustKey key;
    key.Pixels = std::as_const(*FBitmap).Image().cacheKey();
    key.Width = FBitmap->Width();
    key.Height = FBitmap->Height();
    key.Format = FBitmap->PixelFormat();
    key.Mode = FBitmap->TransparentMode();
    if (key.Mode == tmFixed) key.FixedColour = FBitmap->TransparentColor();
    key.GrayScale = FGrayScale;
    key.Contrast = FContrast;
    key.Brightness = FBrightness;
    key.FlipHorz = FIsFlipHorz;
    key.FlipVert = FIsFlipVert;
    return key;
}

// The adjustments read three bytes a pixel, so the copy is brought to 24 bits first. The
// see-through colour is the adjusted picture's own (its bottom-left pixel unless a fixed
// colour was set), taken before mirroring and turning: the white corners a turn uncovers
// must not decide it.
const TMyImage::TAdjusted& TMyImage::Adjusted() {
    TAdjustKey key = CurrentAdjustKey();
    if (FAdjusted.Picture && FAdjusted.Key == key) return FAdjusted;
    ++FAdjustCount;
    FAdjusted.Picture.reset();   // the old copy goes before the new one is made
    auto work = std::make_unique<TBitmap>();
    work->Assign(*FBitmap);
    work->SetPixelFormat(pf24bit);
    GrayScaleBitmap(*work, FGrayScale);
    ContrastBitmap(*work, FContrast);
    BrightenBitmap(*work, FBrightness);
    FAdjusted.SeeThrough = work->TransparentColor();
    MirrorBitmap(*work, FIsFlipHorz, FIsFlipVert);
    work->SetTransparent(false);   // the stretch copies every pixel, see-through or not
    FAdjusted.Picture = std::move(work);
    FAdjusted.Key = std::move(key);
    return FAdjusted;
}

// Only the part of the stretched and turned picture over the canvas's clip is made:
// at a high zoom the whole of it would not fit in memory, and the rest would not show.
void TMyImage::DrawPicture(TCanvas& Canvas, const TPoint (&Corners)[4]) {
    const Extended z = Zoom();
    const int w = RoundToInt(z * GetUnrotatedWidth()), h = RoundToInt(z * GetUnrotatedHeight());
    TMyPoint topLeft;
    GetTopLeft(topLeft);
    const int x = RoundToInt(z * topLeft.x), y = RoundToInt(z * topLeft.y);
    const TRect part = PicturePartOver(Canvas.ClipRect(), x, y, RotatedStretchSize(w, h, -FAngle));
    if (part.IsEmpty()) return;

    const TAdjusted& adjusted = Adjusted();
    const auto picture = RotateStretchBitmapPart(*adjusted.Picture, w, h, -FAngle, part);
    picture->SetTransparent(FBitmap->Transparent());
    if (picture->Transparent()) picture->SetTransparentColor(adjusted.SeeThrough);

    const TRegion outline(Corners, 4, WINDING);
    Canvas.SelectClipRgn(&outline);
    Canvas.Draw(x + part.Left, y + part.Top, *picture);
    Canvas.SelectClipRgn(nullptr);
}

}  // namespace dduv
