// TShapeIndex: where the shapes of one control lie on screen, so that hover, picking
// and partial repaints ask only the shapes near a point or an area instead of every
// shape in the list.
//
// Each list entry has a box of zoomed control pixels: the extent the shape reports
// (everything it paints, handles and label included, and everything its hit test can
// accept) joined with the extents of its members. A kind that cannot tell its extent
// gets a box that reaches everywhere, so answers never depend on the kind. Boxes sit
// in a uniform grid of square cells; boxes too large for the grid, and boxes that have
// changed since the grid was built, are kept in a short list that every query tests.
//
// The index is told about changes rather than looking for them: a shape's Changed()
// (or the control's ShapeChanged) marks its entry and those of its groups, and the
// control's ShapeListChanged() announces entries added, removed or reordered. Marked
// entries are measured again at the next query, so marking is cheap however often it
// happens. Changes of zoom, handle size and screen resolution are noticed by the index
// itself, as is a list whose length changed without a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/MyTypes.h"
#include "toolkit/Types.h"

namespace dduv {

class TBitmap;
class TDeDUV;
class TMyShape;
struct TPixelExtent;

class TShapeIndex {
public:
    explicit TShapeIndex(TDeDUV& Owner);
    ~TShapeIndex();
    TShapeIndex(const TShapeIndex&) = delete;
    TShapeIndex& operator=(const TShapeIndex&) = delete;

    // ---- Notifications ----
    // S must be measured again, and so must the groups it belongs to. Shapes that are not
    // in the control's list (journal copies, a shape under construction) are ignored.
    void ShapeChanged(TMyShape& S);
    // Entries of the shape list were added, removed or reordered.
    void ListChanged() { FListChanged = true; }

    // Measures what has changed, so that the boxes are those of the drawing as it is.
    void Refresh();

    // ---- Queries (they bring the index up to date first) ----
    // List positions, ascending, of the top-level shapes whose box holds P.
    void ShapesAt(const TPoint& P, TMyShapeNo& Out);
    // List positions, ascending, of the top-level shapes whose box meets the area R
    // (right and bottom edges outside, corners in any order).
    void ShapesMeeting(const TRect& R, TMyShapeNo& Out);
    // The box of the entry at Position (an empty one when there is none).
    TPixelExtent ExtentAt(int Position);
    // The pixels the entries changed since the index was last brought up to date covered
    // then and cover now (it is brought up to date): what a repaint must cover to show the
    // change. False when the index cannot tell (the list or what extents depend on changed,
    // or a box reaches everywhere).
    bool ChangedArea(TRect& Area);

    // Bytes held by the index itself (not by the shapes' cached extents).
    std::size_t MemoryUsed() const;

private:
    struct Box {
        int Left, Top, Right, Bottom;   // right and bottom outside; Left >= Right: empty
        bool Holds(int X, int Y) const { return Left <= X && X < Right && Top <= Y && Y < Bottom; }
        bool Meets(const Box& B) const { return Left < B.Right && B.Left < Right && Top < B.Bottom && B.Top < Bottom; }
        friend bool operator==(const Box&, const Box&) = default;
    };
    enum : unsigned char { kDirty = 1, kInGrid = 2, kLoose = 4 };

    bool SettingsChanged();
    void Resync();
    void ApplyDirty();
    void MarkDirty(int Position);
    Box TreeBox(TMyShape& S);
    bool Measured(const TMyShape& S) const;
    void MeasureOne(TMyShape& S);
    const TPixelExtent& TreeExtent(TMyShape& S);
    void RebuildGrid();
    bool LargeForGrid(const Box& B) const;
    void CellRange(const Box& B, int& C0, int& R0, int& C1, int& R1) const;
    void AddTopLevel(int Position, TMyShapeNo& Out) const;

    TDeDUV& FOwner;
    std::unique_ptr<TBitmap> FMeasuring;   // its canvas measures labels

    // What the extents depend on besides the shapes; a change measures everything again.
    std::uint32_t FEpoch = 1;
    double FZoom = 0;
    int FPixelsPerInch = 0;
    int FHotSize = -1;

    // One entry per list position.
    bool FListChanged = true;
    std::vector<TMyShape*> FShapes;   // the shape each entry was measured for
    std::vector<Box> FBoxes;
    std::vector<unsigned char> FFlags;
    std::vector<int> FDirty;
    std::vector<int> FLoose;          // entries tested by every query
    std::size_t FMoved = 0;           // entries that left the grid since it was built

    // The grid: FCols x FRows cells of FCell pixels from (FOriginX, FOriginY); the entries
    // of cell k are FCellItems[FCellStart[k] .. FCellStart[k + 1]), ascending.
    int FCell = 64;
    int FOriginX = 0, FOriginY = 0, FCols = 0, FRows = 0;
    std::vector<int> FCellStart;
    std::vector<int> FCellItems;
};

}  // namespace dduv
