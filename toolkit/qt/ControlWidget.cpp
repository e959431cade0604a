#include "ControlWidget.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "../Canvas.h"
#include "../Strings.h"
#include "cad/control/DeDUV.h"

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

// One notch of the wheel (120 eighths of a degree) with Ctrl multiplies the zoom by this;
// the wheel zooms no further out or in than the bounds below.
constexpr double kWheelZoomStep = 1.2;
constexpr double kMinWheelZoom = 0.1;
constexpr double kMaxWheelZoom = 64.0;   // a detail of an A0 plan fills the screen

// An action's text and keys: a standard sequence (by the platform's rules: Redo has two,
// Delete more than one) or, where Qt has none, one of our own.
struct TActionKeys {
    const char* Text;
    QKeySequence::StandardKey Standard = QKeySequence::UnknownKey;
    QKeyCombination Own{};
};

TActionKeys KeysAndTextOf(TEditAction A) {
    switch (A) {
    case TEditAction::Undo: return {"Undo", QKeySequence::Undo};
    case TEditAction::Redo: return {"Redo", QKeySequence::Redo};
    case TEditAction::Cut: return {"Cut", QKeySequence::Cut};
    case TEditAction::Copy: return {"Copy", QKeySequence::Copy};
    case TEditAction::Paste: return {"Paste", QKeySequence::Paste};
    case TEditAction::Delete: return {"Delete", QKeySequence::Delete};
    case TEditAction::SelectAll: return {"Select All", QKeySequence::SelectAll};
    case TEditAction::Duplicate: return {"Duplicate", QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_D};
    case TEditAction::Group: return {"Group", QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_G};
    case TEditAction::Ungroup: return {"Ungroup", QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_G};
    }
    return {""};
}

constexpr TEditAction kAllActions[] = {TEditAction::Undo,      TEditAction::Redo,  TEditAction::Cut,
                                       TEditAction::Copy,      TEditAction::Paste, TEditAction::Delete,
                                       TEditAction::SelectAll, TEditAction::Duplicate, TEditAction::Group,
                                       TEditAction::Ungroup};

// Our own combinations win over a standard binding that would take them (some platforms also
// bind Ctrl+D to Delete).
bool IsOwnCombination(QKeyCombination K) {
    for (TEditAction A : kAllActions)
        if (KeysAndTextOf(A).Standard == QKeySequence::UnknownKey && KeysAndTextOf(A).Own == K) return true;
    return false;
}

QList<QKeySequence> KeysOf(TEditAction A) {
    const TActionKeys entry = KeysAndTextOf(A);
    if (entry.Standard == QKeySequence::UnknownKey) return {QKeySequence(entry.Own)};
    QList<QKeySequence> keys = QKeySequence::keyBindings(entry.Standard);
    keys.removeIf([](const QKeySequence& K) { return K.count() == 1 && IsOwnCombination(K[0]); });
    return keys;
}

// The key and its modifiers, without the keypad flag (arrows and Delete on the keypad act as
// the others do).
QKeyCombination Combination(const QKeyEvent* e) {
    return QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(e->key()));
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
    // Keys reach the control once the widget has the focus, which a click gives it.
    setFocusPolicy(Qt::StrongFocus);
    for (TEditAction A : kAllActions) {
        const TActionKeys entry = KeysAndTextOf(A);
        auto* action = new QAction(QString::fromLatin1(entry.Text), this);
        action->setShortcuts(KeysOf(A));
        QObject::connect(action, &QAction::triggered, this, [this, A] { RunAction(A); });
        FActions[static_cast<size_t>(A)] = action;
    }
    if (FControl) {
        FControl->SetHost(this);
        FCad = dynamic_cast<TDeDUV*>(FControl);
        if (FCad) {
            CopyCommand = [this] { return FCad && FCad->CopySelection(); };
            CutCommand = [this] { return FCad && FCad->CutSelection(); };
            PasteCommand = [this] { return FCad && FCad->PasteFromClipboard(); };
            DuplicateCommand = [this] { return FCad && FCad->DuplicateSelection(); };
        }
        FControl->SetDevicePixelRatio(devicePixelRatioF());
        SizeChanged();
        setCursor(QCursor(CursorShapeOf(FControl->Cursor())));
    }
    WatchParent();
    ListenToUndoHistory();
    UpdateActions();
}

TControlWidget::~TControlWidget() {
    *FSelf = nullptr;
    if (FControl && FControl->Host() == this) FControl->SetHost(nullptr);
}

void TControlWidget::ControlDestroyed() {
    FControl = nullptr;
    FCad = nullptr;
    UpdateActions();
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
    // The surface holds the part of the control in view, from its area's corner on, and may
    // hold several pixels to each of the widget's: its area is moved and scaled.
    const TRect held = FControl->SurfaceArea();
    const QRect shown = Area & ToQRect(held);
    const QRect source = shown.translated(-held.Left, -held.Top);
    const double r = FControl->Surface().DevicePixelRatio();
    if (shown.isEmpty()) {
        // outside what the surface holds: not in view
    } else if (r == 1.0) {
        P.drawImage(shown.topLeft(), FControl->Surface().Image(), source);
    } else {
        P.drawImage(QRectF(shown), FControl->Surface().Image(),
                    QRectF(source.x() * r, source.y() * r, source.width() * r, source.height() * r));
    }
    // Paint may have covered more than this event shows (an area marked before the widget
    // existed, or while it was hidden): that part still has to reach the screen.
    if (!Painted.IsEmpty() && !Contains(ToTRect(Area), Painted)) update(ToQRect(Painted));
    // Every change of the drawing or the selection repaints, so the actions follow it here
    // too, also for changes the host made by code.
    UpdateActions();
}

void TControlWidget::WatchParent() {
    if (FWatched == parentWidget()) return;
    if (FWatched) FWatched->removeEventFilter(this);
    FWatched = parentWidget();
    if (FWatched) FWatched->installEventFilter(this);
}

bool TControlWidget::eventFilter(QObject* Watched, QEvent* e) {
    if (Watched == FWatched && e->type() == QEvent::Resize) TellVisibleArea();
    return QWidget::eventFilter(Watched, e);
}

void TControlWidget::TellVisibleArea() {
    if (!FControl) return;
    const QWidget* parent = parentWidget();
    if (!parent) {
        FControl->SetVisibleRect(TRect{});
        return;
    }
    const QRect shown = QRect(-pos(), parent->size()) & rect();
    if (shown.isEmpty()) return;   // nothing in view: the surface keeps what it holds
    FControl->SetVisibleRect(ToTRect(shown));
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
    UpdateActions();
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
    // The click's handler may have destroyed the control.
    if (FControl) FControl->DoMouseUp(B, ShiftOf(e), P.X, P.Y);
    UpdateActions();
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

bool TControlWidget::ChoosePictureFile(std::string& FileName) {
    const auto chooser = PictureChooser;
    if (chooser) return chooser(this, FileName);
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString filter = QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Open Picture"), QString(), filter);
    if (chosen.isEmpty()) return false;
    FileName = chosen.toStdString();
    return true;
}

// ---- editing commands --------------------------------------------------------------------------

void TControlWidget::ListenToUndoHistory() {
    FSelf = std::make_shared<TControlWidget*>(this);
    if (!FCad) return;
    // The handler outlives the widget when the control does: it then only calls the host's.
    std::weak_ptr<TControlWidget*> self = FSelf;
    auto before = FCad->OnUndoRedoChange;
    FCad->OnUndoRedoChange = [self, before](TObject* Sender) {
        if (before) before(Sender);
        if (auto widget = self.lock(); widget && *widget) (*widget)->UpdateActions();
    };
}

void TControlWidget::UpdateActions() {
    TDeDUV* cad = FCad && FControl && FControl->Enabled() ? FCad : nullptr;
    const bool selected = cad && cad->SelectedCount() > 0;
    bool groupSelected = false;
    if (cad)
        for (const TMyShape* s : cad->Selection()) groupSelected = groupSelected || !s->Children().empty();
    auto set = [this](TEditAction A, bool Enabled) { Action(A)->setEnabled(Enabled); };
    set(TEditAction::Undo, cad && cad->CanUndo());
    set(TEditAction::Redo, cad && cad->CanRedo());
    set(TEditAction::Cut, selected && CutCommand);
    set(TEditAction::Copy, selected && CopyCommand);
    set(TEditAction::Paste, cad && PasteCommand);
    set(TEditAction::Delete, selected);
    set(TEditAction::SelectAll, cad && cad->ShapeCount() > 0);
    set(TEditAction::Duplicate, selected && DuplicateCommand);
    set(TEditAction::Group, cad && cad->SelectedCount() >= 2);
    set(TEditAction::Ungroup, groupSelected);
    const std::string undo = cad ? cad->UndoActionName() : std::string();
    const std::string redo = cad ? cad->RedoActionName() : std::string();
    Action(TEditAction::Undo)->setText(undo.empty() ? QStringLiteral("Undo") : QString::fromStdString(undo));
    Action(TEditAction::Redo)->setText(redo.empty() ? QStringLiteral("Redo") : QString::fromStdString(redo));
}

bool TControlWidget::RunAction(TEditAction A) {
    UpdateActions();
    if (!FCad || !Action(A)->isEnabled()) return false;
    // Commands are called through copies, as events are: one may replace the function.
    auto run = [](const std::function<bool()>& Command) {
        const auto copy = Command;
        return copy ? copy() : false;
    };
    bool done = false;
    switch (A) {
    case TEditAction::Undo: done = FCad->Undo(); break;
    case TEditAction::Redo: done = FCad->Redo(); break;
    case TEditAction::Cut: done = run(CutCommand); break;
    case TEditAction::Copy: done = run(CopyCommand); break;
    case TEditAction::Paste: done = run(PasteCommand); break;
    case TEditAction::Delete: done = FCad->DeleteSelection(); break;
    case TEditAction::SelectAll:
        FCad->SelectAll();
        FCad->Invalidate();   // the handles of the new selection
        done = true;
        break;
    case TEditAction::Duplicate: done = run(DuplicateCommand); break;
    case TEditAction::Group: done = FCad->GroupSelection(false); break;
    case TEditAction::Ungroup: done = FCad->UngroupSelection(); break;
    }
    UpdateActions();
    return done;
}

bool TControlWidget::HandleKey(const QKeyEvent* e, bool Run) {
    if (!FKeyHandling || !FCad || !FControl->Enabled()) return false;
    const QKeyCombination key = Combination(e);
    for (TEditAction A : kAllActions) {
        if (!KeysOf(A).contains(QKeySequence(key))) continue;
        if (Run) RunAction(A);
        return true;
    }
    if (key == QKeyCombination(Qt::Key_Backspace)) {
        if (Run) RunAction(TEditAction::Delete);
        return true;
    }
    if (key == QKeyCombination(Qt::Key_Escape)) {
        // Escape first abandons what the mouse is doing; with nothing to abandon it drops the
        // selection; with no selection either the key goes on (a dialog may close on it).
        if (!Run) return FCad->IsCreatingShape() || FCad->MouseIsDown() || FCad->SelectedCount() > 0;
        if (FCad->CancelToolStep()) return true;
        if (FCad->SelectedCount() == 0) return false;
        FCad->ClearSelectionAndRepaint();
        return true;
    }
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    int dx = 0, dy = 0;
    switch (key.key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return false;
    // With nothing selected the arrows go on to the parent, which may scroll.
    if (FCad->SelectedCount() == 0) return false;
    if (mods == Qt::ShiftModifier) {
        // One grid step: the grid's spacing is kept in control pixels.
        const TGridObject& grid = FCad->GridOperation();
        dx *= std::max(1, static_cast<int>(grid.GridWidth()));
        dy *= std::max(1, static_cast<int>(grid.GridHeight()));
    }
    if (Run) FCad->NudgeSelection(dx, dy);
    return true;
}

bool TControlWidget::event(QEvent* e) {
    // The surface follows the density of the screen the window is on: when the window is
    // shown and whenever it moves to another screen.
    switch (e->type()) {
        case QEvent::Show:
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            if (FControl) FControl->SetDevicePixelRatio(devicePixelRatioF());
            break;
        default:
            break;
    }
    // The surface holds what the parent shows of the widget: a scroll moves the widget, and
    // the parent may be resized or replaced.
    switch (e->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            TellVisibleArea();
            break;
        case QEvent::ParentChange:
            WatchParent();
            TellVisibleArea();
            break;
        default:
            break;
    }
    // A key the widget acts on is not taken by a shortcut of the window first (a host's menu
    // holding the same actions, say): the widget runs the command itself, once.
    if (e->type() == QEvent::ShortcutOverride && HandleKey(static_cast<QKeyEvent*>(e), false)) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void TControlWidget::keyPressEvent(QKeyEvent* e) {
    if (!HandleKey(e, true)) return QWidget::keyPressEvent(e);
    e->accept();
    UpdateActions();
}

void TControlWidget::wheelEvent(QWheelEvent* e) {
    // Without Ctrl the wheel belongs to whatever scrolls the widget: ignored, the event goes
    // on to the parent (a QScrollArea's viewport).
    if (!FCad || !(e->modifiers() & Qt::ControlModifier)) return e->ignore();
    e->accept();
    const int delta = e->angleDelta().y();
    if (delta == 0) return;
    ZoomAt(e->position(), FCad->Zoom() * std::pow(kWheelZoomStep, delta / 120.0));
}

bool TControlWidget::ZoomAt(const QPointF& At, double AZoom) {
    if (!FCad) return false;
    const double before = FCad->Zoom();
    AZoom = std::clamp(AZoom, std::min(before, kMinWheelZoom), std::max(before, kMaxWheelZoom));
    auto* area = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    if (area && area->widget() != this) area = nullptr;
    const QPointF inView = area ? mapTo(area->viewport(), At) : At;
    if (!FCad->SetZoom(AZoom)) return false;
    if (!area) return true;
    // A control pixel is the drawing's point times the zoom: the point under the cursor is
    // now at At scaled by the change. The widget, resized by the zoom, is scrolled so that
    // this point comes back under the cursor; the bars' ranges follow the widget's new size.
    const QPointF moved = At * (FCad->Zoom() / before);
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* v = area->verticalScrollBar();
    h->setValue(h->value() + static_cast<int>(std::lround(pos().x() + moved.x() - inView.x())));
    v->setValue(v->value() + static_cast<int>(std::lround(pos().y() + moved.y() - inView.y())));
    return true;
}

}  // namespace dduv
