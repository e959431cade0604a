// Pen, brush and font settings. Every setter reports a real change through OnChange and
// stays silent for a same-value set; Assign copies everything and reports once.
#include "GraphicsObjects.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Bitmap.h"
#include "Environment.h"

namespace dduv {

namespace {

// Stores v into field and reports whether it differed.
template <typename T>
bool Store(T& field, const T& v) {
    if (field == v) return false;
    field = v;
    return true;
}

// a * b / c in 64 bits, rounded half away from zero, as the toolkit converts font units.
// The result saturates at +-INT_MAX, so that callers may negate it (a size or height read
// from a stream can be any 32-bit value).
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long num = static_cast<long long>(a) * b;
    const long long mag = std::min<long long>((std::llabs(num) + std::llabs(c) / 2) / std::llabs(c), INT_MAX);
    return static_cast<int>(((num < 0) != (c < 0)) ? -mag : mag);
}

}  // namespace

// ---- TPen ----

void TPen::SetColor(TColor v) { if (Store(FColor, v)) Changed(); }
void TPen::SetStyle(TPenStyle v) { if (Store(FStyle, v)) Changed(); }
void TPen::SetWidth(int v) { if (Store(FWidth, v)) Changed(); }
void TPen::SetMode(TPenMode v) { if (Store(FMode, v)) Changed(); }

// Making a shape copies the control's pen, brush and font: the typed form spares a cast each.
void TPen::Assign(const TPersistent& Source) {
    if (const auto* src = dynamic_cast<const TPen*>(&Source))
        Assign(*src);
    else
        TPersistent::Assign(Source);
}

void TPen::Assign(const TPen& Source) {
    const TPen* src = &Source;
    if (src == this) return;
    FColor = src->FColor;
    FStyle = src->FStyle;
    FWidth = src->FWidth;
    FMode = src->FMode;
    Changed();
}

bool TPen::SameSettings(const TPen& Other) const {
    return FColor == Other.FColor && FStyle == Other.FStyle && FWidth == Other.FWidth && FMode == Other.FMode;
}

// ---- TBrush ----

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::SetColor(TColor v) {
    // A colour is meant to be seen, so it also makes a clear brush solid.
    bool changed = Store(FColor, v);
    if (FStyle == bsClear) changed = Store(FStyle, bsSolid) || changed;
    if (changed) Changed();
}

void TBrush::SetStyle(TBrushStyle v) { if (Store(FStyle, v)) Changed(); }

void TBrush::SetBitmap(const TBitmap* v) {
    if (!v && !FBitmap) return;
    if (v == FBitmap.get()) return;
    if (v) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(*v);
        FBitmap = std::move(copy);
    } else {
        FBitmap.reset();
    }
    Changed();
}

void TBrush::Assign(const TPersistent& Source) {
    if (const auto* src = dynamic_cast<const TBrush*>(&Source))
        Assign(*src);
    else
        TPersistent::Assign(Source);
}

void TBrush::Assign(const TBrush& Source) {
    const TBrush* src = &Source;
    if (src == this) return;
    std::unique_ptr<TBitmap> bitmap;
    if (src->FBitmap) {
        bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(*src->FBitmap);
    }
    FColor = src->FColor;
    FStyle = src->FStyle;
    FBitmap = std::move(bitmap);
    Changed();
}

bool TBrush::SameSettings(const TBrush& Other) const {
    return FColor == Other.FColor && FStyle == Other.FStyle && !FBitmap && !Other.FBitmap;
}

// ---- TFont ----

TFont::TFont() : FPixelsPerInch(Screen().PixelsPerInch()) {}

void TFont::SetName(const std::string& v) { if (Store(FName, v)) Changed(); }

// Negative heights are character heights, so a positive size comes out of them.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
void TFont::SetSize(int v) { SetHeight(-MulDiv(v, FPixelsPerInch, 72)); }
void TFont::SetHeight(int v) { if (Store(FHeight, v)) Changed(); }
void TFont::SetColor(TColor v) { if (Store(FColor, v)) Changed(); }
void TFont::SetStyle(TFontStyles v) { if (Store(FStyle, v)) Changed(); }
void TFont::SetCharset(TFontCharset v) { if (Store(FCharset, v)) Changed(); }
void TFont::SetPitch(TFontPitch v) { if (Store(FPitch, v)) Changed(); }

// The height is kept; the size in points follows the new resolution.
void TFont::SetPixelsPerInch(int v) {
    if (v <= 0) return;
    if (Store(FPixelsPerInch, v)) Changed();
}

void TFont::SetEscapement(int v) { if (Store(FEscapement, v)) Changed(); }
void TFont::SetOrientation(int v) { if (Store(FOrientation, v)) Changed(); }
void TFont::SetWeight(int v) { if (Store(FWeight, v)) Changed(); }
void TFont::SetQuality(TFontQuality v) { if (Store(FQuality, v)) Changed(); }

void TFont::Assign(const TPersistent& Source) {
    if (const auto* src = dynamic_cast<const TFont*>(&Source))
        Assign(*src);
    else
        TPersistent::Assign(Source);
}

void TFont::Assign(const TFont& Source) {
    const TFont* src = &Source;
    if (src == this) return;
    FName = src->FName;
    FHeight = src->FHeight;
    FColor = src->FColor;
    FStyle = src->FStyle;
    FCharset = src->FCharset;
    FPitch = src->FPitch;
    FPixelsPerInch = src->FPixelsPerInch;
    FEscapement = src->FEscapement;
    FOrientation = src->FOrientation;
    FWeight = src->FWeight;
    FQuality = src->FQuality;
    Changed();
}

bool TFont::SameSettings(const TFont& Other) const {
    return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor && FStyle == Other.FStyle &&
           FCharset == Other.FCharset && FPitch == Other.FPitch && FPixelsPerInch == Other.FPixelsPerInch &&
           FEscapement == Other.FEscapement && FOrientation == Other.FOrientation && FWeight == Other.FWeight &&
           FQuality == Other.FQuality;
}

}  // namespace dduv
