// The mouse machine: one state byte (FMouseAction) driven by the three mouse
// handlers. This file holds the common skeleton of the handlers and every step
// of the two selecting states and the transient states they reach: rubber-band
// selection, moving the selection, dragging a handle, moving an Info label and
// rotating; plus hover tracking, cursor feedback and the XOR previews. The
// creating and point-editing steps live in Tools.cpp.
//
// Classic previews are drawn on the control's surface in an XOR style, twice per
// move (once at the old point, which erases, once at the new point), and the host
// is asked to copy the surface; nothing is repainted while the button is held.
// Smooth previews are drawn once per move on the overlay, which puts the painted
// frame back under the previous one (Overlay.h).
#include <algorithm>
#include <cmath>

#include "cad/Geometry.h"
#include "cad/control/ControlAccess.h"
#include "cad/control/DeDUV.h"
#include "cad/control/Overlay.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "cad/shapes/MyRectangle.h"
#include "cad/shapes/MyRuleLine.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

// Junction points win a press over any larger shape they sit on.
bool IsLineLinkLine(const TMyShape& S) { return dynamic_cast<const TMyLineLinkLine*>(&S) != nullptr; }

// The selection's rounded zoomed bounds, shifted by the mouse movement so far: what the move
// would make of them, for snapping a corner of it.
TRect MovedSelectionBounds(const TDeDUV& Cad, const TPoint& Down, int X, int Y) {
    TRect r;
    RoundMyRect(Cad.ShapesZoomedBounds(Cad.Selection(), Cad.SelectedCount() - 1), r);
    const int dx = SaturatedSub(X, Down.X), dy = SaturatedSub(Y, Down.Y);
    return {SaturatedAdd(r.Left, dx), SaturatedAdd(r.Top, dy), SaturatedAdd(r.Right, dx), SaturatedAdd(r.Bottom, dy)};
}

// A shape with a point that is not a number has no place on the drawing: it is never hit.
bool ShapeContains(TMyShape& S, TCanvas& Canvas, const TPoint& Pt) {
    return S.HasFinitePoints() && S.ContainsPoint(Canvas, Pt);
}

}  // namespace

// The topmost shape that is not a group member and contains Pt, or nil: the shape index
// names the shapes whose extent holds Pt, and only those are asked, from the top down.
TMyShape* TDeDUV::TopmostShapeAt(const TPoint& Pt) {
    FShapeIndex->ShapesAt(Pt, FCandidates);
    TCanvas& canvas = Canvas();
    for (auto it = FCandidates.rbegin(); it != FCandidates.rend(); ++it) {
        TMyShape* s = FShapes[static_cast<size_t>(*it)];
        if (ShapeContains(*s, canvas, Pt)) return s;
    }
    return nullptr;
}

namespace {

// ---- group resizing

// A group's handle drag scales its members (and its own box) about the corner opposite the
// dragged one, by the ratios the drag would have given the box. The drag is tried on a
// detached copy of the box: dragging the group's own handle there and back would record two
// more journal actions for the one resize (and leave rounding traces in the box).
void ResizeGroup(TDeDUV& Cad, TMyShape* G, const TMyPoint& FromPt, const TMyPoint& ToPt) {
    const int h = G->HotIndex();
    if (h < 0 || h > 3 || G->PointCount() < 4) return;
    TMyPoint c0;
    G->GetRotateCentre(c0);
    // The fixed corner in the box's own frame: the opposite corner turned back about the centre,
    // which is where turning the group to angle 0 would put it.
    TMyPoint origin, corner;
    G->GetPoint((h + 2) % 4, corner);
    RotateMyPoint(corner, c0, origin, -G->Angle());
    const float w0 = G->GetUnrotatedWidth(), h0 = G->GetUnrotatedHeight();

    TMyRectangle probe(nullptr);   // no control: zoom 1, no journal
    TControlAccess::CopyFrame(probe, *G, h);
    const Extended z = Cad.Zoom();
    auto unzoomed = [z](const TMyPoint& P) {
        return TMyPoint{static_cast<float>(P.x / z), static_cast<float>(P.y / z)};
    };
    probe.MoveHotPoint(unzoomed(FromPt), unzoomed(ToPt));
    const float w1 = probe.GetUnrotatedWidth(), h1 = probe.GetUnrotatedHeight();
    // An axis along which the box has no extent, before or after, is left unscaled: a ratio
    // from a zero width is undefined, and a ratio of zero would flatten every member for good.
    const double sx = w0 != 0 && w1 != 0 ? static_cast<double>(w1) / w0 : 1.0;
    const double sy = h0 != 0 && h1 != 0 ? static_cast<double>(h1) / h0 : 1.0;
    Cad.ScaleTree(G, origin, c0, sx, sy, G->Angle());
}

}  // namespace

// ---------------------------------------------------------------- common skeleton

namespace {

// The words a menu shows for what a press or release in this state may do.
const char* StepLabelOf(unsigned char Action) {
    switch (Action) {
        case maCreating: return "Draw";
        case maResizing: return "Resize";
        case maDragging: return "Move";
        case maMovingInfo: return "Move Label";
        case maRotating: return "Rotate";
        case maAddingPoint: return "Add Point";
        case maRemovingPoint: return "Remove Point";
        default: return "Change";
    }
}

}  // namespace

void TDeDUV::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TUndoStepScope step(*this, StepLabelOf(FMouseAction));
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (FMouseAction == maNone || Button != mbLeft) return;
    FDownPoint = FCurPoint = {X, Y};
    FMouseIsDown = true;
    FSelectedChild = nullptr;
    switch (FMouseAction) {
        case maCreating: CreatingPress(Button, Shift); break;
        case maSelecting:
        case maRotateSelecting:
            SelectingPress(Shift);
            // The second press of a double click on a selected shape's body would start a
            // move; on a text box or an image it opens the shape's editor instead.
            if ((Shift & ssDouble) && FMouseAction == maDragging) DoubleClickEdit();
            break;
        case maRemovingPoint:
        case maAddingPoint: PointEditingPress(Shift); break;
        default: break;   // a transient state has no press of its own
    }
}

void TDeDUV::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (FMouseAction == maNone) return;
    SetCursor(crDefault);
    const bool creating = FMouseAction == maCreating;
    const bool pointEditing = FMouseAction == maRemovingPoint || FMouseAction == maAddingPoint;
    if (creating) CreatingFreeMove(Shift, X, Y);
    else if (!pointEditing) SelectingFreeMove(X, Y);
    ShowXY(X, Y);
    if (!FMouseIsDown) return;
    ClipMouse(ClientRect(), 0, 0, false);
    if (creating) CreatingDrag(Shift, X, Y);
    else if (!pointEditing) SelectingDrag(Shift, X, Y);
}

// The host's OnMouseUp runs after the machine, for every release (also of a press the machine
// did not take), except a click on a member of a selected group.
void TDeDUV::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FMouseIsDown) {
        const TUndoStepScope step(*this, StepLabelOf(FMouseAction));
        FCurPoint = {X, Y};
        if (FSelectedChild) {
            if (FCurPoint == FDownPoint) {
                ChildClick();
                return;
            }
            FSelectedChild = nullptr;
        }
        switch (FMouseAction) {
            case maNone: break;
            case maCreating: CreatingRelease(Button, Shift, X, Y); break;
            case maRemovingPoint:
            case maAddingPoint: PointEditingRelease(Shift, X, Y); break;
            default: SelectingRelease(Shift, X, Y); break;
        }
        FMouseIsDown = false;
        ReleaseMouse();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- press

void TDeDUV::SelectingPress(TShiftState Shift) {
    SetSelectionPen();
    FSavedMouseAction = FMouseAction;
    TCanvas& canvas = Canvas();

    // Handles of the selected shapes come first: a handle may lie over another shape. A
    // selected shape that cannot be seen shows no handles and offers none.
    for (TMyShape* s : FSelection) {
        if (!IsShown(s)) continue;
        FCurrentShape = s;
        ForEachMember(*this, *s, [&](TMyShape& m) {
            if (m.ContainsPoint(canvas, FDownPoint)) FSelectedChild = &m;
        });
        if (s->HotPointAt(FDownPoint) >= 0) {
            // The drag is measured from the handle itself, not from where it was grabbed.
            if (!s->IsLinkLine()) FDownPoint = s->RoundedZoomedPoint(s->FHotIndex);
            if (FMouseAction == maSelecting && FResizeEnable) FMouseAction = maResizing;
            else if (FMouseAction == maRotateSelecting && FRotateEnable) FMouseAction = maRotating;
            return;
        }
        if (!s->Info().empty() && s->InfoHandleAt(FDownPoint)) {
            FDownPoint = MyPointToPoint(s->FInfoPos);
            if (FMouseAction == maSelecting) FMouseAction = maMovingInfo;
            return;
        }
    }

    // The body of a shape that is selected already.
    for (TMyShape* s : FSelection) {
        if (!IsShown(s) || !HitTestShape(canvas, s, FDownPoint)) continue;
        if (Shift & ssShift) {
            RemoveFromSelection(s);
        } else {
            FMouseAction = maDragging;
            AnnounceSelected(s, s);
        }
        return;
    }

    // Any other shape, topmost first; a junction point under the mouse beats everything.
    // Only shapes whose extent holds the point can be hit.
    TMyShape* topmost = nullptr;
    TMyShape* junction = nullptr;
    FShapeIndex->ShapesAt(FDownPoint, FCandidates);
    for (auto it = FCandidates.rbegin(); it != FCandidates.rend() && !junction; ++it) {
        TMyShape* s = FShapes[static_cast<size_t>(*it)];
        if (s->InGroup() || IndexInSelection(s) >= 0) continue;
        if (!IsShown(s)) continue;
        if (!FOperateAllLayer && s->FLayerId != FCurrentLayer) continue;
        if (!HitTestShape(canvas, s, FDownPoint)) continue;
        if (IsLineLinkLine(*s)) junction = s;
        else if (!topmost) topmost = s;
    }
    TMyShape* chosen = junction ? junction : topmost;
    if (!chosen) {
        ClearSelection();   // the press starts a rubber band
        return;
    }
    FCurrentShape = chosen;
    if (Shift & ssShift) {
        AddToSelection(chosen);
        return;
    }
    TMyShape* last = FSelection.empty() ? nullptr : FSelection.front();
    ClearSelection();
    AddToSelection(chosen);
    FMouseAction = maDragging;   // the same press can move the shape at once
    AnnounceSelected(last, chosen);
}

// OnShapeSelected, then the shape's OnClick. Either handler may delete the shape: the
// press that was to move it is then dropped.
void TDeDUV::AnnounceSelected(TMyShape* Last, TMyShape* Shape) {
    const THeldShape held = Hold(Shape);
    FireEvent(OnShapeSelected, Last, Shape);
    Shape = Refind(held);
    if (Shape) FireEvent(Shape->OnClick, static_cast<TObject*>(this));
    if (!Refind(held)) AbandonMouseStep();
}

void TDeDUV::AbandonMouseStep() {
    switch (FMouseAction) {
        case maResizing:
        case maDragging:
        case maMovingInfo:
        case maRotating: FMouseAction = FSavedMouseAction; break;
        default: break;
    }
    FMouseIsDown = false;
    FSelectedChild = nullptr;
    ReleaseMouse();
    Invalidate();   // wipes whatever preview the step had drawn
}

// ---------------------------------------------------------------- moves

void TDeDUV::SelectingFreeMove(int X, int Y) {
    for (TMyShape* s : FSelection) {
        const TCursor c = s->CursorAt(X, Y);
        if (c != crDefault) {
            SetCursor(c);
            break;
        }
    }
    if (FMouseIsDown) return;
    // Hover: the topmost top-level shape under the mouse, whatever its layer or visibility.
    const TPoint p{X, Y};
    TMyShape* hit = TopmostShapeAt(p);
    TrackHoverShape(hit, hit != nullptr, p);
}

void TDeDUV::TrackHoverShape(TMyShape* Shape, bool Entered, const TPoint& P) {
    // The new shape is announced before the old one is left. Either handler may delete
    // either shape (deletion forgets FShapeUnderMouse); a shape deleted meanwhile is not
    // under the mouse any more.
    const THeldShape held = Hold(Shape);
    if (Entered && Shape != FShapeUnderMouse) {
        FireEvent(OnMouseEnterShape, Shape);
        Shape = Refind(held);
    }
    if (TMyShape* left = FShapeUnderMouse; left && left != Shape) {
        FShapeUnderMouse = nullptr;
        FireEvent(OnMouseLeaveShape, left);
        if (Shape) Shape = Refind(held);
    }
    FShapeUnderMouse = Shape;
    if (!Shape || !ShowHint() || Hint() == Shape->Caption()) return;
    SetHint(Shape->Caption());
    if (TControlHost* host = Host()) host->ShowHint(host->CursorPos(), Hint());
    else Application().ActivateHint(P, Hint());
}

void TDeDUV::SelectingDrag(TShiftState Shift, int X, int Y) {
    const bool overlay = OverlayPreviews();
    TCanvas& canvas = overlay ? BeginOverlayPreview() : Canvas();
    // Classic previews erase the last one by drawing it again; the overlay restores it.
    const bool erase = !overlay;
    auto xorStyle = [&] { if (!overlay) SetXorStyle(canvas); };
    const TPoint old = FCurPoint;
    auto from = [this] { return XYModePoint(FDownPoint); };
    auto to = [this] { return XYModePoint(FCurPoint); };
    TRect shown = ClientRect();

    switch (FMouseAction) {
        case maSelecting:
        case maRotateSelecting: {   // rubber band
            TRect was, now;
            RectFromPoints(FDownPoint, old, was);
            FCurPoint = {X, Y};
            RectFromPoints(FDownPoint, FCurPoint, now);
            if (overlay) {
                FOverlay->Band(now);
                break;
            }
            SetSelectionPen();
            canvas.Rectangle(was);
            canvas.Rectangle(now);
            // Right and bottom edges are drawn inside the box: the box itself covers the band.
            shown = UnionRect(was, now);
            break;
        }
        case maResizing: {
            TMyShape* s = FCurrentShape;
            if (!s || s->Locked()) return;
            xorStyle();
            if (erase) s->DrawResizing(canvas, FDownPoint, FCurPoint);
            FCurPoint = {X, Y};
            SnapPoint(FCurPoint.X, FCurPoint.Y);
            ConstrainResize(Shift, s, FCurPoint, FDownPoint);
            s->DrawResizing(canvas, FDownPoint, FCurPoint);
            // A dragged link-line end shows the link point it would attach to.
            // (shown with the surface below: no call into the host while s is held here)
            if (s->IsLinkLine()) LocateLinkPoint(PointToMyPoint(FCurPoint), FLinkShapeIndex, FLinkPointIndex);
            const THeldShape held = Hold(s);
            FireEvent(OnShapeMouseResizing, s, from(), to());
            if (!(s = Refind(held))) return AbandonMouseStep();
            std::string text;
            s->GetMeasureText(FDownPoint, FCurPoint, text);
            ShowValue(text);
            break;
        }
        case maDragging: {
            if ((FSnap || FSnapShape) && (X != FDownPoint.X || Y != FDownPoint.Y)) {
                SnapRect(MovedSelectionBounds(*this, FDownPoint, X, Y), X, Y);
            }
            xorStyle();
            if (overlay) {
                // The outlines lie within the selection's bounds, moved as the loop below moves them.
                TPoint target{X, Y};
                ConstrainDrag(FDownPoint, target);
                TRect reach;
                InflateRectBy(MovedSelectionBounds(*this, FDownPoint, target.X, target.Y), 4, reach);
                FOverlay->Limit(reach);
            }
            // Held by number: a handler may delete or add shapes, or change the selection.
            std::vector<THeldShape> dragged;
            for (TMyShape* s : FSelection) dragged.push_back(Hold(s));
            for (const THeldShape& held : dragged) {
                TMyShape* s = Refind(held);
                if (!s) return AbandonMouseStep();
                FireEvent(OnShapeMouseDragging, s, from(), to());
                if (!(s = Refind(held))) return AbandonMouseStep();
                if (erase) DrawDragTree(canvas, s, old, FDownPoint);
                FCurPoint = {X, Y};
                ConstrainDrag(FDownPoint, FCurPoint);
                DrawDragTree(canvas, s, FCurPoint, FDownPoint);
            }
            break;
        }
        case maMovingInfo: {
            TMyShape* s = FCurrentShape;
            if (!s) return;
            auto handleAt = [s, this](const TPoint& P) {
                return TMyPoint{static_cast<float>(static_cast<Extended>(s->FInfoPos.x) + (P.X - FDownPoint.X)),
                                static_cast<float>(static_cast<Extended>(s->FInfoPos.y) + (P.Y - FDownPoint.Y))};
            };
            // The erase is drawn in the same style as the draw it undoes, whatever painted
            // on the canvas in between.
            xorStyle();
            if (erase) s->DrawInfoHandle(canvas, handleAt(old));
            FCurPoint = {X, Y};
            xorStyle();
            s->DrawInfoHandle(canvas, handleAt(FCurPoint));
            break;
        }
        case maRotating: {
            TMyShape* s = FCurrentShape;
            if (!s) return;
            xorStyle();
            const THeldShape held = Hold(s);
            FireEvent(OnShapeMouseRotating, s, from(), to());
            if (!(s = Refind(held))) return AbandonMouseStep();
            TMyPoint c;
            TopGroupOf(s)->GetRotateCentreZoomed(c);
            const TMyPoint down = PointToMyPoint(FDownPoint);
            if (erase) DrawRotatingTree(canvas, s, RotationAngle(s, down, PointToMyPoint(old), c), c);
            FCurPoint = {X, Y};
            DrawRotatingTree(canvas, s, RotationAngle(s, down, PointToMyPoint(FCurPoint), c), c);
            break;
        }
        default: return;
    }
    if (overlay) return PresentOverlayPreview();
    FLinkHighlightArea = TRect{};   // a link-point highlight drawn above lies within what is shown
    ShowSurface(shown);
}

// ---------------------------------------------------------------- release

void TDeDUV::ChildClick() {
    TMyShape* child = FSelectedChild;
    FCurrentShape = child;
    ClearSelection();
    AddToSelection(child);
    FireEvent(OnChildShapeSelected, child);
    FMouseIsDown = false;
    ReleaseMouse();
    FMouseAction = maSelecting;
    // FSelectedChild stays set until the next press, so only the member's handles are drawn.
    DrawSelectionHotPoints();
    Invalidate();
}

void TDeDUV::SelectingRelease(TShiftState Shift, int X, int Y) {
    auto from = [this] { return XYModePoint(FDownPoint); };
    auto to = [this] { return XYModePoint(FCurPoint); };

    switch (FMouseAction) {
        case maSelecting:
        case maRotateSelecting: {   // rubber band: whole shapes strictly inside, no event
            // Only what can be seen: a hidden shape picked here would be moved unseen.
            for (TMyShape* s : FShapes) {
                if (s->InGroup() || !IsShown(s)) continue;
                if (!FOperateAllLayer && s->FLayerId != FCurrentLayer) continue;
                if (ShapeInRect(FDownPoint, FCurPoint, s)) AddToSelection(s);
            }
            DrawSelectionHotPoints();
            Invalidate();
            return;
        }
        case maResizing: {
            TMyShape* s = FCurrentShape;
            FMouseAction = FSavedMouseAction;
            if (!s) break;
            SnapPoint(FCurPoint.X, FCurPoint.Y);
            RecordAction({s}, "ACT_CHANGE");
            if (!s->IsLinkLine()) FDownPoint = s->RoundedZoomedPoint(s->FHotIndex);
            ConstrainResize(Shift, s, FCurPoint, FDownPoint);
            ApplyResize(s, PointToMyPoint(FDownPoint), PointToMyPoint(FCurPoint));
            ShapeChanged(s);
            RerouteLinkLinesOf(s);
            // The host may change the drawing when asked to repaint: s is found again.
            const THeldShape held = Hold(s);
            Invalidate();
            if ((s = Refind(held))) FireEvent(OnShapeMouseResized, s, from(), to());
            return;
        }
        case maDragging: {
            // The boxes the index holds become those of the drawing on screen, so that what
            // the drag changes is told apart. The outlines the last move drew lie within the
            // selection's bounds moved as far.
            FShapeIndex->Refresh();
            TRect outlines;
            InflateRectBy(MovedSelectionBounds(*this, FDownPoint, FCurPoint.X, FCurPoint.Y), 4, outlines);
            ConstrainDrag(FDownPoint, FCurPoint);
            if (FCurPoint != FDownPoint) {
                if (FSnap || FSnapShape) {
                    SnapRect(MovedSelectionBounds(*this, FDownPoint, X, Y), X, Y);
                    FCurPoint = {X, Y};
                    ConstrainDrag(FDownPoint, FCurPoint);
                }
                const float dx = static_cast<float>(SaturatedSub(FCurPoint.X, FDownPoint.X));
                const float dy = static_cast<float>(SaturatedSub(FCurPoint.Y, FDownPoint.Y));
                // A copy: the journal and the moves must see the selection as it was.
                const TArrMyShape moved = FSelection;
                RecordAction(moved, "ACT_CHANGE");
                for (TMyShape* s : moved) MoveTree(s, dx, dy);
                for (TMyShape* s : moved) RerouteLinkLinesOf(s);   // one repaint below
            }
            FMouseAction = FSavedMouseAction;
            InvalidateChanged(outlines);
            FireEvent(OnShapeMouseDragged, FCurrentShape, from(), to());
            return;
        }
        case maMovingInfo: {
            if (FCurrentShape) {
                const Extended z = FSettings.Zoom;
                FCurrentShape->FInfoPos = {static_cast<float>(FCurPoint.X / z), static_cast<float>(FCurPoint.Y / z)};
                ShapeChanged(FCurrentShape);
            }
            FMouseAction = FSavedMouseAction;
            Invalidate();
            return;
        }
        case maRotating: {
            TMyShape* s = FCurrentShape;
            FMouseAction = FSavedMouseAction;
            if (!s) break;
            RecordAction({s}, "ACT_CHANGE");
            TMyPoint c, cz;
            TopGroupOf(s)->GetRotateCentre(c);
            s->ZoomMyPoint(c, cz);
            const Extended a = RotationAngle(s, PointToMyPoint(FDownPoint), PointToMyPoint(FCurPoint), cz);
            RotateTree(s, c, static_cast<double>(a));
            RerouteLinkLinesOf(s);
            const THeldShape held = Hold(s);
            Invalidate();
            if ((s = Refind(held))) FireEvent(OnShapeMouseRotated, s, from(), to());
            return;
        }
        default: break;
    }
    Invalidate();
}

// ---------------------------------------------------------------- hit tests and trees

bool TDeDUV::HitTestShape(TCanvas& Canvas, TMyShape* Shape, const TPoint& P) {
    if (!Shape || !Shape->Visible()) return false;
    if (ShapeContains(*Shape, Canvas, P)) return true;
    bool hit = false;
    ForEachMember(*this, *Shape, [&](TMyShape& m) { hit = hit || ShapeContains(m, Canvas, P); });
    return hit;
}

bool TDeDUV::ShapeInRect(const TPoint& P1, const TPoint& P2, TMyShape* Shape) {
    if (!Shape) return false;
    const TMyShape* s = Shape->InGroup() ? TopGroupOf(Shape) : Shape;
    TMyPoint tl, br;
    s->GetTopLeft(tl);
    s->GetBottomRight(br);
    const Extended z = FSettings.Zoom;
    return tl.x * z > std::min(P1.X, P2.X) && tl.y * z > std::min(P1.Y, P2.Y) &&
           br.x * z < std::max(P1.X, P2.X) && br.y * z < std::max(P1.Y, P2.Y);
}

// Only shapes without members draw a preview: a group is seen through its members.
void TDeDUV::DrawDragTree(TCanvas& Canvas, TMyShape* Shape, const TPoint& P, const TPoint& Anchor) {
    if (!Shape) return;
    WalkShapeTree(*this, *Shape, TTreeOrder::MembersFirst, [&](TMyShape& m) {
        if (m.FChildren.empty() && !m.Locked()) m.DrawDragOutline(Canvas, Anchor, P);
    });
}

void TDeDUV::DrawRotatingTree(TCanvas& Canvas, TMyShape* Shape, Extended Angle, const TMyPoint& Centre) {
    if (!Shape) return;
    WalkShapeTree(*this, *Shape, TTreeOrder::MembersFirst, [&](TMyShape& m) {
        if (m.FChildren.empty() && !m.Locked()) m.DrawRotating(Canvas, Centre, Angle);
    });
}

// ---------------------------------------------------------------- handle drags

void TDeDUV::ConstrainResize(TShiftState Shift, TMyShape* Shape, TPoint& P, const TPoint& /*Anchor*/) {
    if (!(Shift & ssShift) || !Shape) return;
    const int h = Shape->FHotIndex;
    if (Shape->IsRectangleFamily()) {
        if (h < 0 || h > 3) return;
        // Work in the box's own frame: turn the fixed corner and the mouse back by the angle.
        const int fixedCorner = (h + 2) % 4;
        const Extended e = (h == 0 || h == 2) ? 1 : -1;
        const float a = Shape->FAngle;
        TMyPoint c, f, q;
        Shape->GetRotateCentreZoomed(c);
        Shape->GetZoomedPoint(fixedCorner, f);
        RotateMyPoint(f, c, f, -a);
        RotateMyPoint(PointToMyPoint(P), c, q, -a);
        TPoint qi = MyPointToPoint(q);
        const Extended dx = static_cast<Extended>(qi.X) - f.x;
        const Extended dy = static_cast<Extended>(qi.Y) - f.y;
        if (std::fabs(dy) >= std::fabs(dx)) qi.Y = RoundToInt(f.y + e * dx);
        else qi.X = RoundToInt(f.x + e * dy);
        RotateMyPoint(PointToMyPoint(qi), c, q, a);
        P = MyPointToPoint(q);
        return;
    }
    const std::type_info& kind = typeid(*Shape);
    if ((kind == typeid(TMyLine) || kind == typeid(TMyRuleLine)) && Shape->PointCount() == 2 && (h == 0 || h == 1)) {
        TMyPoint o;
        Shape->GetZoomedPoint(h == 1 ? 0 : 1, o);
        if (std::fabs(P.X - static_cast<Extended>(o.x)) >= std::fabs(P.Y - static_cast<Extended>(o.y)))
            P.Y = RoundToInt(o.y);   // horizontal
        else
            P.X = RoundToInt(o.x);   // vertical
    }
}

void TDeDUV::ApplyResize(TMyShape* Shape, const TMyPoint& FromPt, const TMyPoint& ToPt) {
    if (!Shape || Shape->Locked()) return;
    if (Shape->PointCount() == 0) return;   // nothing to drag, nothing to measure
    if (IsGroupKind(Shape)) {
        ResizeGroup(*this, Shape, FromPt, ToPt);
        return;
    }
    // Measure the box before and after in the shape's unrotated frame; writing Angle turns the
    // shape by the written amount.
    const float a = Shape->FAngle;
    auto unturn = [Shape, a] { if (a != 0) Shape->SetAngle(-a); };
    auto returnTurn = [Shape, a] { if (a != 0) Shape->SetAngle(a); };

    unturn();
    TMyPoint c0;
    Shape->GetRotateCentre(c0);
    const float w0 = Shape->GetUnrotatedWidth(), h0 = Shape->GetUnrotatedHeight();
    const TMyRect b0 = ShapesBounds({Shape}, 0);
    returnTurn();

    Shape->MoveHotPoint(FromPt, ToPt);

    TMyPoint c1;
    Shape->GetRotateCentre(c1);
    unturn();
    TMyRect b1 = ShapesBounds({Shape}, 0);
    if (a != 0) OffsetMyRect(b1, static_cast<Extended>(c1.x) - c0.x, static_cast<Extended>(c1.y) - c0.y);
    // The label scales about the side that stayed put on each axis.
    TMyPoint anchor{b0.Left, b0.Top};
    if (b1.Left == b0.Left) anchor.x = b0.Left;
    if (b1.Top == b0.Top) anchor.y = b0.Top;
    if (b1.Right == b0.Right) anchor.x = b0.Right;
    if (b1.Bottom == b0.Bottom) anchor.y = b0.Bottom;
    returnTurn();

    const float w1 = Shape->GetUnrotatedWidth(), h1 = Shape->GetUnrotatedHeight();
    auto followBox = [&](TMyPoint& P) {
        TMyPoint q;
        RotateMyPoint(P, c0, q, -a);
        if (w0 != 0) q.x = static_cast<float>(anchor.x + (static_cast<Extended>(q.x) - anchor.x) * w1 / w0);
        if (h0 != 0) q.y = static_cast<float>(anchor.y + (static_cast<Extended>(q.y) - anchor.y) * h1 / h0);
        RotateMyPoint(q, c0, P, a);
    };
    followBox(Shape->FInfoPos);
    // Link points keep their place on the box (a side's middle stays the side's middle): a
    // box-like shape's own handle drag has taken them along already; a link line has none.
    if (!Shape->IsRectangleFamily())
        for (TMyPoint& p : Shape->FLinkPoints) followBox(p);
}

void TDeDUV::SetSelectionPen() {
    TCanvas& c = Canvas();
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(psDot);
    c.Pen().SetColor((FSettings.Pen.Color() + 0xFFFFFF) / 2);
    c.Pen().SetMode(pmXor);
    c.Brush().SetStyle(bsClear);
}

// ---------------------------------------------------------------- the overlay

TCanvas& TDeDUV::BeginOverlayPreview() {
    if (!FOverlay) FOverlay = std::make_unique<TOverlay>();
    return FOverlay->Begin(Surface(), {SurfaceArea().Left, SurfaceArea().Top});
}

void TDeDUV::PresentOverlayPreview() {
    if (!FOverlay) return;
    // The link point the preview would attach to is part of the same frame.
    if (TCanvas* layer = FOverlay->Layer(); layer && FHighlightShape && FHighlightHotIndex >= 0) {
        TMyPoint z;
        FHighlightShape->GetZoomedLinkPoint(FHighlightHotIndex, z);
        FHighlightShape->DrawLinkPointHighlight(*layer, z);
    }
    FLinkHighlightArea = TRect{};
    ShowSurface(FOverlay->Present(Surface(), {SurfaceArea().Left, SurfaceArea().Top}));
}

// The overlay's frame and layer belong to the area the surface held. A preview shown over
// the pixels the view kept is painted away with a repaint of what is in view.
void TDeDUV::SurfaceAreaChanged() {
    const bool previewShown = FOverlay && !FOverlay->Extent().IsEmpty();
    FOverlay.reset();
    if (previewShown) {
        Invalidate();
        Update();
    }
}

void TDeDUV::KeepPaintedFrame(const TRect& R) {
    if (!FOverlay) FOverlay = std::make_unique<TOverlay>();
    FOverlay->Capture(Surface(), {SurfaceArea().Left, SurfaceArea().Top}, R);
}

}  // namespace dduv
