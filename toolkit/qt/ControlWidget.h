// A QWidget that shows one TGraphicControl in a real window: it forwards the
// mouse, paints the invalidated area through the control's Paint and copies
// the control's surface to the screen.
#pragma once

#include <QWidget>

#include "../GraphicControl.h"

namespace dduv {

class TControlWidget : public QWidget, public TControlHost {
public:
    // The widget does not own the control. Either may be destroyed first: a control that goes
    // first tells the widget, which then shows nothing and forwards nothing.
    explicit TControlWidget(TGraphicControl* Control, QWidget* Parent = nullptr);
    ~TControlWidget() override;
    TGraphicControl* Control() const { return FControl; }

    // TControlHost
    void InvalidateRect(const TRect& R) override;
    void ShowSurface(const TRect& R) override;
    void SetCursor(TCursor C) override;
    void ConfineCursor(const TRect* R) override;
    TPoint CursorPos() override;
    void ShowHint(const TPoint& At, const std::string& Text) override;
    bool EditStrings(TStrings& Lines, const std::string& Caption) override;
    void SizeChanged() override;
    void ControlDestroyed() override { FControl = nullptr; }

    // The string list editor is a separate library; the application installs it here.
    std::function<bool(QWidget* Parent, TStrings& Lines, const std::string& Caption)> StringsEditor;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    TPoint Clamped(const QPoint& p) const;
    TPoint EventPos(const QMouseEvent* e);          // clamped, remembered as the last position
    TShiftState ShiftOf(const QMouseEvent* e) const;
    void KeepInsideConfinement(const QMouseEvent* e, const TPoint& Pos);
    TGraphicControl* FControl;
    bool FConfined = false;
    TRect FConfineRect{};
    bool FPainting = false;
    bool FCopyOnly = false;      // the current paint only copies the surface (ShowSurface)
    bool FLeftPressed = false;   // a left press on the control awaits its release (Click)
    TPoint FLastPos{};           // last mouse position the widget saw, in control pixels
};

// Maps a toolkit cursor number to a Qt cursor shape.
Qt::CursorShape CursorShapeOf(TCursor C);

}  // namespace dduv
