// Grid settings of the control: colour, spacing in control pixels, pen size,
// visibility and kind. The setters only store; the control decides on repaints.
#pragma once

#include "toolkit/Component.h"
#include "toolkit/Types.h"

namespace dduv {

enum TGridType { gPixel, gLine, gNone };

class TGridObject : public TPersistent {
public:
    TColor GridColor() const { return FGridColor; }
    void SetGridColor(TColor v) { FGridColor = v; }
    unsigned char GridHeight() const { return FGridHeight; }
    void SetGridHeight(unsigned char v) { FGridHeight = v; }
    unsigned char GridPenSize() const { return FGridPenSize; }
    void SetGridPenSize(unsigned char v) { FGridPenSize = v; }
    bool GridShow() const { return FGridShow; }
    void SetGridShow(bool v) { FGridShow = v; }
    TGridType GridType() const { return FGridType; }
    void SetGridType(TGridType v) { FGridType = v; }
    unsigned char GridWidth() const { return FGridWidth; }
    void SetGridWidth(unsigned char v) { FGridWidth = v; }

    // Copies colour, height, width, pen size, visibility and kind, in that order, through the setters.
    void Assign(const TPersistent& Source) override;

private:
    TColor FGridColor = 0xC0C0C0;
    unsigned char FGridHeight = 20;
    unsigned char FGridPenSize = 1;
    bool FGridShow = true;
    TGridType FGridType = gLine;
    unsigned char FGridWidth = 20;
};

}  // namespace dduv
