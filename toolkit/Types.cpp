// Rectangle arithmetic and the fixed system colour table.
#include "Types.h"

#include <algorithm>

namespace dduv {

TRect UnionRect(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top),
            std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top),
            std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) {
        dst = TRect{};
        return false;
    }
    dst = r;
    return true;
}

namespace {

struct SystemColour {
    TColor Id;
    TColor Rgb;
};

// A neutral light desktop scheme; headless rendering must not depend on the machine's theme.
constexpr SystemColour SystemColours[] = {
    {clScrollBar, RGB(200, 200, 200)},
    {clBackground, RGB(0, 0, 0)},
    {clActiveCaption, RGB(153, 180, 209)},
    {clInactiveCaption, RGB(191, 205, 219)},
    {clMenu, RGB(240, 240, 240)},
    {clWindow, RGB(255, 255, 255)},
    {clWindowFrame, RGB(100, 100, 100)},
    {clMenuText, RGB(0, 0, 0)},
    {clWindowText, RGB(0, 0, 0)},
    {clCaptionText, RGB(0, 0, 0)},
    {clHighlight, RGB(0, 120, 215)},
    {clHighlightText, RGB(255, 255, 255)},
    {clBtnFace, RGB(240, 240, 240)},
    {clBtnShadow, RGB(160, 160, 160)},
    {clGrayText, RGB(109, 109, 109)},
    {clBtnText, RGB(0, 0, 0)},
    {clInfoText, RGB(0, 0, 0)},
    {clInfoBk, RGB(255, 255, 225)},
};

}  // namespace

TColor ColorToRGB(TColor c) {
    // Neither "no colour" nor "the default colour" is a pixel value; when one is forced
    // into one it becomes the window background.
    if (c == clNone || c == clDefault) return RGB(255, 255, 255);
    if (c < 0) {
        for (const auto& s : SystemColours)
            if (s.Id == c) return s.Rgb;
        return RGB(240, 240, 240);   // an unknown system colour: the face colour
    }
    return c;
}

}  // namespace dduv
