#include "cad/shapes/ShapeFactory.h"

#include "cad/control/DeDUV.h"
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
    return shape;
}

std::unique_ptr<TMyShape> CreateShapeOfClass(const std::string& AClassName, TDeDUV* AOwner) {
    if (AClassName == "TMyLine") return std::make_unique<TMyLine>(AOwner);
    if (AClassName == "TMyRuleLine") return std::make_unique<TMyRuleLine>(AOwner);
    if (AClassName == "TMyPolyLine") return std::make_unique<TMyPolyLine>(AOwner);
    if (AClassName == "TMyPolygon") return std::make_unique<TMyPolygon>(AOwner);
    if (AClassName == "TMyRectangle") return std::make_unique<TMyRectangle>(AOwner);
    if (AClassName == "TMyEllipse") return std::make_unique<TMyEllipse>(AOwner);
    if (AClassName == "TMyText") return std::make_unique<TMyText>(AOwner);
    if (AClassName == "TMyImage") return std::make_unique<TMyImage>(AOwner);
    if (AClassName == "TMyPolyBezier") return std::make_unique<TMyPolyBezier>(AOwner);
    if (AClassName == "TMyElliArc") return std::make_unique<TMyElliArc>(AOwner);
    if (AClassName == "TMyLinkLine") return std::make_unique<TMyLinkLine>(AOwner);
    if (AClassName == "TMyLinkPoint") return std::make_unique<TMyLinkPoint>(AOwner);
    if (AClassName == "TMyLineLinkLine") return std::make_unique<TMyLineLinkLine>(AOwner);
    if (AClassName == "TMyGroup") return std::make_unique<TMyGroup>(AOwner);
    if (AClassName == "TMyCombine") return std::make_unique<TMyCombine>(AOwner);
    return nullptr;
}

}  // namespace dduv
