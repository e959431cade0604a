// TMyShape: construction, points, moving, rotating, flipping, bounds, handles,
// copying and the published property setters.
#include "cad/shapes/MyShape.h"

#include <algorithm>
#include <cmath>

#include "cad/BitmapAdjust.h"
#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"
#include "toolkit/Rounding.h"

namespace dduv {

// ---------------------------------------------------------------- user data

bool TUserData::Add(const std::string& Name, const std::string& Value) {
    for (const auto& r : FData)
        if (r.Name == Name) return false;
    FData.push_back({Name, Value});
    return true;
}

void TUserData::Assign(const TPersistent& Source) {
    if (auto* src = dynamic_cast<const TUserData*>(&Source)) {
        FData = src->FData;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- lifecycle

// A new shape takes the control's current styles, sharing them with the shapes made before
// it with the same settings.
TMyShape::TMyShape(TDeDUV* AOwner)
    : FBrush(AOwner ? TStyleRef<TBrush>(AOwner->Brush()) : TStyleRef<TBrush>()),
      FFont(AOwner ? TStyleRef<TFont>(AOwner->Font()) : TStyleRef<TFont>()),
      FPen(AOwner ? TStyleRef<TPen>(AOwner->Pen()) : TStyleRef<TPen>()),
      FCAD(AOwner) {}

TMyShape::~TMyShape() {
    FChildren.clear();
    FLinkLines.clear();
    FPoints.clear();
    // The style objects must not call back into a half-destroyed shape.
    FPen.Silence();
    FBrush.Silence();
    FFont.Silence();
}

// ---------------------------------------------------------------- styles

TPen& TMyShape::Pen() {
    return FPen.Edit([this](TObject* Sender) { StyleChanged(Sender); });
}

TBrush& TMyShape::Brush() {
    return FBrush.Edit([this](TObject* Sender) { StyleChanged(Sender); });
}

TFont& TMyShape::Font() {
    return FFont.Edit([this](TObject*) { Changed(); });   // the label's size follows the font
}

// Each setter reports the change as the shape's own object would have reported its Assign.
void TMyShape::SetPen(const TPen& v) {
    if (!FPen.Take(v)) StyleChanged(nullptr);
}

void TMyShape::SetBrush(const TBrush& v) {
    if (!FBrush.Take(v)) StyleChanged(nullptr);
}

void TMyShape::SetFont(const TFont& v) {
    if (!FFont.Take(v)) Changed();
}

TUserData& TMyShape::UserData() {
    if (!FUserData) FUserData = std::make_unique<TUserData>();
    return *FUserData;
}

double TMyShape::Zoom() const { return FCAD ? FCAD->Zoom() : 1.0; }

void TMyShape::Changed() {
    if (FExtentCache.State == TExtentCache::Valid) FExtentCache.State = TExtentCache::Stale;
    if (FCAD) FCAD->ShapeChanged(this);
}

void TMyShape::ChangeName(const std::string& NewName) {
    TComponent::ChangeName(NewName);
    if (FCaption.empty()) FCaption = NewName;
}

// ---------------------------------------------------------------- points

void TMyShape::GetPoint(int Index, TMyPoint& P) const {
    P = ValidPointIndex(Index, FPoints) ? FPoints[static_cast<size_t>(Index)] : TMyPoint{};
}

namespace {
bool IsFinitePoint(const TMyPoint& P) { return std::isfinite(P.x) && std::isfinite(P.y); }
}  // namespace

bool TMyShape::HasFinitePoints() const {
    return std::all_of(FPoints.begin(), FPoints.end(), IsFinitePoint);
}

bool TMyShape::HasFiniteGeometry() const {
    return HasFinitePoints() && std::all_of(FLinkPoints.begin(), FLinkPoints.end(), IsFinitePoint) &&
           IsFinitePoint(FInfoPos) && IsFinitePoint(FRotateCentre) && std::isfinite(FAngle);
}

void TMyShape::GetZoomedPoint(int Index, TMyPoint& P) const {
    TMyPoint q;
    GetPoint(Index, q);
    ZoomMyPoint(q, P);
}

void TMyShape::SetZoomedPoint(int Index, const TMyPoint& P) {
    const Extended z = Zoom();
    FPoints[static_cast<size_t>(Index)] = {static_cast<float>(P.x / z), static_cast<float>(P.y / z)};
    Changed();
}

void TMyShape::AddZoomedPoint(const TMyPoint& P) {
    const Extended z = Zoom();
    AppendMyPoint({static_cast<float>(P.x / z), static_cast<float>(P.y / z)}, FPoints);
    Changed();
}

void TMyShape::MovePoint(int Index, Extended dx, Extended dy) {
    const Extended z = Zoom();
    TMyPoint& p = FPoints[static_cast<size_t>(Index)];
    p.x = static_cast<float>(p.x + dx / z);
    p.y = static_cast<float>(p.y + dy / z);
    Changed();
}

void TMyShape::GetLinkPoint(int Index, TMyPoint& P) const {
    P = ValidPointIndex(Index, FLinkPoints) ? FLinkPoints[static_cast<size_t>(Index)] : TMyPoint{};
}

void TMyShape::GetZoomedLinkPoint(int Index, TMyPoint& P) const {
    TMyPoint q;
    GetLinkPoint(Index, q);
    ZoomMyPoint(q, P);
}

void TMyShape::MoveLinkPoint(int Index, Extended dx, Extended dy) {
    const Extended z = Zoom();
    TMyPoint& p = FLinkPoints[static_cast<size_t>(Index)];
    p.x = static_cast<float>(p.x + dx / z);
    p.y = static_cast<float>(p.y + dy / z);
    Changed();
}

int TMyShape::AddLinkPoint(const TMyPoint& P) {
    FLinkPoints.push_back(P);
    Changed();   // the new mark is painted
    return LinkPointCount() - 1;
}

bool TMyShape::RemoveLinkPoint(int Index) {
    if (!ValidPointIndex(Index, FLinkPoints)) return false;
    DeleteMyPoint(Index, FLinkPoints.Edit());
    FLinkPoints.Trim();
    Changed();
    if (!FCAD) return true;
    if (FCAD->HighlightShape() == this) FCAD->ClearHotHighlight();
    for (int line : TMyShapeNo(FLinkLines))
        if (TMyShape* l = FCAD->ShapeAt(line); l && !l->DropLinkPoint(FIndex, Index)) RemoveLinkLine(this, line);
    return true;
}

void TMyShape::LinkPointsFollowBox(const TMyPoint (&Old)[4]) {
    if (PointCount() < 4 || FLinkPoints.empty()) return;
    // Each link point in the old box's own coordinates (s along 0->1, t along 0->3), then
    // placed at the same coordinates in the new box.
    const Extended ax = static_cast<Extended>(Old[1].x) - Old[0].x, ay = static_cast<Extended>(Old[1].y) - Old[0].y;
    const Extended bx = static_cast<Extended>(Old[3].x) - Old[0].x, by = static_cast<Extended>(Old[3].y) - Old[0].y;
    const Extended det = ax * by - ay * bx;
    if (det == 0 || !std::isfinite(det)) return;
    TMyPoint n0, n1, n3;
    GetPoint(0, n0);
    GetPoint(1, n1);
    GetPoint(3, n3);
    for (TMyPoint& q : FLinkPoints) {
        const Extended dx = static_cast<Extended>(q.x) - Old[0].x, dy = static_cast<Extended>(q.y) - Old[0].y;
        const Extended s = (dx * by - dy * bx) / det, t = (ax * dy - ay * dx) / det;
        q = {static_cast<float>(n0.x + s * (static_cast<Extended>(n1.x) - n0.x) + t * (static_cast<Extended>(n3.x) - n0.x)),
             static_cast<float>(n0.y + s * (static_cast<Extended>(n1.y) - n0.y) + t * (static_cast<Extended>(n3.y) - n0.y))};
    }
    Changed();
}

void TMyShape::ZoomMyPoint(const TMyPoint& P, TMyPoint& R) const {
    const Extended z = Zoom();
    R = {static_cast<float>(P.x * z), static_cast<float>(P.y * z)};
}

TPoint TMyShape::RoundedZoomedPoint(int Index) const {
    TMyPoint z;
    GetZoomedPoint(Index, z);
    return MyPointToPoint(z);
}

TPoint TMyShape::ShiftedZoomedPoint(int Index, int dx, int dy) const {
    TMyPoint z;
    GetZoomedPoint(Index, z);
    return {RoundToInt(static_cast<Extended>(z.x) + dx), RoundToInt(static_cast<Extended>(z.y) + dy)};
}

TArrPoint TMyShape::RoundedZoomedPoints() const { return ShiftedZoomedPoints(0, 0); }

// Each point as ShiftedZoomedPoint gives it, with the zoom read once for all of them: every
// polygon of every paint comes through here.
TArrPoint TMyShape::ShiftedZoomedPoints(int dx, int dy) const {
    const Extended z = Zoom();
    TArrPoint pts(FPoints.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const float x = static_cast<float>(FPoints[i].x * z), y = static_cast<float>(FPoints[i].y * z);
        pts[i] = {RoundToInt(static_cast<Extended>(x) + dx), RoundToInt(static_cast<Extended>(y) + dy)};
    }
    return pts;
}

TArrPoint TMyShape::RotatedZoomedPoints(const TMyPoint& Centre, float AAngle) const {
    TArrPoint pts(FPoints.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        TMyPoint z, r;
        GetZoomedPoint(static_cast<int>(i), z);
        RotateMyPoint(z, Centre, r, AAngle);
        pts[i] = MyPointToPoint(r);
    }
    return pts;
}

void TMyShape::OffsetBy(Extended dx, Extended dy) {
    auto shift = [dx, dy](TMyPoint& p) {
        p.x = static_cast<float>(p.x + dx);
        p.y = static_cast<float>(p.y + dy);
    };
    for (auto& p : FPoints) shift(p);
    for (auto& p : FLinkPoints) shift(p);
    shift(FInfoPos);
    Changed();
}

// ---------------------------------------------------------------- virtual operations

void TMyShape::MoveFromTo(const TPoint& FromPt, const TPoint& ToPt) {
    MoveBy(static_cast<double>(ToPt.X) - FromPt.X, static_cast<double>(ToPt.Y) - FromPt.Y);
}

void TMyShape::MoveBy(double dx, double dy) {
    if (dx == 0 && dy == 0) return;
    for (int i = 0; i < PointCount(); ++i) MovePoint(i, dx, dy);
    for (int i = 0; i < LinkPointCount(); ++i) MoveLinkPoint(i, dx, dy);
    const Extended z = Zoom();
    FRotateCentre.x = static_cast<float>(FRotateCentre.x + dx / z);
    FRotateCentre.y = static_cast<float>(FRotateCentre.y + dy / z);
    FInfoPos.x = static_cast<float>(FInfoPos.x + dx / z);
    FInfoPos.y = static_cast<float>(FInfoPos.y + dy / z);
    Changed();
}

void TMyShape::DrawDragOutline(TCanvas&, const TPoint&, const TPoint&) {}

void TMyShape::AfterCreate(const TPoint&, const TPoint&) {
    GetBoundsCentre(FRotateCentre);
    TMyPoint br;
    GetBottomRight(br);
    FInfoPos = {FRotateCentre.x, static_cast<float>(static_cast<Extended>(br.y) + 10)};
    Changed();
}

void TMyShape::DrawHotPoints(TCanvas&) {}
void TMyShape::DrawCreating(TCanvas&, const TPoint&, const TPoint&) {}
void TMyShape::UpdateMeasureInfo(std::string&) {}

void TMyShape::GetMeasureText(const TPoint& P1, const TPoint& P2, std::string& S) {
    const Extended dx = static_cast<Extended>(P2.X) - P1.X;
    const Extended dy = static_cast<Extended>(P2.Y) - P1.Y;
    S = FCAD ? FCAD->LengthText(std::sqrt(dx * dx + dy * dy)) : std::string();
}

TCursor TMyShape::CursorAt(int, int) { return crDefault; }
int TMyShape::HotPointAt(const TPoint&) { return -1; }
bool TMyShape::ContainsPoint(TCanvas&, const TPoint&) { return false; }
bool TMyShape::CreationComplete(TMouseButton, const TPoint&) { return false; }

void TMyShape::Rotate(const TMyPoint& Centre, double AAngle) {
    if (PointCount() == 0) return;
    const float a = static_cast<float>(AAngle);
    for (auto& p : FPoints) RotateMyPoint(p, Centre, p, a);
    for (auto& p : FLinkPoints) RotateMyPoint(p, Centre, p, a);
    RotateMyPoint(FInfoPos, Centre, FInfoPos, a);
    FAngle = static_cast<float>(static_cast<Extended>(FAngle) + AAngle);
    NormalizeAngle(FAngle);
    Changed();
}

void TMyShape::DrawRotating(TCanvas&, const TMyPoint&, Extended) {}

void TMyShape::MoveHotPoint(const TMyPoint&, const TMyPoint&) {
    if (!InGroup() && FCAD) FCAD->RecordAction({this}, "ACT_CHANGE");
}

void TMyShape::DrawResizing(TCanvas&, const TPoint&, const TPoint&) {}

void TMyShape::AddPoint(const TPoint& Pt) { AddZoomedPoint(PointToMyPoint(Pt)); }

void TMyShape::CopyFrom(const TMyShape& Source, bool WithRelations) {
    SetTag(Source.FTag);
    SetCaption(Source.FCaption);
    FShapeNo = Source.FShapeNo;
    FLayerId = Source.FLayerId;
    FHotIndex = -1;
    if (Source.FGradientBitmap) {
        if (!FGradientBitmap) FGradientBitmap = std::make_unique<TBitmap>();
        FGradientBitmap->Assign(*Source.FGradientBitmap);
    } else {
        FGradientBitmap.reset();
    }
    FColorBegin = Source.FColorBegin;
    FColorEnd = Source.FColorEnd;
    FGradientStyle = Source.FGradientStyle;
    FIsFlipHorz = Source.FIsFlipHorz;
    FIsFlipVert = Source.FIsFlipVert;
    FLocked = Source.FLocked;
    SetInfo(Source.FInfo);
    TakeStyles(Source);
    FPoints = Source.FPoints;
    FLinkPoints = Source.FLinkPoints;
    if (WithRelations) {
        FIndex = Source.FIndex;
        FChildren = Source.FChildren;
        FLinkLines = Source.FLinkLines;
        FParent = Source.FParent;
    }
    FAngle = Source.FAngle;
    if (!FPoints.empty()) GetBoundsCentre(FRotateCentre);
    FInfoPos = Source.FInfoPos;
    if (Source.FUserData)
        UserData().Assign(*Source.FUserData);
    else
        FUserData.reset();
    Changed();
}

void TMyShape::AssignShape(const TMyShape& Source) {
    if (&Source == this) return;
    CopyFrom(Source, true);
}

void TMyShape::AssignDetached(const TMyShape& Source) {
    if (&Source == this) return;
    CopyFrom(Source, false);
}

void TMyShape::Draw(TCanvas& Canvas) { DrawInfo(Canvas); }

TMyShape* TMyShape::OutermostShape() {
    TMyShape* top = (InGroup() && FCAD) ? FCAD->TopGroupOf(this) : this;
    return top ? top : this;
}

TMyPoint TMyShape::OuterRotateCentre() {
    TMyPoint c;
    OutermostShape()->GetRotateCentre(c);
    return c;
}

void TMyShape::FlipHorz(const TMyPoint& c) {
    auto mirror = [&c](TMyPoint& p) { p.x = static_cast<float>(static_cast<Extended>(c.x) - (static_cast<Extended>(p.x) - c.x)); };
    for (auto& p : FPoints) mirror(p);
    for (auto& p : FLinkPoints) mirror(p);
    if (FAngle != 0) FAngle = static_cast<float>(kPi - FAngle);
    FIsFlipHorz = !FIsFlipHorz;
    Changed();   // the control repaints once its flip of the whole tree is done
}

void TMyShape::FlipVert(const TMyPoint& c) {
    auto mirror = [&c](TMyPoint& p) { p.y = static_cast<float>(static_cast<Extended>(c.y) - (static_cast<Extended>(p.y) - c.y)); };
    for (auto& p : FPoints) mirror(p);
    for (auto& p : FLinkPoints) mirror(p);
    if (FAngle != 0) FAngle = -FAngle;
    FIsFlipVert = !FIsFlipVert;
    Changed();   // the control repaints once its flip of the whole tree is done
}

void TMyShape::GetRotateCentre(TMyPoint& C) { C = FRotateCentre; }
void TMyShape::GetRotateCentreZoomed(TMyPoint& C) { ZoomMyPoint(FRotateCentre, C); }

// ---------------------------------------------------------------- bounds

static TMyRect PointsBounds(const TArrMyPoint& pts) {
    TMyRect r;
    if (!pts.empty()) MyPointsBounds(pts, r);
    return r;
}

void TMyShape::GetTopLeft(TMyPoint& P) const {
    const TMyRect r = PointsBounds(FPoints);
    P = {r.Left, r.Top};
}
void TMyShape::GetTopRight(TMyPoint& P) const {
    const TMyRect r = PointsBounds(FPoints);
    P = {r.Right, r.Top};
}
void TMyShape::GetBottomLeft(TMyPoint& P) const {
    const TMyRect r = PointsBounds(FPoints);
    P = {r.Left, r.Bottom};
}
void TMyShape::GetBottomRight(TMyPoint& P) const {
    const TMyRect r = PointsBounds(FPoints);
    P = {r.Right, r.Bottom};
}
float TMyShape::GetWidth() const {
    const TMyRect r = PointsBounds(FPoints);
    return static_cast<float>(static_cast<Extended>(r.Right) - r.Left);
}
float TMyShape::GetHeight() const {
    const TMyRect r = PointsBounds(FPoints);
    return static_cast<float>(static_cast<Extended>(r.Bottom) - r.Top);
}

void TMyShape::GetBoundsCentre(TMyPoint& C) const {
    const TMyRect r = PointsBounds(FPoints);
    C.x = static_cast<float>((static_cast<Extended>(r.Right) - r.Left) / 2 + r.Left);
    C.y = static_cast<float>((static_cast<Extended>(r.Bottom) - r.Top) / 2 + r.Top);
}

// The bounding box of the points turned back by -Angle about the rotation centre.
static TMyRect UnrotatedBounds(const TMyShape& S) {
    TArrMyPoint pts(S.Points().size());
    for (size_t i = 0; i < pts.size(); ++i) RotateMyPoint(S.Points()[i], S.RotateCentre(), pts[i], -S.Angle());
    return PointsBounds(pts);
}

float TMyShape::GetUnrotatedWidth() const {
    const TMyRect r = UnrotatedBounds(*this);
    return static_cast<float>(RoundToInt(static_cast<Extended>(r.Right) - r.Left));
}

float TMyShape::GetUnrotatedHeight() const {
    const TMyRect r = UnrotatedBounds(*this);
    return static_cast<float>(RoundToInt(static_cast<Extended>(r.Bottom) - r.Top));
}

void TMyShape::ScaleInFrame(const TMyPoint& Origin, const TMyPoint& Centre, double sx, double sy) {
    float a = FAngle;
    ReduceQuarterTurn(a);
    ScaleInFrame(Origin, Centre, sx, sy, a);
}

void TMyShape::ScaleInFrame(const TMyPoint& Origin, const TMyPoint& Centre, double sx, double sy, float FrameAngle) {
    const float a = FrameAngle;
    auto scale = [&](TMyPoint& p) {
        TMyPoint q;
        RotateMyPoint(p, Centre, q, -a);
        q.x = static_cast<float>(Origin.x + sx * (static_cast<Extended>(q.x) - Origin.x));
        q.y = static_cast<float>(Origin.y + sy * (static_cast<Extended>(q.y) - Origin.y));
        RotateMyPoint(q, Centre, p, a);
    };
    for (auto& p : FLinkPoints) scale(p);
    for (auto& p : FPoints) scale(p);
    scale(FInfoPos);
    GetBoundsCentre(FRotateCentre);
    Changed();
}

// ---------------------------------------------------------------- relations

void TMyShape::AddLinkLine(int Index) {
    if (FCAD) FCAD->ShapeWillChange(this);
    if (std::find(FLinkLines.begin(), FLinkLines.end(), Index) == FLinkLines.end()) FLinkLines.push_back(Index);
}

void TMyShape::RemoveLinkLine(TMyShape* Shape, int Index) {
    if (!Shape || Index < 0) return;
    if (Shape->FCAD) Shape->FCAD->ShapeWillChange(Shape);
    if (Shape->FLinkLines.empty()) return;
    auto& l = Shape->FLinkLines.Edit();
    auto it = std::find(l.rbegin(), l.rend(), Index);
    if (it != l.rend()) l.erase(std::next(it).base());
    Shape->FLinkLines.Trim();
}

void TMyShape::RemapPositions(const TPositionMap& Map) {
    // Entries for a shape that leaves are dropped: kept, they would name whichever shape
    // took the position (a kept locked member would join a stranger's group, a group could
    // end up listing itself as a member and loop).
    const auto followAll = [&Map](TOnDemand<TMyShapeNo>& Positions) {
        if (Positions.empty()) return;
        TMyShapeNo& List = Positions.Edit();
        List.erase(std::remove_if(List.begin(), List.end(), [&Map](int v) { return Map.Leaves(v); }), List.end());
        for (auto& v : List) v = Map.NewPosition(v);
        Positions.Trim();
    };
    FParent = Map.NewPosition(FParent);
    followAll(FChildren);
    followAll(FLinkLines);
}

// The style reaches members of members too. The whole tree is walked here, each member
// once, with propagation held while the members' own setters run: letting each member
// pass the style on in turn would recurse once per level and never end on a member list
// that leads back into the group.
void TMyShape::TakeStyles(const TMyShape& Source) {
    if (!FPen.Take(Source.FPen)) StyleChanged(nullptr);
    if (!FBrush.Take(Source.FBrush)) StyleChanged(nullptr);
    if (!FFont.Take(Source.FFont)) Changed();
}

void TMyShape::StyleChanged(TObject*) {
    Changed();   // a wider pen paints further out
    if (!FCAD || FCAD->KeepMemberStyles() || FChildren.empty()) return;
    const TFlagHold hold = FCAD->HoldMemberStyles();
    WalkShapeTree(*FCAD, *this, TTreeOrder::ShapeFirst, [this](TMyShape& m) {
        if (&m == this) return;
        m.TakeStyles(*this);
        m.SetColorBegin(FColorBegin);
        m.SetColorEnd(FColorEnd);
        m.SetGradientStyle(FGradientStyle);
    });
}

// ---------------------------------------------------------------- handles

bool InHotSquare(const TPoint& Handle, const TPoint& Pt, int H) {
    // In 64 bits: a handle of a far shape sits at the very ends of the integers.
    const long long x = Handle.X, y = Handle.Y;
    return x - H <= Pt.X && Pt.X < x + H && y - H <= Pt.Y && Pt.Y < y + H;
}

int TMyShape::HotPointAtPositions(const TPoint& Pt, const TArrMyPoint& ZoomedHandles) {
    const int h = FCAD ? FCAD->HotSize() : 4;
    FHotIndex = -1;
    for (size_t k = 0; k < ZoomedHandles.size(); ++k)
        if (InHotSquare(MyPointToPoint(ZoomedHandles[k]), Pt, h)) FHotIndex = static_cast<int>(k);
    return FHotIndex;
}

int TMyShape::HotPointAtPoints(const TPoint& Pt) {
    TArrMyPoint zoomed(FPoints.size());
    for (size_t i = 0; i < zoomed.size(); ++i) ZoomMyPoint(FPoints[i], zoomed[i]);
    return HotPointAtPositions(Pt, zoomed);
}

bool TMyShape::InfoHandleAt(const TPoint& Pt) const {
    TMyPoint z;
    ZoomMyPoint(FInfoPos, z);
    return InHotSquare(MyPointToPoint(z), Pt, FCAD ? FCAD->HotSize() : 4);
}

// Link points are hit within a fixed 5 pixels whatever the zoom and handle size.
constexpr int kLinkPointTolerance = 5;

int TMyShape::LinkPointAt(const TMyPoint& P) {
    const TPoint pt = MyPointToPoint(P);
    int hit = -1;
    for (int i = 0; i < LinkPointCount() && hit < 0; ++i) {
        TMyPoint z;
        GetZoomedLinkPoint(i, z);
        if (InHotSquare(MyPointToPoint(z), pt, kLinkPointTolerance)) hit = i;
    }
    if (FCAD) FCAD->HighlightLinkPoint(this, hit);
    return hit;
}

// ---------------------------------------------------------------- properties

void TMyShape::SetAngle(float a) {
    if (PointCount() == 0) {
        FAngle = a;
        return;
    }
    if (!FCAD) {
        if (!FLocked) Rotate(FRotateCentre, a);
        return;
    }
    // Members turn about their outermost group's centre, like flips.
    FCAD->RotateTree(this, OuterRotateCentre(), a);
}

void TMyShape::RenderMirroredGradient() {
    UpdateGradientBitmap();
    if (FGradientStyle != gsNone && FGradientBitmap) MirrorBitmap(*FGradientBitmap, FIsFlipHorz, FIsFlipVert);
}

// The picture exists only while the shape has a gradient.
void TMyShape::UpdateGradientBitmap() {
    if (FGradientStyle == gsNone) {
        FGradientBitmap.reset();
        return;
    }
    if (!FGradientBitmap) FGradientBitmap = std::make_unique<TBitmap>();
    PaintGradient(FGradientStyle, FColorBegin, FColorEnd, *FGradientBitmap);
}

void TMyShape::SetColorBegin(TColor v) {
    if (v == FColorBegin) return;
    FColorBegin = v;
    RenderMirroredGradient();
    StyleChanged(this);
    if (FCAD) FCAD->Invalidate();
}

void TMyShape::SetColorEnd(TColor v) {
    if (v == FColorEnd) return;
    FColorEnd = v;
    RenderMirroredGradient();
    StyleChanged(this);
    if (FCAD) FCAD->Invalidate();
}

void TMyShape::SetGradientStyle(TGradientStyle v) {
    if (v == FGradientStyle) return;
    FGradientStyle = v;
    StyleChanged(this);
    RenderMirroredGradient();
    if (FCAD) FCAD->Invalidate();
}

void TMyShape::SetIsFlipHorz(bool) {
    if (FCAD) FCAD->FlipShapeHorz(this);
    else FlipHorz();
    RenderMirroredGradient();
}

void TMyShape::SetIsFlipVert(bool) {
    if (FCAD) FCAD->FlipShapeVert(this);
    else FlipVert();
    RenderMirroredGradient();
}

void TMyShape::SetLocked(bool v) {
    if (v == FLocked) return;
    if (FCAD) {
        FCAD->SetLockedTree(this, v);
        FCAD->Invalidate();
    } else {
        FLocked = v;
    }
}

// ---------------------------------------------------------------- extent

namespace {

// Pixel coordinates saturate here: far enough out for any control, and sums stay in range.
constexpr Extended kFarPixel = 1 << 30;

int SaturatedPixel(Extended V) { return static_cast<int>(std::clamp(V, -kFarPixel, kFarPixel)); }

}  // namespace

void TPixelExtent::AddRect(const TRect& R) {
    if (Unbounded || R.Left >= R.Right || R.Top >= R.Bottom) return;
    if (Empty) {
        Box = R;
        Empty = false;
        return;
    }
    Box = {std::min(Box.Left, R.Left), std::min(Box.Top, R.Top), std::max(Box.Right, R.Right),
           std::max(Box.Bottom, R.Bottom)};
}

void TPixelExtent::AddPoint(Extended X, Extended Y, Extended Margin) {
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Margin)) {
        SetUnbounded();   // a point nobody can place may be drawn anywhere
        return;
    }
    // Drawing rounds the point to the nearest pixel, half a pixel either way at most.
    const Extended reach = Margin + 0.5L;
    AddRect({SaturatedPixel(std::floor(X - reach)), SaturatedPixel(std::floor(Y - reach)),
             SaturatedPixel(std::ceil(X + reach) + 1), SaturatedPixel(std::ceil(Y + reach) + 1)});
}

void TPixelExtent::Add(const TPixelExtent& Other) {
    if (Other.Unbounded) SetUnbounded();
    else if (!Other.Empty) AddRect(Other.Box);
}

bool TMyShape::GetZoomedExtent(TCanvas&, TPixelExtent&) { return false; }

Extended TMyShape::PenAndHandleMargin() const {
    const int hot = FCAD ? FCAD->HotSize() : 4;
    // A geometric pen reaches half its width out, a square cap half the diagonal.
    return std::max<Extended>(std::max(FPen->Width(), 1), hot) + 2;
}

void TMyShape::AddPointsExtent(TPixelExtent& Extent, Extended Margin, int Count) const {
    const Extended z = Zoom();
    const size_t n = Count < 0 ? FPoints.size() : std::min(FPoints.size(), static_cast<size_t>(Count));
    if (n == 0) return;
    if (!(Margin >= 0)) {
        for (size_t i = 0; i < n; ++i) Extent.AddPoint(FPoints[i].x * z, FPoints[i].y * z, Margin);
        return;
    }
    // Each point adds the pixels within its reach, and rounding outwards keeps the order of
    // the coordinates: the union is what the outermost coordinates reach, so two points
    // measure the box (the pixel rounding is the costly part of measuring).
    Extended left = FPoints[0].x * z, top = FPoints[0].y * z, right = left, bottom = top;
    for (size_t i = 0; i < n; ++i) {
        const Extended x = FPoints[i].x * z, y = FPoints[i].y * z;
        if (!std::isfinite(x) || !std::isfinite(y)) return Extent.AddPoint(x, y, Margin);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    Extent.AddPoint(left, top, Margin);
    Extent.AddPoint(right, bottom, Margin);
}

void TMyShape::AddCommonExtent(TCanvas& Canvas, TPixelExtent& Extent) {
    const Extended z = Zoom();
    const Extended ix = FInfoPos.x * z, iy = FInfoPos.y * z;
    if (!FInfo.empty()) {
        // The Info handle: a diamond of the handle size about the label position.
        Extent.AddPoint(ix, iy, (FCAD ? FCAD->HotSize() : 4) + 2);
        if (FCaptionShow) {
            // The label is centred on its position in the measured extent; it is drawn in the
            // shape's own style (bold is wider than the measure) and glyphs may overhang, so
            // the box is grown by a generous share of the text height and width.
            TSize ext;
            MeasureRotatedText(Canvas, FInfo, *FFont, 0, z, ext);
            const Extended mx = ext.cx / 4.0L + ext.cy + 2, my = ext.cy / 2.0L + 2;
            const Extended x = RoundToInt(RoundToInt(z * FInfoPos.x) - ext.cx / 2.0L);
            const Extended y = RoundToInt(RoundToInt(z * FInfoPos.y) - ext.cy / 2.0L);
            Extent.AddPoint(x - mx, y - my, 0);
            Extent.AddPoint(x + ext.cx + mx, y + ext.cy + my, 0);
        }
    }
    // Link-point marks: crosses reaching 2.5 pixels out.
    for (const TMyPoint& p : FLinkPoints) Extent.AddPoint(p.x * z, p.y * z, 4);
}

}  // namespace dduv
