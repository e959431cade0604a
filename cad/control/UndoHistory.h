// The undo history: each operation on the drawing is one step holding the shapes it
// concerned as they were before and after it, with their list positions, and the drawing's
// counters and layers on both sides. Undo puts the "before" side back, redo the "after"
// side. Shapes the step did not concern keep their order among themselves, so a step costs
// what it touched, not the size of the drawing.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cad/control/JournalCopy.h"
#include "cad/control/LayerRec.h"
#include "cad/shapes/MyShape.h"

namespace dduv {

class TDeDUV;

// One shape of a step as it stood on one side.
struct TUndoShape {
    int ShapeNo = -1;
    int Position = -1;
    std::string Name;
    bool Visible = true;
    std::unique_ptr<TMyShape> Copy;   // not in the list; its positions are those of this side
    // A journal copy still to be made from Copy (a shape the step kept as it left the list,
    // or the step's whole copy of it once undo gave it back): made before Copy is freed.
    std::shared_ptr<TJournalCopy::TSource> Journal;

    TUndoShape() = default;
    TUndoShape(TUndoShape&& Other) noexcept = default;
    TUndoShape& operator=(TUndoShape&& Other) noexcept;
    ~TUndoShape() { LetJournalGo(); }
    // Makes the journal copy that is still to be made from Copy, if the journal still wants it.
    void LetJournalGo();
};

// A shape that leaves the list while a step is open and whose state the step had not taken
// yet: the step keeps the object itself rather than a copy. The list rewrites a leaving
// shape's relations as it goes, so the ones it held are noted here and put back on it once
// the list hands it over.
struct TKeptShape {
    TMyShape* Shape = nullptr;
    size_t Entry = 0;   // its entry in the step's Before side
    std::shared_ptr<TJournalCopy::TSource> Journal;   // its journal copy, still to be made
    int Parent = -1;
    TMyShapeNo Children;
    TMyShapeNo LinkLines;
    int StartShape = -1, StartLink = -1, EndShape = -1, EndLink = -1;   // a link line's ends
};

// One side of a step: the shapes it concerned that exist on this side (by position), and
// what the drawing counts and holds besides them.
struct TUndoSide {
    std::vector<TUndoShape> Shapes;
    int Count = 0;   // shapes in the list
    int NextShapeNo = 0;
    int NextLayerId = 0;
    int CurrentLayer = -1;
    std::vector<LayerRec> Layers;
};

struct TUndoStep {
    std::string Label;   // the words after "Undo " and "Redo " in a menu
    TUndoSide Before, After;
    std::vector<int> Concerned;   // shape numbers selected after undoing or redoing it
};

// Everything done between the opening of the outermost TUndoStepScope and its end becomes
// one step (scopes nest; the inner ones join the outer). Operations open one at their entry.
class TUndoStepScope {
public:
    TUndoStepScope(TDeDUV& Control, const char* Label);
    ~TUndoStepScope();
    TUndoStepScope(const TUndoStepScope&) = delete;
    TUndoStepScope& operator=(const TUndoStepScope&) = delete;

private:
    TDeDUV& FControl;
};

}  // namespace dduv
