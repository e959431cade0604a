// A shape kind for tests only: a point-list shape whose handles are its points.
#pragma once

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyShape.h"
#include "TestAccess.h"

namespace dduv::testing {

class TTestShape : public TMyShape {
public:
    using TMyShape::TMyShape;
    std::string ClassName() const override { return "TTestShape"; }
    int HotPointAt(const TPoint& Pt) override {
        TArrMyPoint zoomed(FPoints.size());
        for (size_t i = 0; i < zoomed.size(); ++i) ZoomMyPoint(FPoints[i], zoomed[i]);
        return HotPointAtPositions(Pt, zoomed);
    }
};

// Builds a test shape with the given unzoomed points and appends it to the control.
inline TTestShape* AppendTestShape(TDeDUV& cad, std::initializer_list<TMyPoint> pts) {
    auto* s = new TTestShape(&cad);
    for (const TMyPoint& p : pts) s->EditPoints()->push_back(p);
    TTestAccess::ShapeNo(*s) = cad.NextShapeNo();
    TTestAccess::Index(*s) = cad.ShapeCount();
    if (!s->Points().empty()) TTestAccess::CentreRotation(*s);
    if (!cad.AppendShape(s, false, false)) {
        delete s;
        return nullptr;
    }
    return s;
}

// Makes Group the group of Members (list positions and parent links both ways).
inline void MakeGroup(TMyShape& Group, std::initializer_list<TMyShape*> Members) {
    for (TMyShape* m : Members) TTestAccess::JoinGroup(Group, *m);
}

}  // namespace dduv::testing
