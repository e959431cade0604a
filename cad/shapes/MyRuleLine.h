// TMyRuleLine: a dimension line. A two-point line with arrowheads at both ends,
// a tick across each end and a label along the line that shows the measured
// length in the control's unit, or a text of the user's choice. The label is
// turned half a turn when the line points to the left, so that it never reads
// upside down.
#pragma once

#include <string>

#include "cad/shapes/MyLine.h"

namespace dduv {

enum TTickStyle : unsigned char { tsLine, tsNone };

// Length in pixels of each tick, at every zoom.
constexpr int kRuleTickLength = 20;
// Gap in pixels between the line and the bottom of its label.
constexpr int kRuleLabelGap = 3;

class TMyRuleLine : public TMyLine {
public:
    explicit TMyRuleLine(TDeDUV* AOwner);

    std::string ClassName() const override { return "TMyRuleLine"; }

    void AssignShape(const TMyShape& Source) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    // Besides painting, keeps Angle at the line's direction and, unless the label shows the
    // user's text, Info at the measured length.
    void Draw(TCanvas& Canvas) override;

    // ---- Published properties (setters report the change; the host repaints) ----
    bool ShowUserInfo() const { return FShowUserInfo; }
    void SetShowUserInfo(bool v) { FShowUserInfo = v; Changed(); }
    TTickStyle TickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle v) { FTickStyle = v; Changed(); }
    const std::string& UserInfo() const { return FUserInfo; }
    void SetUserInfo(const std::string& v) { FUserInfo = v; Changed(); }

private:
    bool FShowUserInfo = false;   // True: the label shows UserInfo; False: the measured length
    TTickStyle FTickStyle = tsLine;
    std::string FUserInfo;

protected:
    // Dragging an end re-derives the angle and the (trimmed) length text.
    void AfterHotPointMoved() override;

private:
    // The line's frame: the zoomed ends turned by -TextAngle about the zoomed rotation
    // centre, where the line runs horizontally.
    struct TFrame {
        float Direction;    // of the second end seen from the first, in (0, 2pi]
        float TextAngle;    // the label's angle; the frame is turned back by it
        TMyPoint Centre;
        TMyPoint A, B;      // ends in the frame
    };
    TFrame LineFrame(const TMyPoint& A, const TMyPoint& B);
    void DrawTicks(TCanvas& Canvas, const TFrame& F);
    void DrawLabel(TCanvas& Canvas, const TFrame& F);
    // A frame point turned back onto the drawing.
    static TMyPoint FromFrame(const TFrame& F, const TMyPoint& P);
};

}  // namespace dduv
