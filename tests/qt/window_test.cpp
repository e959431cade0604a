// The keys and the wheel in a real window: a scroll area holding the control's widget,
// shown and focused on an X display. The suite runs this program under Xvfb; on the
// offscreen platform it has nothing to show and skips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "cad/control/DeDUV.h"
#include "toolkit/qt/ControlWidget.h"

namespace dduv {
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real window: run under Xvfb";
        cad.SetSnap(false);
        cad.GridOperation().SetGridShow(false);
        widget = new TControlWidget(&cad);
        area.setWidget(widget);
        area.resize(420, 320);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.activateWindow();
        widget->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }

    TMyShape* Box(float x, float y) {
        const int no = cad.AddShapeByCode(&cad, SpRectangle, "", {{x, y}, {x + 80, y}, {x + 80, y + 60}, {x, y + 60}}, 0, "");
        return cad.FindShapeByNo(no);
    }
    void Click(QPoint At) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, At); }
    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) { QTest::keyClick(widget, K, Mods); }
    // A wheel turn as the window system delivers it: to the widget under the cursor, going on
    // to its parents while nobody takes it.
    void Wheel(QPoint At, int Delta, Qt::KeyboardModifiers Mods) {
        QWheelEvent e(QPointF(At), QPointF(widget->mapToGlobal(At)), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &e);
        if (!e.isAccepted()) QApplication::sendEvent(area.viewport(), &e);
    }

    TDeDUV cad;
    QScrollArea area;
    TControlWidget* widget = nullptr;   // owned by the area
};

TEST_F(WindowTest, KeysEditTheDrawingAndUndoTakesEveryEditBack) {
    TMyShape* box = Box(40, 40);
    const int no = box->ShapeNo();
    cad.ClearSelection();
    Click({80, 70});
    ASSERT_EQ(cad.SelectedCount(), 1);

    Key(Qt::Key_Right);
    Key(Qt::Key_Down, Qt::ShiftModifier);   // a grid step
    EXPECT_EQ(box->Points()[0].x, 41);
    EXPECT_GT(box->Points()[0].y, 40);
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(cad.ShapeCount(), 2);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(cad.SelectedCount(), 2);
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(cad.ShapeCount(), 3);   // the group
    Key(Qt::Key_Delete);
    EXPECT_EQ(cad.ShapeCount(), 0);

    for (int i = 0; i < 5; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cad.ShapeCount(), 1);
    box = cad.FindShapeByNo(no);   // made again when its deletion was undone
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Points()[0], (TMyPoint{40, 40}));
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);   // redo the nudge to the right
    EXPECT_EQ(box->Points()[0].x, 41);
}

TEST_F(WindowTest, EscapeMidCreationLeavesNoShapeForEveryTwoClickTool) {
    for (TDrawTool tool : {SpRectangle, SpEllipse, SpLine, SpRuleLine, SpLinkLine, SpPolyLine, SpPolygon}) {
        SCOPED_TRACE(static_cast<int>(tool));
        cad.SetShapeTool(tool);
        const size_t journal = cad.Journal().size();
        Click({100, 100});
        QTest::mouseMove(widget, QPoint(180, 160));
        Key(Qt::Key_Escape);
        Click({250, 200});   // a new first click, not the second of the dropped shape
        Key(Qt::Key_Escape);
        EXPECT_EQ(cad.ShapeCount(), 0);
        EXPECT_EQ(cad.Journal().size(), journal);
    }
}

TEST_F(WindowTest, TheWheelScrollsTheAreaAndCtrlWheelZooms) {
    QApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is larger than the window";
    const int at = bar->value();
    Wheel({100, 100}, -120, Qt::NoModifier);
    EXPECT_GT(bar->value(), at);
    const double zoom = cad.Zoom();
    Wheel({100, 100}, 120, Qt::ControlModifier);
    EXPECT_GT(cad.Zoom(), zoom);
}

}  // namespace
}  // namespace dduv
