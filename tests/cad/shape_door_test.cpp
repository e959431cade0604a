// The one door into a shape's state from outside the control: an edit of its points
// through the guard is seen by hover at once, and an image record keeps adjustments the
// setters would refuse and paints them safely.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Stream.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

class ShapeDoor : public ::testing::Test {
protected:
    TDeDUV cad;
    std::vector<std::string> log;

    void SetUp() override {
        cad.SetSnap(false);
        cad.OnMouseEnterShape = [this](TMyShape* s) { log.push_back("enter " + s->Name()); };
        cad.OnMouseLeaveShape = [this](TMyShape* s) { log.push_back("leave " + s->Name()); };
    }
    TMyShape* Square(float x, float y, float side, const std::string& name) {
        const int no = cad.AddShapeByCode(&cad, SpPolygon, name, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}},
                                          0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        if (s) s->AfterCreate({}, {});
        return s;
    }
    void Hover(int x, int y) { cad.DoMouseMove(0, x, y); }
};

// The control keeps where each shape lies between mouse moves; the guard's one Changed()
// when it goes is what makes the next move look again.
TEST_F(ShapeDoor, HoverFindsAShapeWhereItsPointGuardMovedIt) {
    TMyShape* box = Square(100, 100, 40, "Box");
    ASSERT_NE(box, nullptr);
    Hover(120, 120);
    ASSERT_EQ(log, (std::vector<std::string>{"enter Box"}));

    {
        auto pts = box->EditPoints();
        for (TMyPoint& p : pts) p.x += 200;
    }
    EXPECT_FLOAT_EQ(box->Points()[0].x, 300);
    log.clear();
    Hover(121, 121);   // the old place is empty now
    EXPECT_EQ(log, (std::vector<std::string>{"leave Box"}));
    Hover(320, 121);
    EXPECT_EQ(log, (std::vector<std::string>{"leave Box", "enter Box"}));

    // A guard handed on (moved) reports once, from where it ends.
    log.clear();
    auto take = [](TPointsEdit e) {
        for (TMyPoint& p : e) p.y += 200;
    };
    take(box->EditPoints());
    Hover(320, 122);
    EXPECT_EQ(log, (std::vector<std::string>{"leave Box"}));
    Hover(320, 322);
    EXPECT_EQ(log, (std::vector<std::string>{"leave Box", "enter Box"}));
}

// A host builds a shape itself and appends it: it cannot write numbers, so the control gives the
// next shape number and list position; a shape that keeps its own number keeps it.
TEST_F(ShapeDoor, AnAppendedShapeTakesTheNextNumberUnlessItKeepsItsOwn) {
    Square(0, 0, 10, "First");
    const int next = cad.NextShapeNo();
    std::unique_ptr<TMyShape> made = cad.CreateShapeByClassName("TMyEllipse");
    *made->EditPoints() = {{50, 50}, {90, 50}, {90, 80}, {50, 80}};
    TMyShape* ellipse = made.get();
    ASSERT_TRUE(cad.AppendShape(made.release(), false, false));
    EXPECT_EQ(ellipse->ShapeNo(), next);
    EXPECT_EQ(ellipse->Index(), 1);
    EXPECT_EQ(cad.FindShapeByNo(next), ellipse);
    EXPECT_EQ(cad.NextShapeNo(), next + 1);

    std::unique_ptr<TMyShape> kept = cad.CreateShapeByClassName("TMyRectangle");
    TTestAccess::ShapeNo(*kept) = 77;   // as a loaded or restored shape carries it
    TMyShape* rect = kept.get();
    ASSERT_TRUE(cad.AppendShape(kept.release(), false, true));
    EXPECT_EQ(rect->ShapeNo(), 77);
    EXPECT_EQ(rect->Index(), 2);
    EXPECT_EQ(cad.NextShapeNo(), next + 1);
}

// Another program's file may hold adjustments beyond what SetBrightness and SetContrast
// accept: the record keeps them as they are, and painting clamps them.
TEST_F(ShapeDoor, AnImageRecordKeepsBrightnessBeyondTheSettersRangeAndPaintsIt) {
    TMyImage source(nullptr);   // no control: the record is read as the current version
    *source.EditPoints() = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    TBitmap picture(16, 16, pf24bit);
    picture.Image().fill(QColor(40, 90, 200));
    source.SetBitmap(picture);
    TTestAccess::Brightness(source) = 300;
    TTestAccess::Contrast(source) = -400;
    TMemoryStream stream;
    source.SaveToStream(stream);

    TMyImage read(nullptr);
    stream.SetPosition(0);
    read.LoadFromStream(stream);
    EXPECT_EQ(read.Brightness(), 300);
    EXPECT_EQ(read.Contrast(), -400);
    read.SetBrightness(300);   // the setter still refuses it
    EXPECT_EQ(read.Brightness(), 300);
    read.SetBrightness(256);
    EXPECT_EQ(read.Brightness(), 300);

    TBitmap surface(40, 40, pf24bit);
    TCanvas& c = surface.Canvas();
    c.Brush().SetColor(clBlack);
    c.Brush().SetStyle(bsSolid);
    c.FillRect({0, 0, 40, 40});
    read.Draw(c);
    c.Flush();
    // Brightness beyond a full byte leaves every channel at its top.
    EXPECT_EQ(surface.Image().pixel(8, 8) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(surface.Image().pixel(30, 30) & 0xFFFFFF, 0x000000u);   // outside the 16 x 16 box
}

}  // namespace
