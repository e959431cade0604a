// The demo's main form: one drawing control, DeDUV1, hosted in a Qt window.
#pragma once

#include <memory>

#include <QWidget>

#include "cad/control/DeDUV.h"
#include "toolkit/qt/ControlWidget.h"

namespace dduv {

class TForm1 : public QWidget {
public:
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    TDeDUV* DeDUV1() const { return FDeDUV1.get(); }
    TControlWidget* DeDUV1Widget() const { return FHost; }

    void FormShow();
    void DeDUV1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void LoadStoredProperties();
    std::unique_ptr<TDeDUV> FDeDUV1;
    TControlWidget* FHost = nullptr;   // owned by the Qt parent chain
};

}  // namespace dduv
