// Link-line attachments: finding the link point under the mouse, attaching a
// line's end to it (kept on both sides: the line's end fields and the shape's
// list of attached lines), finding a link-line segment under a point, splitting
// a line at a junction, joining a new line onto another one, and the link
// points that every new box-like shape can be given.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "cad/Geometry.h"
#include "cad/control/ControlAccess.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"

namespace dduv {

namespace {

// The zoomed points From .. Count-1 of Source appended to Target.
void AppendZoomedPoints(TMyShape& Target, const TMyShape& Source, int From) {
    for (int i = From; i < Source.PointCount(); ++i) {
        TMyPoint z;
        Source.GetZoomedPoint(i, z);
        Target.AddZoomedPoint(z);
    }
}

// Line's finish end, with its entry in the end shape's list of attached lines, passes to Heir.
void HandOverFinish(TMyLinkLine& Line, TMyLinkLine& Heir) {
    TControlAccess::SetEnd(Heir, Line.EndShape(), Line.EndLink());
    if (TMyShape* end = Line.GetEndShape()) {
        // The start may stay on the same shape: then the shape keeps listing Line too.
        if (Line.StartShape() != Line.EndShape()) TControlAccess::RemoveLinkLine(end, Line.Index());
        TControlAccess::AddLinkLine(*end, Heir.Index());
    }
}

// Line keeps its points 0 .. SegIndex and ends at Pt (screen), attached to Junction.
void EndAtJunction(TMyLinkLine& Line, int SegIndex, const TMyPoint& Pt, TMyShape& Junction) {
    Line.EditPoints()->resize(static_cast<size_t>(SegIndex + 1));
    Line.AddZoomedPoint(Pt);
    TControlAccess::SetEnd(Line, Junction.Index(), 0);
}

}  // namespace

// ---------------------------------------------------------------- attaching

void TDeDUV::AttachLinkLineEnd(TMyLinkLine* Line, int WhichEnd, const TMyPoint& Pt) {
    if (!Line) return;
    ShapeWillChange(Line);
    int& shapeField = WhichEnd == 0 ? Line->FStartShape : Line->FEndShape;
    int& linkField = WhichEnd == 0 ? Line->FStartLink : Line->FEndLink;
    const int otherEnd = WhichEnd == 0 ? Line->FEndShape : Line->FStartShape;
    const int old = shapeField;
    int s, l;
    LocateLinkPoint(Pt, s, l);   // asks nothing of the host: the caller holds the line
    shapeField = s;
    linkField = l;
    // A shape that the other end still attaches to keeps listing the line.
    if (old >= 0 && old != otherEnd) TMyShape::RemoveLinkLine(ShapeAt(old), Line->FIndex);
    if (TMyShape* shape = ShapeAt(s)) shape->AddLinkLine(Line->FIndex);
}

bool TDeDUV::FindLinkPointAt(const TMyPoint& Pt, int& ShapeIndex, int& LinkIndex) {
    const bool found = LocateLinkPoint(Pt, ShapeIndex, LinkIndex);
    ShowLinkHighlight();
    return found;
}

void TDeDUV::HighlightLinkPoint(TMyShape* AShape, int Link) {
    if (Link >= 0 && FHighlightShape == AShape && FHighlightHotIndex == Link) return;
    if (OverlayPreviews()) {
        // Drawn by the overlay with the preview of the step that looked the point up.
        FHighlightShape = AShape && Link >= 0 ? AShape : nullptr;
        FHighlightHotIndex = FHighlightShape ? Link : -1;
        return;
    }
    // The highlight is drawn in XOR: drawn again at the old place it goes.
    auto toggle = [this](TMyShape* s, int index) {
        TMyPoint z;
        s->GetZoomedLinkPoint(index, z);
        s->DrawLinkPointHighlight(Canvas(), z);
        // Shown later, by whoever asked: the host must not run in the middle of a lookup.
        FLinkHighlightArea = UnionRect(FLinkHighlightArea, SquareAround(MyPointToPoint(z), 8));
    };
    if (FHighlightShape) toggle(FHighlightShape, FHighlightHotIndex);
    if (AShape && Link >= 0) {
        toggle(AShape, Link);
        FHighlightShape = AShape;
        FHighlightHotIndex = Link;
    } else {
        FHighlightShape = nullptr;
        FHighlightHotIndex = -1;
    }
}

void TDeDUV::ShowLinkHighlight() {
    const TRect area = FLinkHighlightArea;
    FLinkHighlightArea = TRect{};
    if (!area.IsEmpty()) ShowSurface(area);
}

bool TDeDUV::LocateLinkPoint(const TMyPoint& Pt, int& ShapeIndex, int& LinkIndex) {
    ShapeIndex = LinkIndex = -1;
    const bool everyShape = SelectedCount() == 1;
    for (TMyShape* s : FShapes) {
        if (s->LinkPointCount() == 0) continue;
        if (!everyShape && IndexInSelection(s) >= 0) continue;
        const int hit = s->LinkPointAt(Pt);
        if (hit < 0) continue;
        ShapeIndex = s->FIndex;
        LinkIndex = hit;
        return true;
    }
    return false;
}

int TDeDUV::LinkLineSegmentAt(TMyPoint& Pt, TMyLinkLine*& Line, const TMyLinkLine* Exclude) {
    Line = nullptr;
    const Extended h = FHotSize;
    for (TMyShape* s : FShapes) {
        if (!s->IsLinkLine() || s == Exclude) continue;
        for (int j = 0; j + 1 < s->PointCount(); ++j) {
            TMyPoint a, b;
            s->GetPoint(j, a);
            s->GetPoint(j + 1, b);
            if (TMyLinkLine::SegmentDirection(a, b) == 2) {
                if (!StrictlyBetween(Pt.y, a.y, b.y) || Pt.x < a.x - h || Pt.x > a.x + h) continue;
                Pt.x = a.x;
            } else {
                if (!StrictlyBetween(Pt.x, a.x, b.x) || Pt.y < a.y - h || Pt.y > a.y + h) continue;
                Pt.y = a.y;
            }
            Line = static_cast<TMyLinkLine*>(s);
            return j;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- junctions

// A shape made by the control itself (a split-off line, a junction): named like a drawn one,
// then appended (which numbers it). Null when there is no layer to put it on.
template <typename Kind>
static Kind* AppendNewShape(TDeDUV& Cad, const std::function<void(Kind&)>& Build) {
    auto shape = std::make_unique<Kind>(&Cad);
    shape->SetName("Shape" + std::to_string(Cad.NextShapeNo()));
    Build(*shape);
    shape->TMyShape::AfterCreate({}, {});   // rotation centre and label anchor
    if (!Cad.AppendShape(shape.get(), false, false)) return nullptr;
    return shape.release();
}

bool TDeDUV::SplitLinkLineAtJunction(const TMyPoint& Pt, TMyLinkLine* Line, TMyLineLinkLine* Junction, int SegIndex) {
    if (!Line || !Junction || SegIndex < 0 || SegIndex + 1 >= Line->PointCount()) return false;
    RecordAction({Line}, "ACT_CHANGE");
    const TMyPoint pz{static_cast<float>(Pt.x * FSettings.Zoom), static_cast<float>(Pt.y * FSettings.Zoom)};
    TMyLinkLine* l2 = AppendNewShape<TMyLinkLine>(*this, [&](TMyLinkLine& L) {
        L.AddZoomedPoint(pz);
        AppendZoomedPoints(L, *Line, SegIndex + 1);
    });
    if (!l2) return false;
    l2->SetStartShape(Junction->FIndex);
    l2->SetStartLink(0);
    Junction->AddLinkLine(l2->FIndex);
    HandOverFinish(*Line, *l2);
    RecordAction({l2}, "ACT_ADD");
    EndAtJunction(*Line, SegIndex, pz, *Junction);
    Junction->AddLinkLine(Line->FIndex);
    return true;
}

int TDeDUV::JoinLinkLineToLine(TMyLinkLine* NewLine, const TMyPoint& Pt, int SegIndex, TMyLinkLine* Other) {
    if (!NewLine || !Other || SegIndex < 0 || SegIndex + 1 >= Other->PointCount()) return 0;
    RecordAction({Other}, "ACT_CHANGE");
    TMyLinkLine* l3 = AppendNewShape<TMyLinkLine>(*this, [&](TMyLinkLine& L) {
        L.AddZoomedPoint(Pt);
        AppendZoomedPoints(L, *Other, SegIndex + 1);
    });
    if (!l3) return 0;
    HandOverFinish(*Other, *l3);
    RecordAction({l3}, "ACT_ADD");
    TMyLineLinkLine* j = AppendNewShape<TMyLineLinkLine>(*this, [&](TMyLineLinkLine& J) {
        J.AddPoint(MyPointToPoint(Pt));
    });
    if (!j) return 0;
    NewLine->SetEndShape(j->FIndex);
    NewLine->SetEndLink(0);
    j->AddLinkLine(l3->FIndex);
    RecordAction({j}, "ACT_ADD");
    l3->SetStartShape(j->FIndex);
    l3->SetStartLink(0);
    EndAtJunction(*Other, SegIndex, Pt, *j);
    j->AddLinkLine(Other->FIndex);
    j->AddLinkLine(NewLine->FIndex);
    RecordAction({NewLine}, "ACT_ADD");
    return 1;
}

// ---------------------------------------------------------------- link points on any shape

void TDeDUV::AddSideLinkPoints(TMyShape* AShape) {
    if (!AShape || AShape->PointCount() < 4) return;
    if (IsGroupKind(AShape) || dynamic_cast<TMyLinkPoint*>(AShape)) return;
    TMyPoint c[4];
    if (AShape->IsRectangleFamily()) {
        for (int i = 0; i < 4; ++i) AShape->GetPoint(i, c[i]);
    } else if (dynamic_cast<TMyPolygon*>(AShape)) {
        AShape->GetTopLeft(c[0]);
        AShape->GetTopRight(c[1]);
        AShape->GetBottomRight(c[2]);
        AShape->GetBottomLeft(c[3]);
    } else {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const TMyPoint& a = c[i];
        const TMyPoint& b = c[(i + 1) % 4];
        AShape->AddLinkPoint(SegmentMiddle(a, b));
    }
}

}  // namespace dduv
