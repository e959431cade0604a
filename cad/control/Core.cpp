// TDeDUV core: construction and destruction, published property setters,
// page sizing, the shape list queries, shape creation and layers.
#include <algorithm>
#include <cmath>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/control/Overlay.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/ShapeFactory.h"
#include "toolkit/Environment.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

TColor gSharedHotColor = clLime;

struct PageSize {
    unsigned Width, Height;
};
// Millimetres of each page style, portrait.
constexpr PageSize kPageSizes[] = {
    {841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297}, {148, 210}, {353, 500}, {257, 364}, {182, 257},
};

}  // namespace

TColor SharedHotColor() { return gSharedHotColor; }

// ---------------------------------------------------------------- lifecycle

// The defaults of every property are the fields' initialisers (the drawing settings' in
// TDrawingSettings); what is left here makes the objects and the first layer, and sizes the
// control for the default page.
TDeDUV::TDeDUV(TComponent* AOwner) : TGraphicControl(AOwner) {
    FShapeIndex = std::make_unique<TShapeIndex>(*this);
    FVersion = "XP.a";
    FReadVersion = "XP.4";
    FBuffer = std::make_unique<TBitmap>();
    AddLayer("Layer0", true);
    SetShapeTool(SpSelecting);
    SetPageStyle(A4);
}

TDeDUV::~TDeDUV() {
    FreeAllShapes();
    ClearJournal();
    FUndoRedoSize = 0;
    DeleteAllLayers();
    // OnDeleteLayer handlers ran above: what they added (shapes, journal entries) goes too.
    FreeAllShapes();
    ClearJournal();
    SetLabelXY(nullptr);
    SetLabelValue(nullptr);
}

void TDeDUV::FreeAllShapes() {
    FSelection.clear();
    FCurrentShape = nullptr;
    FSelectedChild = nullptr;
    FShapeUnderMouse = nullptr;
    FHighlightShape = nullptr;
    FShapes.TakeAll();   // freed here, with the list already empty
}

// ---------------------------------------------------------------- properties

void TDeDUV::SetBkBitmap(const TBitmap& v) {
    FSettings.BkBitmap.Assign(v);
    Invalidate();
}

void TDeDUV::SetColorOfBackGround(TColor v) {
    if (v == FSettings.ColorOfBackGround) return;
    FSettings.ColorOfBackGround = v;
    Invalidate();
}

void TDeDUV::SetColorOfHot(TColor v) {
    FColorOfHot = v;
    gSharedHotColor = v;
}

void TDeDUV::SetGridOperation(const TGridObject& v) { FSettings.GridOperation.Assign(v); }

void TDeDUV::SetLabel(TLabel*& Field, TLabel* v) {
    if (Field == v) return;
    TLabel* old = Field;
    Field = v;
    // Keep the free notification while the other label property still names the old label.
    if (old && old != FLabelXY && old != FLabelValue) old->RemoveFreeNotification(this);
    if (v) v->FreeNotification(this);
}

void TDeDUV::SetLabelValue(TLabel* v) { SetLabel(FLabelValue, v); }
void TDeDUV::SetLabelXY(TLabel* v) { SetLabel(FLabelXY, v); }

void TDeDUV::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FLabelXY) FLabelXY = nullptr;
    if (AComponent == FLabelValue) FLabelValue = nullptr;
}

void TDeDUV::SetOperateAllLayer(bool v) {
    if (v == FOperateAllLayer) return;
    FOperateAllLayer = v;
    ClearSelection();
    Invalidate();
}

void TDeDUV::SetShapeTool(TDrawTool v) {
    FShapeTool = v;
    // A shape under construction never joined the list: a new tool drops it.
    DropShapeUnderConstruction();
    switch (v) {
        case SpSelecting: FMouseAction = maSelecting; break;
        case SpRotateSelecting: FMouseAction = maRotateSelecting; break;
        case SpPolylinePolygonPointRemoving: FMouseAction = maRemovingPoint; break;
        case SpPolylinePolygonPointAdding: FMouseAction = maAddingPoint; break;
        case SpClose: FMouseAction = maNone; break;
        default:   // SpLinkLine and SpLine .. SpElliArc draw shapes
            FMouseAction = maCreating;
            FCurrentShape = nullptr;
            ClearHotHighlight();
            break;
    }
    Invalidate();
}

void TDeDUV::SetSnapPixels(unsigned char v) {
    if (v < FSettings.GridOperation.GridWidth() && v < FSettings.GridOperation.GridHeight()) FSnapPixels = v;
}

void TDeDUV::CMMouseEnter() {
    FireEvent(OnMouseEnter, this);
}

void TDeDUV::CMMouseLeave() {
    FireEvent(OnMouseLeave, this);
}

// ---------------------------------------------------------------- page sizing

int TDeDUV::PixelsFromMillimetres(unsigned mm) const {
    return RoundToInt(static_cast<Extended>(mm) * FSettings.Zoom * Screen().PixelsPerInch() / 25.4L);
}

// The control's size from the page size, height first. FBusy keeps Resize from recomputing
// the page from the new pixel size.
void TDeDUV::ApplyPageSize() {
    const TFlagHold busy(FBusy);
    SetHeight(PixelsFromMillimetres(FSettings.PageHeight));
    SetWidth(PixelsFromMillimetres(FSettings.PageWidth));
}

bool TDeDUV::PageFits(unsigned AWidth, unsigned AHeight, double AZoom) {
    if (!TDrawingSettings::ZoomAllowed(AZoom)) return false;
    const long double pixelsPerMm = static_cast<long double>(AZoom) * Screen().PixelsPerInch() / 25.4L;
    const long double across = AWidth * pixelsPerMm, down = AHeight * pixelsPerMm;
    return across <= kMaxPageSide && down <= kMaxPageSide;
}

// The page and zoom together, or nothing: a page that cannot be shown, or whose surface
// cannot be had, leaves the control as it was (a side already grown shrinks back). Only the
// sides whose size changes are set (both with BothSides): while Resize takes the page from a
// size the host gave, the other side still has the host's size, not the page's.
bool TDeDUV::ChangePage(unsigned AWidth, unsigned AHeight, double AZoom, bool BothSides) {
    if (!PageFits(AWidth, AHeight, AZoom)) return false;
    const unsigned width = FSettings.PageWidth, height = FSettings.PageHeight;
    const double zoom = FSettings.Zoom;
    const bool across = BothSides || AWidth != width || AZoom != zoom;
    const bool down = BothSides || AHeight != height || AZoom != zoom;
    FSettings.PageWidth = AWidth;
    FSettings.PageHeight = AHeight;
    FSettings.Zoom = AZoom;
    const int oldWidth = Width(), oldHeight = Height();
    try {
        const TFlagHold busy(FBusy);
        if (down) SetHeight(PixelsFromMillimetres(FSettings.PageHeight));
        if (across) SetWidth(PixelsFromMillimetres(FSettings.PageWidth));
    } catch (const std::exception&) {
        FSettings.PageWidth = width;
        FSettings.PageHeight = height;
        FSettings.Zoom = zoom;
        const TFlagHold busy(FBusy);
        SetHeight(oldHeight);
        SetWidth(oldWidth);
        return false;
    }
    return true;
}

bool TDeDUV::SetPageStyle(TPageStyle v) {
    unsigned width = FSettings.PageWidth, height = FSettings.PageHeight;
    if (v != CustomerPage) {
        width = kPageSizes[v].Width;
        height = kPageSizes[v].Height;
    }
    if (FSettings.PageOrientation == poLandscape) std::swap(width, height);
    if (!ChangePage(width, height, FSettings.Zoom, true)) return false;
    FSettings.PageStyle = v;
    return true;
}

bool TDeDUV::SetPageOrientation(TPrinterOrientation v) {
    if (v == FSettings.PageOrientation) return true;
    const TPrinterOrientation previous = FSettings.PageOrientation;
    FSettings.PageOrientation = v;
    if (SetPageStyle(FSettings.PageStyle)) return true;
    FSettings.PageOrientation = previous;
    return false;
}

bool TDeDUV::SetPageWidth(unsigned v) {
    if (!ChangePage(v, FSettings.PageHeight, FSettings.Zoom)) return false;
    FSettings.PageStyle = PageStyleOfSize(FSettings.PageWidth, FSettings.PageHeight);
    return true;
}

bool TDeDUV::SetPageHeight(unsigned v) {
    if (!ChangePage(FSettings.PageWidth, v, FSettings.Zoom)) return false;
    FSettings.PageStyle = PageStyleOfSize(FSettings.PageWidth, FSettings.PageHeight);
    return true;
}

TPageStyle TDeDUV::PageStyleOfSize(unsigned AWidth, unsigned AHeight) const {
    if (FSettings.PageOrientation == poLandscape) std::swap(AWidth, AHeight);
    for (int s = A0; s <= B5; ++s)
        if (kPageSizes[s].Width == AWidth && kPageSizes[s].Height == AHeight) return static_cast<TPageStyle>(s);
    return CustomerPage;
}

void TDeDUV::Resize() {
    if (FBusy) return;
    TGraphicControl::Resize();
    // Pixels times 25.4 over (pixels per inch times zoom), in that order: dividing by a
    // folded pixels-per-millimetre factor lands a size that is exactly half a millimetre
    // (360 pixels at 144 pixels per inch) on the wrong side of the rounding.
    const Extended pixelsPerInch = static_cast<Extended>(Screen().PixelsPerInch()) * FSettings.Zoom;
    SetPageHeight(static_cast<unsigned>(std::max(0, RoundToInt(Height() * 25.4L / pixelsPerInch))));
    SetPageWidth(static_cast<unsigned>(std::max(0, RoundToInt(Width() * 25.4L / pixelsPerInch))));
    FSettings.PageStyle = PageStyleOfSize(FSettings.PageWidth, FSettings.PageHeight);
}

bool TDeDUV::SetZoom(double v) {
    // Every stored point is a mouse point divided by the zoom: a zoom that is not a positive
    // number would divide by zero or flip the drawing, so it is refused, and so is one whose
    // page would be too large to draw (the loader would refuse the drawing saved at it).
    return ChangePage(FSettings.PageWidth, FSettings.PageHeight, v, true);
}

// ---------------------------------------------------------------- change notification

void TDeDUV::ShapeChanged(TMyShape* AShape) {
    if (!AShape) return;
    if (FShapeIndex) FShapeIndex->ShapeChanged(*AShape);
    NoteChanged(AShape);
    // The router's obstacles are the combines: a change of one, or of a member that may be in
    // one, changes them; a link line or a shape outside every group (the dragged shape its
    // lines are routed from) does not.
    if (!AShape->IsLinkLine() && (AShape->InGroup() || IsCombine(AShape))) ++FObstacleRevision;
}

void TDeDUV::SetBoundsKeepingPage(int ALeft, int ATop, int AWidth, int AHeight) {
    const TFlagHold busy(FBusy);   // Resize leaves the page alone while busy
    SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TDeDUV::ShapeListChanged() {
    MakeWaitingJournalCopies();   // from shapes that may be about to be freed
    if (FShapeIndex) FShapeIndex->ListChanged();
    ++FObstacleRevision;
    ++FListRevision;
}

// ---------------------------------------------------------------- shape list

TMyShape* TDeDUV::ShapeAt(int AIndex) const {
    return FShapes.At(AIndex);
}

void TDeDUV::RemapShapes(const TPositionMap& Map, std::vector<std::pair<int, std::unique_ptr<TMyShape>>> Inserted) {
    std::vector<std::unique_ptr<TMyShape>> gone;
    NoteRemap(Map);
    if (!FShapes.Remap(Map, FShapeUnderConstruction.get(), gone, std::move(Inserted))) {
        KeepLeftShapes(gone);   // nothing left: a step that meant to keep shapes cannot be taken back
        return;
    }
    // Forgotten before they are freed (when gone goes out of scope).
    if (!FSelection.empty() && !gone.empty()) {
        std::unordered_set<const TMyShape*> leaving;
        for (const auto& g : gone) leaving.insert(g.get());
        if (leaving.count(FCurrentShape) && IndexInSelection(FCurrentShape) >= 0) FCurrentShape = nullptr;
        std::erase_if(FSelection, [&leaving](const TMyShape* s) { return leaving.count(s) != 0; });
    }
    for (const auto& g : gone) {
        TMyShape* p = g.get();
        if (FShapeUnderMouse == p) FShapeUnderMouse = nullptr;
        if (FHighlightShape == p) ClearHotHighlight();
        if (FSelectedChild == p) FSelectedChild = nullptr;
        RemoveFromSelection(p);
        if (FCurrentShape == p) FCurrentShape = nullptr;
    }
    // What the undo step being made keeps is not freed.
    KeepLeftShapes(gone);
}

TMyShape* TDeDUV::FindShapeByNo(int AShapeNo) const {
    if (AShapeNo < 0 || AShapeNo >= FNextShapeNo) return nullptr;
    return FShapes.FindByNo(AShapeNo);
}

int TDeDUV::IndexOfShapeNo(int AShapeNo) const {
    const TMyShape* s = FindShapeByNo(AShapeNo);
    return s ? s->FIndex : -1;
}

TMyShape* TDeDUV::FindShapeByName(const std::string& AName) const {
    for (TMyShape* s : FShapes)
        if (s->Name() == AName) return s;
    return nullptr;
}

TMyShape* TDeDUV::TopGroupOf(TMyShape* AShape) const {
    return OutermostGroup(*this, AShape);
}

THeldShape TDeDUV::Hold(const TMyShape* AShape) {
    return AShape ? THeldShape{AShape->FShapeNo, AShape->FIndex} : THeldShape{};
}

TMyShape* TDeDUV::Refind(const THeldShape& AHeld) const {
    if (TMyShape* s = ShapeAt(AHeld.Index); s && s->FShapeNo == AHeld.ShapeNo) return s;
    return FindShapeByNo(AHeld.ShapeNo);
}

bool TDeDUV::InShapeList(const TMyShape* AShape) const {
    return AShape && std::find(FShapes.begin(), FShapes.end(), AShape) != FShapes.end();
}

TMyShape* TDeDUV::NextTopLevelShape(int AIndex) const {
    for (int i = std::max(AIndex + 1, 0); i < ShapeCount(); ++i)
        if (FShapes[static_cast<size_t>(i)]->FParent == -1) return FShapes[static_cast<size_t>(i)];
    return nullptr;
}

// ---------------------------------------------------------------- creating shapes

// Number of points AddShapeByCode accepts for a tool; false for tools it refuses.
static bool PointCountFits(TDrawTool ATool, size_t n) {
    switch (ATool) {
        case SpLine: case SpRuleLine: return n == 2;
        case SpPolyLine: case SpPolygon: return n >= 2;
        case SpRectangle: case SpEllipse: case SpText: return n == 4;
        case SpPolyBezier: return n % 3 == 1;
        case SpElliArc: return n == 3;
        default: return false;
    }
}

int TDeDUV::AddShapeByCode(TDeDUV* AOwner, TDrawTool ATool, const std::string& AName,
                           const std::vector<TMyPoint>& APoints, Extended AAngle, const std::string& AInfo) {
    const TUndoStepScope step(*this, "Add");
    if (!PointCountFits(ATool, APoints.size())) return -1;
    // A NaN or infinite number places nothing anywhere: refused like a wrong point count.
    const auto finite = [](const TMyPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    if (!std::all_of(APoints.begin(), APoints.end(), finite) || !std::isfinite(AAngle)) return -1;
    std::unique_ptr<TMyShape> shape = CreateShapeOfTool(ATool, AOwner ? AOwner : this);
    if (!shape) return -1;   // a kind that is not built yet
    if (ATool == SpText) shape->SetInfo(AInfo);
    for (const TMyPoint& p : APoints) shape->AddZoomedPoint(p);
    shape->FLinkPoints.clear();
    if (ATool == SpPolygon) shape->AddZoomedPoint(APoints[0]);
    if (FAutoLinkPoints) AddSideLinkPoints(shape.get());   // before the angle: they turn with it
    shape->SetName(AName);   // raises EComponentError for an invalid name; the shape is then dropped
    shape->FShapeNo = FNextShapeNo;
    // Rotation centre and label place as a shape drawn with the mouse gets them, so that the
    // angle, and later turns and flips, go about the shape's own centre.
    shape->AfterCreate(MyPointToPoint(APoints.front()), MyPointToPoint(APoints.back()));
    shape->SetAngle(static_cast<float>(AAngle));
    // Points divided by a tiny zoom, or turned far out, can overflow: such a shape could be
    // neither drawn nor saved.
    if (!shape->HasFiniteGeometry()) return -1;
    FCurrentShape = shape.get();
    if (!AppendShape(shape.get(), false, false)) {
        FCurrentShape = nullptr;
        return -1;
    }
    TMyShape* appended = shape.release();   // owned by the list now
    FireEvent(OnShapeAdded, FCurrentShape, ShapeCount());
    // The handler may have replaced the reference or deleted the shape: go on only with a
    // shape that is in the list (still on top when no handler changed anything).
    const bool onTop = FCurrentShape == appended && ShapeAt(ShapeCount() - 1) == appended;
    if (!onTop && !InShapeList(FCurrentShape)) {
        FCurrentShape = nullptr;
        return -1;
    }
    TMyShape* added = FCurrentShape;
    ShapeChanged(added);   // the host may have restyled it
    RecordAction({added}, "ACT_ADD");
    const int result = added->FShapeNo;
    // Clearing the selection may clear FCurrentShape (when the handler swapped in a selected shape).
    ClearSelection();
    AddToSelection(added);
    FCurrentShape = added;
    Invalidate();
    return result;
}

bool TDeDUV::AppendShape(TMyShape* AShape, bool AKeepLayer, bool AKeepNumber) {
    if (!AShape) return false;
    if (FLayers.empty()) {
        Application().MessageBox("Error!There is no Layer!", Application().Title, MB_OK | MB_ICONERROR);
        Application().Terminate();
        return false;
    }
    if (!AKeepLayer) AShape->FLayerId = FCurrentLayer;
    // A new number unless the shape keeps its own (a copy put back, a loaded shape): hosts
    // cannot write shape numbers, so the control gives them.
    if (!AKeepNumber) AShape->FShapeNo = FNextShapeNo++;
    FShapes.Append(std::unique_ptr<TMyShape>(AShape));
    NoteAppended(AShape);
    return true;
}

std::unique_ptr<TMyShape> TDeDUV::CreateShapeForTool(TDrawTool ATool) {
    return CreateShapeOfTool(ATool, this);
}

std::unique_ptr<TMyShape> TDeDUV::CreateShapeByClassName(const std::string& AClassName, TDeDUV* AOwner) {
    return CreateShapeOfClass(AClassName, AOwner ? AOwner : this);
}

// ---------------------------------------------------------------- layers

int TDeDUV::AddLayer(const std::string& AName, bool AVisible) {
    for (const LayerRec& l : FLayers)
        if (l.Name == AName) return -1;
    // The layer count is a byte: refuse a 256th layer rather than wrap.
    if (FLayers.size() >= 255) return -1;
    const int id = FNextLayerId;
    FLayers.push_back({AName, id, AVisible});
    FCurrentLayer = id;
    FireEvent(OnNewLayer, id, AName, AVisible);
    ++FNextLayerId;
    return id;
}

int TDeDUV::IndexOfLayer(int ALayerId) const {
    for (size_t i = 0; i < FLayers.size(); ++i)
        if (FLayers[i].Id == ALayerId) return static_cast<int>(i);
    return -1;
}

bool TDeDUV::IsLayerVisible(int ALayerId) const {
    const int i = IndexOfLayer(ALayerId);
    return i >= 0 && FLayers[static_cast<size_t>(i)].Visible;
}

}  // namespace dduv
