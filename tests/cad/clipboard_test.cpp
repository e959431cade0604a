// Copy, cut, paste and duplicate: what a copy holds (members, the link lines between copied
// shapes, nothing attached to what was left out), what a paste makes of it in another control
// (new numbers and names, the copies attached to each other, one grid step further per
// repeated paste), that damaged or foreign bytes change nothing, and the formats the system
// clipboard is given.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/control/DeDUV.h"
#include "cad/sample_drawing.h"
#include "cad/shape_relations.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Stream.h"

using namespace dduv;
using dduv::testing::AppendByClass;
using dduv::testing::BuildDrawing;
using dduv::testing::Connect;
using dduv::testing::kLongCaption;

namespace {

std::string SavedBytes(TDeDUV& cad) {
    TMemoryStream s;
    cad.SaveToStream(s);
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

void SelectTopLevel(TDeDUV& cad, std::initializer_list<const char*> Names) {
    cad.ClearSelection();
    for (const char* name : Names) {
        TMyShape* s = cad.FindShapeByName(name);
        ASSERT_NE(s, nullptr) << name;
        cad.AddToSelection(s);
    }
}

// A rectangle with one link point in the middle of its right side.
TMyShape* Box(TDeDUV& cad, const std::string& Name, float x, float y) {
    TMyShape* s = AppendByClass(cad, "TMyRectangle", Name, {{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}});
    *s->EditLinkPoints() = {{x + 40, y + 15}};
    return s;
}

// The shapes of the control that were not in it before (list positions from Before on).
std::vector<TMyShape*> ShapesFrom(const TDeDUV& cad, int Before) {
    std::vector<TMyShape*> out;
    for (int i = Before; i < cad.ShapeCount(); ++i) out.push_back(cad.ShapeAt(i));
    return out;
}

void ExpectMovedBy(const TMyShape& Copy, const TMyShape& Original, float dx, float dy) {
    ASSERT_EQ(Copy.PointCount(), Original.PointCount()) << Original.Name();
    for (int i = 0; i < Copy.PointCount(); ++i) {
        EXPECT_FLOAT_EQ(Copy.Points()[i].x, Original.Points()[i].x + dx) << Original.Name() << " point " << i;
        EXPECT_FLOAT_EQ(Copy.Points()[i].y, Original.Points()[i].y + dy) << Original.Name() << " point " << i;
    }
    ASSERT_EQ(Copy.LinkPoints().size(), Original.LinkPoints().size());
    for (size_t i = 0; i < Copy.LinkPoints().size(); ++i) {
        EXPECT_FLOAT_EQ(Copy.LinkPoints()[i].x, Original.LinkPoints()[i].x + dx);
        EXPECT_FLOAT_EQ(Copy.LinkPoints()[i].y, Original.LinkPoints()[i].y + dy);
    }
}

class ClipboardTest : public ::testing::Test {
protected:
    TDeDUV source, target;
};

// The whole sample drawing (every kind, groups nested in a combine, link lines to shapes and a
// junction) copied into an empty control: the same shapes in the same order with the same
// relations, new numbers and names, all on the target's current layer, one grid step off.
TEST_F(ClipboardTest, EveryKindWithItsGroupsAndLinkLinesArrivesInAnotherControl) {
    BuildDrawing(source);
    source.ClearSelection();
    for (TMyShape* s : source.Shapes())
        if (s->Parent() == -1) source.AddToSelection(s);
    const std::string bytes = source.SelectionBytes();
    ASSERT_FALSE(bytes.empty());

    target.AddShapeByCode(&target, SpRectangle, "Existing", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, "");
    const int before = target.ShapeCount();
    const int firstNumber = target.NextShapeNo();
    ASSERT_TRUE(target.PasteBytes(bytes));
    const std::vector<TMyShape*> copies = ShapesFrom(target, before);
    ASSERT_EQ(static_cast<int>(copies.size()), source.ShapeCount());

    const float step = target.GridOperation().GridWidth();   // 20 control pixels at zoom 1
    std::set<int> selected;
    for (TMyShape* s : target.Selection()) selected.insert(s->ShapeNo());
    for (size_t i = 0; i < copies.size(); ++i) {
        TMyShape& copy = *copies[i];
        TMyShape& original = *source.ShapeAt(static_cast<int>(i));
        SCOPED_TRACE(original.Name());
        EXPECT_EQ(copy.ClassName(), original.ClassName());
        EXPECT_EQ(copy.ShapeNo(), firstNumber + static_cast<int>(i));
        EXPECT_EQ(copy.Name(), "Shape" + std::to_string(copy.ShapeNo()));
        EXPECT_EQ(copy.LayerId(), target.CurrentLayer());
        // Relations name the same partners, moved by the list's length.
        const auto moved = [before](int p) { return p < 0 ? p : p + before; };
        EXPECT_EQ(copy.Parent(), moved(original.Parent()));
        TMyShapeNo children, lines;
        for (int c : original.Children()) children.push_back(moved(c));
        for (int l : original.LinkLines()) lines.push_back(moved(l));
        EXPECT_EQ(copy.Children(), children);
        EXPECT_EQ(copy.LinkLines(), lines);
        if (auto* line = dynamic_cast<TMyLinkLine*>(&copy)) {
            auto& was = static_cast<TMyLinkLine&>(original);
            EXPECT_EQ(line->StartShape(), moved(was.StartShape()));
            EXPECT_EQ(line->EndShape(), moved(was.EndShape()));
            EXPECT_EQ(line->StartLink(), was.StartLink());
            EXPECT_EQ(line->EndLink(), was.EndLink());
            EXPECT_EQ(line->AutoRoute(), was.AutoRoute());
        }
        // Stored points are unzoomed: the source's zoom does not matter, the target's is 1.
        ExpectMovedBy(copy, original, step, step);
        EXPECT_EQ(copy.Pen().Color(), original.Pen().Color());   // members keep their own pens
        EXPECT_EQ(copy.Visible(), original.Visible());
        EXPECT_EQ(selected.count(copy.ShapeNo()), copy.Parent() == -1 ? 1u : 0u);
    }
    // Content the shape format alone would cut comes whole.
    const int at = source.FindShapeByName("Box")->Index();
    EXPECT_EQ(copies[static_cast<size_t>(at)]->Caption(), kLongCaption);
    const int note = source.FindShapeByName("Note")->Index();
    EXPECT_EQ(static_cast<TMyText*>(copies[static_cast<size_t>(note)])->Lines().Get(1), std::string(270, 'w'));
    const int photo = source.FindShapeByName("Photo")->Index();
    EXPECT_EQ(static_cast<TMyImage*>(copies[static_cast<size_t>(photo)])->Bitmap().Width(), 40);
    // A caption that was the shape's name follows the new name.
    const int arrow = source.FindShapeByName("Arrow")->Index();
    EXPECT_EQ(copies[static_cast<size_t>(arrow)]->Caption(), copies[static_cast<size_t>(arrow)]->Name());
    // The target still saves and loads: the relations pass the loader's checks.
    TDeDUV reloaded;
    TMemoryStream s;
    target.SaveToStream(s);
    s.SetPosition(0);
    EXPECT_NO_THROW(reloaded.LoadFromStream(s));
}

// Link lines come along when both their ends are on copied shapes (members count), or when
// they are selected themselves; an end on a shape left behind is free in the copy.
TEST_F(ClipboardTest, LinkLinesJoinTheCopiesAndLetGoOfShapesLeftBehind) {
    TMyShape* a = Box(source, "A", 10, 10);
    TMyShape* b = Box(source, "B", 110, 10);
    TMyShape* c = Box(source, "C", 210, 10);
    TMyShape* group = AppendByClass(source, "TMyGroup", "G", {{100, 0}, {160, 0}, {160, 50}, {100, 50}});
    dduv::testing::MakeGroup(*group, {b});
    Connect(source, "AB", a, b, lldsFree, {{50, 25}, {150, 25}});
    Connect(source, "BC", b, c, lldsFree, {{150, 25}, {250, 25}});
    Connect(source, "CA", c, a, lldsFree, {{250, 25}, {50, 25}});

    struct Case {
        std::vector<const char*> Selected;
        std::vector<std::string> Copied;                                   // in stacking order
        std::map<std::string, std::pair<std::string, std::string>> Ends;   // line -> start, end ("": free)
    };
    const std::vector<Case> cases = {
        // Both ends copied (B as G's member): AB joins the copies; BC and CA reach C, left behind.
        {{"A", "G"}, {"A", "B", "G", "AB"}, {{"AB", {"A", "B"}}}},
        // Selected lines come whatever their ends: an end on a shape left behind is free.
        {{"G", "BC"}, {"B", "G", "BC"}, {{"BC", {"B", ""}}}},
        {{"A", "CA"}, {"A", "CA"}, {{"CA", {"", "A"}}}},
        {{"A"}, {"A"}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Copied.back());
        source.ClearSelection();
        for (const char* name : k.Selected) source.AddToSelection(source.FindShapeByName(name));
        TDeDUV into;
        Box(into, "Before", 0, 200);
        ASSERT_TRUE(into.PasteBytes(source.SelectionBytes()));
        const std::vector<TMyShape*> copies = ShapesFrom(into, 1);
        ASSERT_EQ(copies.size(), k.Copied.size());
        std::map<int, std::string> originalAt;   // a copy's position -> its original's name
        for (size_t i = 0; i < copies.size(); ++i) {
            originalAt[copies[i]->Index()] = k.Copied[i];
            EXPECT_EQ(copies[i]->ClassName(), source.FindShapeByName(k.Copied[i])->ClassName());
        }
        const auto nameAt = [&](int p) { return p < 0 ? std::string() : originalAt.at(p); };
        for (size_t i = 0; i < copies.size(); ++i) {
            for (int l : copies[i]->LinkLines())   // only lines that were copied, attached to it
                EXPECT_TRUE(dynamic_cast<TMyLinkLine*>(into.ShapeAt(l))) << k.Copied[i];
            auto* line = dynamic_cast<TMyLinkLine*>(copies[i]);
            if (!line) continue;
            const auto& ends = k.Ends.at(k.Copied[i]);
            EXPECT_EQ(nameAt(line->StartShape()), ends.first);
            EXPECT_EQ(nameAt(line->EndShape()), ends.second);
            for (int end : {line->StartShape(), line->EndShape()}) {   // both sides of each attachment
                if (end < 0) continue;
                const TMyShapeNo& held = into.ShapeAt(end)->LinkLines();
                EXPECT_NE(std::find(held.begin(), held.end(), line->Index()), held.end());
            }
        }
    }
}

// The first paste of a copy lies one grid step off, each repeat one step further; a new copy
// starts over. Steps are control pixels (so at zoom 2 half as many stored units), 10 on an
// axis without grid spacing. Duplicating steps from the selection, which it moves to the copies.
TEST_F(ClipboardTest, RepeatedPastesStepFurtherAndANewCopyStartsOver) {
    struct Case {
        int GridWidth, GridHeight;
        double Zoom;
        float StepX, StepY;   // stored units
    };
    for (const Case& k : {Case{20, 20, 1, 20, 20}, Case{16, 0, 2, 8, 5}, Case{0, 30, 1, 10, 30}}) {
        SCOPED_TRACE(k.GridWidth);
        TDeDUV cad;
        cad.GridOperation().SetGridWidth(static_cast<unsigned char>(k.GridWidth));
        cad.GridOperation().SetGridHeight(static_cast<unsigned char>(k.GridHeight));
        ASSERT_TRUE(cad.SetZoom(k.Zoom));
        TMyShape* original = Box(cad, "Orig", 100, 100);
        SelectTopLevel(cad, {"Orig"});
        ASSERT_TRUE(cad.CopySelection());
        ASSERT_TRUE(cad.PasteFromClipboard());
        ASSERT_TRUE(cad.PasteFromClipboard());
        ASSERT_TRUE(
            cad.PasteBytes(QGuiApplication::clipboard()->mimeData()->data(TDeDUV::kClipboardMimeType).toStdString()));
        for (int n = 1; n <= 3; ++n) ExpectMovedBy(*cad.ShapeAt(n), *original, n * k.StepX, n * k.StepY);
        // A new copy of the same shape: one step again.
        SelectTopLevel(cad, {"Orig"});
        ASSERT_TRUE(cad.CopySelection());
        ASSERT_TRUE(cad.PasteFromClipboard());
        ExpectMovedBy(*cad.ShapeAt(4), *original, k.StepX, k.StepY);

        // Duplicates: each from the last, the clipboard left as it was.
        const QByteArray held = QGuiApplication::clipboard()->mimeData()->data(TDeDUV::kClipboardMimeType);
        SelectTopLevel(cad, {"Orig"});
        ASSERT_TRUE(cad.DuplicateSelection());
        ASSERT_TRUE(cad.DuplicateSelection());
        ExpectMovedBy(*cad.ShapeAt(5), *original, k.StepX, k.StepY);
        ExpectMovedBy(*cad.ShapeAt(6), *original, 2 * k.StepX, 2 * k.StepY);
        ASSERT_EQ(cad.SelectedCount(), 1);
        EXPECT_EQ(cad.Selection().front(), cad.ShapeAt(6));
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(TDeDUV::kClipboardMimeType), held);
        // A duplicate does not count as a paste of the clipboard.
        ASSERT_TRUE(cad.PasteFromClipboard());
        ExpectMovedBy(*cad.ShapeAt(7), *original, 2 * k.StepX, 2 * k.StepY);
    }
}

// Everything a refused paste could touch, to compare before and after.
struct TState {
    std::string Bytes;
    int Next;
    std::vector<TMyShape*> Selection;
    size_t Journal;
    bool operator==(const TState&) const = default;
};
TState StateOf(TDeDUV& cad) {
    return {SavedBytes(cad), cad.NextShapeNo(), {cad.Selection().begin(), cad.Selection().end()}, cad.Journal().size()};
}

// A payload cut short anywhere, with a changed byte, with bytes after it, or foreign bytes:
// PasteBytes says False and the control is as it was (shapes, counters, selection, journal).
// The count of repeated pastes is not advanced by a refused one.
TEST_F(ClipboardTest, DamagedOrForeignBytesChangeNothing) {
    BuildDrawing(source);
    SelectTopLevel(source, {"Box", "Block", "Joint", "Wire1"});
    const std::string bytes = source.SelectionBytes();
    ASSERT_GT(bytes.size(), 100u);

    target.AddShapeByCode(&target, SpRectangle, "Kept", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, "");
    ASSERT_TRUE(target.PasteBytes(bytes));   // the first paste: one step
    const TState before = StateOf(target);
    ASSERT_EQ(before.Selection.size(), 4u);

    for (size_t n = 0; n < bytes.size(); ++n) {
        ASSERT_FALSE(target.PasteBytes(bytes.substr(0, n))) << n;
        if (n % 509 == 0) {   // the whole state, now and then
            ASSERT_EQ(StateOf(target), before) << n;
        }
    }
    for (size_t at = 0; at < bytes.size(); at += 37) {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        ASSERT_FALSE(target.PasteBytes(flipped)) << at;
    }
    const QImage picture(8, 8, QImage::Format_ARGB32);
    QByteArray png;
    {
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        picture.save(&out, "PNG");
    }
    for (const std::string& foreign : {bytes + "x", std::string(), png.toStdString(), std::string("DDUVDRAW")})
        EXPECT_FALSE(target.PasteBytes(foreign));
    EXPECT_EQ(StateOf(target), before);

    // Foreign bytes under the drawing's type on the clipboard: nothing either.
    auto* data = new QMimeData;
    data->setData(TDeDUV::kClipboardMimeType, png);
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(target.PasteFromClipboard());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(target.PasteFromClipboard());
    EXPECT_EQ(StateOf(target), before);

    // The next good paste of the same bytes is the second: two steps.
    const int at = target.ShapeCount();
    ASSERT_TRUE(target.PasteBytes(bytes));
    ExpectMovedBy(*target.ShapeAt(at), *target.ShapeAt(1), 20, 20);
}

// Copy puts the drawing, a PNG and an SVG of the selection on the clipboard together; the
// drawing pastes in another control. Cut copies the same. Nothing selected: nothing copied.
TEST_F(ClipboardTest, TheClipboardHoldsTheDrawingAPngAndAnSvg) {
    BuildDrawing(source);
    SelectTopLevel(source, {"Box", "Tri"});
    const std::string bytes = source.SelectionBytes();
    ASSERT_TRUE(source.CopySelection());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(TDeDUV::kClipboardMimeType).toStdString(), bytes);
    // The pictures are the selection's exports.
    QTemporaryDir dir;
    const std::string exported = dir.filePath("selection.png").toStdString();
    ASSERT_TRUE(source.ExportPNG(exported, true));
    QImage png, expected(QString::fromStdString(exported));
    ASSERT_TRUE(png.loadFromData(data->data("image/png"), "PNG"));
    EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    const QByteArray svg = data->data("image/svg+xml");
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));

    ASSERT_TRUE(target.PasteFromClipboard());
    EXPECT_EQ(target.ShapeCount(), 3);   // the box with its oval member, and the triangle
    EXPECT_EQ(target.SelectedCount(), 2);

    QGuiApplication::clipboard()->clear();
    source.CutSelection();   // deleting is not this test's concern: what it copies is
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(TDeDUV::kClipboardMimeType).toStdString(), bytes);

    source.ClearSelection();
    EXPECT_TRUE(source.SelectionBytes().empty());
    EXPECT_FALSE(source.CopySelection());
    EXPECT_FALSE(source.DuplicateSelection());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(TDeDUV::kClipboardMimeType).toStdString(), bytes);
}

// The host hears of each top-level copy and may delete shapes from its handler, a copy or an
// original: the paste goes on with what is left, selects and records only the copies still
// there, and a copied line attached to a deleted copy is free.
TEST_F(ClipboardTest, AHostDeletingShapesWhileHearingOfCopiesBreaksNothing) {
    TMyShape* a = Box(source, "A", 10, 10);
    TMyShape* b = Box(source, "B", 110, 10);
    Connect(source, "AB", a, b, lldsFree, {{50, 25}, {150, 25}});
    SelectTopLevel(source, {"A", "B"});
    const std::string bytes = source.SelectionBytes();

    Box(target, "Old", 300, 300);
    Box(target, "Other", 400, 300);
    std::vector<std::string> heard;
    target.OnShapeAdded = [&](TMyShape*& s, int) {
        heard.push_back(s->Name());
        if (heard.size() == 1) {
            target.DeleteShape(s->ShapeNo(), false);                               // the copy of A
            target.DeleteShape(target.FindShapeByName("Old")->ShapeNo(), false);   // an original below
        }
    };
    target.ClearJournal();
    ASSERT_TRUE(target.PasteBytes(bytes));
    ASSERT_EQ(heard.size(), 3u);         // A, B and the line: each top-level copy
    ASSERT_EQ(target.ShapeCount(), 3);   // Other, B's copy, the line
    TMyShape* copyB = target.ShapeAt(1);
    auto* line = dynamic_cast<TMyLinkLine*>(target.ShapeAt(2));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->StartShape(), -1);
    EXPECT_EQ(line->EndShape(), copyB->Index());
    EXPECT_EQ(copyB->LinkLines(), TMyShapeNo{line->Index()});
    EXPECT_EQ(target.SelectedCount(), 2);
    EXPECT_GE(target.IndexInSelection(copyB), 0);
    EXPECT_GE(target.IndexInSelection(line), 0);
    ASSERT_EQ(target.Journal().size(), 2u);
    for (const TSavedShape& e : target.Journal()) EXPECT_EQ(e.Action, "ACT_ADD");
}

}  // namespace
