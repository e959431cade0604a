// A host may change the drawing from inside any event the control fires. For every event
// of a press, move and release, a handler deletes (and, separately, restacks) the shape
// under the mouse; the control must go on without touching a freed shape, keep the right
// shapes and leave every list reference consistent. Run under the sanitizers, any use of
// a freed shape is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cad/TestShape.h"
#include "cad/control/ShapeTree.h"

using namespace dduv;
using dduv::testing::MakeGroup;

namespace {

// Every relation names a shape in the list and is answered from the other side; every shape
// the control holds is in the list.
void ExpectConsistent(const TDeDUV& cad) {
    std::set<int> numbers;
    for (int i = 0; i < cad.ShapeCount(); ++i) {
        const TMyShape* s = cad.ShapeAt(i);
        EXPECT_EQ(s->Index(), i);
        EXPECT_TRUE(numbers.insert(s->ShapeNo()).second) << "shape number " << s->ShapeNo() << " twice";
        if (s->Parent() != -1) {
            const TMyShape* g = cad.ShapeAt(s->Parent());
            ASSERT_NE(g, nullptr) << s->Name();
            EXPECT_NE(std::find(g->Children().begin(), g->Children().end(), i), g->Children().end()) << s->Name();
        }
        for (int m : s->Children()) {
            ASSERT_NE(cad.ShapeAt(m), nullptr) << s->Name();
            EXPECT_EQ(cad.ShapeAt(m)->Parent(), i) << s->Name();
        }
    }
    for (const TMyShape* s : cad.Selection()) EXPECT_TRUE(cad.InShapeList(s));
    for (const TMyShape* s : {static_cast<const TMyShape*>(cad.CurrentShape()), static_cast<const TMyShape*>(cad.ShapeUnderMouse()),
                              static_cast<const TMyShape*>(cad.SelectedChild()), cad.HighlightShape()})
        EXPECT_TRUE(!s || cad.InShapeList(s));
}

std::set<int> Numbers(const TDeDUV& cad) {
    std::set<int> r;
    for (int i = 0; i < cad.ShapeCount(); ++i) r.insert(cad.ShapeAt(i)->ShapeNo());
    return r;
}

enum class Change { Delete, Restack };

// A drawing of four squares: Low, Mid (under the mouse, a group of Member) and Top.
struct Scene {
    TDeDUV cad;
    int low = -1, mid = -1, member = -1, top = -1;   // shape numbers
    std::function<void(TMyShape*)> act;             // the change, made once, on the shape given
    bool acted = false;
    std::set<int> expected;

    int Square(float x, float y, float side, const std::string& name) {
        const int no = cad.AddShapeByCode(&cad, SpPolygon, name, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, 0, "");
        if (TMyShape* s = cad.FindShapeByNo(no)) s->AfterCreate({}, {});
        return no;
    }
    Scene() {
        cad.SetBounds(0, 0, 400, 400);
        cad.SetSnap(false);
        cad.GridOperation().SetGridShow(false);
        low = Square(20, 20, 40, "Low");
        mid = Square(100, 100, 100, "Mid");      // under the mouse; a group of Member
        member = Square(120, 120, 20, "Member");
        top = Square(300, 300, 40, "Top");
        MakeGroup(*cad.FindShapeByNo(mid), {cad.FindShapeByNo(member)});
        cad.ClearSelection();
        cad.Update();
    }
    // The change to make from inside the event; Victim is the event's shape, or the shape
    // under the mouse for events that carry none.
    void Arm(Change c) {
        act = [this, c](TMyShape* victim) {
            if (acted) return;
            acted = true;
            if (!victim) victim = cad.FindShapeByNo(mid);
            if (c == Change::Restack) {
                expected = Numbers(cad);
                cad.BringToFront(victim, true);
                return;
            }
            expected = Numbers(cad);
            WalkShapeTree(cad, *victim, TTreeOrder::ShapeFirst, [this](TMyShape& s) { expected.erase(s.ShapeNo()); });
            EXPECT_TRUE(cad.DeleteShape(victim->ShapeNo(), true));
        };
    }
    void Press(int x, int y) { cad.DoMouseDown(mbLeft, ssLeft, x, y); }
    void Move(int x, int y) { cad.DoMouseMove(cad.MouseIsDown() ? ssLeft : 0, x, y); }
    void Release(int x, int y) { cad.DoMouseUp(mbLeft, 0, x, y); }
    void Stroke(TPoint from, TPoint to) {
        Press(from.X, from.Y);
        Move((from.X + to.X) / 2, (from.Y + to.Y) / 2);
        cad.Update();
        Move(to.X, to.Y);
        Release(to.X, to.Y);
        cad.Update();
    }
    // Hovers, presses, drags and paints over everything left, then deletes it all.
    void ShakeEverything() {
        for (int i = 0; i < cad.ShapeCount(); ++i) cad.AddToSelection(cad.ShapeAt(i));
        for (const TPoint p : {TPoint{150, 150}, TPoint{200, 200}, TPoint{130, 130}, TPoint{40, 40}, TPoint{5, 5}}) {
            Move(p.X, p.Y);
            Stroke(p, {p.X + 7, p.Y + 5});
        }
        cad.Invalidate();
        cad.Update();
        ExpectConsistent(cad);
        while (cad.ShapeCount() > 0) {
            cad.ShapeAt(0)->SetLocked(false);
            if (!cad.DeleteShape(cad.ShapeAt(0)->ShapeNo(), true)) break;
        }
        EXPECT_EQ(cad.ShapeCount(), 0);
    }
};

struct EventCase {
    const char* Name;
    std::function<void(Scene&)> Install;   // sets the handler that calls act
    std::function<void(Scene&)> Run;       // the mouse input that fires it
};

void BodyDrag(Scene& t) {
    t.Move(150, 150);
    t.Stroke({150, 150}, {170, 175});
}
void HandleDrag(Scene& t) {
    t.cad.SelectShapeByNo(t.mid, true);
    t.Stroke({200, 200}, {230, 220});
}
void Rotation(Scene& t) {
    t.cad.SetShapeTool(SpRotateSelecting);
    HandleDrag(t);
}
void HoverAcross(Scene& t) {
    t.Move(150, 150);
    t.Move(380, 20);
    t.Move(150, 150);
}
void MemberClick(Scene& t) {
    t.cad.SelectShapeByNo(t.mid, true);
    t.Press(130, 130);
    t.Release(130, 130);
}

using Shape2 = std::function<void(TMyShape*, const TPoint&, const TPoint&)>;
Shape2 Acting(Scene& t) {
    return [&t](TMyShape* s, const TPoint&, const TPoint&) { t.act(s); };
}

const std::vector<EventCase>& Cases() {
    static const std::vector<EventCase> cases = {
        {"OnMouseEnterShape", [](Scene& t) { t.cad.OnMouseEnterShape = [&t](TMyShape* s) { t.act(s); }; }, HoverAcross},
        {"OnMouseLeaveShape", [](Scene& t) { t.cad.OnMouseLeaveShape = [&t](TMyShape* s) { t.act(s); }; }, HoverAcross},
        {"OnShapeSelected", [](Scene& t) { t.cad.OnShapeSelected = [&t](TMyShape*, TMyShape* s) { t.act(s); }; }, BodyDrag},
        {"OnShapeSelected on a selected shape", [](Scene&) {},
         [](Scene& t) {
             t.cad.SelectShapeByNo(t.mid, true);
             t.cad.OnShapeSelected = [&t](TMyShape*, TMyShape* s) { t.act(s); };
             BodyDrag(t);
         }},
        {"OnClick", [](Scene& t) { t.cad.FindShapeByNo(t.mid)->OnClick = [&t](TObject*) { t.act(nullptr); }; }, BodyDrag},
        {"OnShapeMouseDragging", [](Scene& t) { t.cad.OnShapeMouseDragging = Acting(t); }, BodyDrag},
        {"OnShapeMouseDragged", [](Scene& t) { t.cad.OnShapeMouseDragged = Acting(t); }, BodyDrag},
        {"OnShapeMouseResizing", [](Scene& t) { t.cad.OnShapeMouseResizing = Acting(t); }, HandleDrag},
        {"OnShapeMouseResized", [](Scene& t) { t.cad.OnShapeMouseResized = Acting(t); }, HandleDrag},
        {"OnShapeMouseRotating", [](Scene& t) { t.cad.OnShapeMouseRotating = Acting(t); }, Rotation},
        {"OnShapeMouseRotated", [](Scene& t) { t.cad.OnShapeMouseRotated = Acting(t); }, Rotation},
        {"OnChildShapeSelected", [](Scene& t) { t.cad.OnChildShapeSelected = [&t](TMyShape* s) { t.act(s); }; }, MemberClick},
        {"OnMouseDown", [](Scene& t) { t.cad.OnMouseDown = [&t](TObject*, TMouseButton, TShiftState, int, int) { t.act(nullptr); }; }, BodyDrag},
        {"OnMouseMove during a drag",
         [](Scene& t) {
             t.cad.OnMouseMove = [&t](TObject*, TShiftState, int, int) { if (t.cad.MouseIsDown()) t.act(nullptr); };
         },
         HandleDrag},
        {"OnMouseUp", [](Scene& t) { t.cad.OnMouseUp = [&t](TObject*, TMouseButton, TShiftState, int, int) { t.act(nullptr); }; }, Rotation},
        {"OnPaint", [](Scene& t) { t.cad.OnPaint = [&t](TObject*) { t.act(nullptr); }; }, BodyDrag},
    };
    return cases;
}

TEST(HostEvents, DeletingOrRestackingTheShapeUnderTheMouseFromAnyEventIsSafe) {
    for (const EventCase& c : Cases()) {
        for (const Change change : {Change::Delete, Change::Restack}) {
            SCOPED_TRACE(std::string(c.Name) + (change == Change::Delete ? " / delete" : " / restack"));
            Scene t;
            t.Arm(change);
            c.Install(t);
            c.Run(t);
            EXPECT_TRUE(t.acted) << "the event did not fire";
            EXPECT_FALSE(t.cad.MouseIsDown());
            EXPECT_EQ(Numbers(t.cad), t.expected);
            ExpectConsistent(t.cad);
            t.ShakeEverything();
        }
    }
}

TEST(HostEvents, AHandlerOfOnShapeDeletedMayDeleteShapesItself) {
    struct Case {
        const char* Name;
        bool SameShape;   // the handler deletes the shape being deleted, else the lowest shape
        std::set<std::string> Remaining;
    };
    for (const Case& c : {Case{"another, lower shape", false, {"Top"}}, Case{"the same shape", true, {"Low", "Top"}}}) {
        SCOPED_TRACE(c.Name);
        Scene t;
        TDeDUV& cad = t.cad;
        bool nested = false;
        cad.OnShapeDeleted = [&](TMyShape* s) {
            if (nested) return;
            nested = true;
            EXPECT_TRUE(cad.DeleteShape(c.SameShape ? s->ShapeNo() : t.low, true));
        };
        // The outer call deletes Mid (and its member) unless the handler already did.
        EXPECT_EQ(cad.DeleteShape(t.mid, true), !c.SameShape);
        std::set<std::string> names;
        for (int i = 0; i < cad.ShapeCount(); ++i) names.insert(cad.ShapeAt(i)->Name());
        EXPECT_EQ(names, c.Remaining);
        ExpectConsistent(cad);
        for (const TSavedShape& e : cad.Journal()) EXPECT_NE(e.Shape, nullptr);
    }
}

TEST(HostEvents, AShapeDeletedOrReplacedInOnShapeAddedIsNotReportedAsAdded) {
    Scene t;
    TDeDUV& cad = t.cad;
    cad.OnShapeAdded = [&cad](TMyShape*& s, int) { cad.DeleteShape(s->ShapeNo(), false); };
    const size_t journal = cad.Journal().size();
    EXPECT_EQ(t.Square(0, 0, 10, "Gone"), -1);
    EXPECT_EQ(cad.Journal().size(), journal);
    // Drawn with the mouse: the completed shape goes, the tool returns to selecting.
    cad.SetShapeTool(SpLine);
    for (const TPoint p : {TPoint{10, 300}, TPoint{90, 330}}) {
        t.Press(p.X, p.Y);
        t.Release(p.X, p.Y);
    }
    EXPECT_EQ(cad.ShapeCount(), 4);
    EXPECT_EQ(cad.MouseAction(), maSelecting);
    ExpectConsistent(cad);

    // A handler that swaps in another shape of the list: that shape is the one reported.
    cad.OnShapeAdded = [&](TMyShape*& s, int) { s = cad.FindShapeByNo(t.top); };
    EXPECT_EQ(t.Square(0, 0, 10, "Swapped"), t.top);
    ASSERT_EQ(cad.SelectedCount(), 1);
    EXPECT_EQ(cad.Selection()[0]->ShapeNo(), t.top);
}

}  // namespace
