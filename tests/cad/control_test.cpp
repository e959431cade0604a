// The control core: construction values, layers, page sizing, property ranges,
// the shape list and appending, selection and stacking.
#include <gtest/gtest.h>

#include "TestAccess.h"
#include "cad/TestShape.h"
#include "toolkit/Environment.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::AppendTestShape;
using dduv::testing::MakeGroup;
using dduv::testing::TTestShape;

namespace {

TEST(ControlCore, NewControlHasOnlyLayer0AndItsDefaults) {
    TDeDUV cad;
    ASSERT_EQ(cad.LayerCount(), 1);
    EXPECT_EQ(cad.Layers()[0].Name, "Layer0");
    EXPECT_EQ(cad.Layers()[0].Id, 0);
    EXPECT_TRUE(cad.IsLayerVisible(0));
    EXPECT_EQ(cad.CurrentLayer(), 0);
    // A taken name is refused with -1 and uses up no id, so the next successful call still returns
    // 1.
    EXPECT_EQ(cad.AddLayer("Layer0", true), -1);
    EXPECT_EQ(cad.AddLayer("Layer1", false), 1);
    // The new layer becomes current although it was added hidden, so being current and being
    // visible are independent.
    EXPECT_EQ(cad.CurrentLayer(), 1);
    EXPECT_FALSE(cad.IsLayerVisible(1));
    // An id without a layer counts as not visible rather than as an error.
    EXPECT_FALSE(cad.IsLayerVisible(7));

    EXPECT_EQ(cad.Version(), "XP.a");
    EXPECT_EQ(cad.ReadVersion(), "XP.4");
    EXPECT_EQ(cad.MouseAction(), maSelecting);
    EXPECT_EQ(cad.ColorOfHot(), clGray);
    EXPECT_EQ(cad.PageFootAlignment(), taRightJustify);
    EXPECT_EQ(cad.UndoRedoSize(), 10);
    EXPECT_EQ(cad.HotSize(), 4);
    EXPECT_EQ(cad.BkBitmapMode(), Center);
}

// Two values are involved: the colour held by the control, which starts as clGray, and a shared
// one that the setter also writes. Reading the shared value after b is built shows that
// construction neither resets it nor picks it up.
TEST(ControlCore, ColorOfHotReplacesTheSharedColourButConstructionDoesNot) {
    TDeDUV a;
    a.SetColorOfHot(clRed);
    TDeDUV b;
    EXPECT_EQ(SharedHotColor(), clRed);
    EXPECT_EQ(b.ColorOfHot(), clGray);
    b.SetColorOfHot(clLime);
    EXPECT_EQ(SharedHotColor(), clLime);
}

TEST(ControlCore, PageSizing) {
    TDeDUV cad;
    // The pixel size follows from 210 x 297 mm at 96 pixels per inch: 210 / 25.4 * 96 = 793.7
    // gives 794, and 297 / 25.4 * 96 = 1122.5 gives 1123.
    EXPECT_EQ(cad.Width(), 794);
    EXPECT_EQ(cad.Height(), 1123);
    EXPECT_EQ(cad.PageStyle(), A4);

    // The orientation is set first, so the style is laid out in it and the long side, 364 mm,
    // becomes the width.
    cad.SetPageOrientation(poLandscape);
    cad.SetPageStyle(B4);
    EXPECT_EQ(cad.PageWidth(), 364u);
    EXPECT_EQ(cad.PageHeight(), 257u);
    EXPECT_EQ(cad.PageStyleOfSize(364, 257), B4);

    TDeDUV portrait;
    portrait.SetPageStyle(CustomerPage);
    portrait.SetPageHeight(297);
    // Changing one dimension re-evaluates the style. 100 x 297 fits no known page and stays
    // CustomerPage; a width of 210 completes A4, and the style switches without being set.
    portrait.SetPageWidth(100);
    EXPECT_EQ(portrait.PageStyle(), CustomerPage);
    portrait.SetPageWidth(210);
    EXPECT_EQ(portrait.PageStyle(), A4);
}

TEST(ControlCore, ResizingRecomputesThePageInWholeMillimetres) {
    TDeDUV cad;
    // Pixels go to whole millimetres and back: 800 / 96 * 25.4 = 211.7 gives 212 mm, which is
    // 801.3 and so 801 pixels. 600 becomes 159 mm and then 601. The control therefore ends up one
    // pixel larger than requested in both directions.
    cad.SetBounds(0, 0, 800, 600);
    EXPECT_EQ(cad.PageWidth(), 212u);
    EXPECT_EQ(cad.PageHeight(), 159u);
    EXPECT_EQ(cad.Width(), 801);
    EXPECT_EQ(cad.Height(), 601);
    EXPECT_EQ(cad.PageStyle(), CustomerPage);
    // Feeding the adjusted size back in must change nothing, or repeated resizing would make the
    // control creep: 801 pixels are 211.9 mm, again 212.
    cad.SetBounds(0, 0, 801, 601);
    EXPECT_EQ(cad.PageWidth(), 212u);
    EXPECT_EQ(cad.Width(), 801);

    // 360 pixels at 96 pixels per inch and zoom 1.5 are exactly 63.5 mm: ties to the even 64.
    TDeDUV zoomed;
    zoomed.SetZoom(1.5);
    zoomed.SetBounds(0, 0, 600, 360);
    EXPECT_EQ(zoomed.PageHeight(), 64u);
}

TEST(ControlCore, ZoomSizesTheControlFromThePage) {
    TDeDUV cad;
    cad.SetZoom(2);
    // The size comes from the millimetres and not from doubling the rounded 794: 210 * 2 / 25.4 *
    // 96 = 1587.4 gives 1587, where doubling would give 1588. The page itself keeps its size.
    EXPECT_EQ(cad.Width(), 1587);
    EXPECT_EQ(cad.Height(), 2245);
    EXPECT_EQ(cad.PageWidth(), 210u);
    EXPECT_EQ(cad.PageHeight(), 297u);
}

TEST(ControlCore, ArrowSettingsOutOfRangeAreIgnored) {
    TDeDUV cad;
    // Values outside the range are dropped, not clamped: 9 and 81 leave the default 30 in place,
    // while 80 is still accepted.
    cad.SetArrowLength(9);
    cad.SetArrowLength(81);
    EXPECT_EQ(cad.ArrowLength(), 30);
    cad.SetArrowLength(80);
    EXPECT_EQ(cad.ArrowLength(), 80);
    // The same rule applies to the angle: 360 is not wrapped to 0 and -1 is not wrapped to 359, so
    // the default 10 survives both calls.
    cad.SetArrowAngle(360);
    cad.SetArrowAngle(-1);
    EXPECT_EQ(cad.ArrowAngle(), 10);
    cad.SetArrowAngle(359);
    EXPECT_EQ(cad.ArrowAngle(), 359);
}

TEST(ControlCore, DestructionFiresOnDeleteLayerOncePerLayer) {
    // Declared outside the inner block because the handler still writes to it while the control is
    // being destroyed.
    std::vector<std::string> deleted;
    {
        TDeDUV cad;
        cad.AddLayer("Second", true);
        AppendTestShape(cad, {{0, 0}, {5, 5}});
        // Attached last, so that only events from the destructor are recorded. The names are
        // expected in layer order, and the shape adds no further event.
        cad.OnDeleteLayer = [&deleted](int, const std::string& name, bool) { deleted.push_back(name); };
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"Layer0", "Second"}));
}

TEST(ControlCore, AppendingWithoutALayerShowsTheMessageAndAddsNothing) {
    TDeDUV cad;
    // With its layers gone the control has no current layer, which CurrentLayer reports as -1.
    ASSERT_TRUE(cad.DeleteAllLayers());
    EXPECT_EQ(cad.CurrentLayer(), -1);
    TMessageCapture messages;
    // A local that is destroyed before the control, so a refused shape must not stay in the list.
    // The refusal also leaves the next shape number at 0.
    TTestShape shape(&cad);
    EXPECT_FALSE(cad.AppendShape(&shape, false, false));
    EXPECT_EQ(cad.ShapeCount(), 0);
    EXPECT_EQ(cad.NextShapeNo(), 0);
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text, "Error!There is no Layer!");
    EXPECT_TRUE(Application().Terminated());
    // The terminated flag belongs to the application and not to this control, so it is put back
    // for the tests that run afterwards.
    Application().ResetTerminated();
}

TEST(ControlCore, ShapeListQueries) {
    TDeDUV cad;
    TTestShape* a = AppendTestShape(cad, {{0, 0}});
    TTestShape* b = AppendTestShape(cad, {{1, 1}});
    a->SetName("Same");
    b->SetName("Same");
    // With a duplicate name the first shape in the list wins. The comparison is case-sensitive, so
    // "same" finds nothing.
    EXPECT_EQ(cad.FindShapeByName("Same"), a);
    EXPECT_EQ(cad.FindShapeByName("same"), nullptr);
    // Shape numbers start at 0, so b has number 1. Unknown and negative numbers give nullptr, as
    // does a position past the end of the list.
    EXPECT_EQ(cad.FindShapeByNo(1), b);
    EXPECT_EQ(cad.FindShapeByNo(2), nullptr);
    EXPECT_EQ(cad.FindShapeByNo(-1), nullptr);
    EXPECT_EQ(cad.IndexOfShapeNo(1), 1);
    EXPECT_EQ(cad.ShapeAt(2), nullptr);
    EXPECT_EQ(b->LayerId(), 0);
    MakeGroup(*b, {a});
    EXPECT_EQ(cad.TopGroupOf(a), b);
    // Passing -1 starts the search before the first entry. Shape a at position 0 is now a member
    // of b and is skipped, which leaves b.
    EXPECT_EQ(cad.NextTopLevelShape(-1), b);
}

TEST(ControlCore, ShapeToolSetsTheMouseState) {
    TDeDUV cad;
    const struct { TDrawTool tool; TMouseAction action; } cases[] = {
        {SpLine, maCreating},         {SpLinkLine, maCreating},       {SpElliArc, maCreating},
        {SpSelecting, maSelecting},   {SpRotateSelecting, maRotateSelecting},
        {SpClose, maNone},            {SpPolylinePolygonPointRemoving, maRemovingPoint},
        {SpPolylinePolygonPointAdding, maAddingPoint},
    };
    // One control runs through the whole table, so each tool has to replace the mouse state left
    // by the row before it.
    for (const auto& c : cases) {
        cad.SetShapeTool(c.tool);
        EXPECT_EQ(cad.MouseAction(), c.action) << c.tool;
    }
}

TEST(ControlCore, RemovedLabelIsForgotten) {
    TDeDUV cad;
    auto label = std::make_unique<TLabel>();
    cad.SetLabelXY(label.get());
    cad.SetLabelValue(label.get());
    // The label dies while the control still refers to it in both roles. Both references must be
    // dropped, or the control would later write to a destroyed label.
    label.reset();
    EXPECT_EQ(cad.LabelXY(), nullptr);
    EXPECT_EQ(cad.LabelValue(), nullptr);
}

TEST(ControlCore, MouseEnterAndLeaveFireWithTheControl) {
    TDeDUV cad;
    std::vector<std::string> events;
    // The handler compares the sender with the control, so an event fired with another sender
    // would be recorded as "?".
    cad.OnMouseEnter = [&](TObject* s) { events.push_back(s == &cad ? "enter" : "?"); };
    cad.OnMouseLeave = [&](TObject* s) { events.push_back(s == &cad ? "leave" : "?"); };
    cad.DoMouseEnter();
    cad.DoMouseLeave();
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave"}));
}

// ---- selection and stacking

TEST(Selection, MemberSelectsItsOutermostGroupAndTheEventGetsTheMember) {
    TDeDUV cad;
    TTestShape* outer = AppendTestShape(cad, {{0, 0}});
    TTestShape* inner = AppendTestShape(cad, {{1, 1}});
    TTestShape* leaf = AppendTestShape(cad, {{2, 2}});
    MakeGroup(*outer, {inner});
    MakeGroup(*inner, {leaf});
    // The start value is a non-null dummy that is never dereferenced. It shows that the handler
    // really received nullptr, since nothing was selected before.
    TMyShape *last = reinterpret_cast<TMyShape*>(1), *selected = nullptr;
    cad.OnShapeSelected = [&](TMyShape* l, TMyShape* s) { last = l; selected = s; };
    EXPECT_TRUE(cad.SelectShapeByNo(leaf->ShapeNo(), true));
    EXPECT_EQ(last, nullptr);
    // The event reports the leaf that was asked for, while the selection list holds the outermost
    // group, two levels up.
    EXPECT_EQ(selected, leaf);
    ASSERT_EQ(cad.SelectedCount(), 1);
    EXPECT_EQ(cad.Selection()[0], outer);
    EXPECT_FALSE(cad.SelectShapeByNo(99, true));
}

TEST(Selection, NonExclusiveReselectFiresAndKeepsTheList) {
    TDeDUV cad;
    TTestShape* a = AppendTestShape(cad, {{0, 0}});
    TTestShape* b = AppendTestShape(cad, {{1, 1}});
    cad.SelectShapeByNo(a->ShapeNo(), true);
    cad.SelectShapeByNo(b->ShapeNo(), false);
    int fired = 0;
    TMyShape* last = nullptr;
    cad.OnShapeSelected = [&](TMyShape* l, TMyShape*) { ++fired; last = l; };
    EXPECT_TRUE(cad.SelectShapeByNo(a->ShapeNo(), false));
    EXPECT_EQ(fired, 1);
    // The first argument is a, the shape being reselected, and not b, which was added after it.
    // The list gets no duplicate and keeps its order.
    EXPECT_EQ(last, a);
    EXPECT_EQ(cad.Selection(), (TArrMyShape{a, b}));
}

TEST(Selection, ClearSelectionClearsTheCurrentShape) {
    TDeDUV cad;
    TTestShape* a = AppendTestShape(cad, {{0, 0}});
    cad.AddToSelection(a);
    // Set directly through the test access, so that clearing has a current shape to reset as well
    // as a list to empty.
    TTestAccess::CurrentShape(cad) = a;
    cad.ClearSelection();
    EXPECT_EQ(cad.CurrentShape(), nullptr);
    EXPECT_EQ(cad.SelectedCount(), 0);
}

TEST(Selection, BringToFrontKeepsEveryRelationPointingAtTheSameShapes) {
    TDeDUV cad;
    TTestShape* group = AppendTestShape(cad, {{0, 0}});
    TTestShape* member = AppendTestShape(cad, {{1, 1}});
    TTestShape* other = AppendTestShape(cad, {{2, 2}});
    TTestShape* top = AppendTestShape(cad, {{3, 3}});
    MakeGroup(*group, {member});
    // Link lines, children and parents hold list positions, not shape numbers. Here they are {3,
    // 0}, so moving a shape in the list means rewriting them wherever they occur.
    TTestAccess::LinkLines(*other) = {top->Index(), group->Index()};
    cad.BringToFront(group, true);
    EXPECT_EQ(cad.ShapeAt(cad.ShapeCount() - 1), group);
    // The index stored in a shape must equal its place in the list; the lookups below depend on
    // it.
    for (int i = 0; i < cad.ShapeCount(); ++i) EXPECT_EQ(cad.ShapeAt(i)->Index(), i);
    EXPECT_EQ(cad.ShapeAt(group->Children()[0]), member);
    EXPECT_EQ(cad.ShapeAt(member->Parent()), group);
    EXPECT_EQ(cad.ShapeAt(other->LinkLines()[0]), top);
    EXPECT_EQ(cad.ShapeAt(other->LinkLines()[1]), group);
    EXPECT_EQ(member->Index(), 1);   // members between stay where they are
}

TEST(Selection, LockTreeReachesEveryMember) {
    TDeDUV cad;
    TTestShape* group = AppendTestShape(cad, {{0, 0}});
    TTestShape* member = AppendTestShape(cad, {{1, 1}});
    MakeGroup(*group, {member});
    // The setter passes the lock down to the members and also takes it away again. Tests that need
    // one locked shape write the flag through TTestAccess instead.
    group->SetLocked(true);
    EXPECT_TRUE(group->Locked());
    EXPECT_TRUE(member->Locked());
    group->SetLocked(false);
    EXPECT_FALSE(member->Locked());
}

// ---- deletion

TEST(Deletion, NumbersAreNeverReusedAndPositionsFollow) {
    TDeDUV cad;
    for (int i = 0; i < 5; ++i) AppendTestShape(cad, {{float(i), 0}});
    TMyShape* fourth = cad.ShapeAt(3);
    // The link names position 4. Once the shape at position 2 is gone, that target sits at 3, and
    // the stored link must follow it.
    TTestAccess::LinkLines(*cad.ShapeAt(0)) = {4};
    EXPECT_TRUE(cad.DeleteShape(2, false));
    EXPECT_EQ(cad.ShapeCount(), 4);
    EXPECT_EQ(fourth->Index(), 2);
    EXPECT_EQ(cad.ShapeAt(0)->LinkLines(), (TMyShapeNo{3}));
    TTestShape* next = AppendTestShape(cad, {{9, 9}});
    // Numbers 0 to 4 have been handed out, so the next is 5 even though only four shapes are left.
    EXPECT_EQ(next->ShapeNo(), 5);
    TTestAccess::Locked(*cad.ShapeAt(0)) = true;
    int deletedEvents = 0;
    cad.OnShapeDeleted = [&](TMyShape*) { ++deletedEvents; };
    // A locked shape refuses deletion, and the refusal must not fire the deleted event.
    EXPECT_FALSE(cad.DeleteShape(0, false));
    EXPECT_EQ(deletedEvents, 0);
    EXPECT_FALSE(cad.DeleteShape(42, false));
}

TEST(Deletion, ReferencesToARemovedShapeGoWithIt) {
    // A group whose locked member stays: the member must not end up in the shape that
    // moves into the group's old place.
    TDeDUV cad;
    TTestShape* locked = AppendTestShape(cad, {{0, 0}});
    TTestShape* free = AppendTestShape(cad, {{1, 1}});
    TTestShape* group = AppendTestShape(cad, {{2, 2}});
    TTestShape* other = AppendTestShape(cad, {{3, 3}});
    MakeGroup(*group, {locked, free});
    TTestAccess::Locked(*locked) = true;
    EXPECT_TRUE(cad.DeleteShape(group->ShapeNo(), false));
    // The group and its free member are gone. The locked shape stays at position 0 and other moves
    // from 3 to 1, with -1 marking the survivor as being in no group.
    ASSERT_EQ(cad.ShapeCount(), 2);
    EXPECT_EQ(locked->Parent(), -1);
    EXPECT_EQ(cad.TopGroupOf(locked), locked);
    EXPECT_TRUE(other->Children().empty());

    // Deleting the member of an inner group directly: the inner group drops it instead of
    // listing the outer group, which moves into its place, as a member of its own.
    TDeDUV nested;
    TTestShape* inner = AppendTestShape(nested, {{0, 0}});
    TTestShape* leaf = AppendTestShape(nested, {{1, 1}});
    TTestShape* outer = AppendTestShape(nested, {{2, 2}});
    MakeGroup(*outer, {inner});
    MakeGroup(*inner, {leaf});
    EXPECT_TRUE(nested.DeleteShape(leaf->ShapeNo(), false));
    // These are assertions that end the test, because a stale child position 1 would now name
    // outer. Inner and outer would then contain each other, and the lock walk below might not
    // return.
    ASSERT_TRUE(inner->Children().empty());
    ASSERT_EQ(outer->Children(), (TMyShapeNo{inner->Index()}));
    EXPECT_EQ(nested.ShapeAt(inner->Parent()), outer);
    outer->SetLocked(true);   // walks the members: must come back
    EXPECT_TRUE(inner->Locked());
}

TEST(Deletion, ALayerGoesOnlyWithAllItsTopLevelShapes) {
    TDeDUV cad;
    TTestShape* keptOnLayer0 = AppendTestShape(cad, {{0, 0}});
    TTestAccess::Locked(*keptOnLayer0) = true;
    // The added layer becomes current, so the next two shapes land on it.
    const int second = cad.AddLayer("Second", true);
    TTestShape* lockedFirst = AppendTestShape(cad, {{1, 1}});
    TTestAccess::Locked(*lockedFirst) = true;
    AppendTestShape(cad, {{2, 2}});   // the layer's last shape can go
    EXPECT_FALSE(cad.DeleteLayer(second));
    EXPECT_EQ(cad.LayerCount(), 2);
    // A refused layer deletion is not rolled back: the unlocked shape is gone, while the layer
    // stays for its locked one.
    EXPECT_EQ(cad.ShapeCount(), 2);
    EXPECT_TRUE(cad.IsLayerVisible(lockedFirst->LayerId()));

    // Layer 0 stays for its locked shape, so the ids must not start over.
    TTestAccess::Locked(*lockedFirst) = false;
    EXPECT_FALSE(cad.DeleteAllLayers());
    ASSERT_EQ(cad.LayerCount(), 1);
    EXPECT_EQ(cad.Layers()[0].Id, 0);
    EXPECT_EQ(cad.CurrentLayer(), 0);
    // Ids 0 and 1 have both been used, so the new layer gets 2 although only one layer remains.
    EXPECT_EQ(cad.AddLayer("New", true), 2);
}

}  // namespace

namespace {

TEST(Selection, FlippingAGroupIsOneJournaledActionAndSkipsALockedMember) {
    TDeDUV cad;
    const std::vector<TMyPoint> box = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};
    const std::vector<TMyPoint> small = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    // AddShapeByCode returns a shape number, which has to be looked up to get the shape.
    TMyShape* group = cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpRectangle, "G", box, 0, ""));
    TMyShape* free = cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpRectangle, "A", small, 0, ""));
    TMyShape* locked = cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpRectangle, "B", small, 0, ""));
    MakeGroup(*group, {free, locked});
    TTestAccess::Locked(*locked) = true;
    // Emptied after the setup so that the entries counted below come from the flip alone.
    cad.ClearJournal();
    group->SetIsFlipHorz(true);
    EXPECT_TRUE(group->IsFlipHorz());
    EXPECT_TRUE(free->IsFlipHorz());
    EXPECT_FALSE(locked->IsFlipHorz());
    // The locked member is recorded too, although it is not flipped. The shared action number is
    // what ties the three entries into one action, with the group first.
    ASSERT_EQ(cad.Journal().size(), 3u);   // the group and its two members, as one action
    for (const auto& e : cad.Journal()) {
        EXPECT_EQ(e.ActionNo, 0);
        EXPECT_EQ(e.Action, "ACT_CHANGE");
    }
    EXPECT_EQ(cad.Journal()[0].Name, "G");
}

TEST(Selection, BringToFrontOfTheTopmostShapeStillRecords) {
    TDeDUV cad;
    const std::vector<TMyPoint> line = {{0, 0}, {10, 10}};
    cad.AddShapeByCode(&cad, SpLine, "A", line, 0, "");
    TMyShape* top = cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpLine, "B", line, 0, ""));
    cad.ClearJournal();
    // The shape is already at the last position, 1, so nothing moves, yet the call is journaled. A
    // null shape is accepted and records nothing.
    cad.BringToFront(top, true);
    EXPECT_EQ(top->Index(), 1);
    ASSERT_EQ(cad.Journal().size(), 1u);
    EXPECT_EQ(cad.Journal()[0].Action, "ACT_BRINGTOFRONT");
    cad.BringToFront(nullptr, true);
    EXPECT_EQ(cad.Journal().size(), 1u);
}

}  // namespace
