// The shape index: hover and picking through it answer as a scan of every shape would,
// partial repaints choose every shape whose painted extent meets the area and give the
// pixels of a full repaint there, restacking and deleting keep every relation between
// shapes on the same shapes, and bringing a shape to the front in one pass ends as the
// exchange-at-a-time climb does.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "cad/shape_relations.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "cad/shapes/MyRectangle.h"
#include "toolkit/Canvas.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::MakeGroup;
using namespace dduv::testing;

namespace {

constexpr int kWidth = 360, kHeight = 270;

class ShapeIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        cad.SetBounds(0, 0, kWidth, kHeight);
        cad.GridOperation().SetGridShow(false);
        cad.SetUndoRedoSize(0);
        cad.Update();
    }

    TMyShape* Add(TDrawTool Tool, std::vector<TMyPoint> Points, const std::string& Info = "") {
        const int no = cad.AddShapeByCode(&cad, Tool, "", Points, 0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        if (s && !Info.empty()) s->SetInfo(Info);
        cad.ClearSelection();
        return s;
    }

    // What the hover scan answers when it asks every shape, top down.
    TMyShape* ScanTopmost(const TPoint& P) {
        for (int i = cad.ShapeCount() - 1; i >= 0; --i) {
            TMyShape* s = cad.ShapeAt(i);
            if (!s->InGroup() && s->ContainsPoint(cad.Canvas(), P)) return s;
        }
        return nullptr;
    }

    QImage FullRepaint() {
        cad.Invalidate();
        cad.Update();
        return cad.Surface().Image().copy();
    }

    // Repaints R alone over a scribbled surface; the first pixel of R that differs from
    // Full, as text, or empty when there is none.
    std::string PartialDiffers(const QImage& Full, const TRect& R) {
        cad.Canvas().Brush().SetColor(clRed);
        cad.Canvas().Brush().SetStyle(bsSolid);
        cad.Canvas().FillRect(cad.ClientRect());
        cad.InvalidateRect(R);
        cad.Update();
        const QImage& now = cad.Surface().Image();
        if (now.size() != Full.size()) return "the surface changed size";
        // Surface pixels: at a device pixel ratio, that many to each control pixel of R.
        const int k = static_cast<int>(cad.DevicePixelRatio());
        for (int y = std::max(0, R.Top * k); y < std::min(Full.height(), R.Bottom * k); ++y)
            for (int x = std::max(0, R.Left * k); x < std::min(Full.width(), R.Right * k); ++x)
                if (now.pixel(x, y) != Full.pixel(x, y))
                    return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") of (" + std::to_string(R.Left) +
                           "," + std::to_string(R.Top) + ")-(" + std::to_string(R.Right) + "," +
                           std::to_string(R.Bottom) + ")";
        return {};
    }

    // The randomized session below; the tests run it in each rendering mode.
    void RandomEdits();

    TDeDUV cad;
};

// ---------------------------------------------------------------- participation

// A shape whose edge, label or arrowhead reaches into the area without a point inside it,
// and which is smaller than the area, used to be left out and erased there.
TEST_F(ShapeIndexTest, PartialRepaintDrawsEveryShapeWhosePaintingMeetsTheArea) {
    const TRect R{100, 100, 200, 200};
    struct Case {
        const char* What;
        TDrawTool Tool;
        std::vector<TMyPoint> Points;
        std::string Info;
        bool TakesPart;
    };
    const Case cases[] = {
        {"edge across a corner", SpPolygon, {{80, 150}, {150, 80}, {60, 60}}, "", true},
        {"line past the corner", SpLine, {{90, 130}, {130, 90}}, "", true},
        {"label reaching in", SpRectangle, {{120, 220}, {180, 220}, {180, 240}, {120, 240}}, "A label", true},
        {"wide pen only", SpLine, {{50, 98}, {90, 98}}, "", true},
        {"well clear", SpPolygon, {{10, 10}, {40, 10}, {40, 40}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TMyShape* s = Add(c.Tool, c.Points, c.Info);
        ASSERT_NE(s, nullptr);
        s->Brush().SetColor(clBlue);
        if (std::string(c.What) == "wide pen only") s->Pen().SetWidth(12);
        if (!c.Info.empty()) {
            s->SetInfoPos({150, 203});   // the label's upper half lies inside
            s->Changed();
        }
        const QImage full = FullRepaint();
        EXPECT_EQ(PartialDiffers(full, R), "");
        EXPECT_EQ(cad.DrawList() == TMyShapeNo{s->Index()}, c.TakesPart);
        ASSERT_TRUE(cad.DeleteShape(s->ShapeNo(), false));
    }
}

// Hatches are anchored to the control and labels to their control position, so an area
// that starts at odd pixels at an odd zoom shows no seam.
TEST_F(ShapeIndexTest, HatchesAndLabelsOfAPartialRepaintMatchTheFullOne) {
    cad.SetZoom(1.5);
    cad.Update();
    TMyShape* r = Add(SpRectangle, {{20, 20}, {150, 20}, {150, 120}, {20, 120}}, "Hatched box");
    ASSERT_NE(r, nullptr);
    r->Brush().SetStyle(bsDiagCross);
    r->Brush().SetColor(clGreen);
    TMyShape* e = Add(SpEllipse, {{60, 40}, {130, 40}, {130, 90}, {60, 90}}, "Oval");
    ASSERT_NE(e, nullptr);
    e->Brush().SetStyle(bsFDiagonal);
    e->EditLinkPoints()->push_back({95.5f, 40.5f});
    e->Changed();
    const QImage full = FullRepaint();
    for (const TRect& R : {TRect{31, 17, 97, 83}, TRect{33, 33, 233, 233}, TRect{101, 151, 180, 203}})
        EXPECT_EQ(PartialDiffers(full, R), "");
}

// ---------------------------------------------------------------- the index itself

TEST_F(ShapeIndexTest, AKindThatCannotTellItsExtentIsAskedEverywhere) {
    dduv::testing::TTestShape* t = dduv::testing::AppendTestShape(cad, {{10, 10}});
    ASSERT_NE(t, nullptr);
    TMyShape* p = Add(SpPolygon, {{100, 100}, {140, 100}, {140, 140}});
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(cad.ShapeIndex().ExtentAt(t->Index()).Unbounded);
    const TPixelExtent e = cad.ShapeIndex().ExtentAt(p->Index());
    ASSERT_FALSE(e.Unbounded);
    EXPECT_LE(e.Box.Left, 100);
    EXPECT_GE(e.Box.Right, 141);
    TMyShapeNo at;
    cad.ShapeIndex().ShapesAt({300, 20}, at);
    EXPECT_EQ(at, TMyShapeNo{t->Index()});
    cad.ShapeIndex().ShapesAt({-50, 500}, at);   // off the control too
    EXPECT_EQ(at, TMyShapeNo{t->Index()});
    cad.ShapeIndex().ShapesAt({120, 110}, at);
    EXPECT_EQ(at, (TMyShapeNo{t->Index(), p->Index()}));
}

// Journal copies carry their original's list position; their changes must not disturb it.
TEST_F(ShapeIndexTest, ChangesToJournalCopiesLeaveTheIndexAlone) {
    cad.SetUndoRedoSize(10);
    TMyShape* p = Add(SpPolygon, {{100, 100}, {140, 100}, {140, 140}});
    ASSERT_NE(p, nullptr);
    const TPixelExtent before = cad.ShapeIndex().ExtentAt(p->Index());
    cad.RecordAction({p}, "ACT_CHANGE");
    TMyShape* copy = cad.Journal().back().Shape.get();
    ASSERT_EQ(copy->Index(), p->Index());
    copy->MoveBy(100, 100);
    EXPECT_EQ(cad.ShapeIndex().ExtentAt(p->Index()).Box, before.Box);
    TMyShapeNo at;
    cad.ShapeIndex().ShapesAt({120, 110}, at);
    EXPECT_EQ(at, TMyShapeNo{p->Index()});
}

// ---------------------------------------------------------------- randomized differential

// Thousands of random edits; after each, hover through the index must name the shape a
// scan of every shape names, every shape a press could hit must be among the index's
// candidates, and a partial repaint must give exactly the pixels of a full one. Link lines
// tie shapes and junctions together (bridging each other where they cross), and every edit
// but those that make relations
// must leave each group, member, link-line end and link point naming the same shapes, less
// those deleted.
void ShapeIndexTest::RandomEdits() {
    std::mt19937 rng(20261215);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto coord = [&](int lo, int hi) { return static_cast<float>(uni(lo * 4, hi * 4)) / 4; };
    const TDrawTool tools[] = {SpLine, SpPolyLine, SpPolygon, SpRectangle, SpEllipse};
    const TBrushStyle brushes[] = {bsSolid, bsClear, bsCross, bsFDiagonal, bsHorizontal};
    const double zooms[] = {1, 1, 1.5, 0.5, 2, 0.75};

    auto randomShape = [&]() -> TMyShape* {
        const TDrawTool tool = tools[uni(0, 4)];
        const float x = coord(-30, kWidth), y = coord(-30, kHeight);
        const float w = coord(2, 90), h = coord(2, 70);
        std::vector<TMyPoint> pts;
        if (tool == SpRectangle || tool == SpEllipse) pts = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        else if (tool == SpLine) pts = {{x, y}, {x + w, y + (uni(0, 1) ? h : -h)}};
        else
            for (int i = uni(2, 5); i > 0; --i) pts.push_back({x + coord(0, 80), y + coord(0, 60)});
        TMyShape* s = Add(tool, pts, uni(0, 3) == 0 ? "Label " + std::to_string(uni(0, 999)) : "");
        if (!s) return nullptr;
        s->Pen().SetWidth(uni(1, 6));
        s->Pen().SetColor(static_cast<TColor>(uni(0, 0xFFFFFF)));
        s->Brush().SetStyle(brushes[uni(0, 4)]);
        s->Brush().SetColor(static_cast<TColor>(uni(0, 0xFFFFFF)));
        if (auto* line = dynamic_cast<TMyLine*>(s); line && tool == SpLine) line->SetArrowStyle(static_cast<TArrowStyle>(uni(0, 3)));
        if (uni(0, 4) == 0) {
            s->EditLinkPoints()->push_back({x + coord(0, 20), y + coord(0, 20)});
            s->Changed();
        }
        if (uni(0, 2) == 0) s->SetAngle(static_cast<float>(uni(-300, 300)) / 100);
        return s;
    };
    auto randomTopLevel = [&]() -> TMyShape* {
        if (cad.ShapeCount() == 0) return nullptr;
        TMyShape* s = cad.ShapeAt(uni(0, cad.ShapeCount() - 1));
        return cad.TopGroupOf(s);
    };
    // A random link point of a random shape (junctions have one), or nil.
    auto randomLinkPoint = [&](int& Link) -> TMyShape* {
        std::vector<TMyShape*> holders;
        for (TMyShape* t : cad.Shapes())
            if (!t->IsLinkLine() && t->LinkPointCount() > 0) holders.push_back(t);
        if (holders.empty()) return nullptr;
        TMyShape* t = holders[static_cast<size_t>(uni(0, static_cast<int>(holders.size()) - 1))];
        Link = uni(0, t->LinkPointCount() - 1);
        return t;
    };
    auto connect = [&]() {
        int la = -1, lb = -1;
        TMyShape* a = randomLinkPoint(la);
        TMyShape* b = randomLinkPoint(lb);
        if (!a || !b) return;
        auto* l = new TMyLinkLine(&cad);
        *l->EditPoints() = {a->LinkPoints()[static_cast<size_t>(la)], b->LinkPoints()[static_cast<size_t>(lb)]};
        ASSERT_TRUE(cad.AppendShape(l, false, false));
        TTestAccess::Attach(*l, *a, la, *b, lb);
    };
    auto addJunction = [&]() {
        std::unique_ptr<TMyShape> j = cad.CreateShapeForTool(SpLineLinkLine);
        j->AddPoint({uni(0, cad.Width()), uni(0, cad.Height())});
        ASSERT_TRUE(cad.AppendShape(j.get(), false, false));
        j.release();
    };

    for (int i = 0; i < 40; ++i) randomShape();
    for (int i = 0; i < 3; ++i) addJunction();
    for (int i = 0; i < 12; ++i) connect();
    int groups = 0;
    const int steps = 1500;
    for (int step = 0; step < steps; ++step) {
        int op = uni(0, 15);
        TMyShape* s = randomTopLevel();
        // Link lines are only restacked, swapped and deleted: moved or resized, they would
        // attach to whatever lies under their ends.
        if (s && s->IsLinkLine() && op != 5 && op != 6 && op != 13) op = 5;
        const TDrawingRelations before = RelationsOf(cad);
        std::string what;
        if (op == 0 || !s || cad.ShapeCount() < 10) {
            randomShape();
            what = "add";
        } else if (op == 1) {
            cad.MoveTree(s, uni(-40, 40), uni(-40, 40));
            what = "move";
        } else if (op == 2 && s->PointCount() >= 2) {
            TTestAccess::HotIndex(*s) = uni(0, std::min(3, s->PointCount() - 1));
            TMyPoint from;
            s->GetZoomedPoint(s->HotIndex(), from);
            cad.ApplyResize(s, from, {from.x + coord(-30, 30), from.y + coord(-30, 30)});
            what = "resize";
        } else if (op == 3) {
            s->SetAngle(static_cast<float>(uni(-157, 157)) / 100);
            what = "rotate";
        } else if (op == 4) {
            cad.SetZoom(zooms[uni(0, 5)]);
            what = "zoom";
        } else if (op == 5) {
            cad.BringToFront(s, false);
            what = "restack";
        } else if (op == 6 && cad.ShapeCount() > 20) {
            cad.DeleteShape(s->ShapeNo(), false);
            what = "delete";
        } else if (op == 7) {
            s->Pen().SetWidth(uni(1, 9));
            s->Font().SetSize(uni(6, 20));
            what = "style";
        } else if (op == 8) {
            s->SetInfo(uni(0, 1) ? "" : std::string(static_cast<size_t>(uni(1, 12)), 'W'));
            what = "label";
        } else if (op == 9) {
            s->SetIsFlipHorz(true);
            what = "flip";
        } else if (op == 10 && groups < 9) {
            // A box grouping two shapes that are not in a group yet (nor link lines, which
            // are kept hidden).
            TMyShape* a = randomTopLevel();
            TMyShape* b = randomTopLevel();
            if (a && b && a != b && a->Children().empty() && b->Children().empty()) {
                // A plain box as a group, a group and a combine: each boxes its members.
                const int kind = groups % 3;
                const TMyRect box = cad.ShapesBounds({a, b}, 0);
                TMyShape* g = nullptr;
                if (kind == 0) g = Add(SpRectangle, {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
                else {
                    g = kind == 1 ? new TMyGroup(&cad) : new TMyCombine(&cad);
                    *g->EditPoints() = {{box.Left, box.Top}, {box.Right, box.Top}, {box.Right, box.Bottom}, {box.Left, box.Bottom}};
                    TTestAccess::ShapeNo(*g) = cad.NextShapeNo();
                    TTestAccess::Index(*g) = cad.ShapeCount();
                    g->AfterCreate({}, {});
                    ASSERT_TRUE(cad.AppendShape(g, false, false));
                }
                MakeGroup(*g, {a, b});
                cad.ShapeChanged(g);
                ++groups;
            }
            what = "group";
        } else if (op == 11) {
            s->AddLinkPoint({coord(0, kWidth), coord(0, kHeight)});
            what = "link point";
        } else if (op == 13) {
            cad.SwapShapes(s, cad.ShapeAt(uni(0, cad.ShapeCount() - 1)));
            what = "swap";
        } else if (op == 14) {
            if (uni(0, 3) == 0) addJunction();
            connect();
            what = "connect";
        } else {
            s->SetVisible(!s->Visible());
            what = "visibility";
        }
        cad.ClearSelection();
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);

        ASSERT_TRUE(PositionsAreIndices(cad));
        if (what != "group" && what != "connect") {
            const TDrawingRelations after = RelationsOf(cad);
            const std::set<int> gone = Departed(before, after);
            if (what != "delete") {
                ASSERT_TRUE(gone.empty());
            }
            const TDrawingRelations expected = WithoutShapes(before, gone);
            ASSERT_EQ(Known(after, before), expected);
        }

        for (int k = 0; k < 12; ++k) {
            TPoint p{uni(-20, cad.Width() + 20), uni(-20, cad.Height() + 20)};
            if (k % 2 == 0 && cad.ShapeCount() > 0) {
                // Near a point of some shape, where hits are likely.
                TMyShape* near = cad.ShapeAt(uni(0, cad.ShapeCount() - 1));
                if (near->PointCount() > 0) {
                    TMyPoint z;
                    near->GetZoomedPoint(uni(0, near->PointCount() - 1), z);
                    p = {static_cast<int>(z.x) + uni(-12, 12), static_cast<int>(z.y) + uni(-12, 12)};
                }
            }
            cad.DoMouseMove(0, p.X, p.Y);
            ASSERT_EQ(cad.ShapeUnderMouse(), ScanTopmost(p)) << "hover at " << p.X << "," << p.Y;
            TMyShapeNo candidates;
            cad.ShapeIndex().ShapesAt(p, candidates);
            for (int i = 0; i < cad.ShapeCount(); ++i) {
                TMyShape* t = cad.ShapeAt(i);
                if (t->InGroup() || !cad.HitTestShape(cad.Canvas(), t, p)) continue;
                ASSERT_TRUE(std::binary_search(candidates.begin(), candidates.end(), i))
                    << "a press at " << p.X << "," << p.Y << " hits shape " << i << " the index leaves out";
            }
        }
        if (step % 3 == 0) {
            const QImage full = FullRepaint();
            const int l = uni(-10, cad.Width() - 5), t = uni(-10, cad.Height() - 5);
            const TRect R{l, t, l + uni(1, 160), t + uni(1, 120)};
            ASSERT_EQ(PartialDiffers(full, R), "");
        }
    }
}

TEST_F(ShapeIndexTest, RandomEditsKeepIndexAnswersRelationsAndPartialRepaintsExact) { RandomEdits(); }

// Antialiased edges reach past the pixels a shape's extent holds: a partial repaint must
// still draw every shape whose fringe meets the area.
TEST_F(ShapeIndexTest, RandomEditsKeepPartialRepaintsExactInSmoothMode) {
    cad.SetRenderMode(TRenderMode::Smooth);
    RandomEdits();
}

// On a surface of twice the density the clip and the copy of the area are scaled: still
// the full repaint's pixels, in either mode.
TEST_F(ShapeIndexTest, RandomEditsKeepPartialRepaintsExactAtDevicePixelRatioTwo) {
    cad.SetDevicePixelRatio(2);
    RandomEdits();
    cad.SetRenderMode(TRenderMode::Smooth);
    RandomEdits();
}

// ---------------------------------------------------------------- bringing to front

// The climb one exchange at a time, as a reference.
void ClimbByExchanges(TDeDUV& Cad, TMyShape* S) {
    while (TMyShape* t = Cad.NextTopLevelShape(S->Index())) Cad.SwapShapes(S, t);
}

TEST(BringToFront, OnePassEndsAsTheClimbByExchanges) {
    // Stacks of shapes named by letter; groups take the members listed after them.
    struct Case {
        const char* What;
        int Count;
        std::vector<std::pair<int, std::vector<int>>> Groups;
        int Lifted;
    };
    const Case cases[] = {
        {"plain stack", 6, {}, 1},
        {"the topmost", 4, {}, 3},
        {"members stay between", 7, {{5, {2, 4}}}, 0},
        {"a group climbs, its members stay", 7, {{1, {3, 6}}}, 1},
        {"nested groups", 8, {{6, {2, 7}}, {2, {4}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TDeDUV one, steps;
        for (TDeDUV* cad : {&one, &steps}) {
            cad->SetUndoRedoSize(0);
            for (int i = 0; i < c.Count; ++i) {
                const float x = static_cast<float>(10 * i);
                cad->AddShapeByCode(cad, SpPolygon, std::string(1, static_cast<char>('A' + i)),
                                    {{x, 0}, {x + 5, 0}, {x + 5, 5}}, 0, "");
            }
            for (const auto& [g, members] : c.Groups) {
                std::vector<TMyShape*> m;
                for (int k : members) m.push_back(cad->ShapeAt(k));
                for (TMyShape* s : m) {
                    TTestAccess::Children(*cad->ShapeAt(g)).push_back(s->Index());
                    TTestAccess::Parent(*s) = g;
                }
            }
        }
        one.BringToFront(one.ShapeAt(c.Lifted), false);
        ClimbByExchanges(steps, steps.ShapeAt(c.Lifted));
        for (int i = 0; i < c.Count; ++i) {
            SCOPED_TRACE(i);
            const TMyShape* a = one.ShapeAt(i);
            const TMyShape* b = steps.ShapeAt(i);
            EXPECT_EQ(a->Name(), b->Name());
            EXPECT_EQ(a->Index(), i);
            EXPECT_EQ(a->Parent(), b->Parent());
            EXPECT_EQ(a->Children(), b->Children());
        }
    }
}

}  // namespace
