/*
 * Copies one grid's settings onto another when the source's run-time type allows it.
 */
#include "cad/control/GridObject.h"

namespace dduv {

void TGridObject::Assign(const TPersistent& Source) {
    auto* src = dynamic_cast<const TGridObject*>(&Source);
    // Any other kind of source is left to the base class, before a field here changes.
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    SetGridColor(src->GridColor());
    SetGridHeight(src->GridHeight());
    SetGridWidth(src->GridWidth());
    SetGridPenSize(src->GridPenSize());
    SetGridShow(src->GridShow());
    SetGridType(src->GridType());
}

}  // namespace dduv
