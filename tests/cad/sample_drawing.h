// A sample drawing for tests and for the fuzzers' seed corpus: every kind, on three layers,
// with groups nested in a combine, link lines attached to shapes and to a junction, settings
// away from their defaults and strings that the shape format alone would cut.
#pragma once

#include <string>

#include "TestAccess.h"
#include "cad/TestShape.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyElliArc.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "cad/shapes/MyRuleLine.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Bitmap.h"
#include "TestAccess.h"

namespace dduv::testing {

inline const std::string kLongCaption = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}();

// A shape of the named class with the given unzoomed points, appended like AddShapeByCode
// appends (for the kinds that it refuses).
inline TMyShape* AppendByClass(TDeDUV& cad, const char* ClassName, const std::string& Name,
                               std::initializer_list<TMyPoint> Points) {
    auto s = cad.CreateShapeByClassName(ClassName, &cad);
    for (const TMyPoint& p : Points) s->EditPoints()->push_back(p);
    s->SetName(Name);
    TTestAccess::ShapeNo(*s) = cad.NextShapeNo();
    TTestAccess::Index(*s) = cad.ShapeCount();
    TTestAccess::CentreRotation(*s);
    return cad.AppendShape(s.get(), false, false) ? s.release() : nullptr;
}

// A link line from link point 0 of From to link point 0 of To (nil for a free end), listed by
// the shapes it is attached to.
inline TMyLinkLine* Connect(TDeDUV& cad, const std::string& Name, TMyShape* From, TMyShape* To,
                            TLinkLineDrawStyle Style, std::initializer_list<TMyPoint> Route) {
    auto* line = static_cast<TMyLinkLine*>(AppendByClass(cad, "TMyLinkLine", Name, Route));
    TTestAccess::LinkLineDrawStyle(*line) = Style;   // the route is given: the setter would compute one
    if (From) {
        TTestAccess::StartShape(*line) = From->Index();
        TTestAccess::StartLink(*line) = 0;
        TTestAccess::AddLinkLine(*From, line->Index());
    }
    if (To) {
        TTestAccess::EndShape(*line) = To->Index();
        TTestAccess::EndLink(*line) = 0;
        TTestAccess::AddLinkLine(*To, line->Index());
    }
    return line;
}

// Connectors: a routed line from the box to a junction, a straight one from the junction to
// the triangle and a third with a free finish; a link-point marker; the arc and the curve in
// a group, which sits with the marker in a combine.
inline void AddConnectors(TDeDUV& cad) {
    TMyShape* box = cad.FindShapeByName("Box");
    TMyShape* tri = cad.FindShapeByName("Tri");
    *box->EditLinkPoints() = {{140, 55}};
    *tri->EditLinkPoints() = {{100, 190}, {140, 180}};
    TMyShape* joint = AppendByClass(cad, "TMyLineLinkLine", "Joint", {{166, 146}, {174, 146}, {174, 154}, {166, 154}});
    *joint->EditLinkPoints() = {{170, 150}};
    Connect(cad, "Wire1", box, joint, lldsHV, {{140, 55}, {170, 55}, {170, 150}})->SetAutoRoute(false);   // hand-edited
    Connect(cad, "Wire2", joint, tri, lldsFree, {{170, 150}, {100, 190}})->SetArrowStyle(ARight);
    Connect(cad, "Wire3", joint, nullptr, lldsHV, {{170, 150}, {230, 150}, {230, 110}});
    auto* mark = static_cast<TMyLinkPoint*>(AppendByClass(cad, "TMyLinkPoint", "Mark", {{294, 54}, {306, 54}, {306, 66}, {294, 66}}));
    mark->SetSize(12);
    TMyShape* pair = AppendByClass(cad, "TMyGroup", "Pair", {{250, 20}, {480, 20}, {480, 300}, {250, 300}});
    MakeGroup(*pair, {cad.FindShapeByName("Arc"), cad.FindShapeByName("Curve")});
    pair->SetInfo("pair");
    TMyShape* block = AppendByClass(cad, "TMyCombine", "Block", {{240, 10}, {490, 10}, {490, 310}, {240, 310}});
    MakeGroup(*block, {pair, mark});
}

inline void BuildDrawing(TDeDUV& cad) {
    cad.SetPageOrientation(poLandscape);
    cad.SetPageStyle(B5);
    cad.SetZoom(1.25);
    cad.SetTheUNIT(cm);
    cad.SetRatio(2.5);
    cad.GridOperation().SetGridColor(0x00AA00);
    cad.GridOperation().SetGridWidth(16);
    cad.GridOperation().SetGridType(gPixel);
    cad.SetColorOfBackGround(0xEEEEFF);
    TBitmap picture(4, 3);
    picture.ScanLine(0)[0] = 0x40;
    cad.SetBkBitmap(picture);
    cad.SetBkBitmapMode(Tiled);
    cad.SetLinkLineDrawStyle(lldsFree);
    cad.SetArrowStyle(ARight);
    cad.SetArrowLength(44);
    cad.Pen().SetColor(0x0000C0);
    cad.Brush().SetColor(0xC0FFC0);
    cad.Font().SetHeight(-17);
    cad.SetPageHead(std::string(280, 'H'));

    const double z = cad.Zoom();
    auto at = [z](float x, float y) { return TMyPoint{static_cast<float>(x * z), static_cast<float>(y * z)}; };
    const int box = cad.AddShapeByCode(&cad, SpRectangle, "Box", {at(20, 20), at(140, 20), at(140, 90), at(20, 90)}, 0.2, "");
    const int second = cad.AddLayer("Second", true);
    const int oval = cad.AddShapeByCode(&cad, SpEllipse, "Oval", {at(40, 30), at(120, 30), at(120, 80), at(40, 80)}, 0, "");
    cad.AddShapeByCode(&cad, SpLine, "Arrow", {at(200, 40), at(320, 120)}, 0, "");
    cad.AddShapeByCode(&cad, SpPolyLine, "Zig", {at(200, 200), at(240, 160), at(280, 220)}, 0, "");
    cad.AddShapeByCode(&cad, SpPolygon, "Tri", {at(60, 200), at(140, 180), at(100, 260)}, 0, "");
    cad.AddLayer("Hidden", false);
    cad.AddShapeByCode(&cad, SpRectangle, "Ghost", {at(300, 300), at(340, 300), at(340, 330), at(300, 330)}, 0, "");

    TTestAccess::CurrentLayer(cad) = second;   // the kinds from here on are painted
    cad.AddShapeByCode(&cad, SpRuleLine, "Rule", {at(30, 300), at(230, 300)}, 0, "");
    cad.AddShapeByCode(&cad, SpPolyBezier, "Curve", {at(250, 250), at(280, 200), at(330, 300), at(360, 240)}, 0, "");
    cad.AddShapeByCode(&cad, SpElliArc, "Arc", {at(400, 60), at(480, 60), at(440, 20)}, 0, "");
    const int note = cad.AddShapeByCode(&cad, SpText, "Note", {at(380, 120), at(520, 120), at(520, 180), at(380, 180)}, 0, "note");
    auto* text = static_cast<TMyText*>(cad.FindShapeByNo(note));
    text->Lines().Add("First line of the note");
    text->Lines().Add(std::string(270, 'w'));   // a line the shape format alone would cut
    text->SetVAlignment(vaTop);
    text->SetIsBorder(true);
    {
        auto* image = static_cast<TMyImage*>(AppendByClass(cad, "TMyImage", "Photo", {{400, 200}, {440, 200}, {440, 230}, {400, 230}}));
        TBitmap photo(40, 30);
        photo.Canvas().Brush().SetColor(0x3366CC);
        photo.Canvas().FillRect({5, 5, 30, 20});
        image->SetBitmap(photo);
        image->SetBorder(true);
    }
    auto* arc = static_cast<TMyElliArc*>(cad.FindShapeByName("Arc"));
    arc->SetArcStyle(asSector);
    auto* rule = static_cast<TMyRuleLine*>(cad.FindShapeByName("Rule"));
    rule->SetTickStyle(tsNone);
    rule->SetUserInfo("twenty");
    rule->SetShowUserInfo(true);

    TMyShape* b = cad.FindShapeByNo(box);
    TMyShape* o = cad.FindShapeByNo(oval);
    MakeGroup(*b, {o});
    b->Pen().SetColor(clRed);
    b->SetGradientStyle(gsDiagonalLF);
    o->Pen().SetColor(clBlue);     // the member keeps its own pen: nothing passes styles on while reading
    b->SetCaption(kLongCaption);
    b->SetInfo(std::string(256, 'i'));
    b->UserData().Add("note", std::string(512, 'n'));
    o->Font().SetHeight(-14);   // 10.5 points: the record's size in whole points would make it 13 pixels
    o->SetInfo("short label");
    o->SetInfoPos({80, 100});
    static_cast<TMyLine*>(cad.FindShapeByName("Arrow"))->SetArrowStyle(ADouble);
    cad.FindShapeByName("Tri")->Font().SetName(std::string(300, 'F'));
    cad.FindShapeByName("Zig")->SetVisible(false);
    text->SetCaptionShow(false);
    AddConnectors(cad);
}

}  // namespace dduv::testing
