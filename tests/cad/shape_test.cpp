// The shape base class: moving, rotating, flipping, bounds, handles, link points,
// user data, naming and copying, on a test-only kind inside a real control.
#include <gtest/gtest.h>

#include "TestAccess.h"
#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "toolkit/SysUtils.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::AppendTestShape;
using dduv::testing::MakeGroup;
using dduv::testing::TTestShape;

namespace {

// Builds shapes of a test-only kind inside a real control and checks how their points, centre,
// angle, handles, styles and relations respond to each call. The control holds the state the
// shapes depend on, such as zoom, hot size, highlighted shape and default pen and brush, so a test
// sets those on cad before asking the shape. Each test gets a fresh fixture and thus a fresh
// control, and nothing carries over. square() spans 10 to 30 both ways, so its centre is (20, 20),
// the number behind many expected values. Fields without a public setter are reached through
// TTestAccess.
class ShapeTest : public ::testing::Test {
protected:
    TDeDUV cad;
    TTestShape* square() { return AppendTestShape(cad, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}); }
};

TEST_F(ShapeTest, MoveByZeroChangesNothingAndMovesDivideByZoom) {
    TTestShape* s = square();
    s->SetInfoPos({20, 40});
    const auto before = s->Points();
    const TMyPoint centre = s->RotateCentre(), info = s->InfoPos();
    s->MoveBy(0, 0);
    EXPECT_EQ(s->Points(), before);
    EXPECT_EQ(s->RotateCentre(), centre);
    EXPECT_EQ(s->InfoPos(), info);

    // MoveBy takes control pixels while points are stored unzoomed, so at zoom 2 a move of 10
    // shifts points, link points, centre and label by 10 / 2 = 5.
    cad.SetZoom(2);
    *s->EditLinkPoints() = {{10, 20}};
    s->MoveBy(10, 0);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(s->Points()[i].x, before[i].x + 5);
        EXPECT_FLOAT_EQ(s->Points()[i].y, before[i].y);
    }
    EXPECT_FLOAT_EQ(s->LinkPoints()[0].x, 15);
    EXPECT_FLOAT_EQ(s->RotateCentre().x, centre.x + 5);
    EXPECT_FLOAT_EQ(s->InfoPos().x, info.x + 5);
}

TEST_F(ShapeTest, AngleSetterIsRelativeOnShapesWithPoints) {
    TTestShape* s = square();
    s->SetAngle(0.5f);
    s->SetAngle(0.5f);
    EXPECT_FLOAT_EQ(s->Angle(), 1.0f);
    TMyPoint expected;
    RotateMyPoint({10, 10}, {20, 20}, expected, 0.5f);
    // The same variable is source and result here, so RotateMyPoint has to cope with both being
    // one object. Turning twice by 0.5 follows the same steps as the two SetAngle calls.
    RotateMyPoint(expected, {20, 20}, expected, 0.5f);
    EXPECT_NEAR(s->Points()[0].x, expected.x, 1e-4);
    EXPECT_NEAR(s->Points()[0].y, expected.y, 1e-4);

    // With no points there is nothing to turn, so the setter stores the angle instead of adding to
    // it: 0.5 set twice stays 0.5, and Rotate leaves it alone.
    TTestShape* empty = AppendTestShape(cad, {});
    empty->SetAngle(0.5f);
    empty->SetAngle(0.5f);
    EXPECT_FLOAT_EQ(empty->Angle(), 0.5f);
    empty->Rotate({0, 0}, 1.0);
    EXPECT_FLOAT_EQ(empty->Angle(), 0.5f);
}

TEST_F(ShapeTest, LockedShapeKeepsItsGeometryWhileUnlockedMemberTurns) {
    TTestShape* group = square();
    TTestShape* member = AppendTestShape(cad, {{12, 12}, {18, 18}});
    MakeGroup(*group, {member});
    // The lock covers the group's own points and angle only; the turn is still passed on to the
    // member.
    TTestAccess::Locked(*group) = true;
    const auto groupPoints = group->Points();
    const auto memberPoints = member->Points();
    group->SetAngle(0.3f);
    EXPECT_EQ(group->Points(), groupPoints);
    EXPECT_FLOAT_EQ(group->Angle(), 0.0f);
    EXPECT_NE(member->Points(), memberPoints);
    EXPECT_FLOAT_EQ(member->Angle(), 0.3f);
    // The member turned about the group's centre, not its own.
    TMyPoint expected;
    RotateMyPoint({12, 12}, group->RotateCentre(), expected, 0.3f);
    EXPECT_NEAR(member->Points()[0].x, expected.x, 1e-4);
}

TEST_F(ShapeTest, AccumulatedAngleFoldsIntoTwoTurns) {
    // Whole turns are dropped and the sign is kept: 3 pi less 2 pi gives pi, and -3 pi gives -pi
    // rather than pi.
    const struct { double turn; double folded; } cases[] = {{3 * kPi, kPi}, {-3 * kPi, -kPi}, {1.0, 1.0}};
    for (const auto& c : cases) {
        TTestShape* s = square();
        s->Rotate(s->RotateCentre(), c.turn);
        EXPECT_NEAR(s->Angle(), c.folded, 1e-5) << c.turn;
    }
}

TEST_F(ShapeTest, HorizontalFlipMirrorsAngleAndTwoFlipsRestore) {
    TTestShape* s = square();
    s->FlipHorz();
    EXPECT_FLOAT_EQ(s->Angle(), 0.0f);
    // Flips back, so the flag is clear again before the angle is set and the next flip leaves it
    // true.
    s->FlipHorz();
    s->SetAngle(0.4f);
    const auto points = s->Points();
    s->FlipHorz();
    // A horizontal flip turns angle a into pi - a, so 0.4 becomes about 2.74 and a second flip
    // brings back 0.4. An angle of 0 is the exception checked above: it stays 0.
    EXPECT_NEAR(s->Angle(), kPi - 0.4, 1e-6);
    EXPECT_TRUE(s->IsFlipHorz());
    s->FlipHorz();
    EXPECT_NEAR(s->Angle(), 0.4, 1e-6);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(s->Points()[i].x, points[i].x, 1e-4);

    // A vertical flip negates the angle instead.
    s->FlipVert();
    EXPECT_NEAR(s->Angle(), -0.4, 1e-6);
}

TEST_F(ShapeTest, WritingIsFlipHorzAlwaysFlipsAndIsJournaledOnce) {
    TTestShape* s = square();
    *s->EditPoints() = {{0, 0}, {10, 0}, {10, 5}};
    // Puts the centre on the new triangle, whose x runs from 0 to 10. Mirrored about x = 5, the
    // first point goes from 0 to 10 and returns on the second flip.
    TTestAccess::CentreRotation(*s);
    // The value passed is ignored: writing false to an unflipped shape still flips it, and writing
    // true then flips it back.
    s->SetIsFlipHorz(false);
    EXPECT_TRUE(s->IsFlipHorz());
    EXPECT_FLOAT_EQ(s->Points()[0].x, 10);
    s->SetIsFlipHorz(true);
    EXPECT_FALSE(s->IsFlipHorz());
    EXPECT_FLOAT_EQ(s->Points()[0].x, 0);
}

TEST_F(ShapeTest, FlippingAGroupSkipsLockedMember) {
    TTestShape* group = square();
    TTestShape* a = AppendTestShape(cad, {{10, 10}, {14, 14}});
    TTestShape* b = AppendTestShape(cad, {{10, 20}, {14, 24}});
    MakeGroup(*group, {a, b});
    TTestAccess::Locked(*b) = true;
    group->SetIsFlipVert(true);
    EXPECT_TRUE(group->IsFlipVert());
    EXPECT_TRUE(a->IsFlipVert());
    EXPECT_FALSE(b->IsFlipVert());
    EXPECT_FLOAT_EQ(a->Points()[0].y, 30);   // mirrored about the group's centre y = 20
    EXPECT_FLOAT_EQ(b->Points()[0].y, 20);
}

TEST_F(ShapeTest, HandleRuleHighestNumberWinsAndHotSizeZeroHitsNothing) {
    TTestShape* s = AppendTestShape(cad, {{100, 100}, {103, 100}});
    // With hot size 4 the handles cover x from 96 up to 104 and from 99 up to 107. 101 lies in
    // both, and the higher number wins.
    EXPECT_EQ(s->HotPointAt({101, 100}), 1);
    EXPECT_EQ(s->HotIndex(), 1);
    EXPECT_EQ(s->HotPointAt({96, 96}), 0);    // left/top edge inclusive
    EXPECT_EQ(s->HotPointAt({95, 100}), -1);
    EXPECT_EQ(s->HotPointAt({107, 100}), -1); // right edge exclusive: 103 + 4
    cad.SetHotSize(0);
    EXPECT_EQ(s->HotPointAt({100, 100}), -1);
    cad.SetHotSize(4);
    cad.SetZoom(2);
    // At zoom 2 the points sit at x = 200 and 206, so the second handle starts at 202 and only
    // handle 0 is hit.
    EXPECT_EQ(s->HotPointAt({200, 200}), 0);  // handles sit at zoomed positions
}

TEST_F(ShapeTest, InfoHandleUsesTheSameSquare) {
    TTestShape* s = square();
    s->SetInfoPos({50, 60});
    EXPECT_TRUE(s->InfoHandleAt({46, 56}));
    // The square around (50, 60) covers x from 46 up to but not including 54.
    EXPECT_FALSE(s->InfoHandleAt({54, 60}));
}

TEST_F(ShapeTest, LinkPointsAreHitFivePixelsAroundWhateverZoomAndHotSize) {
    TTestShape* s = square();
    *s->EditLinkPoints() = {{50, 50}, {52, 50}};
    // A hot size this small would make every probe below miss if link points used it.
    cad.SetHotSize(1);
    for (double zoom : {1.0, 2.0}) {
        cad.SetZoom(zoom);
        const int c = static_cast<int>(50 * zoom);
        EXPECT_EQ(s->LinkPointAt({float(c - 5), float(c - 5)}), 0) << zoom;   // lowest number wins
        // This is the real tie: 54 is within five pixels of both points at zoom 1, and 104 is at
        // zoom 2.
        EXPECT_EQ(s->LinkPointAt({float(c + 4), float(c)}), 0);
        EXPECT_EQ(s->LinkPointAt({float(c - 6), float(c)}), -1);
    }
    cad.SetZoom(1);
    // 56 is six pixels from the first point but four from the second.
    EXPECT_EQ(s->LinkPointAt({56, 50}), 1);
    EXPECT_EQ(cad.HighlightShape(), s);
    EXPECT_EQ(TTestAccess::HighlightHotIndex(cad), 1);
    // A miss also clears the control's highlight, both the shape and the link number.
    EXPECT_EQ(s->LinkPointAt({200, 200}), -1);
    EXPECT_EQ(cad.HighlightShape(), nullptr);
    EXPECT_EQ(TTestAccess::HighlightHotIndex(cad), -1);
}

TEST_F(ShapeTest, LinkPointHighlightIsDrawnAndRemovedOnTheSurface) {
    TTestShape* s = square();
    *s->EditLinkPoints() = {{50, 50}};
    cad.Surface().Canvas().Brush().SetColor(clWhite);
    cad.Surface().Canvas().FillRect(cad.ClientRect());
    // Samples the left edge of the highlight, five pixels from the link point, over a known white
    // ground.
    const TColor before = cad.Canvas().Pixel(45, 50);
    s->LinkPointAt({50, 50});
    EXPECT_NE(cad.Canvas().Pixel(45, 50), before);
    s->LinkPointAt({50, 51});   // same point again: nothing drawn
    EXPECT_NE(cad.Canvas().Pixel(45, 50), before);
    s->LinkPointAt({300, 300});
    EXPECT_EQ(cad.Canvas().Pixel(45, 50), before);
}

TEST_F(ShapeTest, UserDataNamesAreUniqueAndCaseSensitive) {
    TTestShape* s = square();
    EXPECT_TRUE(s->UserData().Add("key", "1"));
    EXPECT_FALSE(s->UserData().Add("key", "2"));
    EXPECT_TRUE(s->UserData().Add("Key", "3"));
    // Stops the test here on a wrong count, since the next line reads the first entry. The refused
    // Add must not have overwritten its value.
    ASSERT_EQ(s->UserData().Count(), 2);
    EXPECT_EQ(s->UserData().Data()[0].Value, "1");
}

TEST_F(ShapeTest, NameFillsAnEmptyCaptionOnly) {
    TTestShape* s = square();
    s->SetName("First");
    EXPECT_EQ(s->Caption(), "First");
    s->SetName("Second");
    EXPECT_EQ(s->Caption(), "First");
    // A name may not begin with a digit; the failed call leaves the earlier name in place.
    EXPECT_THROW(s->SetName("1abc"), EComponentError);
    EXPECT_EQ(s->Name(), "Second");
}

TEST_F(ShapeTest, AfterCreatePutsTheLabelTenBelowTheLowestPoint) {
    TTestShape* s = AppendTestShape(cad, {{10, 20}, {50, 80}, {30, 5}});
    // The box runs from 10 to 50 and from 5 to 80, so the centre is (30, 42.5) and the label lands
    // at y = 80 + 10.
    s->AfterCreate({0, 0}, {0, 0});
    EXPECT_FLOAT_EQ(s->RotateCentre().x, 30);
    EXPECT_FLOAT_EQ(s->RotateCentre().y, 42.5f);
    EXPECT_FLOAT_EQ(s->InfoPos().x, 30);
    EXPECT_FLOAT_EQ(s->InfoPos().y, 90);
}

TEST_F(ShapeTest, UnrotatedWidthRoundsHalvesToEven) {
    // Ties need an exact box, so only the non-tie case is turned first.
    const struct { float width; float angle; float expected; } cases[] = {
        {100.5f, 0, 100}, {101.5f, 0, 102}, {99.25f, 0.7f, 99}};
    for (const auto& c : cases) {
        TTestShape* s = AppendTestShape(cad, {{0, 0}, {c.width, 0}, {c.width, 40}, {0, 40}});
        s->SetAngle(c.angle);
        EXPECT_FLOAT_EQ(s->GetUnrotatedWidth(), c.expected) << c.width;
        EXPECT_FLOAT_EQ(s->GetUnrotatedHeight(), 40);
    }
}

TEST_F(ShapeTest, ScaleInFrameScalesAboutTheOrigin) {
    TTestShape* s = AppendTestShape(cad, {{10, 10}, {30, 10}, {30, 20}, {10, 20}});
    // The first argument is the fixed origin: the corner (30, 20) goes to 10 + 20 * 2 = 50 and 10
    // + 10 * 3 = 40. The centre is scaled along with it, from x = 20 to 30.
    s->ScaleInFrame({10, 10}, {20, 15}, 2, 3);
    EXPECT_FLOAT_EQ(s->Points()[2].x, 50);
    EXPECT_FLOAT_EQ(s->Points()[2].y, 40);
    EXPECT_FLOAT_EQ(s->RotateCentre().x, 30);
}

TEST_F(ShapeTest, AssignShapeCopiesRelationsAndAssignDetachedDoesNot) {
    TTestShape* src = square();
    src->SetName("Src");
    src->SetTag(7);
    src->SetInfo("label");
    src->Pen().SetColor(clRed);
    // These numbers name no real shapes; they only have to arrive unchanged in the copy.
    TTestAccess::Children(*src) = {3, 4};
    TTestAccess::LinkLines(*src) = {5};
    TTestAccess::Parent(*src) = 2;
    TTestAccess::Index(*src) = 9;
    TTestAccess::Angle(*src) = 0.25f;
    src->UserData().Add("a", "b");
    TTestShape copy(&cad), detached(&cad);
    // Given a value of its own so that the check below can tell a kept index from a copied one.
    TTestAccess::Index(detached) = 1;
    copy.AssignShape(*src);
    detached.AssignDetached(*src);
    EXPECT_EQ(copy.Name(), "");
    EXPECT_EQ(copy.Caption(), "Src");
    EXPECT_EQ(copy.Tag(), 7);
    EXPECT_EQ(copy.Info(), "label");
    EXPECT_EQ(copy.Pen().Color(), clRed);
    EXPECT_EQ(copy.Points(), src->Points());
    EXPECT_EQ(copy.Children(), src->Children());
    EXPECT_EQ(copy.LinkLines(), src->LinkLines());
    EXPECT_EQ(copy.Parent(), 2);
    EXPECT_EQ(copy.Index(), 9);
    EXPECT_EQ(copy.HotIndex(), -1);
    EXPECT_EQ(copy.UserData().Count(), 1);
    EXPECT_TRUE(detached.Children().empty());
    EXPECT_EQ(detached.Parent(), -1);
    EXPECT_EQ(detached.Index(), 1);
    EXPECT_EQ(detached.Points(), src->Points());
}

TEST_F(ShapeTest, GroupPassesPenAndBrushChangesToItsMembers) {
    TTestShape* group = square();
    TTestShape* member = AppendTestShape(cad, {{12, 12}, {18, 18}});
    TTestShape* inner = AppendTestShape(cad, {{13, 13}, {14, 14}});
    MakeGroup(*group, {member});
    // Nests a second level, so the colour has to pass through member to reach inner.
    MakeGroup(*member, {inner});
    group->Pen().SetColor(clRed);
    group->Brush().SetColor(clBlue);
    EXPECT_EQ(member->Pen().Color(), clRed);
    EXPECT_EQ(inner->Brush().Color(), clBlue);
    // The hold must stay in a named variable: a discarded temporary would end before the next
    // change.
    const TFlagHold hold = cad.HoldMemberStyles();
    group->Pen().SetColor(clGreen);
    EXPECT_EQ(member->Pen().Color(), clRed);
}

TEST_F(ShapeTest, NewShapeTakesTheControlsStyles) {
    // Set before the shape is constructed, because it takes its styles from the control at that
    // moment.
    cad.Pen().SetColor(clRed);
    cad.Brush().SetColor(clYellow);
    TTestShape s(&cad);
    EXPECT_EQ(s.Pen().Color(), clRed);
    EXPECT_EQ(s.Brush().Color(), clYellow);
    EXPECT_EQ(s.Parent(), -1);
    EXPECT_TRUE(s.Visible());
    EXPECT_TRUE(s.CaptionShow());
    EXPECT_EQ(s.GradientStyle(), gsNone);
}

// Shapes made with equal styles hold them together until one changes: a change through one
// shape's pen, brush or font, a style set on it or copied from it reaches that shape alone,
// and a reference to its own pen stays its pen.
TEST_F(ShapeTest, ShapesWithEqualStylesChangeAlone) {
    TTestShape* a = square();
    TTestShape* b = square();
    // Reading through a const reference picks the const accessors, so looking at b's styles asks
    // for no writable pen, brush or font.
    const TTestShape& bView = *b;
    a->Pen().SetWidth(5);
    a->Brush().SetColor(clRed);
    a->Font().SetHeight(-20);
    EXPECT_EQ(bView.Pen().Width(), cad.Pen().Width());
    EXPECT_EQ(bView.Brush().Color(), cad.Brush().Color());
    EXPECT_EQ(bView.Font().Height(), cad.Font().Height());
    EXPECT_EQ(cad.Pen().Width(), 1);

    // Taken before SetPen on purpose: the new style has to be written into the existing pen, or
    // this reference would no longer be the shape's pen.
    TPen& own = a->Pen();
    TPen blue;
    blue.SetColor(clBlue);
    a->SetPen(blue);
    EXPECT_EQ(&own, &a->Pen());
    EXPECT_EQ(own.Color(), clBlue);
    EXPECT_EQ(bView.Pen().Color(), cad.Pen().Color());

    TTestShape copy(&cad);
    copy.AssignDetached(*a);
    const TTestShape& copyView = copy;
    EXPECT_EQ(copyView.Pen().Color(), clBlue);
    EXPECT_EQ(copyView.Brush().Color(), clRed);
    // Changes the source after the copy was made, through the old reference, and the copy has to
    // stay blue.
    own.SetColor(clGreen);
    EXPECT_EQ(copyView.Pen().Color(), clBlue);
    EXPECT_FALSE(a->HasUserData());
}

}  // namespace
