// The demo form: the shapes its first and later shows add, the edge highlight on
// a mouse release, and the program's headless screenshot mode.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QFileInfo>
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
    EXPECT_EQ(polygon->ShapeNo(), 0);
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
    EXPECT_EQ(line->Points()[0], (TMyPoint{380, 70}));
    EXPECT_EQ(line->Points()[1], (TMyPoint{210, 10}));
    EXPECT_EQ(line->Pen().Color(), clRed);
    EXPECT_EQ(line->Pen().Width(), 5);
    EXPECT_EQ(cad().Selection(), (TArrMyShape{polygon}));
    EXPECT_EQ(cad().ShapeAt(cad().ShapeCount() - 1), line);
    EXPECT_EQ(BringToFrontEntries(), 1);

    Click(600, 340);
    EXPECT_FALSE(line->Visible());
    EXPECT_EQ(BringToFrontEntries(), 2);
}

// Drawing with the mouse in the shown form: the release handler leaves a shape that is being
// drawn alone, so no repaint runs over its XOR preview between the presses.
class DemoDrawing : public DemoForm {
protected:
    void SetUp() override {
        form.show();
        QApplication::processEvents();
    }
    void Send(QEvent::Type Type, QPoint At, Qt::MouseButtons Held) {
        QWidget* w = form.DeDUV1Widget();
        const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(Type, QPointF(At), w->mapToGlobal(QPointF(At)), button, Held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    void ClickAt(QPoint At) {
        Send(QEvent::MouseButtonPress, At, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, At, Qt::NoButton);
    }
    void MoveTo(QPoint At) { Send(QEvent::MouseMove, At, Qt::NoButton); }
    // Pixels that are not white on the axis-parallel run From..To of the surface (the previews
    // are dotted, so a run is looked at, not a pixel).
    int Inked(QPoint From, QPoint To) {
        cad().Canvas().Flush();
        const QImage& img = cad().Surface().Image();
        int n = 0;
        for (int x = From.x(); x <= To.x(); ++x)
            for (int y = From.y(); y <= To.y(); ++y) n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

TEST_F(DemoDrawing, TheRectanglePreviewLeavesNoGhost) {
    cad().SetShapeTool(SpRectangle);
    QApplication::processEvents();
    const int journaled = BringToFrontEntries();
    ClickAt({300, 220});
    MoveTo({380, 260});   // before the window got round to painting
    QApplication::processEvents();
    MoveTo({440, 300});
    QApplication::processEvents();
    EXPECT_EQ(Inked({378, 225}, {380, 255}), 0) << "the earlier preview's right side stayed";
    EXPECT_EQ(Inked({305, 258}, {375, 260}), 0) << "the earlier preview's bottom side stayed";
    EXPECT_GT(Inked({438, 225}, {440, 295}), 0);   // the preview itself (its right edge is inside)
    EXPECT_EQ(BringToFrontEntries(), journaled);
}

TEST_F(DemoDrawing, ThePlacedSegmentsOfAPolylineStayWhilePointsAreAdded) {
    for (TDrawTool tool : {SpPolyLine, SpPolygon}) {
        SCOPED_TRACE(tool);
        cad().SetShapeTool(tool);
        QApplication::processEvents();
        ClickAt({300, 220});
        MoveTo({400, 220});
        QApplication::processEvents();
        ClickAt({400, 220});
        MoveTo({400, 300});
        QApplication::processEvents();
        MoveTo({420, 320});
        QApplication::processEvents();
        EXPECT_GT(Inked({305, 220}, {395, 220}), 0) << "the placed segment vanished";
        cad().SetShapeTool(SpSelecting);   // drops the unfinished shape
        QApplication::processEvents();
    }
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

// The mouse replays run headless only; asked for without an output, the usage says so.
TEST(DemoProgram, ConnectWithoutAnOutputSaysWhatItNeeds) {
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    demo.setProcessEnvironment(env);
    demo.start(DDUV_DEMO_PATH, {"--connect"});
    ASSERT_TRUE(demo.waitForFinished(60000));
    EXPECT_EQ(demo.exitCode(), 2);
    const std::string err = demo.readAllStandardError().toStdString();
    EXPECT_NE(err.find("--connect replay the mouse headless: they need --screenshot"), std::string::npos) << err;
}

// The export and print options: files by extension, a clear failure and exit code 1 for
// an unknown extension, and no file left behind by it.
TEST(DemoProgram, ExportsAndPrintsFromTheCommandLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto run = [](const QStringList& args, QString* err) {
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        demo.setProcessEnvironment(env);
        demo.start(DDUV_DEMO_PATH, args);
        if (!demo.waitForFinished(60000)) return -1;
        *err = QString::fromLocal8Bit(demo.readAllStandardError());
        return demo.exitCode();
    };
    QString err;
    EXPECT_EQ(run({"--export", dir.filePath("page.svg"), "--print-pdf", dir.filePath("printed.pdf")}, &err), 0)
        << err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("page.svg")).size() > 0);
    EXPECT_TRUE(QFileInfo(dir.filePath("printed.pdf")).size() > 0);
    EXPECT_EQ(run({"--export", dir.filePath("page.png"), "--dpi", "192"}, &err), 0) << err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("page.png")).width(), 2 * 631);
    EXPECT_EQ(run({"--export", dir.filePath("page.bmp")}, &err), 1);
    EXPECT_TRUE(err.contains("Unknown export format")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("page.bmp")));
}

}  // namespace
