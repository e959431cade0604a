// Copy, cut, paste and duplicate. What is copied travels as a drawing file holding only the
// copied shapes, written and read by the drawing file code, so a paste passes every check a
// loaded drawing passes and a damaged or foreign payload is refused before anything changes.
// Inside the payload relations name the payload's own positions; a paste appends its shapes
// at the end of the list, so each relation only moves by the list's length.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyLinkLine.h"
#include "toolkit/Clipboard.h"

namespace dduv {

namespace {

// One paste step on an axis whose grid has no spacing: control pixels.
constexpr int kStepWithoutGrid = 10;

int PasteStep(int GridSpacing) { return GridSpacing > 0 ? GridSpacing : kStepWithoutGrid; }

}  // namespace

std::string TDeDUV::SelectionBytes() {
    std::vector<std::unique_ptr<TMyShape>> read;
    return SelectionPayload(read);
}

std::string TDeDUV::SelectionPayload(std::vector<std::unique_ptr<TMyShape>>& Read) {
    const int n = ShapeCount();
    std::vector<char> copied(static_cast<size_t>(n), 0);
    std::vector<int> taken;   // positions copied, in the order they were found
    const auto take = [&](TMyShape& s) {
        if (ShapeAt(s.FIndex) != &s || copied[static_cast<size_t>(s.FIndex)]) return;
        copied[static_cast<size_t>(s.FIndex)] = 1;
        taken.push_back(s.FIndex);
    };
    for (TMyShape* s : FSelection)
        if (TMyShape* top = OutermostGroup(*this, s); top && ShapeAt(top->FIndex) == top)
            WalkShapeTree(*this, *top, TTreeOrder::ShapeFirst, take);
    if (taken.empty()) return {};
    // Link lines that join copied shapes come along; a line taken may itself hold lines.
    const auto attachedToCopied = [&](int Position) {
        return Position >= 0 && Position < n && copied[static_cast<size_t>(Position)];
    };
    for (size_t k = 0; k < taken.size(); ++k) {
        for (int l : FShapes[static_cast<size_t>(taken[k])]->FLinkLines) {
            auto* line = dynamic_cast<TMyLinkLine*>(ShapeAt(l));
            if (line && attachedToCopied(line->FStartShape) && attachedToCopied(line->FEndShape)) take(*line);
        }
    }

    // The copies keep their stacking order; each relation is rewritten to the payload's
    // positions, and one to a shape left out goes (an attached end becomes free).
    std::vector<int> payloadOf(static_cast<size_t>(n), -1);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (copied[static_cast<size_t>(i)]) payloadOf[static_cast<size_t>(i)] = count++;
    std::vector<std::unique_ptr<TMyShape>> copies;
    copies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < n; ++i) {
        if (!copied[static_cast<size_t>(i)]) continue;
        std::unique_ptr<TMyShape> c = CopyShapeExactly(*FShapes[static_cast<size_t>(i)]);
        if (!c) return {};
        c->RemapPositions(payloadOf);
        c->FIndex = payloadOf[static_cast<size_t>(i)];
        copies.push_back(std::move(c));
    }
    std::string bytes = DrawingBytesOf(copies);
    // Offered only if a paste would take it: a host may have written values into a shape
    // that the loader refuses.
    if (!ReadDrawingShapes(bytes, Read)) return {};
    return bytes;
}

bool TDeDUV::PasteBytes(const std::string& Bytes) {
    // Read into new shapes before anything changes: refused bytes leave every part of the
    // control as it was, the undo history too, so the step opens only once they are read.
    std::vector<std::unique_ptr<TMyShape>> copies;
    if (FLayers.empty() || !ReadDrawingShapes(Bytes, copies) || copies.empty()) return false;
    const TUndoStepScope step(*this, "Paste");
    // Counted before the host hears of the copies: a paste from its handler counts as the next.
    if (Bytes == FPastedBytes) {
        ++FPasteCount;
    } else {
        FPastedBytes = Bytes;
        FPasteCount = 1;
    }
    PasteCopies(copies, FPasteCount);
    return true;
}

void TDeDUV::PasteCopies(std::vector<std::unique_ptr<TMyShape>>& Copies, int Steps) {
    const int base = ShapeCount();
    std::vector<int> appendedAt(Copies.size());
    for (size_t i = 0; i < Copies.size(); ++i) appendedAt[i] = base + static_cast<int>(i);
    const double dx = static_cast<double>(Steps) * PasteStep(FSettings.GridOperation.GridWidth());
    const double dy = static_cast<double>(Steps) * PasteStep(FSettings.GridOperation.GridHeight());
    std::vector<THeldShape> tops;
    for (std::unique_ptr<TMyShape>& c : Copies) {
        c->RemapPositions(appendedAt);
        TMyShape* shape = c.get();
        AppendShape(c.release(), false, false);   // a new number, the current layer, on top
        // Changed only once in the list, where the step being made sees it as added. Named as
        // a drawn shape is; a caption that showed the old name shows the new one.
        const bool captionIsName = shape->Caption() == shape->Name();
        shape->SetName("Shape" + std::to_string(shape->FShapeNo));
        if (captionIsName) shape->SetCaption(shape->Name());
        // The shape's own move: a link line's would let go of its shapes, which move with it.
        shape->TMyShape::MoveBy(dx, dy);
        if (shape->FParent == -1) tops.push_back(Hold(shape));
    }
    FModified = true;
    // The host hears of each top-level copy; its handler may delete, add or restack shapes,
    // so each is found again by its number.
    for (const THeldShape& held : tops) {
        FCurrentShape = Refind(held);
        if (!FCurrentShape) continue;
        FireEvent(OnShapeAdded, FCurrentShape, ShapeCount());
        if (TMyShape* again = Refind(held)) ShapeChanged(again);   // the host may have restyled it
    }
    std::vector<TMyShape*> pasted;
    for (const THeldShape& held : tops)
        if (TMyShape* s = Refind(held)) pasted.push_back(s);
    if (!pasted.empty()) RecordAction(pasted, "ACT_ADD");
    ClearSelection();
    for (TMyShape* s : pasted) AddToSelection(s);
    FCurrentShape = pasted.empty() ? nullptr : pasted.back();
    Invalidate();
}

bool TDeDUV::CopySelection() {
    const std::string bytes = SelectionBytes();
    if (bytes.empty()) return false;
    std::vector<TClipboardFormat> formats{{kClipboardMimeType, bytes}};
    // The pictures are for other programs: a selection too large to draw is still copied.
    std::string png, svg;
    if (SelectionPictures(png, svg)) {
        formats.push_back({"image/png", std::move(png)});
        formats.push_back({"image/svg+xml", std::move(svg)});
    }
    if (!SetClipboardFormats(formats)) return false;
    // A new copy: its first paste lies one step off the originals.
    FPastedBytes = bytes;
    FPasteCount = 0;
    return true;
}

bool TDeDUV::CutSelection() {
    const TUndoStepScope step(*this, "Cut");
    return CopySelection() && DeleteSelection();
}

bool TDeDUV::PasteFromClipboard() {
    std::string bytes;
    return GetClipboardFormat(kClipboardMimeType, bytes) && PasteBytes(bytes);
}

bool TDeDUV::DuplicateSelection() {
    std::vector<std::unique_ptr<TMyShape>> copies;
    if (FLayers.empty() || SelectionPayload(copies).empty() || copies.empty()) return false;
    const TUndoStepScope step(*this, "Duplicate");
    PasteCopies(copies, 1);
    return true;
}

}  // namespace dduv
