// TControlAccess: how the control's file-local helpers (loading, junctions, group resizing)
// write what hosts may only read: list relations, link-line attachments and state kept
// beside the published properties. Only the control's sources include it.
#pragma once

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyShape.h"

namespace dduv {

struct TControlAccess {
    // The flag alone: SetLocked locks a group's members as well.
    static void SetLockedFlag(TMyShape& S, bool v) { S.FLocked = v; }
    static void SetRotateCentre(TMyShape& S, const TMyPoint& C) { S.FRotateCentre = C; }
    // Geometry, rotation and grabbed handle copied as they are (a detached probe of S).
    static void CopyFrame(TMyShape& To, const TMyShape& From, int HotIndex) {
        To.FPoints = From.FPoints;
        To.FAngle = From.FAngle;
        To.FRotateCentre = From.FRotateCentre;
        To.FHotIndex = HotIndex;
        To.Changed();
    }
    // The stored picture itself, for the see-through colour a drawing file keeps.
    static TBitmap& Picture(TMyImage& I) { return *I.FBitmap; }
    static void AddLinkLine(TMyShape& S, int Line) { S.AddLinkLine(Line); }
    static void RemoveLinkLine(TMyShape* S, int Line) { TMyShape::RemoveLinkLine(S, Line); }
    static void SetEnd(TMyLinkLine& L, int Shape, int Link) {
        if (L.FCAD) L.FCAD->ShapeWillChange(&L);
        L.FEndShape = Shape;
        L.FEndLink = Link;
    }
};

}  // namespace dduv
