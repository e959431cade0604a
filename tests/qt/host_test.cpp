// The Qt host widget: mouse events reach the control with toolkit buttons,
// positions and shift states; invalidated areas are painted once and shown.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/Canvas.h"
#include "toolkit/GraphicsObjects.h"
#include "toolkit/Strings.h"
#include "toolkit/qt/ControlWidget.h"

namespace dduv {
namespace {

// One call a mouse hook received, in a form that compares and prints as a whole. Tests send Qt
// events to the widget, TRecorder appends a TCall for each hook that runs, and the finished list
// is compared with one built by the same Down, Move, Up and click helpers. A missing, extra or
// reordered call therefore fails just like a wrong coordinate.
struct TCall {
    std::string Kind;
    TMouseButton Button = mbLeft;
    TShiftState Shift = 0;
    int X = 0, Y = 0;
    // Compares all five members, so a field that a kind does not use has to hold the same filler
    // in the recorded and the expected call.
    friend bool operator==(const TCall&, const TCall&) = default;
};

// Lets gtest print a mismatching list readably. The stream goes back to decimal after the shift
// bits, or the coordinates would come out in hex.
std::ostream& operator<<(std::ostream& os, const TCall& c) {
    return os << c.Kind << "(b" << c.Button << " s0x" << std::hex << c.Shift << std::dec << " " << c.X << ","
              << c.Y << ")";
}

TCall Down(TMouseButton B, TShiftState S, int X, int Y) { return {"down", B, S, X, Y}; }
// The move hook gets no button, so mbLeft is only filler. Both sides of a comparison go through
// this helper and so agree on it.
TCall Move(TShiftState S, int X, int Y) { return {"move", mbLeft, S, X, Y}; }
TCall Up(TMouseButton B, TShiftState S, int X, int Y) { return {"up", B, S, X, Y}; }
TCall Clicked() { return {"click"}; }
TCall DblClicked() { return {"dblclick"}; }

// A control that logs its mouse hooks and paints itself in one flat colour. Changing FillColor
// between paints makes a pixel tell which paint produced it.
class TRecorder : public TGraphicControl {
public:
    std::vector<TCall> Calls;
    int Paints = 0;
    TRect LastClip{};
    TColor FillColor = clBlue;

protected:
    void Paint() override {
        ++Paints;
        // Taken during the paint, while the clip of this pass is in force; tests compare it with
        // the area they invalidated.
        LastClip = Canvas().ClipRect();
        Canvas().Brush().SetColor(FillColor);
        Canvas().FillRect(ClientRect());   // the pipeline's clip keeps this to the dirty area
    }
    void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override { Calls.push_back(Down(B, S, X, Y)); }
    void MouseMove(TShiftState S, int X, int Y) override { Calls.push_back(Move(S, X, Y)); }
    void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override { Calls.push_back(Up(B, S, X, Y)); }
    void Click() override { Calls.push_back(Clicked()); }
    void DblClick() override { Calls.push_back(DblClicked()); }
};

class HostTest : public ::testing::Test {
protected:
    // The control has its bounds before the widget is attached, so AttachesSizesAndDetaches can
    // check that the widget takes over an existing size.
    HostTest() {
        Control.SetBounds(0, 0, 100, 80);
        Widget = std::make_unique<TControlWidget>(&Control);
    }

    void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held,
              Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        // sendEvent delivers synchronously, so the calls are in the log when Send returns. Held is
        // the button state after the event, as Qt defines it: a press includes its own button, a
        // release does not.
        QMouseEvent E(Type, QPointF(At), Widget->mapToGlobal(QPointF(At)), Button, Held, Mods);
        QCoreApplication::sendEvent(Widget.get(), &E);
    }

    // Lets the offscreen window get exposed and run pending paints; stops once Done holds.
    static bool PumpUntil(const std::function<bool()>& Done) {
        // Bounded at 200 rounds, so a condition that never comes true ends in false instead of a
        // hang. A Done that is always false uses up all the rounds, which is how tests let
        // trailing paints finish.
        for (int i = 0; i < 200 && !Done(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return Done();
    }

    QColor GrabbedAt(int X, int Y) { return Widget->grab().toImage().pixelColor(X, Y); }

    TRecorder Control;   // outlives the widget
    std::unique_ptr<TControlWidget> Widget;
};

TEST_F(HostTest, AttachesSizesAndDetaches) {
    EXPECT_EQ(Control.Host(), Widget.get());
    EXPECT_EQ(Widget->size(), QSize(100, 80));
    // The resize comes from the control's side and must reach the widget at once; no event loop
    // runs in between.
    Control.SetBounds(0, 0, 120, 60);
    EXPECT_EQ(Widget->size(), QSize(120, 60));
    // Destroying the widget must clear the control's host pointer, or the control would keep a
    // dangling one.
    Widget.reset();
    EXPECT_EQ(Control.Host(), nullptr);
}

TEST_F(HostTest, PressMoveReleaseCarryButtonPositionAndHeldState) {
    Send(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Send(QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    // Neither a held button nor a modifier is passed here, so the expected shift of the release is
    // 0.
    Send(QEvent::MouseButtonRelease, {31, 41}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseMove, {32, 42}, Qt::NoButton, Qt::NoButton);
    // Clicked comes before Up: the click hook runs ahead of the mouse-up hook when the left button
    // is released inside the control.
    const std::vector<TCall> Want{Down(mbLeft, ssLeft | ssShift, 10, 20), Move(ssLeft | ssShift, 30, 40), Clicked(),
                                  Up(mbLeft, 0, 31, 41), Move(0, 32, 42)};
    EXPECT_EQ(Control.Calls, Want);
}

TEST_F(HostTest, ButtonsAndModifiersMapToShiftBits) {
    struct Case {
        Qt::MouseButton Button;
        Qt::KeyboardModifiers Mods;
        TMouseButton Want;
        TShiftState WantShift;
    };
    const Case Cases[] = {
        {Qt::LeftButton, Qt::NoModifier, mbLeft, ssLeft},
        {Qt::RightButton, Qt::ControlModifier, mbRight, ssRight | ssCtrl},
        {Qt::MiddleButton, Qt::AltModifier, mbMiddle, ssMiddle | ssAlt},
        {Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, mbRight,
         ssRight | ssShift | ssCtrl | ssAlt},
    };
    for (const Case& C : Cases) {
        Control.Calls.clear();
        Send(QEvent::MouseButtonPress, {5, 6}, C.Button, C.Button, C.Mods);
        Send(QEvent::MouseButtonRelease, {5, 6}, C.Button, Qt::NoButton, C.Mods);
        std::vector<TCall> Want{Down(C.Want, C.WantShift, 5, 6)};
        if (C.Want == mbLeft) Want.push_back(Clicked());   // only the left button clicks
        // The button is no longer held when its release arrives, so only the modifier bits remain.
        // For the right button with Ctrl, Down carries ssRight | ssCtrl and Up carries ssCtrl
        // alone.
        Want.push_back(Up(C.Want, C.WantShift & ~(ssLeft | ssRight | ssMiddle), 5, 6));
        EXPECT_EQ(Control.Calls, Want) << "button " << C.Button;
    }
}

TEST_F(HostTest, DoubleClickIsASecondPressWithDouble) {
    Send(QEvent::MouseButtonPress, {7, 8}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton);
    // Qt sends the second press of a double click as this event, not as another MouseButtonPress.
    // The control must still see a Down for it, marked with ssDouble and preceded by the
    // double-click hook, and the release after it makes no second Clicked.
    Send(QEvent::MouseButtonDblClick, {7, 8}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton);
    const std::vector<TCall> Want{Down(mbLeft, ssLeft, 7, 8), Clicked(), Up(mbLeft, 0, 7, 8), DblClicked(),
                                  Down(mbLeft, ssLeft | ssDouble, 7, 8), Up(mbLeft, 0, 7, 8)};
    EXPECT_EQ(Control.Calls, Want);
}

TEST_F(HostTest, ReleaseOutsideTheControlIsNoClick) {
    Send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {100, 10}, Qt::LeftButton, Qt::NoButton);   // right edge is outside
    // The release is still reported, with its position unclamped; only the click is dropped.
    const std::vector<TCall> Want{Down(mbLeft, ssLeft, 10, 10), Up(mbLeft, 0, 100, 10)};
    EXPECT_EQ(Control.Calls, Want);
}

TEST_F(HostTest, ConfinementClampsPositionsUntilReleased) {
    const TRect Box{10, 10, 50, 50};
    Widget->ConfineCursor(&Box);
    Send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, {80, -5}, Qt::NoButton, Qt::LeftButton);
    // Right and bottom of the box are exclusive, so x 80 is clamped to 49, while y -5 rises to the
    // inclusive top, 10.
    EXPECT_EQ(Widget->CursorPos(), Point(49, 10));
    // The corner (50, 50) is itself just outside and arrives as (49, 49).
    Send(QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::LeftButton);
    // A null box ends the confinement; after it the same position passes through unchanged,
    // negative y included.
    Widget->ConfineCursor(nullptr);
    Send(QEvent::MouseMove, {80, -5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Widget->CursorPos(), Point(80, -5));
    const std::vector<TCall> Want{Down(mbLeft, ssLeft, 20, 20), Move(ssLeft, 49, 10), Move(ssLeft, 49, 49),
                                  Move(ssLeft, 80, -5)};
    EXPECT_EQ(Control.Calls, Want);
}

TEST(CursorShapeOfTest, MapsToolkitCursors) {
    EXPECT_EQ(CursorShapeOf(crDefault), Qt::ArrowCursor);
    EXPECT_EQ(CursorShapeOf(crCross), Qt::CrossCursor);
    // Qt names the diagonals by the slash they resemble: BDiag runs from bottom left to top right,
    // which is NESW.
    EXPECT_EQ(CursorShapeOf(crSizeNESW), Qt::SizeBDiagCursor);
    EXPECT_EQ(CursorShapeOf(crSizeNWSE), Qt::SizeFDiagCursor);
    EXPECT_EQ(CursorShapeOf(crHandPoint), Qt::PointingHandCursor);
    EXPECT_EQ(CursorShapeOf(crNone), Qt::BlankCursor);
    EXPECT_EQ(CursorShapeOf(7), Qt::CrossCursor);     // host-registered
    EXPECT_EQ(CursorShapeOf(-999), Qt::ArrowCursor);  // unknown
}

TEST_F(HostTest, InvalidatedAreaIsPaintedOnceAndShown) {
    Widget->show();
    // Waits for a first paint and for an empty dirty area, so that nothing left over from showing
    // the window is counted below.
    ASSERT_TRUE(PumpUntil([&] { return Control.Paints > 0 && Control.DirtyRect().IsEmpty(); }));
    PumpUntil([] { return false; });   // let any trailing paint of the first show run
    Control.Paints = 0;

    // Setting the colour invalidates nothing, so only the area asked for next may turn red.
    Control.FillColor = clRed;
    const TRect R{10, 10, 30, 30};
    Control.InvalidateRect(R);
    ASSERT_TRUE(PumpUntil([&] { return Control.Paints > 0; }));
    PumpUntil([] { return false; });
    EXPECT_EQ(Control.Paints, 1);
    EXPECT_EQ(Control.LastClip, R);
    EXPECT_EQ(GrabbedAt(15, 15), QColor(Qt::red));
    // The area excludes its right and bottom edges: pixel 29 is the last red one and 30 keeps the
    // blue of the first paint.
    EXPECT_EQ(GrabbedAt(29, 29), QColor(Qt::red));
    EXPECT_EQ(GrabbedAt(30, 30), QColor(Qt::blue));
    EXPECT_EQ(GrabbedAt(60, 60), QColor(Qt::blue));
    EXPECT_EQ(Control.Paints, 1);   // grabbing only copies
}

TEST_F(HostTest, ShowSurfaceCopiesWithoutPaintingAndKeepsPendingArea) {
    Widget->show();
    ASSERT_TRUE(PumpUntil([&] { return Control.Paints > 0 && Control.DirtyRect().IsEmpty(); }));
    PumpUntil([] { return false; });
    Control.Paints = 0;

    Control.FillColor = clRed;
    // This only marks the area as pending; the paint waits for the event loop, which does not run
    // before the checks below.
    Control.InvalidateRect(TRect{0, 0, 20, 20});
    Control.Canvas().Brush().SetColor(clLime);   // a preview drawn straight onto the surface
    Control.Canvas().FillRect(TRect{50, 50, 60, 60});
    Control.ShowSurface(TRect{50, 50, 60, 60});
    EXPECT_EQ(Control.Paints, 0);
    EXPECT_FALSE(Control.DirtyRect().IsEmpty());

    ASSERT_TRUE(PumpUntil([&] { return Control.Paints > 0; }));
    EXPECT_EQ(Control.Paints, 1);
    EXPECT_EQ(GrabbedAt(5, 5), QColor(Qt::red));
    // The green square survives the pending paint because that paint is clipped to the 20 by 20
    // corner.
    EXPECT_EQ(GrabbedAt(55, 55), QColor(Qt::green));
}

// A control held as a member declared after its window goes first; a widget deleted by its
// parent goes first. Either way the one left behind is not reached through the other.
TEST(HostLifetime, EitherTheControlOrTheWidgetMayBeDestroyedFirst) {
    {
        auto control = std::make_unique<TRecorder>();
        control->SetBounds(0, 0, 60, 40);
        auto widget = std::make_unique<TControlWidget>(control.get());
        widget->show();
        // The control goes while its widget is on screen, so the widget has to forget it before
        // the next event arrives.
        control.reset();
        EXPECT_EQ(widget->Control(), nullptr);
        // The widget lives on without a control: mouse input and paints go nowhere.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget.get(), &press);
        // Schedules a paint that processEvents then delivers to the widget without its control.
        widget->update();
        QCoreApplication::processEvents();
        widget.reset();
    }
    {
        auto control = std::make_unique<TRecorder>();
        control->SetBounds(0, 0, 60, 40);
        auto widget = std::make_unique<TControlWidget>(control.get());
        widget.reset();
        EXPECT_EQ(control->Host(), nullptr);
        control->Invalidate();   // no host to tell
        control.reset();
    }
}

TEST_F(HostTest, StringsEditorIsOptional) {
    TStringList Lines;
    // With no editor installed the call reports false, as if the user had cancelled.
    EXPECT_FALSE(Widget->EditStrings(Lines, "Lines"));
    Widget->StringsEditor = [](QWidget*, TStrings& L, const std::string& Caption) {
        L.Add(Caption);
        return true;
    };
    EXPECT_TRUE(Widget->EditStrings(Lines, "Lines"));
    // Exactly one line shows that the refused call added nothing and that the editor worked on the
    // caller's own list.
    ASSERT_EQ(Lines.Count(), 1);
    EXPECT_EQ(Lines.Get(0), "Lines");
}

}  // namespace
}  // namespace dduv
