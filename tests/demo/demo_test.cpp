// The demo form: the shapes its first and later shows add, the edge highlight on
// a mouse release, and the program's headless screenshot mode.
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cad/shapes/MyLine.h"
#include "demo/Unit1.h"
#include "toolkit/Environment.h"

using namespace dduv;

namespace {

class DemoForm : public ::testing::Test {
protected:
    TMessageCapture messages;
    TForm1 form;
    TDeDUV& cad() { return *form.DeDUV1(); }
    void Click(int x, int y) {
        cad().DoMouseDown(mbLeft, ssLeft, x, y);
        cad().DoMouseUp(mbLeft, 0, x, y);
    }
    int BringToFrontEntries() {
        int n = 0;
        for (const auto& e : cad().Journal()) n += e.Action == "ACT_BRINGTOFRONT";
        return n;
    }
};

TEST_F(DemoForm, LoadedControlHasTheStoredPageAndHotColour) {
    EXPECT_EQ(cad().Width(), 631);
    EXPECT_EQ(cad().Height(), 363);
    EXPECT_EQ(cad().PageWidth(), 167u);
    EXPECT_EQ(cad().PageHeight(), 96u);
    EXPECT_EQ(cad().PageStyle(), CustomerPage);
    EXPECT_EQ(SharedHotColor(), clLime);
    EXPECT_EQ(cad().GridOperation().GridType(), gNone);
}

TEST_F(DemoForm, FirstShowAddsThePolygonAndAHiddenLineLaterShowsOnlyALine) {
    form.FormShow();
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text, "DeDUV1.AddShapeByCode(spPolygon,P) { p is a array}");
    TMyShape* polygon = cad().FindShapeByName("PolygonShapeArray");
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->PointCount(), 5);
    EXPECT_EQ(polygon->FShapeNo, 0);
    TMyShape* line = cad().FindShapeByName("LineShape");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->Visible());
    EXPECT_EQ(cad().ShapeCount(), 2);

    form.FormShow();
    EXPECT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(cad().ShapeCount(), 3);
    EXPECT_EQ(cad().FindShapeByName("LineShape"), line);
}

// Only a new showing of the form adds a line: a window restored after being minimised
// is told it is shown again, which must not add one each time.
TEST_F(DemoForm, RestoringTheMinimisedWindowAddsNoShapes) {
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(cad().ShapeCount(), 2);
    form.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    form.setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_EQ(cad().ShapeCount(), 2);

    form.hide();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(cad().ShapeCount(), 3);
}

TEST_F(DemoForm, ReleaseNearAnEdgeShowsItInRedAndEveryReleaseIsJournaled) {
    form.FormShow();
    TMyShape* polygon = cad().FindShapeByName("PolygonShapeArray");
    TMyShape* line = cad().FindShapeByName("LineShape");
    // Near the middle of the edge from (380, 70) to (210, 10), 4 pixels below it.
    Click(295, 44);
    EXPECT_TRUE(line->Visible());
    ASSERT_EQ(line->PointCount(), 2);
    EXPECT_EQ(line->FPoints[0], (TMyPoint{380, 70}));
    EXPECT_EQ(line->FPoints[1], (TMyPoint{210, 10}));
    EXPECT_EQ(line->Pen().Color(), clRed);
    EXPECT_EQ(line->Pen().Width(), 5);
    EXPECT_EQ(cad().Selection(), (TArrMyShape{polygon}));
    EXPECT_EQ(cad().ShapeAt(cad().ShapeCount() - 1), line);
    EXPECT_EQ(BringToFrontEntries(), 1);

    Click(600, 340);
    EXPECT_FALSE(line->Visible());
    EXPECT_EQ(BringToFrontEntries(), 2);
}

TEST(DemoProgram, ScreenshotWithAClickOnAnEdgeShowsTheRedLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("shot.png");
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    demo.setProcessEnvironment(env);
    demo.start(DDUV_DEMO_PATH, {"--screenshot", file, "--click", "295,44"});
    ASSERT_TRUE(demo.waitForFinished(60000));
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    // The control sits at (208, 120) in the form; the red edge passes (295, 40) in control pixels.
    int red = 0;
    for (int y = 30; y < 50; ++y) {
        const QColor c = shot.pixelColor(208 + 295, 120 + y);
        red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
    EXPECT_GE(red, 3);
}

TEST(DemoProgram, ConnectModeDrawsALinkLineBetweenTwoRectanglesWithTheMouse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("connect.png");
    QProcess demo;
    demo.start(DDUV_DEMO_PATH, {"--screenshot", file, "--connect"});
    ASSERT_TRUE(demo.waitForFinished(60000));
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    EXPECT_NE(demo.readAllStandardOutput().toStdString().find(": BoxA -> BoxB"), std::string::npos);
    EXPECT_FALSE(QImage(file).isNull());
}

}  // namespace
