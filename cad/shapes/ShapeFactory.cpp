/*
 * Turns a drawing tool or a stored class name into a new shape handed to the caller as its sole
 * owner. The two routes are separate: tools go through a switch, names through a constant table
 * that is also exposed for callers to walk. A kind reachable both ways therefore has to be entered
 * in both places.
 */
#include "cad/shapes/ShapeFactory.h"

#include "cad/shapes/MyElliArc.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "cad/shapes/MyPolyBezier.h"
#include "cad/shapes/MyRectangle.h"
#include "cad/shapes/MyRuleLine.h"
#include "cad/shapes/MyText.h"

namespace dduv {

// TMyCombine and TMyGroup have no case here; they can be made only through the table below.
std::unique_ptr<TMyShape> CreateShapeOfTool(TDrawTool ATool, TDeDUV* AOwner) {
    std::unique_ptr<TMyShape> shape;
    switch (ATool) {
        case SpLine: shape = std::make_unique<TMyLine>(AOwner); break;
        case SpRuleLine: shape = std::make_unique<TMyRuleLine>(AOwner); break;
        case SpPolyLine: shape = std::make_unique<TMyPolyLine>(AOwner); break;
        case SpPolygon: shape = std::make_unique<TMyPolygon>(AOwner); break;
        case SpRectangle: shape = std::make_unique<TMyRectangle>(AOwner); break;
        case SpEllipse: shape = std::make_unique<TMyEllipse>(AOwner); break;
        case SpText: shape = std::make_unique<TMyText>(AOwner); break;
        case SpImage: shape = std::make_unique<TMyImage>(AOwner); break;
        case SpPolyBezier: shape = std::make_unique<TMyPolyBezier>(AOwner); break;
        case SpElliArc: shape = std::make_unique<TMyElliArc>(AOwner); break;
        // A new link line takes the control's drawing style in its constructor.
        case SpLinkLine: shape = std::make_unique<TMyLinkLine>(AOwner); break;
        case SpLinkPoint: shape = std::make_unique<TMyLinkPoint>(AOwner); break;
        case SpLineLinkLine: shape = std::make_unique<TMyLineLinkLine>(AOwner); break;
        default: break;   // tools that draw nothing, and kinds not built yet
    }
    // Still null when the switch took its default branch, so callers must test the result before
    // using it.
    return shape;
}

namespace {

// Gives every kind a maker of one signature, returning the base pointer, so that its address fits
// the Make field of TShapeKind.
template <typename T>
std::unique_ptr<TMyShape> Make(TDeDUV* AOwner) {
    return std::make_unique<T>(AOwner);
}

// Positions count from 0, TMyRectangle, to 14, TMyGroup; a new kind belongs at the end, since
// inserting one earlier shifts all that follow.
constexpr TShapeKind kShapeKinds[] = {
    {"TMyRectangle", Make<TMyRectangle>}, {"TMyLinkPoint", Make<TMyLinkPoint>},
    {"TMyLineLinkLine", Make<TMyLineLinkLine>}, {"TMyEllipse", Make<TMyEllipse>},
    {"TMyLine", Make<TMyLine>}, {"TMyRuleLine", Make<TMyRuleLine>},
    {"TMyPolyLine", Make<TMyPolyLine>}, {"TMyPolygon", Make<TMyPolygon>},
    {"TMyPolyBezier", Make<TMyPolyBezier>}, {"TMyText", Make<TMyText>},
    {"TMyImage", Make<TMyImage>}, {"TMyElliArc", Make<TMyElliArc>},
    {"TMyLinkLine", Make<TMyLinkLine>}, {"TMyCombine", Make<TMyCombine>},
    {"TMyGroup", Make<TMyGroup>},
};

}  // namespace

// The span views a table of static storage, so it stays valid after the call.
std::span<const TShapeKind> ShapeKinds() { return kShapeKinds; }

std::unique_ptr<TMyShape> CreateShapeOfClass(const std::string& AClassName, TDeDUV* AOwner) {
    // The match is exact and case-sensitive: "TMyText" is found at position 9, "tmytext" runs
    // through the table and yields null.
    for (const TShapeKind& kind : kShapeKinds)
        if (AClassName == kind.ClassName) return kind.Make(AOwner);
    return nullptr;
}

}  // namespace dduv
