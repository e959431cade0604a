// TMyText: a text box. A rectangle shape that writes its lines inside the box,
// placed by a horizontal and a vertical alignment, optionally wrapped to the
// box width, optionally over the rectangle's own outline and fill, and
// optionally as stroked glyph outlines instead of filled letters. The text
// turns with the box and scales with the control's zoom; a box without lines
// shows its Info text in the middle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/shapes/MyRectangle.h"
#include "toolkit/Strings.h"

namespace dduv {

enum TVAlignment { vaTop, vaMiddle, vaBottom };

// Breaks Text into lines no wider than Limit pixels as Measure reports widths: a text that
// fits stays whole; otherwise each line is the longest run of whole characters that fits,
// and a single character wider than Limit stands alone on its line. Measure is asked for
// prefixes only and must give widths that do not shrink as a prefix grows.
void WrapTextTo(const std::string& Text, int Limit, const std::function<int(const std::string&)>& Measure,
                std::vector<std::string>& Lines);

class TMyText : public TMyRectangle {
public:
    explicit TMyText(TDeDUV* AOwner);
    ~TMyText() override;

    std::string ClassName() const override { return "TMyText"; }

    // ---- Virtual operations ----
    void UpdateMeasureInfo(std::string& S) override;   // the Info text as it is: no area
    void AssignShape(const TMyShape& Source) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void AssignDetached(const TMyShape& Source) override;
    void Draw(TCanvas& Canvas) override;
    using TMyRectangle::FlipHorz;
    using TMyRectangle::FlipVert;
    void FlipHorz(const TMyPoint& Centre) override;   // mirrored box, text still reading left to right
    void FlipVert(const TMyPoint& Centre) override;

    // ---- Layout ----
    // The lines Draw writes: Lines, each broken to the zoomed box width when WordWrap is on.
    // The layout is kept until the lines, the box width, the font, the zoom or WordWrap change.
    const std::vector<std::string>& LayoutLines(TCanvas& Canvas);
    // How many times the lines have been laid out (measured and broken) so far.
    int LayoutCount() const { return FLayoutCount; }

    // ---- Published properties (setters report the change; the host repaints) ----
    TAlignment HAlignment() const { return FHAlignment; }
    void SetHAlignment(TAlignment v) { FHAlignment = v; Changed(); }
    bool IsBorder() const { return FIsBorder; }
    void SetIsBorder(bool v) { FIsBorder = v; Changed(); }
    bool IsSolid() const { return FIsSolid; }
    void SetIsSolid(bool v) { FIsSolid = v; Changed(); }
    TStrings& Lines() { return *FLines; }
    const TStrings& Lines() const { return *FLines; }
    TVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment v) { FVAlignment = v; Changed(); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v) { FWordWrap = v; Changed(); }

private:
    // ---- Fields, in declaration order ----
    TAlignment FHAlignment = taCenter;
    bool FIsBorder = false;
    bool FIsSolid = true;
    std::unique_ptr<TStringList> FLines;
    TVAlignment FVAlignment = vaMiddle;
    bool FWordWrap = true;

    // What a layout depends on besides the lines: the wrap width and the measuring font as
    // the canvas holds it (face, pixel height from the font size, the zoom and the device).
    struct TLayoutKey {
        bool Wrap = false;
        int Limit = 0;
        float Zoom = 0;
        std::string FontName;
        int FontHeight = 0;
        TFontStyles FontStyle = 0;
        int FontWeight = 0;
        TFontPitch FontPitch = fpDefault;
        TFontCharset FontCharset = DEFAULT_CHARSET;
        bool operator==(const TLayoutKey&) const = default;
    };
    struct TLayout {
        bool Valid = false;
        TLayoutKey Key;
        std::vector<std::string> Source;   // the lines as they were laid out
        std::vector<std::string> Lines;    // broken to the box width when wrapping
        std::vector<TSize> Extents;        // of each of Lines
        int RowHeight = 0;                 // of every line when all are as high, else 0
    };

    void CopyTextFrom(const TMyShape& Source);
    // The layout for Canvas, made again only when something it depends on has changed.
    const TLayout& Layout(TCanvas& Canvas);
    bool LayoutSourceIsCurrent() const;
    // Writes Text with its unrotated top-left corner at P (zoomed, in the box's own frame),
    // turned by the shape's angle about Centre.
    void DrawLine(TCanvas& Canvas, const std::string& Text, const TMyPoint& P, const TMyPoint& Centre, double Scale);

    TLayout FLayout;
    int FLayoutCount = 0;
};

}  // namespace dduv
