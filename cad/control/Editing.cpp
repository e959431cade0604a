// Editing the selection.
#include "cad/control/DeDUV.h"

namespace dduv {

void TDeDUV::SelectAll() {}
bool TDeDUV::DeleteSelection() { return false; }
bool TDeDUV::NudgeSelection(int, int) { return false; }
bool TDeDUV::GroupSelection(bool) { return false; }
bool TDeDUV::UngroupSelection() { return false; }

}  // namespace dduv
