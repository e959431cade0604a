// Undo and redo.
#include "cad/control/DeDUV.h"

namespace dduv {

TUndoStepScope::TUndoStepScope(TDeDUV& Control, const char* Label) : FControl(Control) { FControl.BeginUndoStep(Label); }
TUndoStepScope::~TUndoStepScope() { FControl.EndUndoStep(); }

void TDeDUV::BeginUndoStep(const char*) {}
void TDeDUV::EndUndoStep() {}
bool TDeDUV::Undo() { return false; }
bool TDeDUV::Redo() { return false; }
bool TDeDUV::CanUndo() const { return false; }
bool TDeDUV::CanRedo() const { return false; }
std::string TDeDUV::UndoActionName() const { return {}; }
std::string TDeDUV::RedoActionName() const { return {}; }
void TDeDUV::ClearUndoHistory() {}

}  // namespace dduv
