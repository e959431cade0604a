/*
 * Copies, compares and checks the settings of a drawing. Copying and comparing both go through
 * ForEachField, which hands a callback the matching fields of two objects, so the per-type rules
 * sit in the CopyField and SameField helpers. Checking stands apart: Normalize runs the range
 * predicates in turn and reports the first one that fails.
 */
#include "cad/control/DrawingSettings.h"

#include <QImage>
#include <cmath>
#include <type_traits>
#include <string>

#include "cad/control/DeDUV.h"

namespace dduv {

namespace {

// Copying one field: values by assignment, pictures, pens, fonts and the grid deeply.
template <typename T>
void CopyField(T& To, const T& From) {
    if constexpr (std::is_base_of_v<TPersistent, T>) To.Assign(From);
    else To = From;
}

// A null bitmap and an empty one count as the same, so images are compared only when both sides
// hold one.
bool SameBitmap(const TBitmap* A, const TBitmap* B) {
    const bool emptyA = !A || A->Empty(), emptyB = !B || B->Empty();
    if (emptyA || emptyB) return emptyA == emptyB;
    return A->Image() == B->Image();
}

// Comparing one field as a drawing file holds it.
template <typename T>
bool SameField(const T& A, const T& B) {
    return A == B;
}
// Overload resolution prefers these non-template versions to the template on an exact match; a
// field type without its own overload falls back to its operator==.
bool SameField(const TBitmap& A, const TBitmap& B) { return SameBitmap(&A, &B); }
bool SameField(const TPen& A, const TPen& B) {
    return A.Color() == B.Color() && A.Mode() == B.Mode() && A.Style() == B.Style() && A.Width() == B.Width();
}
bool SameField(const TBrush& A, const TBrush& B) {
    return A.Color() == B.Color() && A.Style() == B.Style() && SameBitmap(A.Bitmap(), B.Bitmap());
}
bool SameField(const TFont& A, const TFont& B) {
    // Only the low eight bits of Style count, so 0x101 and 0x001 compare equal.
    return A.Name() == B.Name() && A.Charset() == B.Charset() && A.Color() == B.Color() &&
           A.PixelsPerInch() == B.PixelsPerInch() && A.Height() == B.Height() && A.Pitch() == B.Pitch() &&
           (A.Style() & 0xFF) == (B.Style() & 0xFF);
}
bool SameField(const TGridObject& A, const TGridObject& B) {
    return A.GridColor() == B.GridColor() && A.GridHeight() == B.GridHeight() && A.GridWidth() == B.GridWidth() &&
           A.GridPenSize() == B.GridPenSize() && A.GridShow() == B.GridShow() && A.GridType() == B.GridType();
}

}  // namespace

void TDrawingSettings::Assign(const TDrawingSettings& Source) {
    if (&Source == this) return;
    ForEachField([](const char*, auto& To, const auto& From) { CopyField(To, From); }, *this, Source);
}

bool operator==(const TDrawingSettings& A, const TDrawingSettings& B) {
    bool same = true;
    TDrawingSettings::ForEachField([&](const char*, const auto& FieldA, const auto& FieldB) {
        // Once a difference is found, the && skips SameField for the remaining fields, though the
        // callback still runs for them.
        same = same && SameField(FieldA, FieldB);
    }, A, B);
    return same;
}

// NaN fails V > 0, and isfinite turns away positive infinity.
bool TDrawingSettings::ZoomAllowed(double V) { return V > 0 && std::isfinite(V); }
// Zero and negative ratios pass; only NaN and the infinities are refused.
bool TDrawingSettings::RatioAllowed(double V) { return std::isfinite(V); }
bool TDrawingSettings::PageAllowed(unsigned Width, unsigned Height, double Zoom) {
    return TDeDUV::PageFits(Width, Height, Zoom);
}

// Zoom is tested first, so PageAllowed only ever gets a positive, finite zoom from here. An empty
// result means that every check passed.
std::optional<TSettingFault> TDrawingSettings::Normalize() {
    if (!ZoomAllowed(Zoom)) return TSettingFault{"Zoom", "a zoom that is not a positive number"};
    // Every pixel of the page at the drawing's zoom has a control coordinate the control can draw.
    if (!PageAllowed(PageWidth, PageHeight, Zoom))
        return TSettingFault{"PageWidth", "a page too large to show at its zoom"};
    if (!RatioAllowed(Ratio)) return TSettingFault{"Ratio", "a drawing ratio that is not a number"};
    if (!ArrowAngleAllowed(ArrowAngle))
        return TSettingFault{"ArrowAngle", "an ArrowAngle of " + std::to_string(ArrowAngle) + " (the control takes 0 to 359)"};
    if (!ArrowLengthAllowed(ArrowLength))
        return TSettingFault{"ArrowLength",
                             "an ArrowLength of " + std::to_string(ArrowLength) + " (the control takes 10 to 80)"};
    return std::nullopt;
}

}  // namespace dduv
