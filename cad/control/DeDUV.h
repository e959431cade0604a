// TDeDUV: the drawing control. It owns every shape in one list whose order is
// the stacking order, the layers, the running counters for shape numbers and
// layer ids, the defaults that new shapes copy, the page size that fixes its
// own size, the selection and the undo journal. Its concerns live in one source
// each: core and layers, coordinates, selection, journal, painting, mouse, tools.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cad/MyTypes.h"
#include "cad/control/DrawingSettings.h"
#include "cad/control/GridObject.h"
#include "cad/control/JournalCopy.h"
#include "cad/control/LayerRec.h"
#include "cad/control/ShapeIndex.h"
#include "cad/control/ShapeList.h"
#include "cad/control/UndoHistory.h"
#include "cad/shapes/MyShape.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Event.h"
#include "toolkit/GraphicControl.h"
#include "toolkit/GraphicsObjects.h"
#include "toolkit/Label.h"

class QIODevice;

namespace dduv {

class TFullTextStream;
class TMyLinkLine;
class TMyLineLinkLine;
class TOverlay;
struct TTestAccess;

// How the control renders: Classic (aliased, XOR previews; the default) or Smooth
// (antialiased, previews drawn over the cached frame).
enum class TRenderMode { Classic, Smooth };

// Where AlignSelection lines the boxes up: an edge or the middle of the selection's bounds.
enum class TAlign { Left, Centre, Right, Top, Middle, Bottom };

struct TSavedShape {
    int ActionNo = 0;
    std::string Name;                    // at most 255 characters
    TJournalCopy Shape;                  // the journal's own copy
    std::string Action;
};

// The outcome of an export or a print: Ok, or a message that says what went wrong.
struct TExportResult {
    bool Ok = false;
    std::string Message;
    explicit operator bool() const { return Ok; }
};

// The hot colour in which every control draws handles: one value for the whole program.
TColor SharedHotColor();

// ---- Host events and the drawing they may change ----
//
// A host may change the drawing from inside any event it handles: delete, add or restack
// shapes, change the selection, the tool or the layers. Every place that calls into the
// host follows one rule:
//  - the event is called through FireEvent, which calls a copy of the handler, so a
//    handler that replaces itself or deletes the shape that holds it is not destroyed
//    while it runs;
//  - a shape pointer taken before the call is never used after it: the shape is held as
//    a THeldShape (its number and list position) and re-found with TDeDUV::Refind once
//    the call returns;
//  - a step whose shape is gone ends cleanly: the mouse machine drops the press
//    (AbandonMouseStep) and other operations return their failure result.
// FireEvent (toolkit/Event.h) is the one way every event of the toolkit and the control is
// called.

// A flag raised for the length of a scope and put back as it was, also when the scope is
// left by an exception (a busy flag left raised would stop every later paint).
struct TFlagHold {
    bool& Flag;
    bool Was;
    explicit TFlagHold(bool& F) : Flag(F), Was(F) { Flag = true; }
    ~TFlagHold() { Flag = Was; }
    TFlagHold(const TFlagHold&) = delete;
    TFlagHold& operator=(const TFlagHold&) = delete;
};

// A shape held across a call into the host: found again by number, fast when it kept its place.
struct THeldShape {
    int ShapeNo = -1;
    int Index = -1;
};

using TActionToolToSelecting = std::function<void()>;
using TChildShapeSelected = std::function<void(TMyShape* SelectedChildShape)>;
using TLayerOp = std::function<void(int LayerId, const std::string& LayerName, bool Visible)>;
using TEnterLeaveShape = std::function<void(TMyShape* AShape)>;
using TShapeAdded = std::function<void(TMyShape*& AShape, int ShapeCount)>;
using TShapeCodeDraggingSizing = std::function<void(TMyShape* AShape, float dx, float dy)>;
using TShapeCodeRotating = std::function<void(TMyShape* AShape, float AAngle)>;
using TShapeDeleted = std::function<void(TMyShape* AShape)>;
using TShapeMouseDraggingSizingRotating =
    std::function<void(TMyShape* AShape, const TPoint& FromPoint, const TPoint& ToPoint)>;
using TShapeSelected = std::function<void(TMyShape* LastSelectedShape, TMyShape* SelectedShape)>;

class TDeDUV : public TGraphicControl {
public:
    explicit TDeDUV(TComponent* AOwner = nullptr);
    ~TDeDUV() override;

    // ---- Change notification ----
    // Where the shapes lie on screen is kept in a spatial index (TShapeIndex) that hover,
    // picking and partial repaints consult. It learns of changes only through two calls:
    // ShapeChanged after anything that may move or restyle a shape (its points, link points,
    // label, pen, font, arrowheads, visibility; TMyShape::Changed calls it), and
    // ShapeListChanged, which the shape list itself calls whenever its entries change.
    void ShapeChanged(TMyShape* AShape);
    TShapeIndex& ShapeIndex() { return *FShapeIndex; }
    // Before a change that Changed() does not report (a shape's relations: its link-line
    // list, a link line's ends), so that the undo step being made takes the shape as it was.
    void ShapeWillChange(TMyShape* AShape);

    // ---- Shape list ----
    // The shapes in stacking order, for reading; only the control's operations change it.
    const TShapeList& Shapes() const { return FShapes; }
    int ShapeCount() const { return FShapes.Count(); }
    int NextShapeNo() const { return FNextShapeNo; }   // the number the next new shape takes
    TMyShape* ShapeAt(int AIndex) const;
    TMyShape* FindShapeByNo(int AShapeNo) const;
    int IndexOfShapeNo(int AShapeNo) const;
    TMyShape* FindShapeByName(const std::string& AName) const;
    TMyShape* TopGroupOf(TMyShape* AShape) const;
    // Holding a shape across a call into the host (see FireEvent).
    static THeldShape Hold(const TMyShape* AShape);
    TMyShape* Refind(const THeldShape& AHeld) const;   // nil once the shape has left the list
    bool InShapeList(const TMyShape* AShape) const;    // compares addresses only: safe on a stale pointer
    TMyShape* NextTopLevelShape(int AIndex) const;

    // ---- Creating shapes ----
    int AddShapeByCode(TDeDUV* AOwner, TDrawTool ATool, const std::string& AName,
                       const std::vector<TMyPoint>& APoints, Extended AAngle, const std::string& AInfo);
    // Takes ownership of AShape when it returns True; on False the caller still owns it. The
    // shape takes the next list position and, unless AKeepNumber, the next shape number.
    bool AppendShape(TMyShape* AShape, bool AKeepLayer, bool AKeepNumber);
    std::unique_ptr<TMyShape> CreateShapeForTool(TDrawTool ATool);
    std::unique_ptr<TMyShape> CreateShapeByClassName(const std::string& AClassName, TDeDUV* AOwner = nullptr);

    // ---- Layers ----
    int AddLayer(const std::string& AName, bool AVisible);
    int LayerCount() const { return static_cast<int>(FLayers.size()); }
    int IndexOfLayer(int ALayerId) const;
    bool IsLayerVisible(int ALayerId) const;
    // Visible, on a visible layer: what painting shows and the mouse may pick.
    bool IsShown(const TMyShape* AShape) const {
        return AShape && AShape->Visible() && IsLayerVisible(AShape->FLayerId);
    }
    const std::vector<LayerRec>& Layers() const { return FLayers; }
    int CurrentLayer() const { return FCurrentLayer; }
    bool DeleteShape(int AShapeNo, bool ARecord);
    bool DeleteLayer(int ALayerId);
    bool DeleteAllLayers();

    // ---- Selection and stacking ----
    int SelectedCount() const { return static_cast<int>(FSelection.size()); }
    int IndexInSelection(const TMyShape* AShape) const;
    int AddToSelection(TMyShape* AShape);
    void RemoveFromSelection(TMyShape* AShape);
    void ClearSelection();
    void ClearSelectionAndRepaint();
    bool SelectShapeByNo(int AShapeNo, bool AExclusive);
    void BringToFront(TMyShape* AShape, bool ARecord);
    // ---- Arranging (Arrange.cpp) ----
    // The mirror of BringToFront: the shape sinks below every top-level shape beneath it.
    void SendToBack(TMyShape* AShape, bool ARecord);
    // Each selected top-level shape, with its members as one block, passes the next unselected
    // top-level shape above (below) it whose box overlaps its own, or the next one when none
    // overlaps, looking no further than the next selected shape (selected shapes keep their
    // order among themselves); one journal action for the whole selection. False when
    // nothing moved.
    bool BringForwardOneStep(bool ARecord = true);
    bool SendBackwardOneStep(bool ARecord = true);
    // Lines the selected shapes' boxes up on the edge or middle of the selection's bounds;
    // link lines follow the shapes they are attached to, locked shapes stay (their boxes
    // still count). False when fewer than two boxes take part or none can move.
    bool AlignSelection(TAlign AAlign);
    // Equal gaps between the boxes along one axis, the first and last (by centre) fixed.
    // False with fewer than three boxes or nothing that can move.
    bool DistributeSelection(bool Horizontal);
    void SwapShapes(TMyShape* A, TMyShape* B);
    void FlipShapeHorz(TMyShape* AShape);
    void FlipShapeVert(TMyShape* AShape);
    void SetLockedTree(TMyShape* AShape, bool AValue);
    void RotateTree(TMyShape* Shape, const TMyPoint& Centre, double Angle);
    void MoveTree(TMyShape* Shape, double dx, double dy);
    // Members first (in member order), then the shape itself unless it is locked: each is
    // scaled about Origin in the frame turned by FrameAngle about Centre (a group's resize, see
    // ApplyResize: the group's frame, so that every member stretches along the group's axes).
    void ScaleTree(TMyShape* Shape, const TMyPoint& Origin, const TMyPoint& Centre, double sx, double sy,
                   float FrameAngle);
    const TArrMyShape& Selection() const { return FSelection; }

    // ---- Journal ----
    // False when nothing was recorded (journal off, no shapes, or a shape that cannot be copied:
    // an action is kept with all its copies or not at all).
    bool RecordAction(const std::vector<TMyShape*>& AShapes, const std::string& AAction);
    void ClearJournal();
    const std::vector<TSavedShape>& Journal() const { return FJournal; }

    // ---- Undo and redo (Undo.cpp) ----
    // Every operation that changes the drawing through the control (adding, moving, resizing,
    // rotating, flipping, restacking, arranging, deleting, grouping, pasting, editing a text)
    // is one step. Undo puts the drawing back as it was before the newest step done, Redo as
    // it was after the oldest step undone: shapes and their fields, list positions, layers,
    // groups, link-line attachments and routes. The selection becomes the shapes the step
    // concerned. A new step drops what could be redone; at most UndoRedoSize steps are kept
    // (0 keeps none). False, and nothing changed, when there is nothing to undo (redo) or the
    // drawing was changed around the control so that the step no longer fits it (the history
    // is then dropped).
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // "Undo Move", "Redo Delete": for menus; empty when there is nothing to undo (redo).
    std::string UndoActionName() const;
    std::string RedoActionName() const;
    void ClearUndoHistory();
    // Called whenever what Undo or Redo would do, or their names, change.
    TNotifyEvent OnUndoRedoChange;

    // ---- Editing the selection (Editing.cpp) ----
    // Each is one undo step; False when it changed nothing.
    void SelectAll();                       // every top-level shape of a visible layer
    bool DeleteSelection();                 // the selected shapes with their members
    bool NudgeSelection(int dx, int dy);    // control pixels; link lines follow
    // A TMyGroup (ACombine: a TMyCombine) of the selected top-level shapes, on top of the
    // topmost of them; False with fewer than two.
    bool GroupSelection(bool ACombine);
    // The selected groups give up their direct members, which become selected.
    bool UngroupSelection();

    // ---- Clipboard (Clipboard.cpp) ----
    // The clipboard holds copied shapes as drawing-file bytes under this MIME type, beside a
    // PNG and an SVG of them for other programs.
    static constexpr const char* kClipboardMimeType = "application/x-dduv-drawing";
    // The selected top-level shapes with all their members, and every link line whose two ends
    // are attached to shapes copied, in their stacking order, as a drawing file holding only
    // them (with this drawing's settings and layers): relations name positions in it, and an
    // end attached to a shape left out is free. Empty when nothing is selected, or when a
    // shape could not be read back from what is written.
    std::string SelectionBytes();
    // Copies of the shapes of Bytes (a drawing file, as SelectionBytes makes) put on top of the
    // stack on the current layer, members with their groups and link lines attached to the
    // copies, with new numbers and names. Each paste of the same bytes again lies one grid step
    // (control pixels, 10 on an axis without grid spacing) further right and down than the
    // last: the first paste one step, the next two; other bytes, or CopySelection, start over.
    // OnShapeAdded fires for each top-level copy, and those still in the drawing afterwards are
    // one "ACT_ADD" action and the selection. One undo step. False, with nothing changed
    // (shapes, counters, selection, journal, history), for bytes that are not a whole drawing
    // file the loader accepts, for one without shapes and when there is no layer.
    bool PasteBytes(const std::string& Bytes);
    // The selection onto the system clipboard: SelectionBytes under kClipboardMimeType, a PNG
    // ("image/png") and an SVG ("image/svg+xml") of it as the exports draw it. False when
    // nothing is selected or there is no clipboard (no GUI application).
    bool CopySelection();
    // CopySelection, then DeleteSelection, as one undo step; False unless both did something.
    bool CutSelection();
    // PasteBytes of the drawing the clipboard holds; False when it holds none.
    bool PasteFromClipboard();
    // Copies of the selection one grid step right and down, as a paste that leaves the clipboard
    // alone; they become the selection, so a repeated duplicate steps further. One undo step.
    bool DuplicateSelection();

    // ---- Link lines and junctions (Connectors.cpp) ----
    // Attaches end WhichEnd (0 start, 1 finish) of Line to the link point under Pt (screen), or
    // frees it; both sides of the attachment are kept. The line's points do not change.
    void AttachLinkLineEnd(TMyLinkLine* Line, int WhichEnd, const TMyPoint& Pt);
    // The first shape in list order (not selected, unless exactly one shape is) with a link
    // point under Pt (screen); keeps the link-point highlight and shows it (a call into the
    // host: shapes held across it are found again).
    bool FindLinkPointAt(const TMyPoint& Pt, int& ShapeIndex, int& LinkIndex);
    // The same, drawing the highlight on the surface without showing it yet.
    bool LocateLinkPoint(const TMyPoint& Pt, int& ShapeIndex, int& LinkIndex);
    // Shows what the highlight changed since it was last shown.
    void ShowLinkHighlight();
    // The first segment of a link line (other than Exclude) within HotSize of Pt (unzoomed);
    // Pt moves onto it. -1 when there is none.
    int LinkLineSegmentAt(TMyPoint& Pt, TMyLinkLine*& Line, const TMyLinkLine* Exclude);
    // Splits Other at Pt (screen) on its segment SegIndex with a new junction that NewLine's
    // finish attaches to: 1 when made, 0 for SegIndex < 0.
    int JoinLinkLineToLine(TMyLinkLine* NewLine, const TMyPoint& Pt, int SegIndex, TMyLinkLine* Other);
    // Splits Line at Pt (unzoomed) on its segment SegIndex into two lines that both end at Junction.
    bool SplitLinkLineAtJunction(const TMyPoint& Pt, TMyLinkLine* Line, TMyLineLinkLine* Junction, int SegIndex);
    // Gives new rectangles, ellipses, polygons, texts and images the middles of their box
    // sides as link points (off by default).
    bool AutoLinkPoints() const { return FAutoLinkPoints; }
    void SetAutoLinkPoints(bool v) { FAutoLinkPoints = v; }
    // The four middles of the shape's box sides as link points, for the kinds above.
    void AddSideLinkPoints(TMyShape* AShape);

    // ---- Routing (Routing.cpp) ----
    // Replaces Line's points by the route between the anchors (screen points) and, in the
    // lldsHV style, draws it in XOR on Canvas after erasing the previously stored route.
    // False when the anchors are too close to route: the points are left as they were.
    bool RouteLinkLine(TCanvas& ACanvas, TMyLinkLine* Line, TMyShape* StartShape, const TMyPoint& StartPt,
                       TMyShape* EndShape, const TMyPoint& EndPt);
    // The same route without drawing anything, for changes that a repaint follows.
    bool RouteLinkLineWithoutPreview(TMyLinkLine* Line, TMyShape* StartShape, const TMyPoint& StartPt,
                                     TMyShape* EndShape, const TMyPoint& EndPt);
    // Re-routes every link line attached to the shape or to one of its members, and brings
    // link lines of the tree back to shapes they are attached to outside it; then repaints.
    void RerouteLinkLines(TMyShape* AShape);
    // The same without asking the host for a repaint (for steps that repaint once at the end).
    void RerouteLinkLinesOf(TMyShape* AShape);
    // Puts the attached ends of Line that lie off their link points back onto them and routes
    // it again: the whole route, or for a hand-edited one the pieces at those ends.
    void FitLinkLineToEnds(TMyLinkLine* Line);
    // P pushed out through the nearest side of the shape's zoomed box by the stub length.
    TMyPoint SnapOutsideBounds(TMyShape* Shape, const TMyPoint& P) const;
    // The first combine whose rounded zoomed box grown by Margin contains P, or nil.
    TMyShape* ObstacleAt(const TPoint& P, int Margin);
    void ClearHotHighlight() { FHighlightHotIndex = -1; FHighlightShape = nullptr; }
    // The shape whose link point is highlighted, or nil.
    const TMyShape* HighlightShape() const { return FHighlightShape; }
    // Moves the link-point highlight to link point Link of AShape (Link -1: no highlight),
    // drawing the change on the surface; ShowLinkHighlight shows it later.
    void HighlightLinkPoint(TMyShape* AShape, int Link);

    // ---- Coordinates, units, snapping ----
    bool SnapPoint(int& X, int& Y);
    void SnapRect(const TRect& Rect, int& X, int& Y);
    TPoint XYModePoint(const TPoint& P) const;
    void ConstrainDrag(const TPoint& DownPoint, TPoint& MovePoint) const;
    void ShowXY(int X, int Y);
    void ShowValue(const std::string& Text);
    void ClipMouse(const TRect& R, int ShrinkX, int ShrinkY, bool HideCursor);
    void ReleaseMouse();
    TMyRect ShapesBounds(const TArrMyShape& Shapes, int High) const;
    TMyRect ShapesZoomedBounds(const TArrMyShape& Shapes, int High) const;
    std::string LengthText(Extended Distance) const;   // the measured-length text for a pixel distance
    double UnitFactor() const;                          // inches -> TheUNIT

    // ---- Painting ----
    TRenderMode RenderMode() const { return FRenderMode; }
    void SetRenderMode(TRenderMode AMode);
    void PaintRect(const TRect& R);
    // Renders R of the control into the buffer, which holds the control area Held.
    void PaintRect(const TRect& R, const TRect& Held);
    void PaintTiles(const TRect& R);   // R of a surface that holds less than the control
    void FillBackground(TBitmap& ABitmap);
    void DrawBackgroundBitmap(TBitmap& ABitmap, int AOffsetX, int AOffsetY);
    void DrawGrid(TBitmap& ABitmap, const TRect& R);
    void DrawShapes(TCanvas& ACanvas, const TRect& R);
    bool ShapeHasPointInRect(const TRect& R, TMyShape* AShape) const;
    bool ShapeLargerThanRect(const TRect& R, TMyShape* AShape) const;
    void DrawSelectionHotPoints();

    // ---- Export and printing (Export.cpp, Printing.cpp) ----
    // The page, or only the selected shapes (with their groups), without grid, handles or
    // marks, at the drawing's real size whatever the zoom. The format follows the file
    // name's extension: .png, .svg or .pdf. DotsPerInch is the PNG's resolution, 0 for the
    // screen's. A failed export leaves no file behind.
    TExportResult ExportToFile(const std::string& FileName, bool SelectedOnly = false, int DotsPerInch = 0);
    TExportResult ExportPNG(const std::string& FileName, bool SelectedOnly = false, int DotsPerInch = 0);
    TExportResult ExportSVG(const std::string& FileName, bool SelectedOnly = false);
    TExportResult ExportPDF(const std::string& FileName, bool SelectedOnly = false);
    // Prints the page on the printer object's device (Printer().SetDevice), laid out from
    // the page properties: head, foot, border, background, orientation.
    TExportResult Print(const std::string& Title = "");

    // ---- Mouse machine: selecting, moving, sizing, rotating ----
    bool HitTestShape(TCanvas& Canvas, TMyShape* Shape, const TPoint& P);
    bool ShapeInRect(const TPoint& P1, const TPoint& P2, TMyShape* Shape);
    void DrawDragTree(TCanvas& Canvas, TMyShape* Shape, const TPoint& P, const TPoint& Anchor);
    void DrawRotatingTree(TCanvas& Canvas, TMyShape* Shape, Extended Angle, const TMyPoint& Centre);
    void ConstrainResize(TShiftState Shift, TMyShape* Shape, TPoint& P, const TPoint& Anchor);
    void ApplyResize(TMyShape* Shape, const TMyPoint& FromPt, const TMyPoint& ToPt);
    void TrackHoverShape(TMyShape* Shape, bool Entered, const TPoint& P);
    void SetSelectionPen();

    // ---- Drawing tools ----
    // With Shift held, P (control pixels) is pulled onto the axis through Start for lines and
    // onto the square on Start for the rectangle family; other kinds are left as they are.
    void ConstrainCreate(TShiftState Shift, TMyShape* Shape, TPoint& P, const TPoint& Start);
    // Abandons the mouse step in progress: a shape being drawn (by clicks or by a drag) is
    // dropped, a move, resize, rotation or rubber band is left with the drawing as it was,
    // and the surface is repainted so that no preview stays on it. True when something was
    // abandoned, False when no step was in progress.
    bool CancelToolStep();
    // Opens the string list editor on the lines of the text box AShapeNo; accepted with
    // changed lines, they replace the box's as one step. False when the shape is no text box,
    // there is no host, the user cancelled or left the lines as they were.
    bool EditTextLines(int AShapeNo);
    // Asks the host for a picture file and gives it to the image AShapeNo as one step. False
    // when the shape is no image, the host chose nothing or the file could not be read.
    bool ChangePicture(int AShapeNo);

    // ---- Drawing files (Document.cpp) ----
    // The whole drawing: the settings a drawing needs (page, zoom, unit, ratio, grid, background,
    // link-line style, defaults for new shapes, page head and foot), the layers and every shape
    // with its class name. Loading is all or nothing: a damaged file raises EDrawingError (what
    // and at which byte) and leaves the drawing as it was. Saving to a file writes beside it
    // and then puts the new file in place of the old one.
    void SaveToStream(TStream& Stream);
    void LoadFromStream(TStream& Stream);
    void SaveToFile(const std::string& FileName);
    // The largest drawing file LoadFromFile opens; it refuses larger files, and anything that
    // is not a regular file, with EReadError before it reads.
    static constexpr std::int64_t kMaxDrawingFileSize = std::int64_t{1} << 30;
    void LoadFromFile(const std::string& FileName);

    // ---- Page ----
    TPageStyle PageStyleOfSize(unsigned AWidth, unsigned AHeight) const;
    // The longest side, in control pixels, that a page may have at its zoom: the one rule of
    // the page and zoom setters and of the drawing loader. The surface holds only what is in
    // view, so this bounds coordinates, not memory; it keeps every control pixel well inside
    // the range the rasterizer and single-precision points resolve exactly.
    static constexpr int kMaxPageSide = 1 << 19;
    // Whether a page of AWidth x AHeight millimetres can be shown at AZoom.
    static bool PageFits(unsigned AWidth, unsigned AHeight, double AZoom);

    // ---- Published properties ----
    // The drawing settings, all of them at once (what a drawing file holds).
    const TDrawingSettings& DrawingSettings() const { return FSettings; }
    int ArrowAngle() const { return FSettings.ArrowAngle; }
    void SetArrowAngle(int v) { if (TDrawingSettings::ArrowAngleAllowed(v)) FSettings.ArrowAngle = v; }
    unsigned char ArrowLength() const { return FSettings.ArrowLength; }
    void SetArrowLength(int v) {
        if (TDrawingSettings::ArrowLengthAllowed(v)) FSettings.ArrowLength = static_cast<unsigned char>(v);
    }
    unsigned char ArrowOffset() const { return FSettings.ArrowOffset; }
    void SetArrowOffset(unsigned char v) { FSettings.ArrowOffset = v; }
    TArrowStyle ArrowStyle() const { return FSettings.ArrowStyle; }
    void SetArrowStyle(TArrowStyle v) { FSettings.ArrowStyle = v; }
    TBitmap& BkBitmap() { return FSettings.BkBitmap; }
    void SetBkBitmap(const TBitmap& v);
    TBkBitmapMode BkBitmapMode() const { return FSettings.BkBitmapMode; }
    void SetBkBitmapMode(TBkBitmapMode v) { FSettings.BkBitmapMode = v; Invalidate(); }
    TBrush& Brush() { return FSettings.Brush; }
    void SetBrush(const TBrush& v) { FSettings.Brush.Assign(v); }
    TColor ColorOfBackGround() const { return FSettings.ColorOfBackGround; }
    void SetColorOfBackGround(TColor v);
    TColor ColorOfHot() const { return FColorOfHot; }
    void SetColorOfHot(TColor v);
    bool CrossLine() const { return FSettings.CrossLine; }
    void SetCrossLine(bool v) { FSettings.CrossLine = v; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode v) { FDragMode = v; }
    TFont& Font() { return FSettings.Font; }
    void SetFont(const TFont& v) { FSettings.Font.Assign(v); }
    TGridObject& GridOperation() { return FSettings.GridOperation; }
    void SetGridOperation(const TGridObject& v);
    bool HotShow() const { return FHotShow; }
    void SetHotShow(bool v) { FHotShow = v; }
    unsigned char HotSize() const { return FHotSize; }
    void SetHotSize(unsigned char v) { FHotSize = v; }
    TLabel* LabelValue() const { return FLabelValue; }
    void SetLabelValue(TLabel* v);
    TLabel* LabelXY() const { return FLabelXY; }
    void SetLabelXY(TLabel* v);
    TLinkLineDrawStyle LinkLineDrawStyle() const { return FSettings.LinkLineDrawStyle; }
    void SetLinkLineDrawStyle(TLinkLineDrawStyle v) { FSettings.LinkLineDrawStyle = v; }
    bool OperateAllLayer() const { return FOperateAllLayer; }
    void SetOperateAllLayer(bool v);
    const std::string& PageFoot() const { return FSettings.PageFoot; }
    void SetPageFoot(const std::string& v) { FSettings.PageFoot = v; }
    TAlignment PageFootAlignment() const { return FSettings.PageFootAlignment; }
    void SetPageFootAlignment(TAlignment v) { FSettings.PageFootAlignment = v; }
    TFont& PageFootFont() { return FSettings.PageFootFont; }
    void SetPageFootFont(const TFont& v) { FSettings.PageFootFont.Assign(v); }
    unsigned char PageFootToBottom() const { return FSettings.PageFootToBottom; }
    void SetPageFootToBottom(unsigned char v) { FSettings.PageFootToBottom = v; }
    const std::string& PageHead() const { return FSettings.PageHead; }
    void SetPageHead(const std::string& v) { FSettings.PageHead = v; }
    TAlignment PageHeadAlignment() const { return FSettings.PageHeadAlignment; }
    void SetPageHeadAlignment(TAlignment v) { FSettings.PageHeadAlignment = v; }
    TFont& PageHeadFont() { return FSettings.PageHeadFont; }
    void SetPageHeadFont(const TFont& v) { FSettings.PageHeadFont.Assign(v); }
    unsigned char PageHeadToTop() const { return FSettings.PageHeadToTop; }
    void SetPageHeadToTop(unsigned char v) { FSettings.PageHeadToTop = v; }
    unsigned PageHeight() const { return FSettings.PageHeight; }
    bool SetPageHeight(unsigned v);   // false, and the page as it was, for a page that cannot be shown
    TPrinterOrientation PageOrientation() const { return FSettings.PageOrientation; }
    bool SetPageOrientation(TPrinterOrientation v);   // false, and the page as it was, for a page that cannot be shown
    TPageStyle PageStyle() const { return FSettings.PageStyle; }
    bool SetPageStyle(TPageStyle v);   // false, and the page as it was, for a page that cannot be shown
    unsigned PageWidth() const { return FSettings.PageWidth; }
    bool SetPageWidth(unsigned v);   // false, and the page as it was, for a page that cannot be shown
    TPen& Pen() { return FSettings.Pen; }
    void SetPen(const TPen& v) { FSettings.Pen.Assign(v); }
    bool PrintABorder() const { return FSettings.PrintABorder; }
    void SetPrintABorder(bool v) { FSettings.PrintABorder = v; }
    unsigned char PrintABordertoBottom() const { return FSettings.PrintABordertoBottom; }
    void SetPrintABordertoBottom(unsigned char v) { FSettings.PrintABordertoBottom = v; }
    unsigned char PrintABordertoLeft() const { return FSettings.PrintABordertoLeft; }
    void SetPrintABordertoLeft(unsigned char v) { FSettings.PrintABordertoLeft = v; }
    unsigned char PrintABordertoRight() const { return FSettings.PrintABordertoRight; }
    void SetPrintABordertoRight(unsigned char v) { FSettings.PrintABordertoRight = v; }
    unsigned char PrintABordertoTop() const { return FSettings.PrintABordertoTop; }
    void SetPrintABordertoTop(unsigned char v) { FSettings.PrintABordertoTop = v; }
    bool PrintBackground() const { return FSettings.PrintBackground; }
    void SetPrintBackground(bool v) { FSettings.PrintBackground = v; }
    double Ratio() const { return FSettings.Ratio; }
    // False, and the ratio as it was, for a value that is not a finite number.
    bool SetRatio(double v) {
        if (!TDrawingSettings::RatioAllowed(v)) return false;
        FSettings.Ratio = v;
        Invalidate();
        return true;
    }
    bool ResizeEnable() const { return FResizeEnable; }
    void SetResizeEnable(bool v) { FResizeEnable = v; }
    bool ReturnToSelecting() const { return FReturnToSelecting; }
    void SetReturnToSelecting(bool v) { FReturnToSelecting = v; }
    bool RotateEnable() const { return FRotateEnable; }
    void SetRotateEnable(bool v) { FRotateEnable = v; }
    TDrawTool ShapeTool() const { return FShapeTool; }
    void SetShapeTool(TDrawTool v);
    // A shape is being drawn with the mouse and is not complete yet (a polyline between its
    // presses, a box between its two clicks). Its preview is XOR drawn on the surface: a host
    // that repaints the control meanwhile wipes it.
    bool IsCreatingShape() const { return ShapeUnderConstruction() != nullptr; }
    bool ShowHotLink() const { return FShowHotLink; }
    void SetShowHotLink(bool v) { FShowHotLink = v; }
    bool Snap() const { return FSnap; }
    void SetSnap(bool v) { FSnap = v; }
    unsigned char SnapPixels() const { return FSnapPixels; }
    void SetSnapPixels(unsigned char v);
    bool SnapShape() const { return FSnapShape; }
    void SetSnapShape(bool v) { FSnapShape = v; }
    TUnits TheUNIT() const { return FSettings.TheUNIT; }
    void SetTheUNIT(TUnits v) { FSettings.TheUNIT = v; Invalidate(); }
    unsigned char UndoRedoSize() const { return FUndoRedoSize; }
    void SetUndoRedoSize(unsigned char v);
    const std::string& Version() const { return FVersion; }
    TXYMode XYMode() const { return FSettings.XYMode; }
    void SetXYMode(TXYMode v) { FSettings.XYMode = v; }
    double Zoom() const { return FSettings.Zoom; }
    // False, with the zoom as it was, for a zoom that is not a positive number or whose
    // control surface cannot be made (the page would not fit in memory).
    bool SetZoom(double v);

    // ---- State of the mouse machine and of the drawing, for reading ----
    unsigned char MouseAction() const { return FMouseAction; }   // a TMouseAction
    bool MouseIsDown() const { return FMouseIsDown; }
    // The shape last added, selected or being drawn; nil when there is none.
    TMyShape* CurrentShape() const { return FCurrentShape; }
    TMyShape* ShapeUnderMouse() const { return FShapeUnderMouse; }   // the shape hover last entered
    TMyShape* SelectedChild() const { return FSelectedChild; }        // a group's member picked by a click
    bool Modified() const { return FModified; }
    // The shape format tag of the drawing being read: shapes read their records in it.
    const std::string& ReadVersion() const { return FReadVersion; }
    // The top-level shapes the last paint drew, by list position.
    const TMyShapeNo& DrawList() const { return FDrawList; }
    // The connectors whose vertical segments the connectors of this paint pass bridge, by list
    // position: on screen every top-level connector a paint of the whole control would draw,
    // whatever part is painted (so a partial repaint draws the hops a full one draws); in an
    // output, the output's own connectors.
    const TMyShapeNo& HopLines() const { return FHopLines; }
    // The vertical segments of the connectors in HopLines as this paint pass has them, zoomed:
    // a segment's first point's x and both ends' y, and the list position of its line.
    struct THopSegment {
        float X, FromY, ToY;
        int Line;
    };
    const std::vector<THopSegment>& HopSegments() const { return FHopSegments; }
    // A connector tidied its route while it was drawn: its segments are read again, so that
    // the lines drawn after it bridge the route it drew.
    void HopLineRouteChanged(const TMyShape& Line);
    // Whether a style change of a group stays off its members: held while a group passes its
    // style on (so that the members' own setters do not pass it on again) and while a drawing
    // is read. A hold lasts as long as the returned value.
    bool KeepMemberStyles() const { return FKeepMemberStyles; }
    [[nodiscard]] TFlagHold HoldMemberStyles() { return TFlagHold(FKeepMemberStyles); }
    // Places and sizes the control without fitting the page to the new size (a host that
    // shows the drawing in an area of its own).
    void SetBoundsKeepingPage(int ALeft, int ATop, int AWidth, int AHeight);

    // ---- Events ----
    TActionToolToSelecting OnActionToolToSelecting;
    TChildShapeSelected OnChildShapeSelected;
    TLayerOp OnDeleteLayer;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TEnterLeaveShape OnMouseEnterShape;
    TEnterLeaveShape OnMouseLeaveShape;
    TLayerOp OnNewLayer;
    TNotifyEvent OnPaint;
    TShapeAdded OnShapeAdded;
    TShapeCodeDraggingSizing OnShapeCodeDragging;
    TShapeCodeRotating OnShapeCodeRotating;
    TShapeDeleted OnShapeDeleted;
    TShapeMouseDraggingSizingRotating OnShapeMouseDragging;
    TShapeMouseDraggingSizingRotating OnShapeMouseResizing;
    TShapeMouseDraggingSizingRotating OnShapeMouseRotating;
    TShapeMouseDraggingSizingRotating OnShapeMouseDragged;
    TShapeMouseDraggingSizingRotating OnShapeMouseResized;
    TShapeMouseDraggingSizingRotating OnShapeMouseRotated;
    TShapeSelected OnShapeSelected;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void SurfaceAreaChanged() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter() override;
    void CMMouseLeave() override;

private:
    // Smooth mode draws previews on an overlay over the last painted frame instead of in XOR.
    bool OverlayPreviews() const { return FRenderMode == TRenderMode::Smooth; }
    TCanvas& BeginOverlayPreview();      // the emptied overlay layer, for the next preview
    void PresentOverlayPreview();        // lays it and the link-point highlight over the frame, shows the change
    void KeepPaintedFrame(const TRect& R);   // after a paint of R, for the overlay to restore from
    friend class TShapeList;   // calls ShapeListChanged
    friend class TUndoStepScope;
    friend class TJournalCopy;   // makes its copies through JournalCopyOf
    friend struct TTestAccess;
    // Called by the shape list after every change of its entries.
    void ShapeListChanged();

    // ---- Internal state, in declaration order ----
    bool FMouseIsDown = false;
    TMyShape* FSelectedChild = nullptr;
    unsigned char FMouseAction = maSelecting;
    int FCurrentLayer = -1;
    std::string FReadVersion;
    unsigned char FSavedMouseAction = maSelecting;
    int FLinkPointIndex = -1;
    int FLinkShapeIndex = -1;
    TMyShape* FShapeUnderMouse = nullptr;
    int FHighlightHotIndex = -1;
    TMyShape* FHighlightShape = nullptr;
    TRect FLinkHighlightArea{};   // surface area the highlight changed, not yet shown
    TPoint FCurPoint;
    TPoint FDownPoint;
    bool FPressStartedShape = false;   // the press now held down began the shape under construction
    std::vector<LayerRec> FLayers;
    std::unique_ptr<TBitmap> FBuffer;
    int FNextLayerId = 0;
    bool FBusy = false;
    std::vector<TSavedShape> FJournal;

    // ---- The step being made and the history (Undo.cpp) ----
    struct TUndoCapture {
        int Depth = 0;
        bool Implicit = false;   // opened by a journal action outside any operation's scope
        bool Recorded = false;   // a journal action was recorded: the step is kept
        bool Broken = false;     // a shape changed whose earlier state was not taken
        std::string Label;
        TUndoSide Before;
        std::unordered_map<const TMyShape*, size_t> Captured;   // shape in the list -> its entry in Before
        std::unordered_set<const TMyShape*> Added;              // appended during the step
        // Current list position -> position when the step began (-1: added since), as a map
        // of the positions from OriginFrom on (those before it have not moved); unused until
        // the list changes other than by growing at its end.
        bool Remapped = false;
        int OriginFrom = 0;
        std::vector<int> OriginTail;
        std::vector<int> Concerned;
        // Shapes leaving in the change of the list under way, kept whole by the step, and
        // the map back to the step's first positions as it stood before that change.
        std::vector<TKeptShape> Keeping;
        // Journal copies of shapes a deletion is about to take out of the list, to be made
        // from the objects the step keeps (or now, for a shape it does not keep).
        std::vector<std::shared_ptr<TJournalCopy::TSource>> JournalToMake;
        bool DeferJournal = false;   // the action being recorded deletes: see RecordActionAt
        // Entries of Before from this one on were taken by the action being recorded, as its
        // shapes stand now: its journal copies can be made from them (none: SIZE_MAX).
        size_t JournalFromEntry = SIZE_MAX;
        int KeepingOriginFrom = -1;   // -1: nothing had moved before that change
        std::vector<int> KeepingOriginTail;
    };
    std::unique_ptr<TUndoCapture> FCapture;
    std::deque<TUndoStep> FUndoSteps;
    size_t FUndoDone = 0;      // steps [0, FUndoDone) can be undone, the rest redone
    int FUndoMisses = 0;       // steps dropped because a change could not be taken back
    bool FReplaying = false;   // Undo or Redo is putting a side back
    std::uint64_t FUndoGeneration = 0;   // advanced whenever the history changes
    void BeginUndoStep(const char* Label);
    void EndUndoStep();
    void FinishImplicitStep() const;
    void FinishUndoStep();
    void TakeCounters(TUndoSide& Side) const;
    void NoteRecordedAction(const std::vector<TMyShape*>& AShapes, const std::string& AAction);
    void WillChangeWithRelated(const std::vector<TMyShape*>& Shapes, bool Deleting);
    void KeepLeaving(TMyShape* S);
    void KeepLeftShapes(std::vector<std::unique_ptr<TMyShape>>& Gone);
    void NoteAppended(TMyShape* S);
    void NoteRemap(const TPositionMap& Map);
    void NoteChanged(TMyShape* S);
    static void CopyWholeShape(TMyShape& To, const TMyShape& From);
    std::unique_ptr<TMyShape> SnapshotOf(const TMyShape& S);
    bool SideFits(const TUndoSide& Side) const;
    bool ReplayStep(bool Forward);
    std::vector<THeldShape> PutSideBack(TUndoStep& Step, bool Forward);
    void TrimUndoHistory();
    void DropUndoHistory();
    void UndoHistoryChanged();
    TMyShapeNo FDrawList;
    TMyShapeNo FHopLines;
    std::vector<THopSegment> FHopSegments;
    void CollectHopSegments();
    void AddHopSegments(const TMyShape& Line);
    // The positions of the connectors in the list, found again after a change of the list.
    TMyShapeNo FLinkLinePositions;
    std::uint64_t FListRevision = 1, FLinkLinePositionsRevision = 0;
    TMyShape* FCurrentShape = nullptr;
    bool FModified = false;
    bool FKeepMemberStyles = false;
    TShapeList FShapes{*this};        // owns the shapes
    int FNextShapeNo = 0;
    TArrMyShape FSelection;

    // The combines' zoomed boxes for the router, kept while no shape other than a link line
    // has changed and the list has not changed (FObstacleRevision: the shape list announces
    // every change of its entries), and the zoom is the same.
    struct TObstacleIndex {
        std::uint64_t Revision = 0;
        double Zoom = 0;
        struct Obstacle {
            TMyShape* Shape;
            TMyRect Box;     // zoomed, unrounded
            TRect Rounded;   // the same, rounded
        };
        std::vector<Obstacle> Combines;
        // A uniform grid over the rounded boxes: cell k lists, ascending, the combines whose
        // box (or, for an empty box, the pixels between its edges) reaches into it.
        int Cell = 64, OriginX = 0, OriginY = 0, Cols = 0, Rows = 0;
        std::vector<int> CellStart, CellItems;
        bool Built = false;
        bool Checked = false;   // validated for the route being made; the list cannot change meanwhile
    };
    TObstacleIndex FObstacleIndex;
    void BuildObstacleGrid(TObstacleIndex& x);
    std::uint64_t FObstacleRevision = 1;   // advanced when a shape that may be an obstacle changes
    bool RouteLinkLineOn(TCanvas* ACanvas, TMyLinkLine* Line, TMyShape* StartShape, const TMyPoint& StartPt,
                         TMyShape* EndShape, const TMyPoint& EndPt);
    const TObstacleIndex& ObstacleIndex();
    bool FAutoLinkPoints = false;
    void DropShapeUnderConstruction();
    void FreeAllShapes();   // the destructor's: no event, no journal, every pointer to a shape cleared
    std::unique_ptr<TShapeIndex> FShapeIndex;
    TMyShapeNo FCandidates;   // scratch list of positions for picking and hover
    TMyShape* TopmostShapeAt(const TPoint& Pt);

    // Mouse machine steps of the selecting states (Mouse.cpp).
    void AbandonMouseStep();
    void AnnounceSelected(TMyShape* Last, TMyShape* Shape);   // the press is dropped: back to the tool's resting state, button up
    void SelectingPress(TShiftState Shift);
    void SelectingFreeMove(int X, int Y);
    void SelectingDrag(TShiftState Shift, int X, int Y);
    void SelectingRelease(TShiftState Shift, int X, int Y);   // Shift: the square/axis constraint of a handle drag
    void ChildClick();
    // Steps of the creating and point-editing states (Tools.cpp).
    void CreatingPress(TMouseButton Button, TShiftState Shift);
    void CreatingFreeMove(TShiftState Shift, int X, int Y);
    void CreatingDrag(TShiftState Shift, int X, int Y);
    void CreatingRelease(TMouseButton Button, TShiftState Shift, int X, int Y);
    void PointEditingPress(TShiftState Shift);
    void PointEditingRelease(TShiftState Shift, int X, int Y);
    // A double click in a selecting state on the body of a selected text box or image opens
    // its editor (Tools.cpp); True when it did and the press was taken.
    bool DoubleClickEdit();
    // The shape under construction while FCurrentShape still refers to it, else nullptr.
    TMyShape* ShapeUnderConstruction() const;
    void CompleteShapeUnderConstruction();
    void RemovePointsAt(const TPoint& P);
    void AddPointsAt(const TPoint& P);

    // Drawing files (Document.cpp).
    struct TDrawingParts;   // a drawing read from a file, before it replaces this one
    void WriteDrawingShapes(TFullTextStream& S);
    void CheckBeforeSaving(const TFullTextStream& Written, std::int64_t SettingsAt);
    std::unique_ptr<TMyShape> ReadDrawingShape(TFullTextStream& S, bool Checked);
    void ReplaceDrawing(TDrawingParts& Parts);
    // Reads and checks the whole drawing of Size bytes into Parts without touching this one;
    // raises EDrawingError. Returns how many bytes the drawing took.
    std::int64_t ReadDrawing(const std::uint8_t* Bytes, std::int64_t Size, TDrawingParts& Parts);
    // The shapes of a drawing file that is all of Bytes, read and checked as loading does;
    // False for anything the loader refuses.
    bool ReadDrawingShapes(const std::string& Bytes, std::vector<std::unique_ptr<TMyShape>>& Shapes);
    // The container's opening with a shape count of Count; returns where the settings start.
    std::int64_t WriteDrawingHeader(TFullTextStream& S, int Count);
    // A whole drawing file of this drawing's settings and layers and of Shapes alone.
    std::string DrawingBytesOf(const std::vector<std::unique_ptr<TMyShape>>& Shapes);
    // A copy outside the list holding what a drawing file keeps of Shape; nil if unreadable.
    std::unique_ptr<TMyShape> CopyShapeExactly(TMyShape& Shape);

    // Clipboard (Clipboard.cpp): the bytes last pasted and how many times in a row.
    std::string FPastedBytes;
    int FPasteCount = 0;
    // SelectionBytes, with the shapes a paste of it reads in Read.
    std::string SelectionPayload(std::vector<std::unique_ptr<TMyShape>>& Read);
    // Appends Copies (their relations naming positions among themselves) Steps grid steps
    // off, tells the host, records and selects them.
    void PasteCopies(std::vector<std::unique_ptr<TMyShape>>& Copies, int Steps);

    // Painting steps shared with the exports: the top-level shapes whose painting meets R, and
    // drawing the listed ones (FDrawList) with Origin at the canvas's top-left corner, with or
    // without link-point marks.
    void ShapesTakingPart(const TRect& R, TMyShapeNo& Out) const;
    // The top-level connectors of the drawing that any paint draws (their layer shown, their
    // points numbers), ascending; empty when bridges are not drawn.
    void ScreenHopLines(TMyShapeNo& Out);
    void DrawListedShapes(TCanvas& ACanvas, const TPoint& Origin, bool AMarks);
    // The background picture for a control of W x H pixels whose origin is at (AOffsetX,
    // AOffsetY) on the canvas; only the tiles over the canvas's clip are drawn.
    void DrawBackgroundPicture(TCanvas& ACanvas, int AOffsetX, int AOffsetY, int W, int H);

    // Exports and printing draw at zoom 1: the zoom is set without resizing the control and
    // put back however the output ends.
    struct TOutputZoom {
        explicit TOutputZoom(TDeDUV& C);
        ~TOutputZoom();
        TOutputZoom(const TOutputZoom&) = delete;
        TOutputZoom& operator=(const TOutputZoom&) = delete;
        TDeDUV& Cad;
        double Saved;
    };
    // The area (control pixels at zoom 1) and the top-level shapes of an output; false when
    // only the selection is asked for and nothing visible is selected.
    bool OutputScene(bool SelectedOnly, TRect& Area, TMyShapeNo& Tops) const;
    void DrawOutput(TCanvas& Canvas, const TRect& Area, const TMyShapeNo& Tops, bool Background);
    // A PNG's scene and picture size, checked (under a TOutputZoom), then the picture written
    // to Out; Target names the output in messages.
    struct TPngPlan;
    TExportResult PlanPNG(bool SelectedOnly, int DotsPerInch, TPngPlan& Plan);
    TExportResult WritePNG(const TPngPlan& Plan, QIODevice& Out, const std::string& Target);
    TExportResult WriteSVG(const TRect& Area, const TMyShapeNo& Tops, QIODevice& Out, const std::string& Target);
    // The selection as a PNG at the screen's resolution and as an SVG, in memory.
    TExportResult SelectionPictures(std::string& Png, std::string& Svg);
    void PrintPage(TCanvas& Canvas);

    void ApplyPageSize();              // control size from the page size, under FBusy
    bool ChangePage(unsigned AWidth, unsigned AHeight, double AZoom, bool BothSides = false);
    int PixelsFromMillimetres(unsigned mm) const;
    bool RecordShapeCopy(TMyShape* S, std::vector<TSavedShape>& Entries, const std::string& AAction);
    // What the journal keeps of S; nil for a kind the control cannot copy.
    std::unique_ptr<TMyShape> JournalCopyOf(const TMyShape& S);
    TUndoShape* TakenNow(const TMyShape& S);
    void MakeWaitingJournalCopies();
    void JournalCopiesOfKept();
    // RecordAction for an action of a batch that changes the list once at its end: Then says
    // where positions will stand when the action has its turn, and an action the batch will
    // push out of the journal before it ends (KeepCopies false) is noted for the undo step
    // without copies.
    bool RecordActionAt(const std::vector<TMyShape*>& AShapes, const std::string& AAction, const TPositionMap* Then,
                        bool KeepCopies);
    bool RecordTree(TMyShape* S, std::vector<TSavedShape>& Entries, const std::string& AAction);
    bool CopiesForAction(const std::vector<TMyShape*>& AShapes, const std::string& AAction,
                         std::vector<TSavedShape>& Entries);
    void DropOldestAction();
    void TrimJournal(int KeepActions);
    void FlipTree(TMyShape* S, bool Horizontal);
    void InvalidateChanged(const TRect& Also);
    void RerouteLinesAt(TMyShape& S);
    // Moves the shape at Slots[0] to Slots.back() and each other shape at Slots[k] to
    // Slots[k - 1], rewriting every list-position reference (Slots ascending).
    void RotateSlotsToFront(const std::vector<int>& Slots);
    // Takes the shapes at the given positions (in any order, repeats allowed) out of the list
    // (Deletion.cpp).
    void RemoveListed(std::vector<int> Leaving);
    // Deletes each of Tops (top-level shapes, in list order) as DeleteShape would one after
    // the other, journal included, in one change of the list; no host handler is told.
    bool DeleteTopShapes(const std::vector<TMyShape*>& Tops);
    // Moves the list's entries by the map (see TShapeList::Remap); a shape being drawn follows
    // too, and pointers the control keeps to shapes that leave are cleared before they go.
    void RemapShapes(const TPositionMap& Map, std::vector<std::pair<int, std::unique_ptr<TMyShape>>> Inserted = {});
    bool StepSelection(bool Forward);
    void SetLabel(TLabel*& Field, TLabel* v);

    // The shape being drawn with the mouse: not in the list until its completing release;
    // FCurrentShape refers to it meanwhile. Freed when the tool changes.
    std::unique_ptr<TMyShape> FShapeUnderConstruction;

    // Published property fields: the drawing settings a drawing file holds, then the rest.
    TDrawingSettings FSettings;
    TColor FColorOfHot = clGray;
    TDragMode FDragMode = dgBoth;
    bool FHotShow = true;
    unsigned char FHotSize = 4;
    TLabel* FLabelValue = nullptr;
    TLabel* FLabelXY = nullptr;
    bool FOperateAllLayer = true;
    bool FResizeEnable = true;
    bool FReturnToSelecting = true;
    bool FRotateEnable = true;
    TDrawTool FShapeTool = SpSelecting;
    bool FShowHotLink = true;
    bool FSnap = true;
    unsigned char FSnapPixels = 4;
    bool FSnapShape = false;
    unsigned char FUndoRedoSize = 10;
    TRenderMode FRenderMode = TRenderMode::Classic;
    std::unique_ptr<TOverlay> FOverlay;   // smooth mode's previews; made at first use
    std::string FVersion;
};

}  // namespace dduv
