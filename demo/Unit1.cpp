#include "demo/Unit1.h"

#include <QPalette>
#include <QShowEvent>

#include "StrsEdit/StrsEdit.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Environment.h"

namespace dduv {

TForm1::TForm1(QWidget* Parent) : QWidget(Parent), FDeDUV1(std::make_unique<TDeDUV>()) {
    setWindowTitle("Form1");
    move(221, 402);
    resize(952, 656);
    QPalette pal = palette();
    const TColor face = ColorToRGB(clBtnFace);
    pal.setColor(QPalette::Window, QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    setPalette(pal);
    setAutoFillBackground(true);

    FDeDUV1->SetName("DeDUV1");
    FDeDUV1->SetBounds(208, 120, 631, 363);
    LoadStoredProperties();
    FDeDUV1->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        DeDUV1MouseUp(Sender, Button, Shift, X, Y);
    };
    FHost = new TControlWidget(FDeDUV1.get(), this);
    FHost->move(FDeDUV1->Left(), FDeDUV1->Top());
    // The control asks its host for the string list editor when a text box is drawn.
    FHost->StringsEditor = [](QWidget*, TStrings& Lines, const std::string&) { return TfrmStrings::Execute(Lines); };
}

TForm1::~TForm1() {
    delete FHost;   // the widget must go before the control it shows
    FHost = nullptr;
}

// The values a form stores for its control, assigned over the construction values in this order.
void TForm1::LoadStoredProperties() {
    TDeDUV& c = *FDeDUV1;
    c.SetArrowAngle(10);
    c.SetArrowLength(30);
    c.SetArrowOffset(0);
    c.SetArrowStyle(ANone);
    c.SetBkBitmapMode(Center);
    c.SetColorOfBackGround(clWhite);
    c.SetColorOfHot(clLime);
    c.SetDragMode(dgBoth);
    TFont font;
    font.SetName("MS Sans Serif");
    font.SetHeight(-11);
    c.SetFont(font);
    c.GridOperation().SetGridColor(clSilver);
    c.GridOperation().SetGridHeight(20);
    c.GridOperation().SetGridPenSize(1);
    c.GridOperation().SetGridType(gNone);
    c.GridOperation().SetGridWidth(20);
    c.SetOperateAllLayer(true);
    c.SetPageFootAlignment(taRightJustify);
    c.SetPageFootFont(font);
    c.SetPageHeadFont(font);
    c.SetPageHeight(96);
    c.SetPageOrientation(poPortrait);
    c.SetPageStyle(CustomerPage);
    c.SetPageWidth(167);
    c.SetPrintABorder(true);
    c.SetPrintBackground(false);
    c.SetRatio(1);
    c.SetResizeEnable(true);
    c.SetReturnToSelecting(true);
    c.SetRotateEnable(true);
    c.SetShapeTool(SpSelecting);
    c.SetSnap(true);
    c.SetTheUNIT(mm);
    c.SetXYMode(Mode0);
    c.SetZoom(1);
}

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The window system also reports a show when a minimised window is restored; that is
    // not a new showing of the form and must not add another line.
    if (!e->spontaneous()) FormShow();
}

void TForm1::FormShow() {
    std::vector<TMyPoint> p = {{390, 11}, {380, 70}, {210, 10}, {110, 190}};
    if (!FDeDUV1->FindShapeByName("PolygonShapeArray")) {
        Application().MessageBox("DeDUV1.AddShapeByCode(spPolygon,P) { p is a array}", Application().Title, MB_OK);
        FDeDUV1->AddShapeByCode(FDeDUV1.get(), SpPolygon, "PolygonShapeArray", p, 0, "");
    }
    p.clear();
    FDeDUV1->AddShapeByCode(FDeDUV1.get(), SpLine, "LineShape", {{13, 4}, {40, 50}}, 0, "");
    if (TMyShape* line = FDeDUV1->FindShapeByName("LineShape")) line->SetVisible(false);
}

// Shows the polygon edge under the released mouse as a thick red line. Not while a shape is
// being drawn: changing and restacking the line repaints the control, which would wipe the
// preview of the shape (its placed segments, its outline) in the middle of its creation.
void TForm1::DeDUV1MouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (FDeDUV1->IsCreatingShape()) return;
    TMyShape* line = FDeDUV1->FindShapeByName("LineShape");
    auto* polygon = dynamic_cast<TMyPolygon*>(FDeDUV1->FindShapeByName("PolygonShapeArray"));
    if (!line || !polygon) return;
    int i = -1;
    if (!polygon->SegmentAt(i, {X, Y})) {
        line->SetVisible(false);
    } else {
        line->ClearPoints();
        line->SetVisible(true);
        TMyPoint a, b;
        polygon->GetPoint(i - 1, a);
        polygon->GetPoint(i, b);
        line->AddZoomedPoint(a);
        line->AddZoomedPoint(b);
        line->Pen().SetColor(clRed);
        line->Pen().SetWidth(5);
        FDeDUV1->SelectShapeByNo(polygon->ShapeNo(), true);
    }
    FDeDUV1->BringToFront(line, true);
}

}  // namespace dduv
