// A QWidget that shows one TGraphicControl in a real window: it forwards the
// mouse, paints the invalidated area through the control's Paint and copies
// the control's surface to the screen.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "../GraphicControl.h"

class QAction;
class QKeyEvent;
class QWheelEvent;

namespace dduv {

class TDeDUV;

// The editing commands the widget offers as actions (with Qt's standard keys) and reaches
// from the keyboard.
// Ungroup stays last: the widget keeps one action per command, in this order.
enum class TEditAction { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, Duplicate, Group, Ungroup };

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
    bool ChoosePictureFile(std::string& FileName) override;
    void SizeChanged() override;
    void ControlDestroyed() override;

    // The string list editor is a separate library; the application installs it here.
    std::function<bool(QWidget* Parent, TStrings& Lines, const std::string& Caption)> StringsEditor;
    // Chooses a picture file for an image; unset, a file dialog asks the user.
    std::function<bool(QWidget* Parent, std::string& FileName)> PictureChooser;

    // ---- Editing commands (for a TDeDUV; other controls get none) ----
    // The action of a command, for a host's menus and tool bars: enabled when the command can
    // run (Undo and Redo carry the name of the step they would take back), triggered it runs
    // the command on the control.
    QAction* Action(TEditAction A) const { return FActions[static_cast<size_t>(A)]; }
    // Enables and names the actions from the control's state. The widget calls it after its
    // own input, after each paint and on the control's OnUndoRedoChange (a handler the host
    // set before creating the widget still runs first); a host that sets OnUndoRedoChange
    // later, or changes the selection without a repaint, calls it itself.
    void UpdateActions();
    // Runs a command as its action would: nothing when the action is disabled.
    bool RunAction(TEditAction A);
    // The clipboard commands: the control's own for a drawing control, which a host may
    // replace; while one is unset its action stays disabled.
    std::function<bool()> CopyCommand, CutCommand, PasteCommand, DuplicateCommand;
    // Whether the widget acts on keys itself (on by default). Off, every key goes on to the
    // parent and the actions still work from a host's menus.
    void SetKeyHandling(bool On) { FKeyHandling = On; }
    bool KeyHandling() const { return FKeyHandling; }
    // Sets the control's zoom keeping the drawing's point under At (widget pixels) where it
    // is in a QScrollArea that shows the widget. False, with the zoom as it was, when the
    // control refuses the zoom.
    bool ZoomAt(const QPointF& At, double AZoom);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // What a key does: the command run (when Run) and whether the widget takes the key.
    bool HandleKey(const QKeyEvent* e, bool Run);
    void ListenToUndoHistory();
    // Tells the control which part of it the parent (a scroll area's viewport) shows.
    void TellVisibleArea();
    void WatchParent();
    QWidget* FWatched = nullptr;   // the parent whose resizes change what is shown
    TDeDUV* FCad = nullptr;        // the control as a drawing control, for the editing commands
    std::array<QAction*, static_cast<size_t>(TEditAction::Ungroup) + 1> FActions{};
    bool FKeyHandling = true;
    // The control's OnUndoRedoChange handler reaches the widget through this, so that it
    // does nothing once the widget has gone.
    std::shared_ptr<TControlWidget*> FSelf;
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
