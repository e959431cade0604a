#include "ControlWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "../Canvas.h"
#include "../Strings.h"

namespace dduv {

namespace {

QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }

TRect ToTRect(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }

bool Contains(const TRect& Outer, const TRect& Inner) {
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}

// Only a platform with a real pointer may have the cursor moved. The offscreen platform turns
// QCursor::setPos into synthetic mouse moves, which would feed back into the widget.
bool CanWarpCursor() {
    const QString P = QGuiApplication::platformName();
    return P != QLatin1String("offscreen") && P != QLatin1String("minimal");
}

bool ButtonOf(Qt::MouseButton B, TMouseButton& Out) {
    switch (B) {
    case Qt::LeftButton: Out = mbLeft; return true;
    case Qt::RightButton: Out = mbRight; return true;
    case Qt::MiddleButton: Out = mbMiddle; return true;
    default: return false;   // extra buttons have no toolkit meaning
    }
}

}  // namespace

Qt::CursorShape CursorShapeOf(TCursor C) {
    if (C > 0) return Qt::CrossCursor;   // host-registered cursors have no Qt shape of their own
    switch (C) {
    case crDefault:
    case crArrow: return Qt::ArrowCursor;
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

TControlWidget::TControlWidget(TGraphicControl* Control, QWidget* Parent)
    : QWidget(Parent), FControl(Control) {
    // The surface covers every pixel of the widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    if (FControl) {
        FControl->SetHost(this);
        SizeChanged();
        setCursor(QCursor(CursorShapeOf(FControl->Cursor())));
    }
}

TControlWidget::~TControlWidget() {
    if (FControl && FControl->Host() == this) FControl->SetHost(nullptr);
}

// ---- painting --------------------------------------------------------------------------------

void TControlWidget::InvalidateRect(const TRect& R) {
    if (!R.IsEmpty()) update(ToQRect(R));
}

void TControlWidget::ShowSurface(const TRect& R) {
    if (R.IsEmpty()) return;
    if (FPainting) {
        // Asked from inside Paint: a synchronous repaint would recurse; copy on the next pass.
        update(ToQRect(R));
        return;
    }
    // Copy only: an XOR preview just drawn must reach the screen as it is, without a Paint of
    // some pending area running over it first.
    FCopyOnly = true;
    repaint(ToQRect(R));
    FCopyOnly = false;
    // Qt may have folded a pending update into that repaint; the control still holds the
    // area, so ask for it again.
    if (FControl && !FControl->DirtyRect().IsEmpty()) update(ToQRect(FControl->DirtyRect()));
}

void TControlWidget::paintEvent(QPaintEvent* e) {
    if (!FControl) return;
    const QRect Area = e->rect();
    TRect Painted{};
    if (!FPainting && !FCopyOnly) {
        Painted = FControl->DirtyRect();
        FPainting = true;
        FControl->Update();
        FPainting = false;
    }
    if (FControl->Surface().Empty()) return;
    FControl->Canvas().Flush();   // the painter on the surface must hand over its pixels
    QPainter P(this);
    P.drawImage(Area.topLeft(), FControl->Surface().Image(), Area);
    // Paint may have covered more than this event shows (an area marked before the widget
    // existed, or while it was hidden): that part still has to reach the screen.
    if (!Painted.IsEmpty() && !Contains(ToTRect(Area), Painted)) update(ToQRect(Painted));
}

void TControlWidget::SizeChanged() {
    if (!FControl) return;
    setFixedSize(std::max(0, FControl->Width()), std::max(0, FControl->Height()));
    // The control invalidates itself before telling us its new size, when the widget was still
    // too small to take the whole area.
    if (!FControl->DirtyRect().IsEmpty()) update(ToQRect(FControl->DirtyRect()));
}

// ---- mouse -----------------------------------------------------------------------------------

TPoint TControlWidget::Clamped(const QPoint& p) const {
    TPoint R{p.x(), p.y()};
    if (FConfined && !FConfineRect.IsEmpty()) {
        // Right and bottom are outside the rectangle, as for every TRect.
        R.X = std::clamp(R.X, FConfineRect.Left, FConfineRect.Right - 1);
        R.Y = std::clamp(R.Y, FConfineRect.Top, FConfineRect.Bottom - 1);
    }
    return R;
}

TPoint TControlWidget::EventPos(const QMouseEvent* e) {
    // The pixel under the pointer: floor, not round, for fractional positions.
    const QPointF F = e->position();
    const QPoint Raw(static_cast<int>(std::floor(F.x())), static_cast<int>(std::floor(F.y())));
    FLastPos = Clamped(Raw);
    return FLastPos;
}

TShiftState TControlWidget::ShiftOf(const QMouseEvent* e) const {
    TShiftState S = 0;
    const Qt::KeyboardModifiers M = e->modifiers();
    if (M & Qt::ShiftModifier) S |= ssShift;
    if (M & Qt::ControlModifier) S |= ssCtrl;
    if (M & Qt::AltModifier) S |= ssAlt;
    // Qt reports the buttons held after the event: the pressed one is in on press, the released
    // one is out on release, which is the toolkit's convention too.
    const Qt::MouseButtons B = e->buttons();
    if (B & Qt::LeftButton) S |= ssLeft;
    if (B & Qt::RightButton) S |= ssRight;
    if (B & Qt::MiddleButton) S |= ssMiddle;
    return S;
}

void TControlWidget::KeepInsideConfinement(const QMouseEvent* e, const TPoint& Pos) {
    if (!FConfined || !CanWarpCursor()) return;
    const QPointF F = e->position();
    if (static_cast<int>(std::floor(F.x())) != Pos.X || static_cast<int>(std::floor(F.y())) != Pos.Y)
        QCursor::setPos(mapToGlobal(QPoint(Pos.X, Pos.Y)));
}

void TControlWidget::mousePressEvent(QMouseEvent* e) {
    TMouseButton B;
    if (!FControl || !ButtonOf(e->button(), B)) return QWidget::mousePressEvent(e);
    const TPoint P = EventPos(e);
    if (B == mbLeft) FLeftPressed = true;
    FControl->DoMouseDown(B, ShiftOf(e), P.X, P.Y);
}

void TControlWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!FControl) return QWidget::mouseMoveEvent(e);
    const TPoint P = EventPos(e);
    KeepInsideConfinement(e, P);
    FControl->DoMouseMove(ShiftOf(e), P.X, P.Y);
}

void TControlWidget::mouseReleaseEvent(QMouseEvent* e) {
    TMouseButton B;
    if (!FControl || !ButtonOf(e->button(), B)) return QWidget::mouseReleaseEvent(e);
    const TPoint P = EventPos(e);
    // A click is a left press and release on the control; the press of a double click does
    // not start one, so its release gives no second Click.
    if (B == mbLeft && FLeftPressed) {
        FLeftPressed = false;
        if (PtInRect(FControl->ClientRect(), P)) FControl->DoClick();
    }
    FControl->DoMouseUp(B, ShiftOf(e), P.X, P.Y);
}

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    TMouseButton B;
    if (!FControl || !ButtonOf(e->button(), B)) return QWidget::mouseDoubleClickEvent(e);
    const TPoint P = EventPos(e);
    // Qt sends the second press of a double click as this event only; the control sees it as
    // a press carrying ssDouble. DblClick belongs to the left button alone.
    FLeftPressed = false;
    if (B == mbLeft) FControl->DoDblClick();
    FControl->DoMouseDown(B, ShiftOf(e) | ssDouble, P.X, P.Y);
}

void TControlWidget::enterEvent(QEnterEvent* e) {
    if (FControl) FControl->DoMouseEnter();
    QWidget::enterEvent(e);
}

void TControlWidget::leaveEvent(QEvent* e) {
    if (FControl) FControl->DoMouseLeave();
    QWidget::leaveEvent(e);
}

// ---- host services ---------------------------------------------------------------------------

void TControlWidget::SetCursor(TCursor C) { setCursor(QCursor(CursorShapeOf(C))); }

void TControlWidget::ConfineCursor(const TRect* R) {
    // Qt grabs the mouse while a button is held, so the widget keeps receiving moves outside
    // itself; clamping those positions keeps the control's view of the pointer inside R.
    FConfined = R != nullptr;
    FConfineRect = R ? *R : TRect{};
}

TPoint TControlWidget::CursorPos() {
    // With a real pointer the window system knows best. The offscreen platform only moves its
    // cursor on QCursor::setPos, never for delivered mouse events, so there the last position
    // the widget saw is the truthful answer.
    if (CanWarpCursor()) return Clamped(mapFromGlobal(QCursor::pos()));
    return FLastPos;
}

void TControlWidget::ShowHint(const TPoint& At, const std::string& Text) {
    if (Text.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(QPoint(At.X, At.Y)), QString::fromStdString(Text), this);
}

bool TControlWidget::EditStrings(TStrings& Lines, const std::string& Caption) {
    // Called through a copy, like every event: the editor's own event loop may run code that
    // installs another one.
    const auto editor = StringsEditor;
    return editor ? editor(this, Lines, Caption) : false;
}

}  // namespace dduv
