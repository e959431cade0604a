// Drawing files: a drawing with settings, layers, groups and long strings saves and
// loads to an equal drawing that paints the same pixels; damaged, truncated or
// impossible files raise one clear error and leave the loaded drawing untouched;
// saving to a file puts the new file in place only once it is complete.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/TestShape.h"
#include "cad/drawing_file_layout.h"
#include "cad/sample_drawing.h"
#include "cad/control/DeDUV.h"
#include "cad/control/DrawingError.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Stream.h"
#include "toolkit/SysUtils.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::BuildDrawing;
using dduv::testing::kLongCaption;
using dduv::testing::MakeGroup;

namespace {

constexpr auto Saved = dduv::testing::SavedDrawing;

using Bytes = std::vector<std::uint8_t>;

TMemoryStream StreamOf(const Bytes& b) {
    TMemoryStream s;
    if (!b.empty()) s.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
    s.SetPosition(0);
    return s;
}

Bytes ShapeBytes(TMyShape& shape) {
    TMemoryStream s;
    shape.SaveToStream(s);
    return Bytes(s.Memory(), s.Memory() + s.Size());
}

// Every shape's record bytes, every string in full and every reference; the settings.
void ExpectSameDrawing(TDeDUV& a, TDeDUV& b) {
    EXPECT_EQ(Saved(a), Saved(b));
    ASSERT_EQ(a.ShapeCount(), b.ShapeCount());
    for (int i = 0; i < a.ShapeCount(); ++i) {
        TMyShape& x = *a.ShapeAt(i);
        TMyShape& y = *b.ShapeAt(i);
        SCOPED_TRACE(x.Name());
        EXPECT_EQ(y.ClassName(), x.ClassName());
        EXPECT_EQ(ShapeBytes(y), ShapeBytes(x));
        EXPECT_EQ(y.Caption(), x.Caption());
        EXPECT_EQ(y.Info(), x.Info());
        EXPECT_EQ(y.Font().Name(), x.Font().Name());
        EXPECT_EQ(y.Font().Height(), x.Font().Height());
        ASSERT_EQ(y.UserData().Count(), x.UserData().Count());
        for (int k = 0; k < x.UserData().Count(); ++k)
            EXPECT_EQ(y.UserData().Data()[static_cast<size_t>(k)].Value, x.UserData().Data()[static_cast<size_t>(k)].Value);
        if (auto* t = dynamic_cast<TMyText*>(&x)) {
            EXPECT_EQ(static_cast<TMyText&>(y).Lines().Text(), t->Lines().Text());
        }
        EXPECT_EQ(y.Locked(), x.Locked());
        EXPECT_EQ(y.CaptionShow(), x.CaptionShow());
        if (auto* l = dynamic_cast<TMyLinkLine*>(&x)) {
            EXPECT_EQ(static_cast<TMyLinkLine&>(y).AutoRoute(), l->AutoRoute());
        }
        EXPECT_EQ(y.Index(), i);
        EXPECT_EQ(y.Parent(), x.Parent());
        EXPECT_EQ(y.Children(), x.Children());
        EXPECT_EQ(y.LinkLines(), x.LinkLines());
        EXPECT_EQ(y.CAD(), &b);
    }
    ASSERT_EQ(b.LayerCount(), a.LayerCount());
    for (int i = 0; i < a.LayerCount(); ++i) {
        EXPECT_EQ(b.Layers()[static_cast<size_t>(i)].Name, a.Layers()[static_cast<size_t>(i)].Name);
        EXPECT_EQ(b.Layers()[static_cast<size_t>(i)].Id, a.Layers()[static_cast<size_t>(i)].Id);
        EXPECT_EQ(b.Layers()[static_cast<size_t>(i)].Visible, a.Layers()[static_cast<size_t>(i)].Visible);
    }
    EXPECT_EQ(b.CurrentLayer(), a.CurrentLayer());
    EXPECT_EQ(TTestAccess::NextLayerId(b), TTestAccess::NextLayerId(a));
    EXPECT_EQ(b.NextShapeNo(), a.NextShapeNo());
    EXPECT_EQ(b.PageStyle(), a.PageStyle());
    EXPECT_EQ(b.PageOrientation(), a.PageOrientation());
    EXPECT_EQ(b.PageWidth(), a.PageWidth());
    EXPECT_EQ(b.Zoom(), a.Zoom());
    EXPECT_EQ(b.Width(), a.Width());
    EXPECT_EQ(b.Height(), a.Height());
    EXPECT_EQ(b.TheUNIT(), a.TheUNIT());
    EXPECT_EQ(b.Ratio(), a.Ratio());
    EXPECT_EQ(b.GridOperation().GridType(), a.GridOperation().GridType());
    EXPECT_EQ(b.ColorOfBackGround(), a.ColorOfBackGround());
    EXPECT_EQ(b.BkBitmap().Image(), a.BkBitmap().Image());
    EXPECT_EQ(b.LinkLineDrawStyle(), a.LinkLineDrawStyle());
    EXPECT_EQ(b.Pen().Color(), a.Pen().Color());
    EXPECT_EQ(b.Font().Height(), a.Font().Height());
    EXPECT_EQ(b.ArrowLength(), a.ArrowLength());
    EXPECT_EQ(b.PageHead(), a.PageHead());
}

TMyLinkLine& Wire(TDeDUV& cad, const char* Name) { return dynamic_cast<TMyLinkLine&>(*cad.FindShapeByName(Name)); }

QImage Painted(TDeDUV& cad) {
    cad.Invalidate();
    cad.Update();
    return cad.Surface().Image().copy();
}

class DrawingFiles : public ::testing::Test {
protected:
    TDeDUV source;
    TDeDUV target;
    void SetUp() override {
        BuildDrawing(source);
        // The target holds a drawing of its own, which failed loads must leave alone; its second
        // shape sits where the loaded group's member will be, which reading must not restyle.
        target.AddShapeByCode(&target, SpLine, "Mine", {{5, 5}, {50, 50}}, 0, "");
        target.AddShapeByCode(&target, SpEllipse, "Also", {{5, 5}, {50, 5}, {50, 50}, {5, 50}}, 0, "");
    }
    // Loading Data into the target fails with the drawing error and changes nothing.
    void ExpectRefused(const Bytes& data, const std::string& why) {
        const Bytes before = Saved(target);
        TMemoryStream s = StreamOf(data);
        try {
            target.LoadFromStream(s);
            ADD_FAILURE() << why << ": loaded";
        } catch (const EDrawingError& e) {
            EXPECT_GE(e.Offset(), 0) << why;
            EXPECT_LE(e.Offset(), static_cast<std::int64_t>(data.size())) << why;
            EXPECT_NE(std::string(e.what()).find("at byte " + std::to_string(e.Offset())), std::string::npos) << e.what();
        }
        EXPECT_EQ(Saved(target), before) << why;
        EXPECT_EQ(target.ReadVersion(), "XP.4") << why;
        EXPECT_FALSE(target.KeepMemberStyles()) << why;
    }
};

TEST_F(DrawingFiles, SaveAndLoadGiveAnEqualDrawing) {
    source.FindShapeByName("Ghost")->SetLocked(true);
    target.SelectShapeByNo(0, true);
    TMemoryStream s;
    source.SaveToStream(s);
    s.SetPosition(0);
    target.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    ExpectSameDrawing(source, target);
    EXPECT_EQ(target.ShapeAt(0)->Caption(), kLongCaption);   // not cut to 44 characters
    EXPECT_EQ(target.FindShapeByName("Oval")->Pen().Color(), clBlue);
    EXPECT_EQ(target.SelectedCount(), 0);
    EXPECT_TRUE(target.Journal().empty());
    EXPECT_EQ(target.ReadVersion(), "XP.a");
    EXPECT_FALSE(target.KeepMemberStyles());
    source.ClearSelection();   // the selection's handles are no part of the drawing
    EXPECT_TRUE(Painted(target) == Painted(source));
}

// The loaded connectors are attached to the loaded shapes, both ways: deleting the junction
// frees the ends on it and renumbers the rest exactly as in the drawing that was saved.
TEST_F(DrawingFiles, LoadedConnectorsStayAttached) {
    TMemoryStream s;
    source.SaveToStream(s);
    s.SetPosition(0);
    target.LoadFromStream(s);
    EXPECT_EQ(Wire(target, "Wire1").GetStartShape(), target.FindShapeByName("Box"));
    EXPECT_EQ(Wire(target, "Wire1").GetEndShape(), target.FindShapeByName("Joint"));
    EXPECT_EQ(Wire(target, "Wire2").GetEndShape(), target.FindShapeByName("Tri"));
    EXPECT_EQ(Wire(target, "Wire3").GetEndShape(), nullptr);
    EXPECT_EQ(target.FindShapeByName("Mark")->Parent(), target.FindShapeByName("Block")->Index());

    for (TDeDUV* cad : {&source, &target}) ASSERT_TRUE(cad->DeleteShape(cad->FindShapeByName("Joint")->ShapeNo(), false));
    ExpectSameDrawing(source, target);
    EXPECT_EQ(Wire(target, "Wire1").GetEndShape(), nullptr);
    EXPECT_EQ(Wire(target, "Wire3").GetStartShape(), nullptr);
    EXPECT_EQ(Wire(target, "Wire2").GetEndShape(), target.FindShapeByName("Tri"));
}

TEST_F(DrawingFiles, AnEmptyDrawingWithoutLayersRoundTrips) {
    source.DeleteAllLayers();
    TMemoryStream s;
    source.SaveToStream(s);
    s.SetPosition(0);
    target.LoadFromStream(s);
    EXPECT_EQ(target.ShapeCount(), 0);
    EXPECT_EQ(target.LayerCount(), 0);
    EXPECT_EQ(target.CurrentLayer(), -1);
}

// A drawing written after other bytes and followed by more: saving appends the same bytes as
// into an empty stream, and loading starts at the stream's position and stops at the drawing's end.
TEST_F(DrawingFiles, ADrawingAmongOtherBytesInOneStream) {
    const Bytes alone = Saved(source);
    TMemoryStream s;
    s.WriteBuffer("head", 4);
    source.SaveToStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    s.WriteBuffer("tail", 4);
    ASSERT_EQ(s.Size(), static_cast<std::int64_t>(alone.size()) + 8);
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), s.Memory() + 4));
    s.SetPosition(4);
    target.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size() - 4);
    ExpectSameDrawing(source, target);
}

TEST_F(DrawingFiles, TruncatedAtAnyByteTheDrawingIsRefused) {
    const Bytes full = Saved(source);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        ExpectRefused(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)),
                      "cut at " + std::to_string(cut));
        if (HasFailure()) break;
    }
}

// Each change is made with the checksums right again, so that the checks of what the bytes
// say are reached (any change without that is refused by its checksum alone).
TEST_F(DrawingFiles, DamagedFilesAreRefused) {
    const Bytes good = Saved(source);
    auto patched = [&good](size_t at, std::initializer_list<std::uint8_t> with) {
        Bytes b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        dduv::testing::Reseal(b);
        return b;
    };
    auto find = [&good](const std::string& text) {
        auto it = std::search(good.begin(), good.end(), text.begin(), text.end());
        EXPECT_NE(it, good.end()) << text;
        return static_cast<size_t>(it - good.begin());
    };
    ExpectRefused(patched(0, {'X'}), "magic");
    ExpectRefused(patched(8, {3}), "container version");
    ExpectRefused(patched(find("XP.a") + 3, {'z'}), "shape format tag");
    ExpectRefused(patched(find("TMyEllipse") + 9, {'X'}), "class name");
    // The record length of the first shape one byte short.
    const size_t firstLength = find("TMyRectangle") + 12;
    ExpectRefused(patched(firstLength, {static_cast<std::uint8_t>(good[firstLength] - 1)}), "record length");
    // The state byte of the last shape (a combine), before its rotation centre (8 bytes) and
    // font parts (13 bytes) and the entry's checksum.
    ExpectRefused(patched(dduv::testing::LayoutOf(good).EntryEnds.back() - 22, {0x08}), "shape state");
    ExpectRefused(patched(firstLength, {0x7F, 0x7F, 0x7F, 0x7F}), "record length beyond the file");
    // The zoom follows the magic, the container version, the header's length, the tag, the
    // page style and orientation and the two page sizes: a zoom whose page would be millions
    // of pixels a side, and one that is not a number.
    for (double zoom : {4000.0, -1.0, std::nan("")}) {
        Bytes z = good;
        std::memcpy(&z[34], &zoom, 8);
        dduv::testing::Reseal(z);
        ExpectRefused(z, "zoom " + std::to_string(zoom));
    }
    // A page of few pixels in all that is still wider than the control can draw.
    Bytes thin = good;
    const std::int32_t wide = 300'000, none = 0;
    std::memcpy(&thin[26], &wide, 4);
    std::memcpy(&thin[30], &none, 4);
    dduv::testing::Reseal(thin);
    ExpectRefused(thin, "a page too wide to draw");
    // Unchanged but for one byte whose checksum was not made right.
    Bytes flipped = good;
    flipped[flipped.size() / 2] ^= 0x10;
    ExpectRefused(flipped, "a changed byte");
}

// Drawings whose shapes hold impossible references, each written as another program might
// (the control refuses to save them).
TEST_F(DrawingFiles, ImpossibleReferencesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(TDeDUV&)> spoil;
    };
    const Case cases[] = {
        {"group out of the list", [](TDeDUV& c) { TTestAccess::Parent(*c.ShapeAt(2)) = 99; }},
        {"own group", [](TDeDUV& c) { TTestAccess::Parent(*c.ShapeAt(2)) = 2; }},
        {"member without its group", [](TDeDUV& c) { TTestAccess::Children(*c.ShapeAt(0)).push_back(3); }},
        {"group listing a member twice", [](TDeDUV& c) { TTestAccess::Children(*c.ShapeAt(0)).push_back(1); }},
        {"groups in a circle",
         [](TDeDUV& c) {
             MakeGroup(*c.ShapeAt(2), {c.ShapeAt(3)});
             MakeGroup(*c.ShapeAt(3), {c.ShapeAt(2)});
         }},
        {"group's group out of the list",   // found on the group's turn, never followed from the member
         [](TDeDUV& c) {
             MakeGroup(*c.ShapeAt(3), {c.ShapeAt(2)});
             TTestAccess::Parent(*c.ShapeAt(3)) = 99;
         }},
        {"link line out of the list", [](TDeDUV& c) { TTestAccess::LinkLines(*c.ShapeAt(2)) = {-1}; }},
        {"line end out of the list", [](TDeDUV& c) { TTestAccess::EndShape(Wire(c, "Wire1")) = c.ShapeCount(); }},
        {"line end below free", [](TDeDUV& c) { TTestAccess::StartShape(Wire(c, "Wire3")) = -2; }},
        {"wrong list position", [](TDeDUV& c) { TTestAccess::Index(*c.ShapeAt(3)) = 4; }},
        {"missing layer", [](TDeDUV& c) { TTestAccess::LayerId(*c.ShapeAt(3)) = 7; }},
        {"number given twice", [](TDeDUV& c) { TTestAccess::ShapeNo(*c.ShapeAt(3)) = c.ShapeAt(2)->ShapeNo(); }},
        {"number not given yet", [](TDeDUV& c) { TTestAccess::ShapeNo(*c.ShapeAt(3)) = c.NextShapeNo(); }},
        {"point not a number", [](TDeDUV& c) { c.ShapeAt(3)->EditPoints()[0].x = NAN; }},
        {"infinite angle", [](TDeDUV& c) { TTestAccess::Angle(*c.ShapeAt(3)) = INFINITY; }},
        {"invalid name", [](TDeDUV& c) { c.ShapeAt(3)->SetName("Fine"); }},   // patched below
        {"current layer unknown", [](TDeDUV& c) { TTestAccess::CurrentLayer(c) = 42; }},
    };
    for (const Case& c : cases) {
        TDeDUV spoiled;
        BuildDrawing(spoiled);
        c.spoil(spoiled);
        const bool patchedLater = std::string(c.what) == "invalid name";
        if (!patchedLater) {
            EXPECT_THROW(Saved(spoiled), EWriteError) << c.what;
        }
        Bytes data = dduv::testing::WithRecordsOf(Saved(source), spoiled);
        if (patchedLater) {
            auto it = std::search(data.begin(), data.end(), std::begin("Fine"), std::end("Fine") - 1);
            *it = '9';   // names must not start with a digit
            dduv::testing::Reseal(data);
        }
        ExpectRefused(data, c.what);
    }
}

// With several faults the first shape in list order is named, whichever kind of check finds it:
// a fault in a shape's own fields or one in its relations to others.
TEST_F(DrawingFiles, TheFirstFaultyShapeIsTheOneNamed) {
    struct Case {
        const char* what;
        std::function<void(TDeDUV&)> spoil;
        const char* named;
    };
    const Case cases[] = {
        {"members before a wrong position",
         [](TDeDUV& c) {
             TTestAccess::Children(*c.ShapeAt(0)).push_back(3);
             TTestAccess::Index(*c.ShapeAt(2)) = 7;
         },
         "shape 0 ("},
        {"a wrong position before members",
         [](TDeDUV& c) {
             TTestAccess::Index(*c.ShapeAt(2)) = 7;
             TTestAccess::Children(*c.ShapeAt(4)).push_back(3);
         },
         "shape 2 ("},
        {"a number not given before a group in a circle",
         [](TDeDUV& c) {
             TTestAccess::ShapeNo(*c.ShapeAt(1)) = c.NextShapeNo() + 5;
             MakeGroup(*c.ShapeAt(2), {c.ShapeAt(3)});
             MakeGroup(*c.ShapeAt(3), {c.ShapeAt(2)});
         },
         "shape 1 ("},
    };
    for (const Case& c : cases) {
        TDeDUV spoiled;
        BuildDrawing(spoiled);
        c.spoil(spoiled);
        const Bytes data = dduv::testing::WithRecordsOf(Saved(source), spoiled);
        TMemoryStream s = StreamOf(data);
        try {
            target.LoadFromStream(s);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EDrawingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST_F(DrawingFiles, SavingToAFileReplacesItWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("drawing.dduv").toStdString();
    target.SaveToFile(path);
    source.SaveToFile(path);   // over the old file
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"drawing.dduv"});   // nothing left aside
    TDeDUV loaded;
    loaded.LoadFromFile(path);
    ExpectSameDrawing(source, loaded);

    EXPECT_THROW(source.SaveToFile(dir.filePath("missing/drawing.dduv").toStdString()), EWriteError);
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath("nothing.dduv").toStdString()), EReadError);
    ExpectSameDrawing(source, loaded);
}

}  // namespace
