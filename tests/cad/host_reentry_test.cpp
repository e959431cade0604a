// What a host program does to the control from outside: handlers that clear or replace
// themselves, the string list editor cancelled, a picture taken away, layer handlers that
// add shapes, and the screen between one drawing tool press and the next.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyText.h"
#include "tests/cad/TestShape.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/Stream.h"
#include "toolkit/Strings.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::AppendTestShape;

namespace {

// A host without a window: the string list editor answers as told.
class EditorHost : public TControlHost {
public:
    std::function<bool(TStrings&)> Answer;
    void InvalidateRect(const TRect&) override {}
    void ShowSurface(const TRect&) override {}
    void SetCursor(TCursor) override {}
    void ConfineCursor(const TRect*) override {}
    TPoint CursorPos() override { return {}; }
    void ShowHint(const TPoint&, const std::string&) override {}
    bool EditStrings(TStrings& Lines, const std::string&) override { return Answer ? Answer(Lines) : false; }
    void SizeChanged() override {}
};

void Click(TDeDUV& Cad, int X, int Y) {
    Cad.DoMouseDown(mbLeft, ssLeft, X, Y);
    Cad.DoMouseUp(mbLeft, 0, X, Y);
}

QImage SurfaceImage(TDeDUV& Cad) {
    Cad.Canvas().Flush();
    return Cad.Surface().Image().convertToFormat(QImage::Format_RGB32);
}

// ---- handlers that clear or replace the event they run in

// A handler's closure holds the only other reference to Token. After clearing its own event,
// the handler notes (through these statics, not through its captures) whether the closure it
// runs in still exists.
struct TSelfClearProbe {
    static inline TDeDUV* Cad = nullptr;
    static inline std::weak_ptr<int> Token;
    static inline int Calls = 0;
    static inline bool ClosureAlive = false;
    static void AfterClearing() {
        ++Calls;
        ClosureAlive = !Token.expired();
    }
};

TEST(HostHandlers, AHandlerThatClearsOrReplacesItsOwnEventRunsToItsEnd) {
    using TInstall = std::function<void(TDeDUV&, std::shared_ptr<int>)>;
    struct Case {
        const char* Event;
        TInstall Install;
        std::function<void(TDeDUV&)> Fire;
    };
    const std::vector<Case> cases = {
        {"OnMouseDown cleared",
         [](TDeDUV& c, std::shared_ptr<int> t) {
             c.OnMouseDown = [t](TObject*, TMouseButton, TShiftState, int, int) {
                 TSelfClearProbe::Cad->OnMouseDown = nullptr;
                 TSelfClearProbe::AfterClearing();
             };
         },
         [](TDeDUV& c) { Click(c, 10, 10); }},
        {"OnMouseMove replaced",
         [](TDeDUV& c, std::shared_ptr<int> t) {
             c.OnMouseMove = [t](TObject*, TShiftState, int, int) {
                 TSelfClearProbe::Cad->OnMouseMove = [](TObject*, TShiftState, int, int) {};
                 TSelfClearProbe::AfterClearing();
             };
         },
         [](TDeDUV& c) { c.DoMouseMove(0, 20, 20); }},
        {"OnMouseUp cleared",
         [](TDeDUV& c, std::shared_ptr<int> t) {
             c.OnMouseUp = [t](TObject*, TMouseButton, TShiftState, int, int) {
                 TSelfClearProbe::Cad->OnMouseUp = nullptr;
                 TSelfClearProbe::AfterClearing();
             };
         },
         [](TDeDUV& c) { Click(c, 10, 10); }},
        {"OnClick cleared",
         [](TDeDUV& c, std::shared_ptr<int> t) {
             c.OnClick = [t](TObject*) {
                 TSelfClearProbe::Cad->OnClick = nullptr;
                 TSelfClearProbe::AfterClearing();
             };
         },
         [](TDeDUV& c) { c.DoClick(); }},
        {"OnDblClick cleared",
         [](TDeDUV& c, std::shared_ptr<int> t) {
             c.OnDblClick = [t](TObject*) {
                 TSelfClearProbe::Cad->OnDblClick = nullptr;
                 TSelfClearProbe::AfterClearing();
             };
         },
         [](TDeDUV& c) { c.DoDblClick(); }},
        {"Application OnHint cleared",
         [](TDeDUV&, std::shared_ptr<int> t) {
             Application().OnHint = [t](const TPoint&, const std::string&) {
                 Application().OnHint = nullptr;
                 TSelfClearProbe::AfterClearing();
             };
         },
         [](TDeDUV&) { Application().ActivateHint({1, 1}, "hint"); }},
        {"message handler replaced",
         [](TDeDUV&, std::shared_ptr<int> t) {
             Application().SetMessageHandler([t](const TMessageRequest&) {
                 Application().SetMessageHandler([](const TMessageRequest&) { return IDOK; });
                 TSelfClearProbe::AfterClearing();
                 return IDOK;
             });
         },
         [](TDeDUV&) { ShowMessage("hello"); }},
    };
    const TMessageHandler previous = Application().SetMessageHandler(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Event);
        TDeDUV cad;
        cad.SetBounds(0, 0, 200, 150);
        TSelfClearProbe::Cad = &cad;
        TSelfClearProbe::Calls = 0;
        TSelfClearProbe::ClosureAlive = false;
        auto token = std::make_shared<int>(1);
        TSelfClearProbe::Token = token;
        c.Install(cad, std::move(token));
        c.Fire(cad);
        EXPECT_EQ(TSelfClearProbe::Calls, 1);
        EXPECT_TRUE(TSelfClearProbe::ClosureAlive) << "the running handler was destroyed under it";
        c.Fire(cad);   // cleared or replaced: the first handler does not run again
        EXPECT_EQ(TSelfClearProbe::Calls, 1);
    }
    Application().SetMessageHandler(previous);
    TSelfClearProbe::Cad = nullptr;
}

// ---- the string list editor of a new text box

TEST(HostTextTool, CancellingTheEditorAbortsTheNewTextBox) {
    TDeDUV cad;
    cad.SetBounds(0, 0, 400, 300);
    cad.SetSnap(false);
    EditorHost host;
    cad.SetHost(&host);
    int added = 0;
    cad.OnShapeAdded = [&added](TMyShape*&, int) { ++added; };
    host.Answer = [](TStrings& Lines) {
        Lines.Add("typed, then cancelled");
        return false;
    };
    cad.SetShapeTool(SpText);
    Click(cad, 50, 50);
    Click(cad, 150, 100);
    EXPECT_EQ(cad.ShapeCount(), 0);
    EXPECT_TRUE(cad.Journal().empty());
    EXPECT_EQ(added, 0);
    EXPECT_EQ(cad.NextShapeNo(), 0);

    // Nothing is left where the box was drawn to catch a click, and the tool draws anew.
    cad.SetShapeTool(SpSelecting);
    Click(cad, 100, 75);
    EXPECT_TRUE(cad.Selection().empty());
    host.Answer = [](TStrings& Lines) {
        Lines.Add("kept");
        return true;
    };
    cad.SetShapeTool(SpText);
    Click(cad, 50, 50);
    Click(cad, 150, 100);
    ASSERT_EQ(cad.ShapeCount(), 1);
    auto* text = dynamic_cast<TMyText*>(cad.ShapeAt(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Lines().Get(0), "kept");
    EXPECT_EQ(text->Points(), (TArrMyPoint{{50, 50}, {150, 50}, {150, 100}, {50, 100}}));
    EXPECT_EQ(text->Name(), "Shape0");
    EXPECT_EQ(added, 1);
    cad.SetHost(nullptr);
}

// ---- an image whose picture is taken away

TEST(HostImage, AnEmptyPictureKeepsTheBoxWhichShowsThePlaceholderAndCanBePicked) {
    TDeDUV cad;
    cad.SetBounds(0, 0, 300, 200);
    cad.SetSnap(false);
    cad.SetShapeTool(SpImage);
    Click(cad, 100, 60);
    Click(cad, 200, 140);
    cad.SetShapeTool(SpSelecting);
    ASSERT_EQ(cad.ShapeCount(), 1);
    auto* image = dynamic_cast<TMyImage*>(cad.ShapeAt(0));
    ASSERT_NE(image, nullptr);
    TBitmap picture(40, 30, pf24bit);
    picture.Image().fill(Qt::blue);
    image->SetBitmap(picture);
    const TArrMyPoint sized{{100, 60}, {140, 60}, {140, 90}, {100, 90}};
    ASSERT_EQ(image->Points(), sized);

    image->SetBitmap(TBitmap{});
    EXPECT_TRUE(image->Bitmap().Empty());
    EXPECT_EQ(image->Points(), sized);

    cad.ClearSelection();
    cad.Invalidate();
    cad.Update();
    const QImage shot = SurfaceImage(cad);
    EXPECT_EQ(shot.pixel(120, 60) & 0xFFFFFF, 0x808080u);   // the placeholder's top edge
    EXPECT_EQ(shot.pixel(120, 75) & 0xFFFFFF, 0x808080u);   // where its diagonals cross

    Click(cad, 130, 70);
    EXPECT_EQ(cad.Selection(), TArrMyShape{image});
}

// ---- layers deleted under a handler that adds shapes

TEST(HostLayers, AShapeAddedFromOnDeleteLayerLandsOnALayerThatExists) {
    TDeDUV cad;
    cad.SetBounds(0, 0, 300, 200);
    const int first = cad.Layers().front().Id;
    const int second = cad.AddLayer("Second", true);   // the current layer now
    ASSERT_EQ(cad.CurrentLayer(), second);
    int layerSeen = -2;
    cad.OnDeleteLayer = [&](int, const std::string&, bool) {
        layerSeen = cad.CurrentLayer();
        cad.AddShapeByCode(&cad, SpRectangle, "Late", {{10, 10}, {60, 10}, {60, 40}, {10, 40}}, 0, "");
    };
    ASSERT_TRUE(cad.DeleteLayer(second));
    EXPECT_EQ(layerSeen, first);
    TMyShape* late = cad.FindShapeByName("Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->LayerId(), first);

    // It is painted, and the drawing that holds it loads again.
    cad.ClearSelection();
    cad.Invalidate();
    cad.Update();
    EXPECT_NE(SurfaceImage(cad).pixel(10, 25) & 0xFFFFFF, 0xFFFFFFu);
    cad.OnDeleteLayer = nullptr;
    TMemoryStream saved;
    cad.SaveToStream(saved);
    saved.SetPosition(0);
    TDeDUV loaded;
    EXPECT_NO_THROW(loaded.LoadFromStream(saved));
    ASSERT_EQ(loaded.ShapeCount(), 1);
    EXPECT_EQ(loaded.ShapeAt(0)->LayerId(), loaded.Layers().front().Id);
}

// A shape kind that counts its instances.
class TCountedShape : public dduv::testing::TTestShape {
public:
    static inline int Alive = 0;
    explicit TCountedShape(TDeDUV* Owner) : TTestShape(Owner) { ++Alive; }
    ~TCountedShape() override { --Alive; }
};

TEST(HostLayers, ShapesAddedByLayerHandlersDuringDestructionAreFreed) {
    TCountedShape::Alive = 0;
    TMessageCapture messages;
    {
        TDeDUV cad;
        cad.AddLayer("Second", true);
        // Each deleted layer brings a new shape; the last one also a layer for it to stand on.
        cad.OnDeleteLayer = [&cad](int, const std::string&, bool) {
            if (cad.Layers().empty()) cad.AddLayer("Again", true);
            auto* s = new TCountedShape(&cad);
            *s->EditPoints() = {{0, 0}, {5, 5}};
            TTestAccess::ShapeNo(*s) = cad.NextShapeNo();
            TTestAccess::Index(*s) = cad.ShapeCount();
            if (!cad.AppendShape(s, false, false)) delete s;
        };
    }
    EXPECT_EQ(TCountedShape::Alive, 0);
}

// ---- the screen when a drawing tool is pressed

TEST(HostDrawingTools, ThePressOfADrawingToolTakesTheOldHandlesOffTheScreenAtOnce) {
    TDeDUV cad;
    cad.SetBounds(0, 0, 400, 300);
    cad.SetSnap(false);
    const int no = cad.AddShapeByCode(&cad, SpRectangle, "Old", {{40, 40}, {140, 40}, {140, 100}, {40, 100}}, 0, "");
    ASSERT_TRUE(cad.SelectShapeByNo(no, true));
    cad.SetShapeTool(SpRectangle);
    cad.Update();   // what the window shows: the rectangle with its handles

    cad.DoMouseDown(mbLeft, ssLeft, 250, 180);
    // Nothing is left to be painted over the previews that follow, and the surface is
    // already what the drawing looks like without a selection.
    EXPECT_TRUE(cad.DirtyRect().IsEmpty());
    EXPECT_TRUE(cad.Selection().empty());
    const QImage pressed = SurfaceImage(cad);
    cad.Invalidate();
    cad.Update();
    EXPECT_EQ(pressed, SurfaceImage(cad));
    cad.DoMouseUp(mbLeft, 0, 250, 180);
}

}  // namespace
