// TTestAccess: the one way tests reach the control's and the shapes' internal state.
// The library declares it a friend of TDeDUV, TMyShape and the shape kinds; only tests
// define it, so no host program can use it.
#pragma once

#include "cad/control/DeDUV.h"
#include "cad/control/Overlay.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyShape.h"

namespace dduv {

struct TTestAccess {
    // ---- The control's internal state ----

    // Writable where a test sets up a state no host operation reaches.
    static bool& Busy(TDeDUV& c) { return c.FBusy; }
    static unsigned char& MouseAction(TDeDUV& c) { return c.FMouseAction; }
    static TMyShape*& CurrentShape(TDeDUV& c) { return c.FCurrentShape; }
    static TMyShape*& SelectedChild(TDeDUV& c) { return c.FSelectedChild; }
    static std::string& ReadVersion(TDeDUV& c) { return c.FReadVersion; }
    static int& CurrentLayer(TDeDUV& c) { return c.FCurrentLayer; }
    static int NextLayerId(const TDeDUV& c) { return c.FNextLayerId; }
    static TPoint CurPoint(const TDeDUV& c) { return c.FCurPoint; }
    static int HighlightHotIndex(const TDeDUV& c) { return c.FHighlightHotIndex; }
    static TShapeList& ShapeList(TDeDUV& c) { return c.FShapes; }
    // The surface area the smooth-mode preview shown last covers (empty: none).
    static TRect OverlayExtent(const TDeDUV& c) { return c.FOverlay ? c.FOverlay->Extent() : TRect{}; }
    // The undo history: steps kept, steps that can be undone, steps dropped for a change
    // that could not be taken back.
    static size_t UndoSteps(const TDeDUV& c) { return c.FUndoSteps.size(); }
    static size_t UndoDone(const TDeDUV& c) { return c.FUndoDone; }
    static int UndoMisses(const TDeDUV& c) { return c.FUndoMisses; }

    // ---- Shape fields ----

    // Each gives the field itself: a write through it skips the setter's side effects and
    // Changed(), as a hand-made or damaged drawing would.
    static int& Index(TMyShape& S) { return S.FIndex; }
    static int& ShapeNo(TMyShape& S) { return S.FShapeNo; }
    // Relations written one side at a time: the shape list stops relying on each relation
    // being written on both sides.
    static int& Parent(TMyShape& S) { return OneSided(S).FParent; }
    static TMyShapeNo& Children(TMyShape& S) { return OneSided(S).FChildren.Edit(); }
    static TMyShapeNo& LinkLines(TMyShape& S) { return OneSided(S).FLinkLines.Edit(); }
    static TMyShape& OneSided(TMyShape& S) {
        if (S.FCAD) S.FCAD->FShapes.NoteOneSidedRelations();
        return S;
    }
    // Member joins Group, both sides written, as grouping does.
    static void JoinGroup(TMyShape& Group, TMyShape& Member) {
        Group.FChildren.Edit().push_back(Member.FIndex);
        Member.FParent = Group.FIndex;
    }
    static int& LayerId(TMyShape& S) { return S.FLayerId; }
    static int& HotIndex(TMyShape& S) { return S.FHotIndex; }
    static TMyPoint& RotateCentre(TMyShape& S) { return S.FRotateCentre; }
    static float& Angle(TMyShape& S) { return S.FAngle; }
    static bool& Locked(TMyShape& S) { return S.FLocked; }
    static bool& IsFlipHorz(TMyShape& S) { return S.FIsFlipHorz; }
    static bool& IsFlipVert(TMyShape& S) { return S.FIsFlipVert; }
    static TColor& ColorBegin(TMyShape& S) { return S.FColorBegin; }
    static TColor& ColorEnd(TMyShape& S) { return S.FColorEnd; }
    static TGradientStyle& GradientStyle(TMyShape& S) { return S.FGradientStyle; }
    static TArrMyPoint& Points(TMyShape& S) { return S.FPoints; }
    // The shape's gradient picture, made (empty) when it has none.
    static TBitmap& GradientBitmap(TMyShape& S) {
        if (!S.FGradientBitmap) S.FGradientBitmap = std::make_unique<TBitmap>();
        return *S.FGradientBitmap;
    }
    static void AddLinkLine(TMyShape& S, int Line) { S.AddLinkLine(Line); }
    // The centre of the bounds as the rotation centre, where a shape drawn by the mouse turns.
    static void CentreRotation(TMyShape& S) { S.GetBoundsCentre(S.FRotateCentre); }

    static int& StartShape(TMyLinkLine& L) { return L.FStartShape; }
    static int& StartLink(TMyLinkLine& L) { return L.FStartLink; }
    static int& EndShape(TMyLinkLine& L) { return L.FEndShape; }
    static int& EndLink(TMyLinkLine& L) { return L.FEndLink; }
    static TLinkLineDrawStyle& LinkLineDrawStyle(TMyLinkLine& L) { return L.FLinkLineDrawStyle; }
    // Both ends of L on link points of shapes already in the list, both sides of each
    // attachment kept, as drawing the line with the mouse would leave them.
    static void Attach(TMyLinkLine& L, TMyShape& From, int FromLink, TMyShape& To, int ToLink) {
        L.FStartShape = From.FIndex;
        L.FStartLink = FromLink;
        From.AddLinkLine(L.FIndex);
        L.FEndShape = To.FIndex;
        L.FEndLink = ToLink;
        To.AddLinkLine(L.FIndex);
    }

    static TBitmap& Picture(TMyImage& I) { return *I.FBitmap; }
    static int& Brightness(TMyImage& I) { return I.FBrightness; }
    static int& Contrast(TMyImage& I) { return I.FContrast; }
};

}  // namespace dduv
