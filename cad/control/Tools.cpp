// Drawing tools: the creating state and the two point-editing states of the
// mouse machine. The handlers in Mouse.cpp call these steps at the press,
// free-move, drag and release points of the common skeleton.
//
// A shape drawn with the mouse is built point by point from presses: each press
// hands a point to the shape's AddPoint, each left release asks its
// CreationComplete, and an XOR preview follows the mouse in between. A shape of two
// points may also be drawn in one stroke: a press dragged further than
// kDragDrawThreshold pixels (a link line: kLinkLineDragThreshold) and released gives
// the second point at the release, exactly as a second click there would. Until it is
// complete the shape is held in FShapeUnderConstruction, outside the shape list;
// its FIndex already holds the position it will get so that link lines can
// refer to it.
#include <cstdlib>
#include <string>
#include <utility>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Canvas.h"
#include "toolkit/SysUtils.h"

namespace dduv {

namespace {

constexpr const char* kStringListEditorCaption = "String List Editor";

TPoint RoundedFirstPoint(const TMyShape& S) {
    TMyPoint z;
    S.GetZoomedPoint(0, z);
    return MyPointToPoint(z);
}

// Lines, rule lines and link lines: kinds of two ends that Shift keeps on an axis.
bool IsStraightLineKind(TMyShape* S) {
    return dynamic_cast<TMyLine*>(S) != nullptr && dynamic_cast<TMyPolyLine*>(S) == nullptr;
}

// The four points become the corners of their bounding box: top-left, top-right,
// bottom-right, bottom-left.
void ResetToBoundingBoxCorners(TMyShape& S) {
    if (S.Points().empty()) return;
    TMyRect r;
    MyPointsBounds(S.Points(), r);
    *S.EditPoints() = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
}

// A new string list editor, empty, for a text box just drawn: accepted, its lines become
// the box's. False when the user cancelled: the box is not wanted. Without a host to show
// the editor the box is kept without lines, for the host to fill by code.
bool AskForNewTextLines(TControlHost* Host, TMyText& Text) {
    if (!Host) return true;
    TStringList lines;
    if (!Host->EditStrings(lines, kStringListEditorCaption)) return false;
    Text.Lines().Assign(lines);
    return true;
}

// How far (pixels, on either axis) a press that starts a two-point shape must be dragged
// before its release counts as the second point; a shorter wobble is still a click.
constexpr int kDragDrawThreshold = 4;
// A link line keeps the rule its routed preview has always had: a drag that stays closer
// than the routing distance on both axes leaves it with its start alone.
constexpr int kLinkLineDragThreshold = 20;

bool IsDrawingDrag(TMyShape* S, const TPoint& From, int X, int Y) {
    const long long dx = std::llabs(static_cast<long long>(X) - From.X);
    const long long dy = std::llabs(static_cast<long long>(Y) - From.Y);
    if (S->IsLinkLine()) return dx >= kLinkLineDragThreshold || dy >= kLinkLineDragThreshold;
    return dx > kDragDrawThreshold || dy > kDragDrawThreshold;
}

// Kinds completed by their second point: boxes (rectangle, ellipse, text, image) and the
// straight line kinds. A kind placed by one press is complete at once, and the many-point
// kinds are finished otherwise (a double click, a closing click, a third point).
bool IsTwoPointKind(TMyShape* S) {
    return IsStraightLineKind(S) || (S->IsRectangleFamily() && dynamic_cast<TMyLinkPoint*>(S) == nullptr);
}

long long SignedMagnitude(long long Sign, long long Magnitude) {
    return Sign < 0 ? -std::llabs(Magnitude) : std::llabs(Magnitude);
}

}  // namespace

// No shape lists a link line under construction (its start's shape lists it once it joins
// the list), so nothing refers to it when it goes.
void TDeDUV::DropShapeUnderConstruction() {
    TMyShape* shape = FShapeUnderConstruction.get();
    if (!shape) return;
    if (FCurrentShape == shape) FCurrentShape = nullptr;
    FShapeUnderConstruction.reset();
}

TMyShape* TDeDUV::ShapeUnderConstruction() const {
    TMyShape* s = FShapeUnderConstruction.get();
    return s && FCurrentShape == s ? s : nullptr;
}

// ---------------------------------------------------------------- creating

void TDeDUV::CreatingPress(TMouseButton /*Button*/, TShiftState Shift) {
    FPressStartedShape = false;
    if (!FSelection.empty()) {
        // The old selection's handles are on the surface: they go now, before any preview is
        // drawn, since no paint may run over the previews until the shape is complete.
        ClearSelectionAndRepaint();
        Update();
        if (FMouseAction != maCreating) {   // OnPaint changed the tool: the press is dropped
            AbandonMouseStep();
            return;
        }
    }
    SetXorStyle(Canvas());
    FSavedMouseAction = FReturnToSelecting ? maSelecting : maCreating;
    TPoint p = FCurPoint;
    SnapPoint(p.X, p.Y);
    FDownPoint = FCurPoint = p;

    TMyShape* shape = ShapeUnderConstruction();
    if (!shape) {
        // Starts a new shape. A construction whose FCurrentShape was taken over meanwhile (a
        // shape was added by code, a layer deleted) is abandoned and freed here.
        DropShapeUnderConstruction();
        FShapeUnderConstruction = CreateShapeForTool(FShapeTool);
        shape = FCurrentShape = FShapeUnderConstruction.get();
        if (!shape) return;   // the tool draws nothing of a kind that exists
        shape->FIndex = ShapeCount();
        FPressStartedShape = true;
        if (auto* line = dynamic_cast<TMyLinkLine*>(shape)) {
            // Only the line's side of the attachment for now: the position it will take may
            // change before it is complete (the host may add or delete shapes meanwhile), and
            // an entry for it would name whatever shape took that position.
            int start, link;
            LocateLinkPoint(PointToMyPoint(FCurPoint), start, link);
            line->SetStartShape(start);
            line->SetStartLink(link);
        }
    }
    if (shape->PointCount() > 0) ConstrainCreate(Shift, shape, FCurPoint, RoundedFirstPoint(*shape));
    shape->AddPoint(FCurPoint);
    ShowLinkHighlight();   // last: the host may drop the shape when asked
}

// Runs on every move, with or without a button held: the preview follows the mouse
// between presses.
void TDeDUV::CreatingFreeMove(TShiftState Shift, int X, int Y) {
    TPoint p{X, Y};
    // A link line is not snapped: its end follows the link point under the mouse. Showing that
    // link point is a call into the host, which may drop the shape being drawn: it is looked
    // up afterwards.
    const bool linkLine = FShapeTool == SpLinkLine;
    if (!linkLine) SnapPoint(p.X, p.Y);
    else FindLinkPointAt(PointToMyPoint(p), FLinkShapeIndex, FLinkPointIndex);
    TMyShape* shape = ShapeUnderConstruction();
    if (auto* line = dynamic_cast<TMyLinkLine*>(shape); line && linkLine) {
        line->SetEndShape(FLinkShapeIndex);
        line->SetEndLink(FLinkPointIndex);
    }

    const bool overlay = OverlayPreviews();
    TCanvas& canvas = overlay ? BeginOverlayPreview() : Canvas();
    if (!overlay) SetXorStyle(canvas);
    if (!shape) {
        if (overlay) PresentOverlayPreview();   // the link point under the mouse, if any
        return;
    }
    if (!overlay) shape->DrawCreating(canvas, FDownPoint, FCurPoint);   // erase
    // The segments placed so far: a classic preview leaves them on the surface, an overlay
    // frame draws them again. (A link line's preview is its whole route already.)
    if (overlay && shape->PointCount() >= 2 && !shape->IsLinkLine() && dynamic_cast<TMyLine*>(shape))
        shape->DrawDragOutline(canvas, FDownPoint, FDownPoint);
    FCurPoint = p;
    ConstrainCreate(Shift, shape, FCurPoint, FDownPoint);
    shape->DrawCreating(canvas, FDownPoint, FCurPoint);
    std::string text;
    shape->GetMeasureText(FDownPoint, FCurPoint, text);
    ShowValue(text);
    if (overlay) return PresentOverlayPreview();
    // The preview's extent depends on the kind; the whole surface is shown.
    ShowSurface(ClientRect());
}

// The free-move step already tracks the mouse whether or not a button is held.
void TDeDUV::CreatingDrag(TShiftState, int, int) {}

void TDeDUV::CreatingRelease(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A link line's preview stores its route in the line, so its point count says nothing
    // about how many presses it has had: the press that began the shape is remembered.
    const bool pressStartedShape = std::exchange(FPressStartedShape, false);
    if (Button != mbLeft) return;
    if (TMyShape* started = ShapeUnderConstruction();
        started && pressStartedShape && IsTwoPointKind(started) && IsDrawingDrag(started, FDownPoint, X, Y)) {
        // The press that started the shape was dragged: the release is also the press of the
        // second click, at the release point (FCurPoint), with its snapping, constraint and
        // link highlight. The preview drawn by the drag is the one that second click would
        // have found on the surface.
        CreatingPress(Button, Shift);
    }
    SnapPoint(FCurPoint.X, FCurPoint.Y);
    TMyShape* shape = ShapeUnderConstruction();
    if (!shape) return;
    ConstrainCreate(Shift, shape, FCurPoint, FDownPoint);
    if (!shape->CreationComplete(Button, FCurPoint)) return;   // the next press continues it
    CompleteShapeUnderConstruction();
}

void TDeDUV::CompleteShapeUnderConstruction() {
    // The shape is held here from now on: the string list editor below runs the host's event
    // loop, and a tool change meanwhile must not free the shape being completed.
    std::unique_ptr<TMyShape> owned = std::move(FShapeUnderConstruction);
    TMyShape* shape = owned.get();

    if (auto* text = dynamic_cast<TMyText*>(shape)) {
        // A text box gets its lines from the editor before it is appended. Cancelled, the box
        // is dropped (owned frees it): an empty box would paint nothing yet still be picked.
        if (!AskForNewTextLines(Host(), *text)) {
            if (FCurrentShape == shape) FCurrentShape = nullptr;
            Invalidate();   // the preview of the box goes
            return;
        }
        ResetToBoundingBoxCorners(*text);
    }
    // Numbered after the editor: shapes the host may have added while it was open have taken
    // their numbers by now (the list gives the position as it appends).
    shape->FShapeNo = FNextShapeNo;
    shape->SetName("Shape" + std::to_string(FNextShapeNo));

    if (FAutoLinkPoints) AddSideLinkPoints(shape);
    if (!AppendShape(shape, false, false)) {
        // No layer: reported by AppendShape. The shape is dropped with its points (owned frees
        // it), so that the next press starts a new one instead of extending it.
        FCurrentShape = nullptr;
        return;
    }
    owned.release();   // owned by the list now
    if (auto* line = dynamic_cast<TMyLinkLine*>(shape))
        if (TMyShape* start = line->GetStartShape()) start->AddLinkLine(line->FIndex);
    RecordAction({shape}, "ACT_ADD");
    ClearSelection();
    AddToSelection(shape);
    shape->AfterCreate(FDownPoint, FCurPoint);
    ShapeChanged(shape);
    FCurrentShape = shape;
    FireEvent(OnShapeAdded, FCurrentShape, ShapeCount());
    FCurrentShape = nullptr;
    FModified = true;
    if (FReturnToSelecting) {
        FireEvent(OnActionToolToSelecting);
        FMouseAction = FSavedMouseAction;
        FShapeTool = SpSelecting;   // the field only: nothing else of the tool change applies
    }
    Invalidate();
}

void TDeDUV::ConstrainCreate(TShiftState Shift, TMyShape* Shape, TPoint& P, const TPoint& Start) {
    if (!(Shift & ssShift) || !Shape) return;
    if (IsStraightLineKind(Shape)) {
        if (std::llabs(static_cast<long long>(P.X) - Start.X) < std::llabs(static_cast<long long>(P.Y) - Start.Y))
            P.X = Start.X;   // vertical
        else P.Y = Start.Y;                                                      // horizontal
        return;
    }
    if (!Shape->IsRectangleFamily()) return;
    // A square (a circle for ellipses) whose side is the smaller extent; a box without width
    // or height gets one pixel so that it keeps a direction.
    if (P.X == Start.X) P.X = SaturatedAdd(Start.X, 1);
    if (P.Y == Start.Y) P.Y = SaturatedAdd(Start.Y, 1);
    const long long dx = static_cast<long long>(P.X) - Start.X, dy = static_cast<long long>(P.Y) - Start.Y;
    if (std::llabs(dy) < std::llabs(dx)) P.X = SaturatedInt(Start.X + SignedMagnitude(dx, dy));
    else P.Y = SaturatedInt(Start.Y + SignedMagnitude(dy, dx));
}

// ---------------------------------------------------------------- abandoning a step

bool TDeDUV::CancelToolStep() {
    // A shape being drawn is outside the list and has recorded nothing yet: dropping it is
    // all it takes to leave the drawing as it was.
    const bool drawing = ShapeUnderConstruction() != nullptr;
    if (!drawing && !FMouseIsDown) return false;
    DropShapeUnderConstruction();
    FPressStartedShape = false;
    FLinkShapeIndex = FLinkPointIndex = -1;
    FLinkHighlightArea = TRect{};
    ClearHotHighlight();
    // Moves, resizes and rotations apply their change only at the release, so abandoning the
    // press leaves the shapes untouched; the repaint below wipes every XOR preview, the
    // link-point highlight and the rubber band alike (drawing them again to erase them would
    // need the exact figure last drawn, which a routed link line no longer holds).
    AbandonMouseStep();
    ShowValue("");
    Update();
    return true;
}

// ---------------------------------------------------------------- editing by double click

bool TDeDUV::DoubleClickEdit() {
    TCanvas& canvas = Canvas();
    TMyShape* target = nullptr;
    for (TMyShape* s : FSelection) {
        if (IsShown(s) && HitTestShape(canvas, s, FDownPoint)) {
            target = s;
            break;
        }
    }
    const bool isText = dynamic_cast<TMyText*>(target) != nullptr;
    if (!isText && dynamic_cast<TMyImage*>(target) == nullptr) return false;
    // The press began a move: it is dropped before the editor runs, so that the release that
    // follows (perhaps while the editor is open) moves nothing.
    FMouseAction = FSavedMouseAction;
    FMouseIsDown = false;
    FSelectedChild = nullptr;
    ReleaseMouse();
    const int no = target->ShapeNo();
    if (isText) EditTextLines(no);
    else ChangePicture(no);
    return true;
}

bool TDeDUV::EditTextLines(int AShapeNo) {
    TControlHost* host = Host();
    auto* text = dynamic_cast<TMyText*>(FindShapeByNo(AShapeNo));
    if (!text || !host) return false;
    TStringList lines;
    lines.Assign(text->Lines());
    if (!host->EditStrings(lines, kStringListEditorCaption)) return false;
    // The editor ran the host's event loop: the box may have gone or changed meanwhile.
    text = dynamic_cast<TMyText*>(FindShapeByNo(AShapeNo));
    if (!text) return false;
    bool same = lines.Count() == text->Lines().Count();
    for (int i = 0; same && i < lines.Count(); ++i) same = lines.Get(i) == text->Lines().Get(i);
    if (same) return false;
    {
        TUndoStepScope step(*this, "Edit Text");
        RecordAction({text}, "ACT_CHANGE");
        text->Lines().Assign(lines);
        text->Changed();
        FModified = true;
    }
    Invalidate();
    return true;
}

bool TDeDUV::ChangePicture(int AShapeNo) {
    TControlHost* host = Host();
    if (!host || !dynamic_cast<TMyImage*>(FindShapeByNo(AShapeNo))) return false;
    std::string fileName;
    if (!host->ChoosePictureFile(fileName)) return false;
    // Read before anything is recorded: a file that cannot be read changes nothing.
    TBitmap picture;
    try {
        picture.LoadFromImageFile(fileName);
    } catch (const Exception&) {
        return false;
    }
    if (picture.Empty()) return false;
    // The file dialog ran the host's event loop: the image is found again.
    auto* image = dynamic_cast<TMyImage*>(FindShapeByNo(AShapeNo));
    if (!image) return false;
    {
        TUndoStepScope step(*this, "Change Picture");
        RecordAction({image}, "ACT_CHANGE");
        image->SetBitmap(picture);   // the box takes the picture's size
        RerouteLinkLinesOf(image);
        FModified = true;
    }
    Invalidate();
    return true;
}

// ---------------------------------------------------------------- point editing

// The point tools act at the release; the skeleton keeps the press point in FDownPoint.
void TDeDUV::PointEditingPress(TShiftState) {}

void TDeDUV::PointEditingRelease(TShiftState, int, int) {
    if (FMouseAction == maRemovingPoint) RemovePointsAt(FDownPoint);
    else if (FMouseAction == maAddingPoint) AddPointsAt(FCurPoint);
}

// Removes the vertex under P from every selected polyline and polygon that can spare one:
// a polyline keeps two points, a polygon three distinct vertices (plus its closing copy).
void TDeDUV::RemovePointsAt(const TPoint& P) {
    for (TMyShape* s : FSelection) {
        auto* poly = dynamic_cast<TMyPolyLine*>(s);
        if (!poly) continue;
        const int q = poly->HotPointAt(P);
        if (q < 0) continue;
        const int n = poly->PointCount();
        if (dynamic_cast<TMyPolygon*>(poly)) {
            if (n <= 4) continue;
            if (q == 0 || q == n - 1) {
                // The first vertex and the closing copy are one vertex: the next one takes over.
                DeleteMyPoint(0, poly->FPoints);
                poly->FPoints.back() = poly->FPoints.front();
            } else {
                DeleteMyPoint(q, poly->FPoints);
            }
        } else if (n > 2) {
            DeleteMyPoint(q, poly->FPoints);
        }
        ShapeChanged(poly);
    }
    Invalidate();
}

// Splits the first segment under P of every selected polyline and polygon with a new vertex at P.
void TDeDUV::AddPointsAt(const TPoint& P) {
    const Extended z = FSettings.Zoom;
    const TMyPoint stored{static_cast<float>(P.X / z), static_cast<float>(P.Y / z)};
    for (TMyShape* s : FSelection) {
        auto* poly = dynamic_cast<TMyPolyLine*>(s);
        int index = -1;
        if (!poly || !poly->SegmentAt(index, P)) continue;
        if (!InsertMyPoint(stored, index, poly->FPoints)) continue;
        ShapeChanged(poly);
        Invalidate();
    }
}

}  // namespace dduv
