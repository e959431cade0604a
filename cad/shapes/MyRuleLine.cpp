// The dimension line: the chain and arrowheads of a line, then the ticks and the
// label worked out in the line's own frame, where the line is horizontal, and
// turned back onto the drawing.
#include "cad/shapes/MyRuleLine.h"

#include <algorithm>
#include <cmath>

#include "cad/Geometry.h"
#include "toolkit/Canvas.h"
#include "toolkit/Rounding.h"
#include "toolkit/SysUtils.h"

namespace dduv {

namespace {

// A dimension line's own settings, whatever the control's arrow defaults are.
constexpr int kRuleFontSize = 8;
constexpr int kRuleArrowAngle = 10;
constexpr unsigned char kRuleArrowLength = 20;

}  // namespace

TMyRuleLine::TMyRuleLine(TDeDUV* AOwner) : TMyLine(AOwner) {
    TFont font;   // through a copy, so that rule lines share their font
    font.Assign(*FFont);
    font.SetSize(kRuleFontSize);
    if (!font.SameSettings(*FFont)) SetFont(font);
    FArrowAngle = kRuleArrowAngle;
    FArrowLength = kRuleArrowLength;
    FArrowStyle = ADouble;
}

void TMyRuleLine::AssignShape(const TMyShape& Source) {
    TMyLine::AssignShape(Source);
    if (&Source == this) return;
    if (const auto* rule = dynamic_cast<const TMyRuleLine*>(&Source)) {
        FShowUserInfo = rule->FShowUserInfo;
        FTickStyle = rule->FTickStyle;
        FUserInfo = rule->FUserInfo;
    }
}

void TMyRuleLine::Draw(TCanvas& Canvas) {
    const auto oldPen = DrawChainAndArrowHeads(Canvas);
    if (PointCount() >= 2) {
        TMyPoint a, b;
        GetZoomedPoint(0, a);
        GetZoomedPoint(1, b);
        const TFrame frame = LineFrame(a, b);
        FAngle = frame.Direction;
        DrawTicks(Canvas, frame);
        DrawLabel(Canvas, frame);
    }
    Canvas.SelectGeometricPen(oldPen);
}

// A line pointing to the left (strictly between a quarter and three quarters of a turn)
// gets its label turned by half a turn; both vertical directions count as 3pi/2 and keep it.
// The direction lies in (0, 2pi] already, inside the range angles are folded into, so it is
// kept as it comes: folded after being stored as a float, 2pi itself would wrap to nearly 0.
TMyRuleLine::TFrame TMyRuleLine::LineFrame(const TMyPoint& A, const TMyPoint& B) {
    TFrame f;
    const Extended direction = PointDirection(B, A);
    f.Direction = static_cast<float>(direction);
    const bool leftwards = kHalfPi < direction && direction < 3 * kHalfPi;
    f.TextAngle = static_cast<float>(leftwards ? direction + kPi : direction);
    GetRotateCentreZoomed(f.Centre);
    RotateMyPoint(A, f.Centre, f.A, -f.TextAngle);
    RotateMyPoint(B, f.Centre, f.B, -f.TextAngle);
    return f;
}

TMyPoint TMyRuleLine::FromFrame(const TFrame& F, const TMyPoint& P) {
    TMyPoint r;
    RotateMyPoint(P, F.Centre, r, F.TextAngle);
    return r;
}

// The ticks are laid out in screen pixels, so they keep their length at every zoom.
void TMyRuleLine::DrawTicks(TCanvas& Canvas, const TFrame& F) {
    if (FTickStyle != tsLine) return;
    constexpr Extended half = kRuleTickLength / 2;
    for (const TMyPoint& end : {F.A, F.B}) {
        const float x = static_cast<float>(RoundToInt(end.x));
        const TMyPoint top{x, static_cast<float>(RoundToInt(end.y - half))};
        const TMyPoint bottom{x, static_cast<float>(RoundToInt(end.y + half))};
        DrawLineSegment(Canvas, MyPointToPoint(FromFrame(F, top)), MyPointToPoint(FromFrame(F, bottom)));
    }
}

// The label sits centred along the line, its bottom kRuleLabelGap pixels above it. The
// measured length is taken between the rounded frame ends; it is the line's own length.
void TMyRuleLine::DrawLabel(TCanvas& Canvas, const TFrame& F) {
    std::string text;
    if (FShowUserInfo) {
        text = FUserInfo;
    } else {
        GetMeasureText(MyPointToPoint(F.A), MyPointToPoint(F.B), text);
        SetInfo(text);
        text = FInfo;
    }
    const Extended z = Zoom();
    TSize extent;
    MeasureRotatedText(Canvas, text, *FFont, 0, z, extent);
    const Extended x = std::min(F.A.x, F.B.x) + (static_cast<Extended>(MyPointDistance(F.A, F.B)) - extent.cx) / 2;
    const Extended y = static_cast<Extended>(F.A.y) - extent.cy - kRuleLabelGap;
    const TMyPoint at = FromFrame(F, {static_cast<float>(x), static_cast<float>(y)});
    DrawRotatedText(Canvas, RoundToInt(at.x), RoundToInt(at.y), text, *FFont, F.TextAngle, z);
}

void TMyRuleLine::AfterHotPointMoved() {
    TMyPoint p0, p1;
    GetPoint(0, p0);
    GetPoint(1, p1);
    const Extended dx = static_cast<Extended>(p1.x) - p0.x;
    FAngle = dx == 0 ? static_cast<float>(kHalfPi) : static_cast<float>(std::atan((static_cast<Extended>(p1.y) - p0.y) / dx));
    std::string text;
    GetMeasureText(RoundedZoomedPoint(0), RoundedZoomedPoint(1), text);
    SetInfo(Trim(text));
}

}  // namespace dduv
