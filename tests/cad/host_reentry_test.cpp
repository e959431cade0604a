// What a host program does to the control from outside: handlers that clear or replace
// themselves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"

using namespace dduv;

namespace {

void Click(TDeDUV& Cad, int X, int Y) {
    Cad.DoMouseDown(mbLeft, ssLeft, X, Y);
    Cad.DoMouseUp(mbLeft, 0, X, Y);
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

}  // namespace
