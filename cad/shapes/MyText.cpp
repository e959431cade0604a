// The text box: laying its lines out in the box's own frame, wrapping them to the
// box width, writing them turned with the box (or as glyph outlines), and the
// flips that keep the text readable.
#include "cad/shapes/MyText.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/Geometry.h"
#include "toolkit/Canvas.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

// Byte offsets just past each character of Text. Continuation bytes of UTF-8 never start a
// character, so a break never falls inside one.
std::vector<size_t> CharacterEnds(const std::string& Text) {
    std::vector<size_t> ends;
    for (size_t i = 1; i <= Text.size(); ++i)
        if (i == Text.size() || (static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80) ends.push_back(i);
    return ends;
}

// Whether a line of W x H pixels written at (X, Y) in the box's own frame, turned by Angle
// about Centre, stays clear of R, with a margin of a line height for glyphs that reach out
// of their cell. Long wrapped texts have thousands of lines outside the painted area.
bool LineMissesRect(Extended X, Extended Y, Extended W, Extended H, const TMyPoint& Centre, float Angle,
                    const TRect& R) {
    const TMyPoint corners[4] = {{static_cast<float>(X), static_cast<float>(Y)},
                                 {static_cast<float>(X + W), static_cast<float>(Y)},
                                 {static_cast<float>(X + W), static_cast<float>(Y + H)},
                                 {static_cast<float>(X), static_cast<float>(Y + H)}};
    Extended left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const TMyPoint& p : corners) {
        TMyPoint q;
        RotateMyPoint(p, Centre, q, Angle);
        left = std::min<Extended>(left, q.x);
        right = std::max<Extended>(right, q.x);
        top = std::min<Extended>(top, q.y);
        bottom = std::max<Extended>(bottom, q.y);
    }
    const Extended margin = H + 2;
    return right + margin < R.Left || left - margin > R.Right || bottom + margin < R.Top ||
           top - margin > R.Bottom;
}

// The rows k of lines at Y = First + k x Height (Height > 0, in the box's own frame)
// that can meet R once turned by Angle about Centre: R's corners turned back by -Angle
// bound, in the box's frame, every point that shows in R, and a line clear of those
// bounds by its margin (as in LineMissesRect) cannot show. Rows Begin to End - 1.
void RowsThatCanShow(Extended First, Extended Height, size_t Count, const TMyPoint& Centre, float Angle,
                     const TRect& R, size_t& Begin, size_t& End) {
    Extended top = INFINITY, bottom = -INFINITY;
    for (const TPoint& p : {TPoint{R.Left, R.Top}, TPoint{R.Right, R.Top}, TPoint{R.Right, R.Bottom},
                            TPoint{R.Left, R.Bottom}}) {
        TMyPoint q;
        RotateMyPoint({static_cast<float>(p.X), static_cast<float>(p.Y)}, Centre, q, -Angle);
        top = std::min<Extended>(top, q.y);
        bottom = std::max<Extended>(bottom, q.y);
    }
    // Two rows more on each side cover the single-precision rounding of the turned points.
    const Extended margin = Height + 2;
    const Extended from = std::floor((top - margin - Height - First) / Height) - 2;
    const Extended to = std::ceil((bottom + margin - First) / Height) + 2;
    const Extended count = static_cast<Extended>(Count);
    Begin = static_cast<size_t>(std::clamp<Extended>(from, 0, count));
    End = static_cast<size_t>(std::clamp<Extended>(to + 1, 0, count));
    if (End < Begin) End = Begin;
}

}  // namespace

// Breaking by the first prefix that is too wide, one character at a time, would measure a
// long line once per character; doubling then halving finds the same break in a few
// measurements, since a prefix never gets narrower as it grows. The whole text is never
// measured up front: a text that fits is short, and a long one would cost seconds to
// measure only to be broken anyway (and a width past the rasterizer's fixed-point range,
// some 33 million pixels, comes back negative, which would pass for fitting).
void WrapTextTo(const std::string& Text, int Limit, const std::function<int(const std::string&)>& Measure,
                std::vector<std::string>& Lines) {
    if (Text.empty()) {
        Lines.push_back(Text);
        return;
    }
    const std::vector<size_t> ends = CharacterEnds(Text);
    size_t first = 0;   // the first character not yet on a line
    size_t start = 0;   // its byte offset
    while (first < ends.size()) {
        const size_t n = ends.size() - first;
        auto prefixEnd = [&](size_t k) { return ends[first + k - 1]; };
        auto fits = [&](size_t k) {
            const int width = Measure(Text.substr(start, prefixEnd(k) - start));
            return width >= 0 && width <= Limit;
        };
        // lo characters fit and hi characters do not; hi = n + 1 means the whole rest fits.
        size_t lo = 0, hi = n + 1;
        while (lo < n) {
            const size_t probe = std::min(n, lo == 0 ? size_t{1} : lo * 2);
            if (!fits(probe)) {
                hi = probe;
                break;
            }
            lo = probe;
        }
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (fits(mid)) lo = mid;
            else hi = mid;
        }
        if (hi == n + 1) {
            Lines.push_back(Text.substr(start));
            return;
        }
        // A character wider than the box cannot be broken: it stands alone on its line.
        const size_t take = std::max<size_t>(lo, 1);
        const size_t stop = prefixEnd(take);
        Lines.push_back(Text.substr(start, stop - start));
        first += take;
        start = stop;
    }
}

// ---------------------------------------------------------------- lifecycle

TMyText::TMyText(TDeDUV* AOwner) : TMyRectangle(AOwner), FLines(std::make_unique<TStringList>()) {}

TMyText::~TMyText() = default;

void TMyText::CopyTextFrom(const TMyShape& Source) {
    const auto* src = dynamic_cast<const TMyText*>(&Source);
    if (!src || typeid(Source) != typeid(TMyText)) return;
    FHAlignment = src->FHAlignment;
    FIsBorder = src->FIsBorder;
    FIsSolid = src->FIsSolid;
    FLines->Assign(*src->FLines);
    FVAlignment = src->FVAlignment;
    FWordWrap = src->FWordWrap;
}

// Copies keep the text and its settings: a journal copy must be able to give them back.
void TMyText::AssignShape(const TMyShape& Source) {
    if (&Source == this) return;
    TMyRectangle::AssignShape(Source);
    CopyTextFrom(Source);
}

void TMyText::AssignDetached(const TMyShape& Source) {
    if (&Source == this) return;
    TMyRectangle::AssignDetached(Source);
    CopyTextFrom(Source);
}

void TMyText::UpdateMeasureInfo(std::string& S) { S = FInfo; }

// ---------------------------------------------------------------- flips

// The mirror turns the corner order around; exchanging the corners along the mirrored axis
// makes point 0 the top-left corner again, so the text is written forwards, not mirrored.
void TMyText::FlipHorz(const TMyPoint& Centre) {
    TMyRectangle::FlipHorz(Centre);
    if (HasCorners()) {
        std::swap(FPoints[0], FPoints[1]);
        std::swap(FPoints[2], FPoints[3]);
    }
    if (FAngle != 0) FAngle = static_cast<float>(FAngle + kPi);
}

void TMyText::FlipVert(const TMyPoint& Centre) {
    TMyRectangle::FlipVert(Centre);
    if (HasCorners()) {
        std::swap(FPoints[0], FPoints[3]);
        std::swap(FPoints[1], FPoints[2]);
    }
    if (FAngle != 0) FAngle = static_cast<float>(FAngle + kTwoPi);
}

// ---------------------------------------------------------------- layout and drawing

// Laying out a long text measures many prefixes of it, which took seconds for a line of a
// megabyte; the lines are compared with the ones laid out instead (a plain comparison of
// the text), since the list can be edited through Lines() without the shape knowing.
bool TMyText::LayoutSourceIsCurrent() const {
    const std::vector<std::string>& source = FLayout.Source;
    if (static_cast<size_t>(FLines->Count()) != source.size()) return false;
    for (int i = 0; i < FLines->Count(); ++i)
        if (FLines->Get(i) != source[static_cast<size_t>(i)]) return false;
    return true;
}

// The key is read from the canvas font once it is set up for measuring, so that whatever
// decides the measured widths (face, size, zoom, the device's resolution) is in it.
const TMyText::TLayout& TMyText::Layout(TCanvas& Canvas) {
    const float z = static_cast<float>(Zoom());
    TSize unused;
    MeasureRotatedText(Canvas, std::string(), *FFont, FAngle, z, unused);
    const TFont& f = Canvas.Font();
    TLayoutKey key;
    key.Wrap = FWordWrap;
    key.Limit = FWordWrap ? RoundToInt(static_cast<Extended>(z) * GetUnrotatedWidth()) : 0;
    key.Zoom = z;
    key.FontName = f.Name();
    key.FontHeight = f.Height();
    key.FontStyle = f.Style();
    key.FontWeight = f.Weight();
    key.FontPitch = f.Pitch();
    key.FontCharset = f.Charset();
    if (FLayout.Valid && FLayout.Key == key && LayoutSourceIsCurrent()) return FLayout;

    ++FLayoutCount;
    FLayout.Valid = false;
    FLayout.Source.clear();
    for (int i = 0; i < FLines->Count(); ++i) FLayout.Source.push_back(FLines->Get(i));
    FLayout.Lines.clear();
    auto measure = [&](const std::string& S) {
        TSize extent;
        MeasureRotatedText(Canvas, S, *FFont, FAngle, z, extent);
        return extent;
    };
    if (FWordWrap) {
        for (const std::string& line : FLayout.Source)
            WrapTextTo(line, key.Limit, [&](const std::string& S) { return measure(S).cx; }, FLayout.Lines);
    } else {
        FLayout.Lines = FLayout.Source;
    }
    FLayout.Extents.clear();
    for (const std::string& line : FLayout.Lines) FLayout.Extents.push_back(measure(line));
    FLayout.RowHeight = FLayout.Extents.empty() ? 0 : FLayout.Extents.front().cy;
    for (const TSize& e : FLayout.Extents)
        if (e.cy != FLayout.RowHeight) FLayout.RowHeight = 0;
    FLayout.Key = std::move(key);
    FLayout.Valid = true;
    return FLayout;
}

const std::vector<std::string>& TMyText::LayoutLines(TCanvas& Canvas) { return Layout(Canvas).Lines; }

void TMyText::DrawLine(TCanvas& Canvas, const std::string& Text, const TMyPoint& P, const TMyPoint& Centre,
                       double Scale) {
    TMyPoint turned;
    RotateMyPoint(P, Centre, turned, FAngle);
    const TPoint at = MyPointToPoint(turned);
    DrawRotatedText(Canvas, at.X, at.Y, Text, *FFont, FAngle, Scale);
}

// Everything is laid out in the box's own frame: the top-left corner is turned back by
// -Angle about the centre the box turns about, the lines are placed from there, and each
// line's anchor is turned forward again and written at the box's angle.
void TMyText::Draw(TCanvas& Canvas) {
    ApplyPenAndBrush(Canvas);
    if (!HasCorners()) return;
    if (FIsBorder) DrawBox(Canvas);

    const float z = static_cast<float>(Zoom());
    const Extended boxW = RoundToInt(static_cast<Extended>(z) * GetUnrotatedWidth());
    const Extended boxH = RoundToInt(static_cast<Extended>(z) * GetUnrotatedHeight());
    TMyPoint centre, origin;
    OutermostShape()->GetRotateCentreZoomed(centre);
    GetZoomedPoint(0, origin);
    RotateMyPoint(origin, centre, origin, -FAngle);
    const Extended ox = origin.x, oy = origin.y;

    if (!FIsSolid) Canvas.BeginPath();
    if (FLines->Count() > 0) {
        const TLayout& layout = Layout(Canvas);
        const std::vector<std::string>& lines = layout.Lines;
        const Extended n = static_cast<Extended>(lines.size());
        const TRect shown = Canvas.ClipRect();
        // Lines of one height stand at even steps: only the rows that can meet the clip are
        // looked at, which spares a long text's hundreds of thousands of lines that cannot.
        size_t begin = 0, end = lines.size();
        if (layout.RowHeight > 0) {
            const Extended h = layout.RowHeight;
            const Extended first = FVAlignment == vaTop ? oy : FVAlignment == vaMiddle ? (boxH - n * h) / 2 + oy : boxH + oy - n * h;
            RowsThatCanShow(first, h, lines.size(), centre, FAngle, shown, begin, end);
        }
        for (size_t k = begin; k < end; ++k) {
            const TSize& extent = layout.Extents[k];
            const Extended w = extent.cx, h = extent.cy, row = static_cast<Extended>(k);
            Extended x = ox, y = oy;
            switch (FHAlignment) {
                case taLeftJustify: x = ox; break;
                case taRightJustify: x = boxW + ox - w; break;
                case taCenter: x = (boxW - w) / 2 + ox; break;
            }
            switch (FVAlignment) {
                case vaTop: y = oy + row * h; break;
                case vaMiddle: y = (boxH - n * h) / 2 + oy + row * h; break;
                case vaBottom: y = boxH + oy - (n - row) * h; break;
            }
            if (LineMissesRect(x, y, w, h, centre, FAngle, shown)) continue;
            DrawLine(Canvas, lines[k], {static_cast<float>(x), static_cast<float>(y)}, centre, z);
        }
    } else if (!FInfo.empty()) {
        TSize extent;
        MeasureRotatedText(Canvas, FInfo, *FFont, FAngle, z, extent);
        const Extended x = (boxW - extent.cx) / 2 + ox, y = (boxH - extent.cy) / 2 + oy;
        DrawLine(Canvas, FInfo, {static_cast<float>(x), static_cast<float>(y)}, centre, z);
    }
    if (!FIsSolid) {
        Canvas.EndPath();
        Canvas.StrokePath();
    }
}

}  // namespace dduv
