// TMyShape: the abstract base of every shape the drawing control keeps. It holds
// the defining points (unzoomed drawing units), link points, style objects, the
// Info label, the accumulated rotation, flip and lock flags, the relations to
// other shapes (as positions in the control's shape list) and user data, and it
// declares the virtual operations through which the control edits any kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "cad/Gradient.h"
#include "cad/MyTypes.h"
#include "cad/PositionMap.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/CompactEvent.h"
#include "toolkit/Component.h"
#include "toolkit/GraphicsObjects.h"
#include "toolkit/BlockPool.h"
#include "toolkit/OnDemand.h"
#include "toolkit/StyleRef.h"

namespace dduv {

class TCanvas;
class TDeDUV;
struct TControlAccess;
class TMyShape;
class TShapeIndex;
class TShapeList;
class TStream;
struct TTestAccess;

// Write access to a shape's point array (its points or its link points) for an edit of
// several points at once: `auto pts = Shape.EditPoints(); pts[0] = A; pts[1] = B;`. When the
// edit goes out of scope the shape hears Changed() once, so what the control keeps about
// where the shape lies is measured again. It can be moved (returned) but not copied.
class TPointsEdit {
public:
    TPointsEdit(TMyShape& Shape, TArrMyPoint& Points) : FShape(&Shape), FPoints(&Points) {}
    TPointsEdit(TPointsEdit&& Other) noexcept : FShape(Other.FShape), FPoints(Other.FPoints) {
        Other.FShape = nullptr;
    }
    TPointsEdit(const TPointsEdit&) = delete;
    TPointsEdit& operator=(const TPointsEdit&) = delete;
    TPointsEdit& operator=(TPointsEdit&&) = delete;
    inline ~TPointsEdit();

    TMyPoint& operator[](std::size_t Index) { return (*FPoints)[Index]; }
    int Count() const { return static_cast<int>(FPoints->size()); }
    // The whole array, for resizing, appending or assigning it.
    TArrMyPoint& operator*() { return *FPoints; }
    TArrMyPoint* operator->() { return FPoints; }
    TArrMyPoint::iterator begin() { return FPoints->begin(); }
    TArrMyPoint::iterator end() { return FPoints->end(); }

private:
    TMyShape* FShape;
    TArrMyPoint* FPoints;
};

struct TUserDataRecord {
    std::string Name;
    std::string Value;
};
using TArrUserDataRecord = std::vector<TUserDataRecord>;

// Name/value pairs in insertion order; names are unique (case-sensitive).
class TUserData : public TPersistent {
public:
    bool Add(const std::string& Name, const std::string& Value);
    void Assign(const TPersistent& Source) override;
    int Count() const { return static_cast<int>(FData.size()); }
    const TArrUserDataRecord& Data() const { return FData; }
    void Clear() { FData.clear(); }

private:
    TArrUserDataRecord FData;
};

// The whole control pixels a shape may paint or answer a hit test at: a box grown point by
// point, its right and bottom edges outside. It starts empty; Unbounded says that the shape
// may reach anywhere.
struct TPixelExtent {
    TRect Box{0, 0, 0, 0};
    bool Empty = true;
    bool Unbounded = false;
    // Adds the pixels within Margin of the zoomed point (X, Y), wherever rounding puts it.
    void AddPoint(Extended X, Extended Y, Extended Margin);
    void AddRect(const TRect& R);
    void Add(const TPixelExtent& Other);
    void SetUnbounded() { Unbounded = true; Empty = false; }
};

// A shape's state changes through one door: hosts and other kinds read it through the
// getters below and change it through the setters and the point guards (EditPoints,
// EditLinkPoints), each of which reports the change through Changed(). Relations (list
// index, shape number, layer, parent, members, link lines, link-line attachments) are
// read-only outside the control and the shape list, which keep them consistent.
class TMyShape : public TComponent {
    friend class TDeDUV;
    friend struct TControlAccess;
    friend class TShapeIndex;
    friend class TShapeList;
    friend struct TTestAccess;

public:
    explicit TMyShape(TDeDUV* AOwner);
    ~TMyShape() override;

    // Shapes are made and freed by the hundred thousand (a drawing loaded, undone, pasted):
    // their memory comes from the block pool.
    static void* operator new(std::size_t Size) { return TBlockPool::Allocate(Size); }
    static void operator delete(void* P, std::size_t Size) noexcept { TBlockPool::Free(P, Size); }

    virtual std::string ClassName() const = 0;

    // ---- Virtual operations, in slot order ----
    virtual void MoveFromTo(const TPoint& FromPt, const TPoint& ToPt);
    virtual void MoveBy(double dx, double dy);
    virtual void DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt);
    virtual void AfterCreate(const TPoint& StartPt, const TPoint& EndPt);
    virtual void DrawHotPoints(TCanvas& Canvas);
    virtual void DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt);
    virtual void UpdateMeasureInfo(std::string& S);
    virtual void GetMeasureText(const TPoint& P1, const TPoint& P2, std::string& S);
    virtual TCursor CursorAt(int X, int Y);
    virtual int HotPointAt(const TPoint& Pt);
    virtual bool ContainsPoint(TCanvas& Canvas, const TPoint& Pt);
    virtual bool CreationComplete(TMouseButton Button, const TPoint& Pt);
    virtual void Rotate(const TMyPoint& Centre, double AAngle);
    virtual void DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle);
    virtual void MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt);
    virtual void DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt);
    virtual void AddPoint(const TPoint& Pt);
    // (the virtual constructor is the class's constructor, reached through the control's
    //  CreateShapeForTool / CreateShapeByClassName)
    virtual void AssignShape(const TMyShape& Source);
    virtual void AssignDetached(const TMyShape& Source);
    virtual void Draw(TCanvas& Canvas);
    // A mirror image about the rotation centre of the shape's outermost group.
    void FlipHorz() { FlipHorz(OuterRotateCentre()); }
    void FlipVert() { FlipVert(OuterRotateCentre()); }
    // The same about Centre (a group's flip finds its centre once for all its members).
    virtual void FlipHorz(const TMyPoint& Centre);
    virtual void FlipVert(const TMyPoint& Centre);
    virtual void GetRotateCentre(TMyPoint& C);
    virtual void GetRotateCentreZoomed(TMyPoint& C);
    virtual void LoadFromStream(TStream& Stream);
    virtual void SaveToStream(TStream& Stream);

    // ---- Where the shape lies on screen ----
    // Grows Extent (zoomed control pixels) to hold every pixel Draw, DrawLinkPoints and
    // DrawHotPoints can paint and every point ContainsPoint can accept. Returns False when
    // the kind cannot tell; the control then treats the shape as reaching everywhere, so a
    // kind that does not override this is always asked. Canvas is for measuring text only.
    // An override answers for its own class exactly: a descendant that paints or hits
    // elsewhere gets False until it overrides this too (see IsExactly).
    virtual bool GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent);

    // Tells the owning control that this shape's geometry, label or style has changed, so
    // that what the control keeps about where its shapes lie is measured again. Every
    // setter and point guard calls it; the control's own code, which may write fields
    // directly, must call it afterwards. It only marks the shape, so calling it often
    // costs little.
    void Changed();

    // ---- Kind queries ----
    // True for the rectangle and every kind built on it (four corner handles, square under Shift).
    virtual bool IsRectangleFamily() const { return false; }

    // ---- List positions held, rewritten when the list changes ----
    // Map says where the shape at each list position goes, or that it leaves the list: every
    // position the shape holds (its group, its members, its link lines, and a kind's own,
    // such as a link line's ends) is rewritten so that it names the same shape, and a
    // relation to a shape that leaves goes with it. Positions outside the map are left as
    // they are. Only the shape list calls this, as it moves its entries.
    virtual void RemapPositions(const TPositionMap& Map);

    // ---- Link-line hooks ----
    virtual bool IsLinkLine() const { return false; }
    // Link point Link of the shape at Position goes away: ends on it are detached, ends on later
    // link points of that shape renumbered. True when the line still attaches to that shape.
    virtual bool DropLinkPoint(int /*Position*/, int /*Link*/) { return false; }
    // Whether every attachment is free (-1) or a list position below Count (a loaded drawing
    // is checked).
    virtual bool LinkEndsWithin(int /*Count*/) const { return true; }

    // ---- Points ----
    const TArrMyPoint& Points() const { return FPoints; }
    // Several points changed at once; Changed() follows when the guard goes.
    TPointsEdit EditPoints() { return TPointsEdit(*this, FPoints); }
    int PointCount() const { return static_cast<int>(FPoints.size()); }
    void GetPoint(int Index, TMyPoint& P) const;
    void GetZoomedPoint(int Index, TMyPoint& P) const;
    void SetPoint(int Index, const TMyPoint& P) { FPoints[static_cast<size_t>(Index)] = P; Changed(); }
    void SetPointX(int Index, float X) { FPoints[static_cast<size_t>(Index)].x = X; Changed(); }
    void SetPointY(int Index, float Y) { FPoints[static_cast<size_t>(Index)].y = Y; Changed(); }
    void SetZoomedPoint(int Index, const TMyPoint& P);
    void AddZoomedPoint(const TMyPoint& P);
    void MovePoint(int Index, Extended dx, Extended dy);
    void ClearPoints() { FPoints.clear(); Changed(); }
    // False when a point is NaN or infinite: such a shape has no place on the drawing, so
    // painting and hit tests pass it by (code cannot add one; a host may still write one).
    bool HasFinitePoints() const;
    // Points, link points, label place, rotation centre and angle all finite numbers.
    bool HasFiniteGeometry() const;

    const TArrMyPoint& LinkPoints() const { return FLinkPoints; }
    TPointsEdit EditLinkPoints() { return TPointsEdit(*this, FLinkPoints.Edit()); }
    int LinkPointCount() const { return static_cast<int>(FLinkPoints.size()); }
    void GetLinkPoint(int Index, TMyPoint& P) const;
    void GetZoomedLinkPoint(int Index, TMyPoint& P) const;
    void SetLinkPoint(int Index, const TMyPoint& P) { FLinkPoints[static_cast<size_t>(Index)] = P; Changed(); }
    void SetLinkPointX(int Index, float X) { FLinkPoints[static_cast<size_t>(Index)].x = X; Changed(); }
    void SetLinkPointY(int Index, float Y) { FLinkPoints[static_cast<size_t>(Index)].y = Y; Changed(); }
    void MoveLinkPoint(int Index, Extended dx, Extended dy);
    // Adds a link point (unzoomed) where link lines can attach; returns its index.
    int AddLinkPoint(const TMyPoint& P);
    // Removes link point Index; link lines attached to it are detached, those attached to later
    // link points follow the renumbering. False for an index that does not exist.
    bool RemoveLinkPoint(int Index);
    // After the box (points 0, 1 and 3 span it) changed from Old: every link point keeps its
    // place relative to the box, so a side's middle stays the side's middle. Nothing moves
    // when the old box had no area.
    void LinkPointsFollowBox(const TMyPoint (&Old)[4]);

    void ZoomMyPoint(const TMyPoint& P, TMyPoint& R) const;
    // Zoomed point Index rounded to a pixel, alone or shifted by (dx, dy) screen pixels.
    TPoint RoundedZoomedPoint(int Index) const;
    TPoint ShiftedZoomedPoint(int Index, int dx, int dy) const;
    // Every zoomed point rounded: as stored, shifted by (dx, dy) screen pixels, or turned
    // about a zoomed Centre by AAngle.
    TArrPoint RoundedZoomedPoints() const;
    TArrPoint ShiftedZoomedPoints(int dx, int dy) const;
    TArrPoint RotatedZoomedPoints(const TMyPoint& Centre, float AAngle) const;
    // Scales about Origin in the shape's own frame (its angle folded to a quarter turn) turned
    // about Centre; the second form in the frame of the given angle.
    void ScaleInFrame(const TMyPoint& Origin, const TMyPoint& Centre, double sx, double sy);
    void ScaleInFrame(const TMyPoint& Origin, const TMyPoint& Centre, double sx, double sy, float FrameAngle);
    void OffsetBy(Extended dx, Extended dy);

    // ---- Bounds and centres (unzoomed) ----
    void GetTopLeft(TMyPoint& P) const;
    void GetTopRight(TMyPoint& P) const;
    void GetBottomLeft(TMyPoint& P) const;
    void GetBottomRight(TMyPoint& P) const;
    float GetWidth() const;
    float GetHeight() const;
    void GetBoundsCentre(TMyPoint& C) const;
    float GetUnrotatedWidth() const;
    float GetUnrotatedHeight() const;
    // The outermost group the shape belongs to, or the shape itself.
    TMyShape* OutermostShape();
    // The centre that flips and turns go about (unzoomed): that of OutermostShape().
    TMyPoint OuterRotateCentre();

    // ---- Relations (kept by the control and its shape list; read-only here) ----
    // Position in the control's shape list.
    int Index() const { return FIndex; }
    // The unique number the shape keeps for its life in the drawing.
    int ShapeNo() const { return FShapeNo; }
    // The group the shape belongs to, as a list position; -1 outside any group.
    int Parent() const { return FParent; }
    // A group's members, as list positions.
    const TMyShapeNo& Children() const { return FChildren; }
    // The link lines attached to this shape, as list positions.
    const TMyShapeNo& LinkLines() const { return FLinkLines; }
    // The handle last found under the mouse by HotPointAt.
    int HotIndex() const { return FHotIndex; }
    bool InGroup() const { return FParent >= 0; }
    static bool HasChildren(const TMyShape* Shape) { return Shape && !Shape->FChildren.empty(); }
    static bool HasLinkLines(const TMyShape* Shape) { return Shape && !Shape->FLinkLines.empty(); }

    void StyleChanged(TObject* Sender);
    bool InfoHandleAt(const TPoint& Pt) const;
    int LinkPointAt(const TMyPoint& P);

    // ---- Drawing helpers (shared by every kind) ----
    void ApplyPenAndBrush(TCanvas& Canvas);
    void ApplyPenAsFill(TCanvas& Canvas);
    // Selects a geometric pen (square caps, round joins) made from the given settings;
    // returns the pen that was selected before, to be handed back to the canvas afterwards.
    std::optional<TGeometricPen> SelectGeometricPen(TCanvas& Canvas, TPenStyle Style, int Width, TColor Color);
    void DrawPolygonShape(TCanvas& Canvas, const TArrPoint& Points, bool Filled, int Count);
    void DrawSegment(TCanvas& Canvas, const TMyPoint& P1, const TMyPoint& P2);
    void DrawInfo(TCanvas& Canvas);
    void DrawHotPoint(TCanvas& Canvas, const TMyPoint& P);
    void DrawInfoHandle(TCanvas& Canvas, const TMyPoint& P);
    // Handles at the first Count zoomed points.
    void DrawHandlesAtPoints(TCanvas& Canvas, int Count);
    // The Info handle at the zoomed label anchor.
    void DrawInfoHandleAtAnchor(TCanvas& Canvas);
    // Nothing unless the control shows handles; then handles at the first Count zoomed
    // points and the Info handle.
    void DrawPointHandles(TCanvas& Canvas, int Count);
    void DrawLinkPoints(TCanvas& Canvas);
    void DrawLinkPointHighlight(TCanvas& Canvas, const TMyPoint& P);
    void UpdateGradientBitmap();
    // Renders the gradient and mirrors it to match the shape's flips.
    void RenderMirroredGradient();

    // ---- Published properties ----
    float Angle() const { return FAngle; }
    void SetAngle(float a);                 // relative: rotates by a (see Rotate)
    // The style objects: read through the const forms; the others hand out the shape's own
    // object (made its own on first use), whose changes reach StyleChanged. Shapes with
    // equal settings share one object until then.
    const TBrush& Brush() const { return *FBrush; }
    TBrush& Brush();
    void SetBrush(const TBrush& v);   // reaches StyleChanged
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; Changed(); }
    bool CaptionShow() const { return FCaptionShow; }
    void SetCaptionShow(bool v) { FCaptionShow = v; Changed(); }
    TColor ColorBegin() const { return FColorBegin; }
    void SetColorBegin(TColor v);
    TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(TColor v);
    const TFont& Font() const { return *FFont; }
    TFont& Font();
    void SetFont(const TFont& v);
    TGradientStyle GradientStyle() const { return FGradientStyle; }
    void SetGradientStyle(TGradientStyle v);
    const std::string& Info() const { return FInfo; }
    virtual void SetInfo(const std::string& v) { FInfo = v; Changed(); }
    bool IsFlipHorz() const { return FIsFlipHorz; }
    void SetIsFlipHorz(bool v);             // performs one flip whatever v is
    bool IsFlipVert() const { return FIsFlipVert; }
    void SetIsFlipVert(bool v);
    bool Locked() const { return FLocked; }
    void SetLocked(bool v);
    const TPen& Pen() const { return *FPen; }
    TPen& Pen();
    void SetPen(const TPen& v);
    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    // Made on first use; HasUserData tells whether it holds anything.
    TUserData& UserData();
    bool HasUserData() const { return FUserData && FUserData->Count() > 0; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; Changed(); }

    // The layer the control put the shape on (read-only: a drawing names only layers it has).
    int LayerId() const { return FLayerId; }
    // Where the Info label is anchored (unzoomed).
    const TMyPoint& InfoPos() const { return FInfoPos; }
    void SetInfoPos(const TMyPoint& v) { FInfoPos = v; Changed(); }
    // The centre the last rotation went about (unzoomed).
    const TMyPoint& RotateCentre() const { return FRotateCentre; }

    TDeDUV* CAD() const { return FCAD; }
    double Zoom() const;

protected:
    // ---- Fields ----
    // Grouped by size, so that a shape wastes no room on padding: a drawing holds a great
    // many of them.
    float FAngle = 0;
    // Pen, brush and font shared with the shapes of equal settings until the shape's own is
    // asked for; user data and the gradient picture only once they are used.
    TStyleRef<TBrush> FBrush;
    TStyleRef<TFont> FFont;
    TStyleRef<TPen> FPen;
    TDeDUV* FCAD = nullptr;
    std::unique_ptr<TUserData> FUserData;
    std::unique_ptr<TBitmap> FGradientBitmap;
    std::string FCaption;
    // Empty in nearly every shape: each takes a pointer's room until it holds something.
    TOnDemand<std::string> FInfo;
    TOnDemand<TArrMyPoint> FLinkPoints;
    TOnDemand<TMyShapeNo> FLinkLines;
    TOnDemand<TMyShapeNo> FChildren;

public:
    // A TNotifyEvent that takes one pointer's room while unset (declared among the fields
    // so that it adds no padding).
    TCompactEvent<void(TObject*)> OnClick;

protected:
    TArrMyPoint FPoints;
    TMyPoint FRotateCentre;
    TMyPoint FInfoPos;
    TColor FColorBegin = 0xFFFFFF;
    TColor FColorEnd = 0;
    TGradientStyle FGradientStyle = gsNone;
    int FTag = 0;
    int FHotIndex = 0;
    int FLayerId = 0;
    int FParent = -1;
    int FShapeNo = 0;
    int FIndex = 0;
    bool FCaptionShow = true;
    bool FIsFlipHorz = false;
    bool FIsFlipVert = false;
    bool FLocked = false;
    bool FVisible = true;

    // What the control's shape index last measured of this shape: its extent with the
    // extents of its members added. It lives with the shape so that it survives any
    // reordering of the list; Changed() makes it stale. Epoch ties it to the zoom and
    // handle size it was measured at (0: never measured).
    struct TExtentCache {
        enum TState : unsigned char { Stale, Valid };
        TPixelExtent Extent;
        std::uint32_t Epoch = 0;
        TState State = Stale;
    };
    TExtentCache FExtentCache;

    void ChangeName(const std::string& NewName) override;
    // The list of attached link lines, kept by the control as lines attach and leave.
    void AddLinkLine(int Index);
    static void RemoveLinkLine(TMyShape* Shape, int Index);
    // The common handle rule: every handle whose rounded zoomed position lies within HotSize of Pt
    // overwrites FHotIndex, so the highest number wins.
    int HotPointAtPositions(const TPoint& Pt, const TArrMyPoint& ZoomedHandles);
    // The same rule for kinds whose handles are exactly their points.
    int HotPointAtPoints(const TPoint& Pt);
    void CopyFrom(const TMyShape& Source, bool WithRelations);
    // Source's pen, brush and font, each reported as its Assign would have been.
    void TakeStyles(const TMyShape& Source);

    // The parts of the extent every kind shares: the Info label and its handle, and the
    // link-point marks.
    void AddCommonExtent(TCanvas& Canvas, TPixelExtent& Extent);
    // Each zoomed point of the shape, with Margin pixels around it.
    void AddPointsExtent(TPixelExtent& Extent, Extended Margin, int Count = -1) const;
    // Pixels around a point that the pen and the handles may cover: the larger of the
    // pen's reach and the handle's, plus rounding.
    Extended PenAndHandleMargin() const;
    // Whether this object is of class T itself, not of a descendant.
    template <typename T>
    bool IsExactly() const { return typeid(*this) == typeid(T); }
};

// Square hit test around a handle at integer position (x, y) with half-size H:
// x - H <= Pt.X < x + H and y - H <= Pt.Y < y + H.
bool InHotSquare(const TPoint& Handle, const TPoint& Pt, int H);

// A straight line from A to B (the end pixel left out, as LineTo does).
void DrawLineSegment(TCanvas& Canvas, const TPoint& A, const TPoint& B);
// One stroke through the points in order (nothing for none), and with Close back to the first.
void StrokeChain(TCanvas& Canvas, std::span<const TPoint> Points, bool Close = false);

// Fills Region with Brush rather than with whatever the canvas brush holds (on a
// monochrome printer the canvas brush is the grey of the shape's).
void FillRegionWith(TCanvas& Canvas, const TRegion& Region, const TBrush& Brush);

TPointsEdit::~TPointsEdit() {
    if (FShape) FShape->Changed();
}

void DrawLinkPointMark(TCanvas& Canvas, const TMyPoint& P);
void SetHotPointStyle(TCanvas& Canvas);
void SetLockedHotPointStyle(TCanvas& Canvas);

}  // namespace dduv
