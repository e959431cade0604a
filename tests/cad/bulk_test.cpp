// Bulk edits: deleting a layer in one change of the list gives the drawing, the journal and
// the undo step that deleting its shapes one after the other gives; undoing a deletion gives
// back the very shapes that left; deleting shapes one by
// one from the top keeps every relation; a deep nesting of groups flips, restyles, locks,
// deletes, undoes and loads whole; shape numbers are found after the list changes.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/control/DeDUV.h"
#include "cad/shape_relations.h"
#include "cad/shapes/MyLinkLine.h"
#include "toolkit/Stream.h"

using namespace dduv;
using namespace dduv::testing;

namespace {

void SetUpControl(TDeDUV& Cad, unsigned char UndoSteps) {
    Cad.SetSnap(false);
    Cad.SetBoundsKeepingPage(0, 0, 800, 600);
    Cad.GridOperation().SetGridShow(false);
    Cad.SetAutoLinkPoints(true);
    Cad.SetUndoRedoSize(UndoSteps);
}

TMyShape* Rect(TDeDUV& Cad, float x, float y) {
    return Cad.FindShapeByNo(Cad.AddShapeByCode(&Cad, SpRectangle, "", {{x, y}, {x + 30, y}, {x + 30, y + 30}, {x, y + 30}}, 0, ""));
}

void Group(TDeDUV& Cad, std::initializer_list<TMyShape*> Members) {
    Cad.ClearSelection();
    for (TMyShape* m : Members) Cad.AddToSelection(m);
    ASSERT_TRUE(Cad.GroupSelection(false));
}

TPoint LinkPointOf(const TMyShape* S, int K) {
    const TMyPoint& p = S->LinkPoints()[static_cast<size_t>(K)];
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

void DrawLink(TDeDUV& Cad, const TMyShape* From, const TMyShape* To) {
    const TPoint a = LinkPointOf(From, 1), b = LinkPointOf(To, 3);
    Cad.SetShapeTool(SpLinkLine);
    Cad.DoMouseDown(mbLeft, ssLeft, a.X, a.Y);
    Cad.DoMouseMove(ssLeft, (a.X + b.X) / 2, (a.Y + b.Y) / 2);
    Cad.DoMouseMove(ssLeft, b.X, b.Y);
    Cad.DoMouseUp(mbLeft, 0, b.X, b.Y);
    Cad.SetShapeTool(SpSelecting);
}

std::vector<std::uint8_t> Bytes(TDeDUV& Cad) {
    for (TMyShape* s : Cad.Shapes())
        if (s->IsLinkLine()) static_cast<TMyLinkLine*>(s)->TidyRoute();
    TMemoryStream m;
    Cad.SaveToStream(m);
    return m.Bytes();
}

// Everything a journal entry holds that a host can read.
std::vector<std::string> JournalOf(const TDeDUV& Cad) {
    std::vector<std::string> out;
    for (const TSavedShape& e : Cad.Journal()) {
        const TMyShape& s = *e.Shape;
        std::string d = std::to_string(e.ActionNo) + " " + e.Action + " " + e.Name + " " + s.ClassName() + " no " +
                        std::to_string(s.ShapeNo()) + " at " + std::to_string(s.Index()) + " in " + std::to_string(s.Parent()) +
                        " members";
        for (int c : s.Children()) d += " " + std::to_string(c);
        d += " points";
        for (const TMyPoint& p : s.Points()) d += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        d += " links " + std::to_string(s.LinkLines().size());
        if (const auto* l = dynamic_cast<const TMyLinkLine*>(&s))
            d += " ends " + std::to_string(l->StartShape()) + " " + std::to_string(l->EndShape());
        out.push_back(d);
    }
    return out;
}

// On the first layer: a plain box, a nested group, a group with a locked member, a locked
// box; on a second layer (added last, so after them in the list): two boxes, and link lines
// from the first layer's boxes to them and between two of the first layer's shapes.
void LayeredDrawing(TDeDUV& Cad) {
    std::vector<TMyShape*> r;
    for (int i = 0; i < 8; ++i) r.push_back(Rect(Cad, 40.0f + 80.0f * static_cast<float>(i % 4), 40.0f + 80.0f * static_cast<float>(i / 4)));
    Group(Cad, {r[1], r[2]});
    Group(Cad, {Cad.TopGroupOf(r[1]), r[3]});
    Group(Cad, {r[5], r[6]});
    Cad.SetLockedTree(r[5], true);
    r[7]->SetLocked(true);
    Cad.AddLayer("second", true);
    TMyShape* q0 = Rect(Cad, 100, 400);
    TMyShape* q1 = Rect(Cad, 400, 400);
    DrawLink(Cad, r[0], q0);
    DrawLink(Cad, r[4], q1);
    DrawLink(Cad, r[0], r[4]);
    Cad.ClearSelection();
}

class DeleteLayerTest : public ::testing::TestWithParam<int> {};

// Told to the host (each shape with the ones before it gone) or not (one change of the list),
// a layer's deletion ends in the same drawing, journal and undo step.
TEST_P(DeleteLayerTest, InOneChangeItIsTheSameAsShapeAfterShape) {
    TDeDUV told, untold;
    for (TDeDUV* cad : {&told, &untold}) {
        SetUpControl(*cad, static_cast<unsigned char>(GetParam()));
        LayeredDrawing(*cad);
    }
    ASSERT_EQ(Bytes(told), Bytes(untold));
    const auto start = Bytes(untold);
    int heard = 0;
    told.OnShapeDeleted = [&heard](TMyShape*) { ++heard; };
    const int layer = told.Layers().front().Id;

    EXPECT_FALSE(told.DeleteLayer(layer)) << "the locked box keeps its layer";
    EXPECT_FALSE(untold.DeleteLayer(layer));
    EXPECT_EQ(heard, 4) << "not of the locked box";
    EXPECT_EQ(untold.ShapeCount(), told.ShapeCount());
    EXPECT_EQ(RelationsOf(untold), RelationsOf(told));
    EXPECT_EQ(Bytes(untold), Bytes(told));
    EXPECT_EQ(JournalOf(untold), JournalOf(told));
    const auto after = Bytes(untold);

    ASSERT_TRUE(untold.Undo());
    EXPECT_EQ(Bytes(untold), start);
    ASSERT_TRUE(untold.Redo());
    EXPECT_EQ(Bytes(untold), after);
}

INSTANTIATE_TEST_SUITE_P(UndoSteps, DeleteLayerTest, ::testing::Values(255, 3, 1));

// A deletion's undo step keeps the shapes that left: undoing it gives back the very objects,
// each at its place with its relations, whether the layer went in one change of the list or
// shape after shape (where the list had changed before each later shape left); after a redo
// the step still gives the drawing back.
TEST(DeletedShapesKept, UndoGivesBackTheVeryShapesThatLeft) {
    for (const bool tellHost : {false, true}) {
        SCOPED_TRACE(tellHost ? "shape after shape" : "one change");
        TDeDUV cad;
        SetUpControl(cad, 255);
        LayeredDrawing(cad);
        if (tellHost) cad.OnShapeDeleted = [](TMyShape*) {};
        const auto start = Bytes(cad);
        const std::vector<TMyShape*> objects(cad.Shapes().begin(), cad.Shapes().end());
        cad.DeleteLayer(cad.Layers().front().Id);
        ASSERT_LT(cad.ShapeCount(), static_cast<int>(objects.size()));
        const auto after = Bytes(cad);

        ASSERT_TRUE(cad.Undo());
        EXPECT_EQ(Bytes(cad), start);
        EXPECT_EQ(std::vector<TMyShape*>(cad.Shapes().begin(), cad.Shapes().end()), objects);
        EXPECT_TRUE(PositionsAreIndices(cad));
        ASSERT_TRUE(cad.Redo());
        EXPECT_EQ(Bytes(cad), after);
        ASSERT_TRUE(cad.Undo());
        EXPECT_EQ(Bytes(cad), start);
    }
}

// The journal shows the shapes of a tree as they were before it was deleted or flipped,
// whether it is read at once, after undo (which gives deleted shapes back) and a further
// change, or after the undo step is gone.
TEST(DeletedShapesKept, TheJournalShowsTheShapesAsTheyWereBeforeTheAction) {
    const std::pair<const char*, std::function<void(TDeDUV&, TMyShape*)>> actions[] = {
        {"delete", [](TDeDUV& Cad, TMyShape* Top) { ASSERT_TRUE(Cad.DeleteShape(Top->ShapeNo(), true)); }},
        {"flip", [](TDeDUV& Cad, TMyShape* Top) { Cad.FlipShapeHorz(Top); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        TDeDUV atOnce, afterUndo, afterClear;
        std::vector<TArrMyPoint> pointsBefore;
        for (TDeDUV* cad : {&atOnce, &afterUndo, &afterClear}) {
            SetUpControl(*cad, 255);
            LayeredDrawing(*cad);
            cad->ClearJournal();
            if (cad == &atOnce)
                for (const TMyShape* s : cad->Shapes()) pointsBefore.push_back(s->Points());
            act(*cad, cad->TopGroupOf(cad->ShapeAt(1)));
        }
        const auto recorded = JournalOf(atOnce);
        ASSERT_EQ(recorded.size(), 5u);   // the nested group, its inner group and three boxes
        for (const TSavedShape& e : atOnce.Journal())
            EXPECT_EQ(e.Shape->Points(), pointsBefore.at(static_cast<size_t>(e.Shape->Index())));

        ASSERT_TRUE(afterUndo.Undo());
        afterUndo.FlipShapeVert(afterUndo.TopGroupOf(afterUndo.ShapeAt(1)));
        const auto later = JournalOf(afterUndo);
        ASSERT_GT(later.size(), recorded.size());
        EXPECT_EQ(std::vector<std::string>(later.begin(), later.begin() + static_cast<long>(recorded.size())), recorded);

        afterClear.ClearUndoHistory();
        EXPECT_EQ(JournalOf(afterClear), recorded);
    }
}

// The shape on top of the stack goes, again and again: each time the shapes of its tree
// leave and every other relation still names the same shapes; undoing every step gives the
// start back.
TEST(DeleteFromTheTop, EveryRelationStaysAndUndoGivesTheStartBack) {
    TDeDUV cad;
    SetUpControl(cad, 255);
    std::vector<TMyShape*> r;
    for (int i = 0; i < 9; ++i) r.push_back(Rect(cad, 40.0f * static_cast<float>(i), 40));
    Group(cad, {r[0], r[6]});                    // a group above a member low in the list
    Group(cad, {cad.TopGroupOf(r[0]), r[7]});    // nested
    Group(cad, {r[2], r[3]});
    cad.ClearSelection();
    const auto start = Bytes(cad);
    int steps = 0;
    while (cad.ShapeCount() > 0) {
        const TDrawingRelations before = RelationsOf(cad);
        TMyShape* top = cad.ShapeAt(cad.ShapeCount() - 1);
        std::set<int> tree;
        const std::function<void(int)> add = [&](int No) {
            tree.insert(No);
            for (int m : before.at(No).Children) add(m);
        };
        add(top->ShapeNo());
        ASSERT_TRUE(cad.DeleteShape(top->ShapeNo(), true));
        ++steps;
        ASSERT_TRUE(PositionsAreIndices(cad));
        ASSERT_EQ(RelationsOf(cad), WithoutShapes(before, tree));
    }
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(cad.Undo());
    EXPECT_EQ(Bytes(cad), start);
}

// Groups nested two thousand deep over two thousand and one boxes.
class DeepNestingTest : public ::testing::Test {
protected:
    static constexpr int kDepth = 2000;
    void SetUp() override {
        SetUpControl(cad, 0);
        top = Rect(cad, 10, 10);
        for (int i = 1; i <= kDepth; ++i) {
            TMyShape* box = Rect(cad, 10.0f + static_cast<float>(i % 500), 10.0f + static_cast<float>(i % 300));
            Group(cad, {top, box});
            top = cad.ShapeAt(cad.ShapeCount() - 1);
        }
        cad.ClearSelection();
        cad.SetUndoRedoSize(255);
    }
    TDeDUV cad;
    TMyShape* top = nullptr;
};

TEST_F(DeepNestingTest, TheWholeTreeFlipsRestylesLocksAndGoesAndUndoBringsItBack) {
    ASSERT_EQ(cad.ShapeCount(), 2 * kDepth + 1);
    TMyPoint centre;
    top->GetRotateCentre(centre);
    std::vector<TArrMyPoint> mirrored;
    for (TMyShape* s : cad.Shapes()) {
        TArrMyPoint p = s->Points();
        for (TMyPoint& q : p) q.x = static_cast<float>(2.0L * centre.x - q.x);
        mirrored.push_back(p);
    }
    cad.FlipShapeHorz(top);
    for (int i = 0; i < cad.ShapeCount(); ++i) {
        ASSERT_TRUE(cad.ShapeAt(i)->IsFlipHorz()) << i;
        ASSERT_EQ(cad.ShapeAt(i)->Points(), mirrored[static_cast<size_t>(i)]) << i;
    }

    TPen pen;
    pen.SetColor(clRed);
    top->SetPen(pen);
    top->SetLocked(true);
    for (TMyShape* s : cad.Shapes()) {
        ASSERT_EQ(s->Pen().Color(), clRed);
        ASSERT_TRUE(s->Locked());
    }
    top->SetLocked(false);

    const auto before = Bytes(cad);
    ASSERT_TRUE(cad.DeleteShape(top->ShapeNo(), true));
    EXPECT_EQ(cad.ShapeCount(), 0);
    ASSERT_TRUE(cad.Undo());
    EXPECT_EQ(Bytes(cad), before);
}

TEST_F(DeepNestingTest, ItLoadsWholeAndSoDoesAGroupOfManyMembers) {
    TMemoryStream nested;
    cad.SaveToStream(nested);
    TDeDUV loaded;
    nested.SetPosition(0);
    loaded.LoadFromStream(nested);
    EXPECT_EQ(RelationsOf(loaded), RelationsOf(cad));

    TDeDUV flat;
    SetUpControl(flat, 0);
    for (int i = 0; i < 3000; ++i) Rect(flat, static_cast<float>(i % 700), static_cast<float>(i % 500));
    flat.SelectAll();
    ASSERT_TRUE(flat.GroupSelection(false));
    TMemoryStream one;
    flat.SaveToStream(one);
    one.SetPosition(0);
    loaded.LoadFromStream(one);
    ASSERT_EQ(loaded.ShapeCount(), 3001);
    EXPECT_EQ(loaded.ShapeAt(3000)->Children().size(), 3000u);
    EXPECT_EQ(RelationsOf(loaded), RelationsOf(flat));
}

// A host may write a number over a shape's own (a whole copy of another shape): shapes are
// still found by the numbers they hold, the first in the list when two hold one.
TEST(FindByNumber, ShapesAreFoundByTheNumbersTheyHoldAfterAnyChange) {
    TDeDUV cad;
    SetUpControl(cad, 0);
    TMyShape* a = Rect(cad, 0, 0);
    TMyShape* b = Rect(cad, 50, 0);
    TMyShape* c = Rect(cad, 100, 0);
    const int na = a->ShapeNo(), nb = b->ShapeNo(), nc = c->ShapeNo();
    EXPECT_EQ(cad.FindShapeByNo(nb), b);
    b->AssignDetached(*a);   // b now holds a's number
    EXPECT_EQ(cad.FindShapeByNo(na), a);
    EXPECT_EQ(cad.FindShapeByNo(nb), nullptr);
    ASSERT_TRUE(cad.DeleteShape(na, false));
    EXPECT_EQ(cad.FindShapeByNo(na), b);
    EXPECT_EQ(cad.FindShapeByNo(nc), c);
    EXPECT_EQ(cad.FindShapeByNo(nc + 1), nullptr);
}

}  // namespace
