// TDrawingSettings: everything of the control that a drawing file carries besides its layers
// and shapes (page, zoom, units, grid, background, link-line style, the defaults new shapes
// copy, page head and foot, printing borders), as one record. Its defaults are stated once,
// in the member initialisers; its fields are listed once, in ForEachField, and that list
// serves writing, reading, copying and comparing. The ranges the control's setters keep are
// written once too, as the ...Allowed rules that the setters and Normalize both use.
#pragma once

#include <optional>
#include <string>

#include "cad/MyTypes.h"
#include "cad/control/GridObject.h"
#include "toolkit/Bitmap.h"
#include "toolkit/GraphicsObjects.h"
#include "toolkit/Types.h"

namespace dduv {

class TStream;

// A setting whose value a setter would refuse: which one, and why.
struct TSettingFault {
    std::string Field;
    std::string What;
};

struct TDrawingSettings {
    TPageStyle PageStyle = A4;
    TPrinterOrientation PageOrientation = poPortrait;
    unsigned PageWidth = 210;
    unsigned PageHeight = 297;
    double Zoom = 1.0;
    double Ratio = 1.0;
    TUnits TheUNIT = mm;
    TXYMode XYMode = Mode0;
    TGridObject GridOperation;
    TColor ColorOfBackGround = clWhite;
    TBkBitmapMode BkBitmapMode = Center;
    TBitmap BkBitmap;
    TLinkLineDrawStyle LinkLineDrawStyle = lldsHV;
    bool CrossLine = true;
    TPen Pen;
    TBrush Brush;
    TFont Font;
    int ArrowAngle = 10;
    unsigned char ArrowLength = 30;
    unsigned char ArrowOffset = 0;
    TArrowStyle ArrowStyle = ANone;
    std::string PageHead;
    TAlignment PageHeadAlignment = taCenter;
    TFont PageHeadFont;
    unsigned char PageHeadToTop = 15;
    std::string PageFoot;
    TAlignment PageFootAlignment = taRightJustify;
    TFont PageFootFont;
    unsigned char PageFootToBottom = 15;
    bool PrintABorder = true;
    unsigned char PrintABordertoBottom = 20;
    unsigned char PrintABordertoLeft = 20;
    unsigned char PrintABordertoRight = 20;
    unsigned char PrintABordertoTop = 20;
    bool PrintBackground = false;

    TDrawingSettings() = default;
    TDrawingSettings(const TDrawingSettings&) = delete;
    TDrawingSettings& operator=(const TDrawingSettings&) = delete;

    // Calls Visit(Name, Field of each record...) for every setting, in the order a drawing
    // file holds them: one record to write or read it, two to copy or compare them.
    template <typename Visitor, typename... Self>
    static void ForEachField(Visitor&& Visit, Self&... S) {
        Visit("PageStyle", S.PageStyle...);
        Visit("PageOrientation", S.PageOrientation...);
        Visit("PageWidth", S.PageWidth...);
        Visit("PageHeight", S.PageHeight...);
        Visit("Zoom", S.Zoom...);
        Visit("Ratio", S.Ratio...);
        Visit("TheUNIT", S.TheUNIT...);
        Visit("XYMode", S.XYMode...);
        Visit("GridOperation", S.GridOperation...);
        Visit("ColorOfBackGround", S.ColorOfBackGround...);
        Visit("BkBitmapMode", S.BkBitmapMode...);
        Visit("BkBitmap", S.BkBitmap...);
        Visit("LinkLineDrawStyle", S.LinkLineDrawStyle...);
        Visit("CrossLine", S.CrossLine...);
        Visit("Pen", S.Pen...);
        Visit("Brush", S.Brush...);
        Visit("Font", S.Font...);
        Visit("ArrowAngle", S.ArrowAngle...);
        Visit("ArrowLength", S.ArrowLength...);
        Visit("ArrowOffset", S.ArrowOffset...);
        Visit("ArrowStyle", S.ArrowStyle...);
        Visit("PageHead", S.PageHead...);
        Visit("PageHeadAlignment", S.PageHeadAlignment...);
        Visit("PageHeadFont", S.PageHeadFont...);
        Visit("PageHeadToTop", S.PageHeadToTop...);
        Visit("PageFoot", S.PageFoot...);
        Visit("PageFootAlignment", S.PageFootAlignment...);
        Visit("PageFootFont", S.PageFootFont...);
        Visit("PageFootToBottom", S.PageFootToBottom...);
        Visit("PrintABorder", S.PrintABorder...);
        Visit("PrintABordertoBottom", S.PrintABordertoBottom...);
        Visit("PrintABordertoLeft", S.PrintABordertoLeft...);
        Visit("PrintABordertoRight", S.PrintABordertoRight...);
        Visit("PrintABordertoTop", S.PrintABordertoTop...);
        Visit("PrintBackground", S.PrintBackground...);
    }

    // Every setting of Source, pictures, pens and fonts copied deeply.
    void Assign(const TDrawingSettings& Source);
    // Equal in every setting as a drawing file holds it.
    friend bool operator==(const TDrawingSettings& A, const TDrawingSettings& B);

    // The ranges of the setters, one rule each: a setter stores a value only when its rule
    // allows it, and Normalize refuses a record that holds a value a rule does not allow.
    static bool ArrowAngleAllowed(int V) { return V >= 0 && V <= 359; }
    static bool ArrowLengthAllowed(int V) { return V >= 10 && V <= 80; }
    static bool ZoomAllowed(double V);    // a positive, finite number
    static bool RatioAllowed(double V);   // a finite number
    // A page whose sides in control pixels stay within the control's limit at the zoom (TDeDUV::PageFits).
    static bool PageAllowed(unsigned Width, unsigned Height, double Zoom);

    // Brings the record into the ranges the setters keep. None of the stored settings'
    // setters clamps, so nothing is changed; the first setting (in field order) whose value
    // a setter would refuse is returned, nothing when every one passes.
    std::optional<TSettingFault> Normalize();
};

// The settings as a drawing file holds them, in ForEachField's order (Document.cpp).
void WriteDrawingSettings(TStream& S, const TDrawingSettings& D);

}  // namespace dduv
