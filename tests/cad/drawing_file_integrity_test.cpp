// Drawing files keep every field of every shape, refuse any damaged byte with the position
// of the part it is in, still read the files of the previous container version, and open
// only regular files of a bounded size.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cad/drawing_file_layout.h"
#include "cad/sample_drawing.h"
#include "cad/control/DeDUV.h"
#include "cad/control/DrawingError.h"
#include "cad/shapes/MyElliArc.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "cad/shapes/MyRuleLine.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Stream.h"
#include "toolkit/SysUtils.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::BuildDrawing;
using dduv::testing::Get32;
using dduv::testing::LayoutOf;
using dduv::testing::Put32;
using dduv::testing::TFileLayout;

namespace {

constexpr auto Saved = dduv::testing::SavedDrawing;
constexpr auto Load = dduv::testing::LoadDrawing;

using Bytes = std::vector<std::uint8_t>;

// Bit by bit, independent of the program's own table-driven code.
std::uint32_t PlainCrc32(const std::uint8_t* p, size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The checksum of the entry starting at At made right again after a deliberate change, with
// a CRC-32 of the test's own.
void ResealEntry(Bytes& b, size_t At) {
    const size_t size = 4 + Get32(b, At);
    Put32(b, At + size, PlainCrc32(&b[At], size));
}

// The same drawing as the previous container version wrote it: version 1, no lengths, no
// checksums, each entry ending at its state byte.
Bytes AsVersion1(const Bytes& b) {
    const TFileLayout l = LayoutOf(b);
    Bytes v1(b.begin(), b.begin() + 12);
    Put32(v1, 8, 1);
    v1.insert(v1.end(), b.begin() + 16, b.begin() + static_cast<std::ptrdiff_t>(l.HeaderEnd));
    for (size_t i = 0; i < l.Entries.size(); ++i) {
        const size_t from = l.Entries[i] + 4;
        const std::string kind(b.begin() + static_cast<std::ptrdiff_t>(from + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(from + 4 + Get32(b, from)));
        const size_t extras = 8 + 12 + 1 + (kind == "TMyImage" ? 5 : 0);
        v1.insert(v1.end(), b.begin() + static_cast<std::ptrdiff_t>(from),
                  b.begin() + static_cast<std::ptrdiff_t>(l.EntryEnds[i] - extras));
    }
    v1.insert(v1.end(), b.begin() + static_cast<std::ptrdiff_t>(l.EndMark), b.end());
    return v1;
}

QImage Painted(TDeDUV& cad) {
    cad.ClearSelection();
    cad.Invalidate();
    cad.Update();
    return cad.Surface().Image().copy();
}

// ---------------------------------------------------------------- field by field

#define SAME(field) EXPECT_EQ(b.field, a.field) << #field
#define SAME_POINT(field)                         \
    do {                                          \
        EXPECT_EQ(b.field.x, a.field.x) << #field; \
        EXPECT_EQ(b.field.y, a.field.y) << #field; \
    } while (0)

void ExpectSamePoints(const TArrMyPoint& b, const TArrMyPoint& a, const char* what) {
    ASSERT_EQ(b.size(), a.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].x, a[i].x) << what << " " << i;
        EXPECT_EQ(b[i].y, a[i].y) << what << " " << i;
    }
}

void ExpectSameBitmap(const TBitmap& b, const TBitmap& a, const char* what) {
    EXPECT_EQ(b.Width(), a.Width()) << what;
    EXPECT_EQ(b.Height(), a.Height()) << what;
    EXPECT_EQ(b.PixelFormat(), a.PixelFormat()) << what;
    EXPECT_TRUE(b.Image() == a.Image()) << what;
    EXPECT_EQ(b.Transparent(), a.Transparent()) << what;
    EXPECT_EQ(b.TransparentMode(), a.TransparentMode()) << what;
    EXPECT_EQ(b.TransparentColor(), a.TransparentColor()) << what;
}

// Every field a shape of each kind holds, the gradient it renders included: the saved and
// the loaded shape must agree on all of them (the cursor of the last hit test aside).
void ExpectSameShape(TMyShape& b, TMyShape& a) {
    SCOPED_TRACE(a.Name() + " (" + a.ClassName() + ")");
    ASSERT_EQ(b.ClassName(), a.ClassName());
    EXPECT_EQ(b.Name(), a.Name());
    SAME(Angle());
    SAME(Caption());
    SAME(CaptionShow());
    SAME(ColorBegin());
    SAME(ColorEnd());
    SAME(GradientStyle());
    SAME(Info());
    SAME(IsFlipHorz());
    SAME(IsFlipVert());
    SAME(Locked());
    SAME(Tag());
    SAME(Visible());
    SAME(LinkLines());
    SAME(Children());
    SAME(LayerId());
    SAME(Parent());
    SAME(ShapeNo());
    SAME(Index());
    SAME_POINT(RotateCentre());
    SAME_POINT(InfoPos());
    ExpectSamePoints(b.Points(), a.Points(), "points");
    ExpectSamePoints(b.LinkPoints(), a.LinkPoints(), "link points");
    SAME(Pen().Color());
    SAME(Pen().Style());
    SAME(Pen().Width());
    SAME(Pen().Mode());
    SAME(Brush().Color());
    SAME(Brush().Style());
    EXPECT_EQ(b.Brush().Bitmap() != nullptr, a.Brush().Bitmap() != nullptr);
    const TFont& bf = b.Font();
    const TFont& af = a.Font();
    EXPECT_EQ(bf.Name(), af.Name());
    EXPECT_EQ(bf.Height(), af.Height());
    EXPECT_EQ(bf.Color(), af.Color());
    EXPECT_EQ(bf.Style(), af.Style());
    EXPECT_EQ(bf.Charset(), af.Charset());
    EXPECT_EQ(bf.Pitch(), af.Pitch());
    EXPECT_EQ(bf.PixelsPerInch(), af.PixelsPerInch());
    EXPECT_EQ(bf.Escapement(), af.Escapement());
    EXPECT_EQ(bf.Orientation(), af.Orientation());
    EXPECT_EQ(bf.Weight(), af.Weight());
    EXPECT_EQ(bf.Quality(), af.Quality());
    ASSERT_EQ(b.UserData().Count(), a.UserData().Count());
    for (int k = 0; k < a.UserData().Count(); ++k) {
        EXPECT_EQ(b.UserData().Data()[static_cast<size_t>(k)].Name, a.UserData().Data()[static_cast<size_t>(k)].Name);
        EXPECT_EQ(b.UserData().Data()[static_cast<size_t>(k)].Value, a.UserData().Data()[static_cast<size_t>(k)].Value);
    }
    ExpectSameBitmap(TTestAccess::GradientBitmap(b), TTestAccess::GradientBitmap(a), "gradient");
    if (auto* x = dynamic_cast<TMyLine*>(&a)) {
        auto& y = dynamic_cast<TMyLine&>(b);
        EXPECT_EQ(y.ArrowAngle(), x->ArrowAngle());
        EXPECT_EQ(y.ArrowLength(), x->ArrowLength());
        EXPECT_EQ(y.ArrowOffset(), x->ArrowOffset());
        EXPECT_EQ(y.ArrowStyle(), x->ArrowStyle());
    }
    if (auto* x = dynamic_cast<TMyRuleLine*>(&a)) {
        auto& y = dynamic_cast<TMyRuleLine&>(b);
        EXPECT_EQ(y.ShowUserInfo(), x->ShowUserInfo());
        EXPECT_EQ(y.TickStyle(), x->TickStyle());
        EXPECT_EQ(y.UserInfo(), x->UserInfo());
    }
    if (auto* x = dynamic_cast<TMyLinkLine*>(&a)) {
        auto& y = dynamic_cast<TMyLinkLine&>(b);
        EXPECT_EQ(y.StartShape(), x->StartShape());
        EXPECT_EQ(y.StartLink(), x->StartLink());
        EXPECT_EQ(y.EndShape(), x->EndShape());
        EXPECT_EQ(y.EndLink(), x->EndLink());
        EXPECT_EQ(y.LinkLineDrawStyle(), x->LinkLineDrawStyle());
        EXPECT_EQ(y.AutoRoute(), x->AutoRoute());
        EXPECT_EQ(y.HopRadius(), x->HopRadius());
    }
    if (auto* x = dynamic_cast<TMyLinkPoint*>(&a)) {
        EXPECT_EQ(dynamic_cast<TMyLinkPoint&>(b).Size(), x->Size());
    }
    if (auto* x = dynamic_cast<TMyElliArc*>(&a)) {
        auto& y = dynamic_cast<TMyElliArc&>(b);
        EXPECT_EQ(y.ArcMode(), x->ArcMode());
        EXPECT_EQ(y.ArcStyle(), x->ArcStyle());
    }
    if (auto* x = dynamic_cast<TMyText*>(&a)) {
        auto& y = dynamic_cast<TMyText&>(b);
        EXPECT_EQ(y.Lines().Text(), x->Lines().Text());
        EXPECT_EQ(y.HAlignment(), x->HAlignment());
        EXPECT_EQ(y.VAlignment(), x->VAlignment());
        EXPECT_EQ(y.IsBorder(), x->IsBorder());
        EXPECT_EQ(y.IsSolid(), x->IsSolid());
        EXPECT_EQ(y.WordWrap(), x->WordWrap());
    }
    if (auto* x = dynamic_cast<TMyImage*>(&a)) {
        auto& y = dynamic_cast<TMyImage&>(b);
        ExpectSameBitmap(y.Bitmap(), x->Bitmap(), "picture");
        EXPECT_EQ(y.Border(), x->Border());
        EXPECT_EQ(y.Brightness(), x->Brightness());
        EXPECT_EQ(y.Contrast(), x->Contrast());
        EXPECT_EQ(y.GrayScale(), x->GrayScale());
        EXPECT_EQ(y.Transparent(), x->Transparent());
    }
}

class DrawingIntegrity : public ::testing::Test {
protected:
    TDeDUV source;
    TDeDUV target;
    void SetUp() override {
        BuildDrawing(source);
        // Away from what a shape gets from its record alone: turned and flipped shapes with
        // gradients, a centre that is not the middle of the bounds, font parts the record
        // has no item for, a fixed see-through colour and adjustments beyond the setters.
        TMyShape* zig = source.FindShapeByName("Zig");
        zig->SetGradientStyle(gsLinearH);
        zig->SetIsFlipHorz(true);
        TMyShape* tri = source.FindShapeByName("Tri");
        tri->Brush().SetStyle(bsClear);
        tri->SetColorBegin(clRed);
        tri->SetGradientStyle(gsDiagonalLF);
        tri->SetIsFlipVert(true);
        tri->SetAngle(0.3f);
        tri->Font().SetWeight(600);
        tri->Font().SetEscapement(450);
        tri->Font().SetQuality(fqAntialiased);
        TTestAccess::RotateCentre(*source.FindShapeByName("Arc")) = {123.5f, 77.25f};
        auto* photo = static_cast<TMyImage*>(source.FindShapeByName("Photo"));
        TTestAccess::Picture(*photo).SetTransparentColor(0x3366CC);
        photo->SetTransparent(true);
        TTestAccess::Picture(*photo).SetTransparentColor(0x3366CC);
        TTestAccess::Brightness(*photo) = 300;   // what another writer's record may hold
        TTestAccess::Contrast(*photo) = -400;
        source.FindShapeByName("Ghost")->SetLocked(true);
        target.AddShapeByCode(&target, SpLine, "Mine", {{5, 5}, {50, 50}}, 0, "");
    }
};

TEST_F(DrawingIntegrity, EveryFieldOfEveryKindComesBack) {
    Load(target, Saved(source));
    ASSERT_EQ(target.ShapeCount(), source.ShapeCount());
    for (int i = 0; i < source.ShapeCount(); ++i) ExpectSameShape(*target.ShapeAt(i), *source.ShapeAt(i));
    EXPECT_EQ(Saved(target), Saved(source));
    EXPECT_TRUE(Painted(target) == Painted(source));   // the mirrored gradients and the picture's see-through colour
}

// Operations that use the rotation centre give the same shapes on the loaded drawing as on
// the one that was saved: flips and turns about the shape's own centre, and the handles'
// turning by the mouse.
TEST_F(DrawingIntegrity, LoadedShapesTurnAndFlipWhereTheSavedOnesDo) {
    Load(target, Saved(source));
    const std::function<void(TMyShape&)> operations[] = {
        [](TMyShape& s) { s.SetIsFlipHorz(true); },
        [](TMyShape& s) { s.SetIsFlipVert(true); },
        [](TMyShape& s) { s.SetAngle(0.7f); },
    };
    for (const char* name : {"Zig", "Arrow", "Tri", "Rule", "Note", "Photo", "Block"}) {
        for (const auto& op : operations) {
            TMyShape& a = *source.FindShapeByName(name);
            TMyShape& b = *target.FindShapeByName(name);
            op(a);
            op(b);
            SCOPED_TRACE(name);
            ExpectSamePoints(b.Points(), a.Points(), "points");
        }
    }
}

// A drawing of the previous container version loads as it was saved; only the rotation
// centres, which it does not hold, are the centres of the shapes' bounds.
TEST_F(DrawingIntegrity, VersionOneFilesStillLoad) {
    auto* photo = static_cast<TMyImage*>(source.FindShapeByName("Photo"));
    TTestAccess::Picture(*photo).SetTransparentMode(tmAuto);
    for (int i = 0; i < source.ShapeCount(); ++i) {
        TTestAccess::CentreRotation(*source.ShapeAt(i));
        TFont& f = source.ShapeAt(i)->Font();
        f.SetWeight(0);
        f.SetEscapement(0);
        f.SetQuality(fqDefault);
    }
    const Bytes v2 = Saved(source);
    const Bytes v1 = AsVersion1(v2);
    ASSERT_EQ(Get32(v1, 8), 1u);
    Load(target, v1);
    for (int i = 0; i < source.ShapeCount(); ++i) ExpectSameShape(*target.ShapeAt(i), *source.ShapeAt(i));
    EXPECT_EQ(Saved(target), v2);
}

// Every byte of a saved drawing changed, one at a time: each change is refused, with the
// position of the part it lies in, and the loaded drawing stays as it was; none loads as a
// different drawing.
TEST_F(DrawingIntegrity, AnyDamagedByteIsRefusedWithItsPartsPosition) {
    const Bytes good = Saved(source);
    const TFileLayout layout = LayoutOf(good);
    Load(target, Saved(target));   // as it was saved, so that what a failed load leaves can be compared cheaply
    const Bytes before = Saved(target);
    std::mt19937 random(20);
    int refused = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        Bytes bad = good;
        bad[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
        // The part the byte is in: the magic and version (0), the header with its checksum, an
        // entry with its checksum, or the end mark.
        std::int64_t part = 0;
        if (at >= 12 && at < layout.HeaderEnd + 4) part = 0;
        for (size_t i = 0; i < layout.Entries.size(); ++i)
            if (at >= layout.Entries[i] && at < layout.EntryEnds[i] + 4) {
                part = static_cast<std::int64_t>(layout.Entries[i]);
            }
        if (at >= layout.EndMark) part = static_cast<std::int64_t>(layout.EndMark);
        try {
            Load(target, bad);
            ADD_FAILURE() << "a change at byte " << at << " loaded";
        } catch (const EDrawingError& e) {
            ++refused;
            if (at >= 12) {
                EXPECT_EQ(e.Offset(), part) << "byte " << at << ": " << e.what();
            }
        }
        if (target.ShapeCount() != 1 || (at % 997 == 0 && Saved(target) != before))
            ADD_FAILURE() << "a refused change at byte " << at << " changed the drawing";
        if (HasFailure()) break;
    }
    EXPECT_EQ(refused, static_cast<int>(good.size()));
}

// The kept full text of a cut string must begin with that string and have its length: one
// that does not, or one that stands for no string of its record, is refused even when its
// checksum is right. (Beyond the cut, only the checksum can tell.)
TEST_F(DrawingIntegrity, KeptLongTextsMustAgreeWithTheirRecord) {
    const Bytes good = Saved(source);
    const TFileLayout layout = LayoutOf(good);
    const std::string& caption = dduv::testing::kLongCaption;
    const auto it = std::search(good.begin(), good.end(), caption.begin(), caption.end());
    ASSERT_NE(it, good.end());
    const auto textAt = static_cast<size_t>(it - good.begin());
    size_t entry = 0;
    while (entry + 1 < layout.Entries.size() && layout.Entries[entry + 1] < textAt) ++entry;
    const size_t entryAt = layout.Entries[entry];

    Bytes otherHead = good;
    otherHead[textAt + 3] = 'Z';     // within the 44 characters the record holds
    ResealEntry(otherHead, entryAt);
    Bytes noString = good;           // the ordinal of the kept text moved past the record's strings
    Put32(noString, textAt - 8, 4000);
    ResealEntry(noString, entryAt);
    for (const Bytes* bad : {&otherHead, &noString}) {
        EXPECT_THROW(Load(target, *bad), EDrawingError);
        EXPECT_EQ(target.ShapeCount(), 1);
    }
    Bytes resealed = good;
    ResealEntry(resealed, entryAt);
    ASSERT_EQ(resealed, good);   // the test's checksum is the file's
}

// ---------------------------------------------------------------- what LoadFromFile opens

// Runs Body in a child process that is killed after Seconds (a read that blocks or never
// ends); the child's exit code, or -1 when it was killed.
int InChild(const std::function<int()>& Body, unsigned Seconds) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(Seconds);
#if !defined(__SANITIZE_ADDRESS__)
        // A read without end stops at 2 GB (the address sanitizer has mapped far more already).
        const rlimit memory{rlim_t{1} << 31, rlim_t{1} << 31};
        setrlimit(RLIMIT_AS, &memory);
#endif
        _exit(Body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 when loading the file is refused with a read error that is not about the drawing's
// bytes (nothing was read), 1 when it loaded, 2 for any other outcome.
int RefusedBeforeReading(const std::string& FileName) {
    TDeDUV cad;
    try {
        cad.LoadFromFile(FileName);
        return 1;
    } catch (const EDrawingError&) {
        return 2;
    } catch (const EReadError&) {
        return cad.ShapeCount() == 0 ? 0 : 2;
    } catch (...) {
        return 2;
    }
}

TEST(DrawingFileSources, OnlyRegularFilesOfABoundedSizeAreRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = dir.filePath("pipe").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.filePath("big.dduv").toStdString();
    {
        // A sparse file one byte beyond the limit: nothing of it is on disk.
        const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, TDeDUV::kMaxDrawingFileSize + 1), 0);
        close(fd);
    }
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"a folder", dir.path().toStdString()},
        {"a pipe without a writer", fifo},
        {"a device without end", "/dev/zero"},
        {"a file beyond the size limit", big},
    };
    for (const Case& c : cases) EXPECT_EQ(InChild([&] { return RefusedBeforeReading(c.path); }, 20), 0) << c.what;

    // A drawing at the limit's side of it still loads.
    TDeDUV cad;
    BuildDrawing(cad);
    const std::string good = dir.filePath("good.dduv").toStdString();
    cad.SaveToFile(good);
    TDeDUV loaded;
    loaded.LoadFromFile(good);
    EXPECT_EQ(loaded.ShapeCount(), cad.ShapeCount());
}

// ---------------------------------------------------------------- files the control writes

// With the file size limited (as a full disk would), saving and the SVG and PDF exports say
// that they failed, and the files they were to replace keep their old bytes. The limit is
// set in a child process, so this process writes on unlimited.
TEST(FilesTheControlWrites, AWriteThatFailsKeepsTheOldFileAndSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDeDUV cad;
    BuildDrawing(cad);
    const std::string paths[] = {dir.filePath("plan.dduv").toStdString(), dir.filePath("plan.svg").toStdString(),
                                 dir.filePath("plan.pdf").toStdString()};
    // Fonts and the writers are set up here, before the child starts with one thread.
    ASSERT_TRUE(cad.ExportSVG(dir.filePath("warm.svg").toStdString(), false));
    ASSERT_TRUE(cad.ExportPDF(dir.filePath("warm.pdf").toStdString(), false));
    QFile::remove(dir.filePath("warm.svg"));
    QFile::remove(dir.filePath("warm.pdf"));
    const std::string old = "the old file";
    for (const std::string& path : paths) {
        TMemoryStream s;
        s.WriteBuffer(old.data(), static_cast<std::int64_t>(old.size()));
        s.SaveToFile(path);
    }
    const int said = InChild(
        [&] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{200, 200};
            setrlimit(RLIMIT_FSIZE, &limit);
            int failed = 0;
            try {
                cad.SaveToFile(paths[0]);
            } catch (const EWriteError& e) {
                if (std::string(e.what()).find(paths[0]) != std::string::npos) failed |= 1;
            }
            const TExportResult svg = cad.ExportSVG(paths[1], false);
            if (!svg.Ok && !svg.Message.empty()) failed |= 2;
            const TExportResult pdf = cad.ExportPDF(paths[2], false);
            if (!pdf.Ok && !pdf.Message.empty()) failed |= 4;
            return failed;
        },
        60);
    EXPECT_EQ(said, 7) << "1: save, 2: SVG, 4: PDF reported their failure";
    for (const std::string& path : paths) {
        TMemoryStream s;
        s.LoadFromFile(path);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size())), old) << path;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);   // nothing left beside them
}

// What a setter or an operation accepts, the loader accepts: after each of these the drawing
// either saves and loads again as it was, or the control refused the change (and says so by
// its result) or refuses to save with the reason.
TEST(SavedDrawingsLoadAgain, WhatTheControlAcceptsItCanOpenAgain) {
    struct Case {
        const char* what;
        std::function<void(TDeDUV&)> change;
        bool saveRefused;
    };
    const Case cases[] = {
        // The page's sides are limited in control pixels (not its area: the surface holds
        // only what is shown), so an A0 plan opens at zoom 16 and more.
        {"an A4 page at zoom 500", [](TDeDUV& c) { EXPECT_FALSE(c.SetZoom(500)); }, false},
        {"an A4 page at zoom 400", [](TDeDUV& c) { EXPECT_TRUE(c.SetZoom(400)); }, false},
        {"an A0 page at zoom 16", [](TDeDUV& c) { EXPECT_TRUE(c.SetPageStyle(A0)); EXPECT_TRUE(c.SetZoom(16)); }, false},
        {"an A0 page at zoom 200",
         [](TDeDUV& c) {
             EXPECT_TRUE(c.SetPageStyle(A0));
             EXPECT_FALSE(c.SetZoom(200));
             EXPECT_EQ(c.Zoom(), 1);
         },
         false},
        {"zoom 150, then an A0 page",
         [](TDeDUV& c) {
             EXPECT_TRUE(c.SetZoom(150));
             EXPECT_FALSE(c.SetPageStyle(A0));
             EXPECT_EQ(c.PageStyle(), A4);
             EXPECT_EQ(c.PageWidth(), 210u);
         },
         false},
        {"a page 4,000,000 mm wide",
         [](TDeDUV& c) {
             const int width = c.Width();
             EXPECT_FALSE(c.SetPageWidth(4000000));
             EXPECT_EQ(c.PageWidth(), 210u);
             EXPECT_EQ(c.Width(), width);
         },
         false},
        {"a page 4,000,000 mm high",
         [](TDeDUV& c) {
             const int height = c.Height();
             EXPECT_FALSE(c.SetPageHeight(4000000));
             EXPECT_EQ(c.PageHeight(), 297u);
             EXPECT_EQ(c.Height(), height);
         },
         false},
        {"a ratio that is not a number",
         [](TDeDUV& c) {
             EXPECT_FALSE(c.SetRatio(NAN));
             EXPECT_EQ(c.Ratio(), 1);
         },
         false},
        {"a shape added at zoom 1e-38",
         [](TDeDUV& c) {
             EXPECT_TRUE(c.SetZoom(1e-38));
             EXPECT_EQ(c.AddShapeByCode(&c, SpLine, "Far", {{10, 10}, {20, 20}}, 0, ""), -1);
         },
         false},
        {"a point that is not a number, written by a host", [](TDeDUV& c) { c.ShapeAt(0)->EditPoints()[1].x = NAN; }, true},
        {"a rotation centre out of range, written by a host", [](TDeDUV& c) { TTestAccess::RotateCentre(*c.ShapeAt(0)).y = INFINITY; }, true},
        {"a group that is not in the list, written by a host", [](TDeDUV& c) { TTestAccess::Parent(*c.ShapeAt(0)) = 7; }, true},
        {"a member without its group, written by a host", [](TDeDUV& c) { TTestAccess::Children(*c.ShapeAt(0)) = {0}; }, true},
        {"a current layer that is no layer, written by a host", [](TDeDUV& c) { TTestAccess::CurrentLayer(c) = 9; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDeDUV cad;
        cad.AddShapeByCode(&cad, SpRectangle, "Box", {{20, 20}, {120, 20}, {120, 80}, {20, 80}}, 0.25, "");
        c.change(cad);
        Bytes saved;
        try {
            saved = Saved(cad);
        } catch (const EWriteError& e) {
            EXPECT_TRUE(c.saveRefused) << e.what();
            EXPECT_NE(std::string(e.what()).find("cannot be saved"), std::string::npos) << e.what();
            continue;
        }
        EXPECT_FALSE(c.saveRefused);
        TDeDUV loaded;
        EXPECT_NO_THROW(Load(loaded, saved));
        EXPECT_EQ(Saved(loaded), saved);
        EXPECT_EQ(loaded.Width(), cad.Width());
    }
}

}  // namespace
