// The undo journal: which copies each action appends and in what order, trimming
// by whole actions, switching recording off, and what an entry's copy keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/TestShape.h"
#include "cad/shapes/MyLine.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::MakeGroup;

namespace {

class JournalTest : public ::testing::Test {
protected:
    TDeDUV cad;

    TMyShape* Line(const std::string& name) {
        return cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpLine, name, {{0, 0}, {10, 10}}, 0, ""));
    }
    // Lines named by the letters of names, with the journal emptied of their ACT_ADD entries.
    std::vector<TMyShape*> Lines(const std::string& names) {
        std::vector<TMyShape*> r;
        for (char c : names) r.push_back(Line(std::string(1, c)));
        cad.ClearJournal();
        return r;
    }
    std::vector<int> Numbers() const {
        std::vector<int> r;
        for (const TSavedShape& e : cad.Journal()) r.push_back(e.ActionNo);
        return r;
    }
    std::string Names() const {
        std::string r;
        for (const TSavedShape& e : cad.Journal()) r += e.Name;
        return r;
    }
};

TEST_F(JournalTest, EachActionCopiesItsShapesInItsOwnOrder) {
    // B is a group of C; G a group of M and N, M itself a group of D.
    auto s = Lines("ABCGMND");
    TMyShape *A = s[0], *B = s[1], *C = s[2], *G = s[3], *M = s[4], *N = s[5], *D = s[6];
    MakeGroup(*B, {C});
    MakeGroup(*G, {M, N});
    MakeGroup(*M, {D});

    struct Case {
        std::vector<TMyShape*> shapes;
        std::string action, expected;
    };
    const Case cases[] = {
        {{A, B}, "ACT_CHANGE", "BCA"},   // last given first, each group before its members
        {{A, B}, "ACT_DELETE", "BCA"},
        {{G}, "ACT_CHANGE", "GMDN"},
        {{A, B}, "ACT_ADD", "BA"},       // no members
        {{G}, "ACT_UNGROUP", "MN"},      // direct members only, not the group
        {{A, B}, "ACT_BRINGTOFRONT", "A"},
        {{B, A}, "ACT_GROUP", "B"},
        {{A}, "ACT_SOMETHING", ""},
    };
    for (const Case& c : cases) {
        cad.ClearJournal();
        cad.RecordAction(c.shapes, c.action);
        EXPECT_EQ(Names(), c.expected) << c.action;
        for (const TSavedShape& e : cad.Journal()) {
            EXPECT_EQ(e.ActionNo, 0);
            EXPECT_EQ(e.Action, c.action);
        }
    }
}

TEST_F(JournalTest, TheOldestActionIsDroppedWholeWhenTheBoundIsReached) {
    auto s = Lines("ABCDEFGHIJK");
    for (TMyShape* l : s) cad.RecordAction({l}, "ACT_CHANGE");
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Names(), "BCDEFGHIJK");

    cad.ClearJournal();
    cad.SetUndoRedoSize(3);
    MakeGroup(*s[0], {s[1], s[2]});
    cad.RecordAction({s[0]}, "ACT_CHANGE");
    cad.RecordAction({s[3]}, "ACT_ADD");
    cad.RecordAction({s[4]}, "ACT_ADD");
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 0, 0, 1, 2}));
    cad.RecordAction({s[5]}, "ACT_ADD");
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Names(), "DEF");
}

TEST_F(JournalTest, SizeZeroClearsAndRecordsNothingAndALowerSizeTrimsToIt) {
    auto s = Lines("ABCDEF");
    for (int i = 0; i < 5; ++i) cad.RecordAction({s[static_cast<size_t>(i)]}, "ACT_CHANGE");
    // Lowering the bound below the actions kept keeps the newest ones, and the journal
    // stays within the bound from then on.
    cad.SetUndoRedoSize(3);
    EXPECT_EQ(Names(), "CDE");
    for (int round = 0; round < 4; ++round) cad.RecordAction({s[5]}, "ACT_CHANGE");
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Names(), "FFF");

    cad.SetUndoRedoSize(0);
    EXPECT_TRUE(cad.Journal().empty());
    cad.RecordAction({s[0]}, "ACT_ADD");
    EXPECT_TRUE(cad.Journal().empty());
    EXPECT_TRUE(cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpLine, "", {{0, 0}, {5, 5}}, 0, "")));
    EXPECT_TRUE(cad.Journal().empty());

    cad.SetUndoRedoSize(2);
    cad.RecordAction({s[1]}, "ACT_ADD");
    EXPECT_EQ(Numbers(), (std::vector<int>{0}));
}

TEST_F(JournalTest, AnEntryKeepsTheNameAndListPositionOfRecordingTime) {
    TMyShape* before = Line("Before");
    TMyShape* shape = Line("LineShape");
    const std::string longName = "L" + std::string(300, 'x');
    TMyShape* longNamed = Line(longName);
    ASSERT_TRUE(before && shape && longNamed);
    cad.ClearJournal();
    TTestAccess::LinkLines(*shape) = {2};
    cad.RecordAction({longNamed, shape}, "ACT_CHANGE");
    TTestAccess::LinkLines(*shape).clear();
    ASSERT_TRUE(cad.DeleteShape(before->ShapeNo(), false));
    ASSERT_EQ(shape->Index(), 0);

    ASSERT_EQ(cad.Journal().size(), 2u);
    const TSavedShape& e = cad.Journal()[0];
    EXPECT_EQ(e.Name, "LineShape");
    ASSERT_TRUE(e.Shape);
    EXPECT_NE(e.Shape.get(), shape);
    EXPECT_EQ(e.Shape->ClassName(), "TMyLine");
    EXPECT_EQ(e.Shape->Name(), "");
    EXPECT_EQ(e.Shape->Index(), 1);
    EXPECT_EQ(e.Shape->ShapeNo(), shape->ShapeNo());
    EXPECT_EQ(e.Shape->Points(), shape->Points());
    EXPECT_TRUE(e.Shape->LinkLines().empty());
    EXPECT_EQ(cad.Journal()[1].Name, longName.substr(0, 255));
}

}  // namespace
