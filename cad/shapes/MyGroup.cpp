// Groups draw nothing of their own but their label; everything else a group
// does is the rectangle's, and the control reaches the members.
#include "cad/shapes/MyGroup.h"

namespace dduv {

void TMyGroup::Draw(TCanvas& Canvas) { DrawInfo(Canvas); }

}  // namespace dduv
