// Shape streams: the encodings (Ext10, the Str rule, the Bmp item, counts), the base
// record and each kind's extension in the current version, hand-written records of the
// older versions, and streams that end early or hold impossible values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyElliArc.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "cad/shapes/MyRectangle.h"
#include "cad/shapes/MyRuleLine.h"
#include "cad/shapes/MyText.h"
#include "cad/shapes/ShapeFactory.h"
#include "cad/shapes/StreamIO.h"
#include "cad/stream_fixtures.h"
#include "toolkit/Bitmap.h"
#include "toolkit/SysUtils.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::Bytes;
using dduv::testing::RecordWriter;
using dduv::testing::SampleGradientOffset;
using dduv::testing::SampleRecord;

namespace {

// Turns raw bytes into a stream that is ready to read. Writing leaves the position at the end, so
// without the rewind the first read would find nothing. An empty vector is not written at all,
// since its data() may be null.
TMemoryStream StreamOf(const Bytes& b) {
    TMemoryStream s;
    if (!b.empty()) s.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
    s.SetPosition(0);
    return s;
}

// Copies the whole stream from its memory and ignores the position, so it can be called straight
// after a save without rewinding.
Bytes BytesOf(TMemoryStream& s) { return Bytes(s.Memory(), s.Memory() + s.Size()); }

// Saves into a stream of its own, so the result holds this one shape's record and nothing before
// it. Tests compare these bytes with hand-written ones.
Bytes SavedBytes(TMyShape& shape) {
    TMemoryStream s;
    shape.SaveToStream(s);
    return BytesOf(s);
}

// ---------------------------------------------------------------- encodings

TEST(StreamEncodings, Ext10IsConvertedToSingle) {
    struct Case {
        long double value;
        float expected;
    };
    // The comparison below is exact. 0.1 and 1e-30 have no finite binary form, so they check the
    // rounding to single, while 1e300 lies far above the largest single (about 3.4e38) and must
    // come back as the largest finite value with its sign kept.
    const Case cases[] = {
        {0.0L, 0.0f},           {1.0L, 1.0f},   {-2.5L, -2.5f},       {12.5L, 12.5f},
        {7.25L, 7.25f},         {0.1L, 0.1f},   {1e-30L, 1e-30f},     {-123456.789L, -123456.789f},
        {1e300L, FLT_MAX},      {-1e300L, -FLT_MAX},                  // saturates
    };
    for (const Case& c : cases) {
        TMemoryStream s = StreamOf(RecordWriter().Ext10(c.value).Data);
        EXPECT_EQ(ReadExt10(s), c.expected) << static_cast<double>(c.value);
        // Eight bytes of significand and two of exponent and sign are consumed whatever the value
        // is, so the field after it is found even when the value saturates.
        EXPECT_EQ(s.Position(), 10);
    }
    // A stored infinity stays infinite; only finite values that are too large are brought back to
    // FLT_MAX.
    TMemoryStream inf = StreamOf(RecordWriter().Ext10(INFINITY).Data);
    EXPECT_TRUE(std::isinf(ReadExt10(inf)));
}

TEST(StreamEncodings, StrKeepsOnlyTheLowByteOfTheLengthInText) {
    // The lengths sit on both sides of the wrap at 256: 255 keeps all its text, 256 keeps none,
    // 300 keeps 44 characters and 600 keeps 88.
    for (int length : {0, 1, 255, 256, 300, 600}) {
        const std::string text(static_cast<size_t>(length), 'x');
        TMemoryStream s;
        WriteStr(s, text);
        ASSERT_EQ(s.Size(), 4 + length % 256) << length;
        std::int32_t stored;
        std::memcpy(&stored, s.Memory(), 4);
        // The prefix holds the full length although the text after it is cut, so 300 is stored in
        // front of 44 bytes.
        EXPECT_EQ(stored, length);
        s.SetPosition(0);
        // The reader has to reduce the length in the same way. If it took 300 literally, it would
        // run past the 44 bytes present and into the next field.
        EXPECT_EQ(ReadStr(s), text.substr(0, static_cast<size_t>(length % 256)));
    }
}

TEST(StreamEncodings, BmpItem) {
    // No bitmap and an empty one: eight zero bytes.
    TBitmap empty;
    // The casts give both elements one type, without which the braced list could not be deduced. A
    // null pointer and a bitmap without pixels must be written alike, because the format has only
    // one way to say "no picture".
    for (const TBitmap* b : {static_cast<const TBitmap*>(nullptr), static_cast<const TBitmap*>(&empty)}) {
        TMemoryStream s;
        WriteBitmap(s, b);
        EXPECT_EQ(BytesOf(s), Bytes(8, 0));
    }
    // A picture comes back pixel for pixel.
    TBitmap picture(3, 2);
    // Only the second row is marked, so that rows restored in the wrong order are noticed.
    picture.ScanLine(1)[3] = 0x12;
    TMemoryStream s;
    WriteBitmap(s, &picture);
    // A marker behind the picture: reading it back below proves that ReadBitmap consumed exactly
    // its own bytes, neither fewer nor more.
    WriteByte(s, 0xAB);
    s.SetPosition(0);
    std::unique_ptr<TBitmap> read;
    ReadBitmap(s, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Width(), 3);
    EXPECT_EQ(read->ScanLine(1)[3], 0x12);
    EXPECT_EQ(ReadByte(s), 0xAB);

    // A bad BMP is absent and reading goes on after its bytes; a size beyond the end consumes the rest.
    TMemoryStream junk = StreamOf(RecordWriter().I64(5).Raw({'B', 'X', 1, 2, 3}).U8(0xCD).Data);
    // The pointer still holds the 3 x 2 picture from above, so the check that follows also shows
    // that a failed read drops the earlier bitmap instead of leaving it in place.
    ReadBitmap(junk, read);
    EXPECT_FALSE(read);
    EXPECT_EQ(ReadByte(junk), 0xCD);
    // The size announces 1000 bytes but only three follow.
    TMemoryStream beyond = StreamOf(RecordWriter().I64(1000).Raw({'B', 'M', 1}).Data);
    ReadBitmap(beyond, read);
    EXPECT_FALSE(read);
    EXPECT_EQ(beyond.Position(), beyond.Size());
}

TEST(StreamEncodings, VersionTags) {
    EXPECT_EQ(StreamVersionOf("XP.2"), 2);
    EXPECT_EQ(StreamVersionOf("XP.9"), 9);
    EXPECT_EQ(StreamVersionOf("XP.a"), 10);
    // Near misses: other letter case, a digit or letter just outside the range, and white space
    // around a valid tag. The exact comparison refuses them all.
    for (const char* other : {"XP.A", "xp.a", "XP.1", "XP.b", " XP.a", "XP.a\n", ""})
        EXPECT_EQ(StreamVersionOf(other), kStreamVersionUnknown) << other;
    // Trimming removes blanks, tabs and line ends only; the next check shows that the letter case
    // still counts.
    EXPECT_EQ(TrimmedStreamVersionOf(" \tXP.7\r\n"), 7);
    EXPECT_EQ(TrimmedStreamVersionOf("XP.A"), kStreamVersionUnknown);
    EXPECT_EQ(TrimmedStreamVersionOf("  "), kStreamVersionUnknown);
}

// Every length around the block sizes of the fast path (64-byte steps, 16-byte tails, the
// bytes after them), at odd addresses, and a checksum continued over two calls, against a
// bit-by-bit CRC-32 of the test's own.
TEST(StreamEncodings, Crc32MatchesTheBitwiseDefinition) {
    // The reflected form of CRC-32, one bit at a time. The term 0u - (crc & 1u) is all ones when
    // the low bit is set and zero otherwise, so the polynomial is mixed in only for a set bit,
    // without a branch.
    auto bitwise = [](const std::uint8_t* p, size_t n) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            crc ^= p[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // 700 bytes leave room for the longest case, 641 bytes starting at offset 3.
    std::vector<std::uint8_t> data(700);
    std::uint32_t x = 12345;
    // A fixed linear congruential sequence, so a failure repeats with the same data. The cast
    // keeps bits 23 to 30 of each state, as the low bits of such a generator have short periods.
    for (auto& b : data) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 23);
    // The well-known check value of CRC-32. It does not depend on the lambda above, so a mistake
    // shared by both calculations would still show here.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    for (size_t n : {0, 1, 15, 16, 63, 64, 65, 79, 80, 127, 128, 129, 200, 263, 512, 641})
        for (size_t from : {0, 1, 3}) {
            EXPECT_EQ(Crc32(&data[from], n), bitwise(&data[from], n)) << n << " from " << from;
            // The split is uneven, so the second call usually starts off the block boundaries: 64
            // bytes become 21 and 43. For lengths 0 and 1 the first part is empty, and its
            // checksum must then continue like a fresh start.
            const size_t half = n / 3;
            EXPECT_EQ(Crc32(&data[from + half], n - half, Crc32(&data[from], half)), bitwise(&data[from], n)) << n;
        }
}

TEST(StreamEncodings, CountsMustFitTheStream) {
    // 1000 list positions need 4000 bytes; a negative count is never valid.
    for (std::int32_t count : {1000, -1, INT32_MAX}) {
        // Eight bytes follow the count, room for two positions of four bytes. INT32_MAX is the
        // overflow case: four times that value wraps to -4 in 32 bits, which a check done in that
        // width would let through.
        TMemoryStream s = StreamOf(RecordWriter().I32(count).I32(1).I32(2).Data);
        TMyShapeNo list;
        EXPECT_THROW(ReadIndexList(s, list), EReadError) << count;
        // The count is refused before the list grows, so the caller is not left with a list of
        // made-up entries.
        EXPECT_TRUE(list.empty());
    }
}

// ---------------------------------------------------------------- shape records

class ShapeRecords : public ::testing::Test {
protected:
    // Holds the version tag that shapes consult while loading. The tag belongs to the control and
    // not to the stream, so a test that calls LoadFromStream directly must set ReadVersion first.
    TDeDUV cad;

    std::unique_ptr<TMyShape> Make(const std::string& className) {
        auto s = cad.CreateShapeByClassName(className, &cad);
        EXPECT_TRUE(s) << className;
        return s;
    }
    // Reads a record that is expected to be valid. The position check makes every caller test the
    // record's length too: a field skipped or read in the wrong width leaves the stream short of
    // its end, even if the values happen to look right. Tests that expect an exception call
    // LoadFromStream themselves.
    void Load(TMyShape& shape, const Bytes& bytes, const std::string& tag) {
        TTestAccess::ReadVersion(cad) = tag;
        TMemoryStream s = StreamOf(bytes);
        shape.LoadFromStream(s);
        EXPECT_EQ(s.Position(), s.Size()) << "record not read to its end with " << tag;
    }
};

// The values of dduv::SampleRecord, as a shape holds them after reading it in Version.
void ExpectSampleValues(TMyShape& s, int version) {
    const bool known = version != kStreamVersionUnknown;
    EXPECT_EQ(s.Name(), "Rect1");
    EXPECT_EQ(s.ShapeNo(), 7);
    EXPECT_EQ(s.Index(), 3);
    EXPECT_EQ(s.LayerId(), 2);
    EXPECT_EQ(s.Parent(), 5);
    EXPECT_EQ(s.Children(), (TMyShapeNo{1, 2}));
    EXPECT_EQ(s.LinkLines(), (TMyShapeNo{4}));
    // Version 2 and unknown tags store the point counts but no coordinates. The shape therefore
    // still gets four points and one link point, each with default values, instead of empty lists.
    const bool pointsStored = version >= 3;
    const TArrMyPoint corners{{12.5f, 7.25f}, {100, 7.25f}, {100, 50}, {12.5f, 50}};
    EXPECT_EQ(s.Points(), pointsStored ? corners : TArrMyPoint(4));
    EXPECT_EQ(s.LinkPoints(), pointsStored ? TArrMyPoint({{56.25f, 7.25f}}) : TArrMyPoint(1));
    // The Info position has a different boundary from the points: version 2 already stores it, and
    // only an unknown tag leaves it out.
    EXPECT_EQ(s.InfoPos(), known ? TMyPoint({56.25f, 60}) : TMyPoint());
    EXPECT_EQ(s.Tag(), version >= 3 ? 42 : 0);
    EXPECT_FLOAT_EQ(s.Angle(), version >= 3 ? 0.5f : 0);
    EXPECT_EQ(s.Brush().Bitmap(), nullptr);
    EXPECT_EQ(s.Brush().Color(), 0x123456);
    EXPECT_EQ(s.Brush().Style(), bsCross);
    EXPECT_EQ(s.Caption(), "A caption");
    EXPECT_EQ(s.ColorBegin(), 0x0000FF);
    EXPECT_EQ(s.ColorEnd(), 0x00FF00);
    EXPECT_EQ(s.Font().Name(), "Courier");
    EXPECT_EQ(s.Font().Charset(), 0);
    EXPECT_EQ(s.Font().Color(), 0x111111);
    EXPECT_EQ(s.Font().Size(), 12);   // the size is set after the height
    EXPECT_EQ(s.Font().Pitch(), fpFixed);
    EXPECT_EQ(s.Font().Style(), fsBold | fsUnderline);
    EXPECT_EQ(s.GradientStyle(), gsLinearH);
    EXPECT_EQ(s.Info(), "Info text");
    EXPECT_EQ(s.Pen().Color(), 0x222222);
    EXPECT_EQ(s.Pen().Mode(), pmXor);
    EXPECT_EQ(s.Pen().Style(), psDot);
    EXPECT_EQ(s.Pen().Width(), 3);
    if (version >= 8) {
        // Stops this helper before entry 1 is indexed if the list is too short; the calling test
        // goes on.
        ASSERT_EQ(s.UserData().Count(), 2);
        EXPECT_EQ(s.UserData().Data()[1].Name, "owner");
        EXPECT_EQ(s.UserData().Data()[1].Value, "me");
    } else {
        EXPECT_EQ(s.UserData().Count(), 0);
    }
    // From version 9 on the record ends with the bytes 1, 0, 0 for the horizontal flip, the
    // vertical flip and visibility. The first and last differ from a new shape's values, so a
    // reader that skipped them would be noticed. Older records leave the shape unflipped and
    // visible.
    EXPECT_EQ(s.IsFlipHorz(), version >= 9);
    EXPECT_FALSE(s.IsFlipVert());
    EXPECT_EQ(s.Visible(), version < 9);
}

TEST_F(ShapeRecords, WritesTheCurrentVersionByteForByte) {
    auto rect = Make("TMyRectangle");
    Load(*rect, SampleRecord(kStreamVersionCurrent), "XP.a");
    // Both directions are held against hand-written bytes, so an error made alike in the reader
    // and the writer cannot cancel itself out, as it could in a plain round trip.
    EXPECT_EQ(SavedBytes(*rect), SampleRecord(kStreamVersionCurrent));
}

TEST_F(ShapeRecords, ReadsEveryVersionIntoTheRightValues) {
    struct Case {
        const char* tag;
        int version;
    };
    // The tag steers the reader and the number picks the layout the fixture writes, so the two
    // columns must agree. The last entry stands for any tag outside the known set.
    const Case cases[] = {{"XP.2", 2}, {"XP.3", 3}, {"XP.4", 4}, {"XP.5", 5}, {"XP.6", 6}, {"XP.7", 7},
                          {"XP.8", 8}, {"XP.9", 9}, {"XP.a", 10}, {"XP.z", kStreamVersionUnknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A new shape for each version, because the expectations for fields missing from old
        // layouts are the defaults of an untouched shape.
        auto rect = Make("TMyRectangle");
        Load(*rect, SampleRecord(c.version), c.tag);
        ExpectSampleValues(*rect, c.version);
    }
}

TEST_F(ShapeRecords, PointsTakeEightBytesNowAndTwentyInExt10Versions) {
    // Subtracting two records that differ by one point leaves the cost of that point: two singles
    // make 8 bytes, two Ext10 values make 20.
    auto sizeWithPoints = [](int version, int points) {
        return SampleRecord(version, points).size();
    };
    EXPECT_EQ(sizeWithPoints(10, 1) - sizeWithPoints(10, 0), 8u);
    EXPECT_EQ(sizeWithPoints(4, 1) - sizeWithPoints(4, 0), 20u);
    auto line = Make("TMyLine");
    *line->EditPoints() = {{12.5f, 7.25f}};
    // The same measurement on the library's own writer, with one point and then none on the same
    // line.
    const size_t one = SavedBytes(*line).size();
    line->EditPoints()->clear();
    EXPECT_EQ(one - SavedBytes(*line).size(), 8u);
}

TEST_F(ShapeRecords, RectangleRoundTripsEveryStoredField) {
    auto a = Make("TMyRectangle");
    Load(*a, SampleRecord(kStreamVersionCurrent), "XP.a");
    // Locked and CaptionShow are moved away from their defaults although the record has no place
    // for them. If b took them over, the last two checks would fail.
    a->SetLocked(true);
    a->SetCaptionShow(false);
    a->SetVisible(true);
    TTestAccess::IsFlipVert(*a) = true;
    a->Font().SetHeight(-19);
    a->UserData().Add("added", "later");

    auto b = Make("TMyRectangle");
    TMemoryStream s;
    a->SaveToStream(s);
    s.SetPosition(0);
    TTestAccess::ReadVersion(cad) = "XP.a";
    b->LoadFromStream(s);
    // Equal bytes alone would miss a field that the writer leaves out, because it would be absent
    // from both sides. The checks that follow therefore look at some of the values directly.
    EXPECT_EQ(SavedBytes(*b), SavedBytes(*a));
    EXPECT_EQ(b->Points(), a->Points());
    EXPECT_TRUE(b->Visible());
    EXPECT_TRUE(b->IsFlipVert());
    // Index 2 is the entry added above, behind the two that came with the sample record.
    EXPECT_EQ(b->UserData().Data()[2].Value, "later");
    EXPECT_FALSE(b->Locked());        // not stored: as for a new shape
    EXPECT_TRUE(b->CaptionShow());
}

TEST_F(ShapeRecords, GradientIsRenderedRightAfterItsStyleIsRead) {
    auto a = Make("TMyEllipse");
    // The bitmap is sized before loading so that there are pixels to fill when the gradient byte
    // is read. Both colours precede that byte in the record, so they are known by then. The test
    // never draws the shape, which leaves loading as the only step that can have filled it.
    TTestAccess::GradientBitmap(*a).SetSize(8, 8);
    Load(*a, SampleRecord(kStreamVersionCurrent), "XP.a");
    // gsLinearH from blue to green: the left column is the first colour, not white.
    EXPECT_NE(TTestAccess::GradientBitmap(*a).ScanLine(0)[0], 0xFF);
}

TEST_F(ShapeRecords, LineFamilyAppendsItsArrowSettings) {
    for (const char* kind : {"TMyLine", "TMyPolyLine", "TMyPolygon"}) {
        SCOPED_TRACE(kind);
        Bytes record = SampleRecord(kStreamVersionCurrent);
        // Seven bytes follow the base record: an Int32 angle, then one byte each for length,
        // offset and style.
        const Bytes arrow = RecordWriter().I32(25).U8(40).U8(3).U8(ADouble).Data;
        record.insert(record.end(), arrow.begin(), arrow.end());
        auto line = Make(kind);
        Load(*line, record, "XP.a");
        // The cast relies on all three kinds deriving from TMyLine.
        auto& l = static_cast<TMyLine&>(*line);
        EXPECT_EQ(l.ArrowAngle(), 25);
        EXPECT_EQ(l.ArrowLength(), 40);
        EXPECT_EQ(l.ArrowOffset(), 3);
        EXPECT_EQ(l.ArrowStyle(), ADouble);
        EXPECT_EQ(SavedBytes(*line), record);
    }
}

TEST_F(ShapeRecords, StreamEndingEarlyRaisesTheReadError) {
    const Bytes record = SampleRecord(kStreamVersionCurrent);
    // The cuts fall in different places: before the first byte, inside the length of the name,
    // inside the count of link lines, halfway, and just before the final byte. For 40, the name
    // takes 9 bytes, four numbers 16 and the member list 12, so the count starts at 37 and only
    // three of its four bytes are left.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{40}, record.size() / 2, record.size() - 1}) {
        auto rect = Make("TMyRectangle");
        TTestAccess::ReadVersion(cad) = "XP.a";
        TMemoryStream s = StreamOf(Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_THROW(rect->LoadFromStream(s), EReadError) << cut;
    }
}

TEST_F(ShapeRecords, OrdinalsOutsideTheirEnumerationAreRefused) {
    Bytes record = SampleRecord(kStreamVersionCurrent);
    // The offset is worked out for version 10 and fits only a record of that version, since older
    // layouts store other widths before this byte.
    record[SampleGradientOffset()] = 24;   // one past gsNone
    auto rect = Make("TMyRectangle");
    TTestAccess::ReadVersion(cad) = "XP.a";
    TMemoryStream s = StreamOf(record);
    EXPECT_THROW(rect->LoadFromStream(s), EReadError);
}

// ---------------------------------------------------------------- every kind

// Each kind reads its base record and its own items, and writes back the very same bytes.
TEST_F(ShapeRecords, EveryKindWritesBackWhatItRead) {
    struct Case {
        const char* kind;
        Bytes extension;
    };
    const Bytes arrow = RecordWriter().I32(25).U8(40).U8(3).U8(ADouble).Data;
    // Joins two byte runs in stream order. Nested calls build the kinds that extend a line, whose
    // arrow settings come between the base record and their own items.
    auto after = [](const Bytes& head, const Bytes& tail) {
        Bytes b = head;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    const Case cases[] = {
        {"TMyRectangle", {}},
        {"TMyEllipse", {}},
        {"TMyPolyBezier", {}},
        {"TMyLine", arrow},
        {"TMyPolyLine", arrow},
        {"TMyPolygon", arrow},
        {"TMyRuleLine", after(arrow, RecordWriter().U8(1).U8(tsNone).Str("user text").Data)},
        {"TMyElliArc", RecordWriter().U8(amEllipse).U8(asSector).Data},
        {"TMyText", RecordWriter().U8(1).U8(0).I32(2).Str("first").Str("second").U8(vaBottom).U8(taLeftJustify).U8(0).Data},
        {"TMyImage", RecordWriter().I64(0).U8(1).U8(1).U8(1).I32(-20).I32(35).Data},
        {"TMyGroup", {}},
        {"TMyCombine", {}},
        {"TMyLinkPoint", RecordWriter().U8(12).Data},
        {"TMyLineLinkLine", RecordWriter().U8(200).Data},
        {"TMyLinkLine", after(arrow, RecordWriter().I32(6).I32(1).I32(-1).I32(-1).U8(lldsFree).Data)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Bytes record = after(SampleRecord(kStreamVersionCurrent), c.extension);
        auto shape = Make(c.kind);
        Load(*shape, record, "XP.a");
        // Load has already checked that the whole record was consumed, so a difference here points
        // to the writer or to a value stored in the wrong member.
        EXPECT_EQ(SavedBytes(*shape), record);
    }
    // Every kind a stream may name has its case above.
    std::set<std::string> covered;
    for (const Case& c : cases) covered.insert(c.kind);
    // A kind added to ShapeKinds fails here until it gets a case above. The size check after the
    // loop covers the opposite direction, a case for a kind that is not in the list.
    for (const TShapeKind& k : ShapeKinds()) EXPECT_EQ(covered.count(k.ClassName), 1u) << k.ClassName;
    EXPECT_EQ(covered.size(), ShapeKinds().size());
}

// The one list of kinds: each name once, its maker and making by name give that class, and
// every drawing tool makes a kind that streams can name.
TEST_F(ShapeRecords, TheListOfKindsServesTheToolsAndTheStreams) {
    std::set<std::string> names;
    for (const TShapeKind& k : ShapeKinds()) {
        SCOPED_TRACE(k.ClassName);
        // insert reports false for a name already present, which is how a duplicate is found.
        EXPECT_TRUE(names.insert(k.ClassName).second);
        EXPECT_EQ(k.Make(&cad)->ClassName(), k.ClassName);
        EXPECT_EQ(Make(k.ClassName)->ClassName(), k.ClassName);
    }
    // The base class is not in the list, so asking for it by name gives null instead of a shape.
    EXPECT_EQ(cad.CreateShapeByClassName("TMyShape", &cad), nullptr);
    int made = 0;
    // Walks the tools by their numeric values, so both ends of the range matter when the
    // enumeration changes. Tools that make no shape return null and are passed over.
    for (int t = SpLinkLine; t <= SpPolylinePolygonPointAdding; ++t) {
        auto s = cad.CreateShapeForTool(static_cast<TDrawTool>(t));
        if (!s) continue;
        ++made;
        EXPECT_EQ(names.count(s->ClassName()), 1u) << s->ClassName();
    }
    // The loop skips null results silently, so without this total a tool that stopped making its
    // shape would go unnoticed.
    EXPECT_EQ(made, 13);   // every tool that draws a shape
}

TEST_F(ShapeRecords, TextLinesAlignmentsAndWrapOnlyInTheCurrentVersion) {
    // The border and solid bytes are all that "XP.9" stores for a text box. The current version
    // appends the items in rest: the lines, both alignments and the wrap flag.
    const Bytes flags = RecordWriter().U8(1).U8(0).Data;
    const Bytes rest = RecordWriter().I32(1).Str("line").U8(vaTop).U8(taRightJustify).U8(0).Data;
    Bytes xp9 = SampleRecord(9);
    xp9.insert(xp9.end(), flags.begin(), flags.end());
    auto text = Make("TMyText");
    Load(*text, xp9, "XP.9");
    auto& t = static_cast<TMyText&>(*text);
    EXPECT_TRUE(t.IsBorder());
    EXPECT_FALSE(t.IsSolid());
    // With nothing stored for them, the lines stay empty and the alignment keeps the value of a
    // new text box.
    EXPECT_EQ(t.Lines().Count(), 0);
    EXPECT_EQ(t.VAlignment(), vaMiddle);

    Bytes xpa = SampleRecord(10);
    xpa.insert(xpa.end(), flags.begin(), flags.end());
    xpa.insert(xpa.end(), rest.begin(), rest.end());
    // The same shape is loaded a second time with a line already in it, to show that reading does
    // not clear the list first.
    t.Lines().Add("kept");
    Load(t, xpa, "XP.a");
    ASSERT_EQ(t.Lines().Count(), 2);   // added to the lines it had
    EXPECT_EQ(t.Lines().Get(1), "line");
    EXPECT_EQ(t.VAlignment(), vaTop);
    EXPECT_EQ(t.HAlignment(), taRightJustify);
    EXPECT_FALSE(t.WordWrap());
}

TEST_F(ShapeRecords, ImageBorderFromXP7AndAdjustmentsFromXP9) {
    TBitmap picture(2, 2);
    TMemoryStream bmp;
    // The picture item comes from the library's own writer; its format is checked separately in
    // the BmpItem test.
    WriteBitmap(bmp, &picture);
    const Bytes pictureItem(bmp.Memory(), bmp.Memory() + bmp.Size());
    struct Case {
        const char* tag;
        bool border, adjustments;
    };
    // One version on each side of both boundaries. After the picture item come 1 byte for "XP.6",
    // 2 for "XP.7" and 11 for "XP.9", the last being 2 flags and then 1 + 4 + 4 bytes of
    // adjustments.
    for (const Case& c : {Case{"XP.6", false, false}, Case{"XP.7", true, false}, Case{"XP.9", true, true}}) {
        SCOPED_TRACE(c.tag);
        Bytes record = SampleRecord(StreamVersionOf(c.tag));
        record.insert(record.end(), pictureItem.begin(), pictureItem.end());
        record.push_back(1);                       // Transparent
        if (c.border) record.push_back(1);         // Border
        if (c.adjustments) {
            const Bytes a = RecordWriter().U8(1).I32(-20).I32(35).Data;
            record.insert(record.end(), a.begin(), a.end());
        }
        auto image = Make("TMyImage");
        Load(*image, record, c.tag);
        auto& i = static_cast<TMyImage&>(*image);
        EXPECT_EQ(i.Bitmap().Width(), 2);
        EXPECT_TRUE(i.Transparent());
        // The flag must also reach the bitmap itself, not just the shape that owns it.
        EXPECT_TRUE(i.Bitmap().Transparent());
        EXPECT_EQ(i.Border(), c.border);
        EXPECT_EQ(i.Brightness(), c.adjustments ? -20 : 0);
    }
}

// ---------------------------------------------------------------- connectors

TEST_F(ShapeRecords, LinkLineWritesItsEndBeforeItsStart) {
    auto line = Make("TMyLinkLine");
    auto& l = static_cast<TMyLinkLine&>(*line);
    // Four different numbers, so that any exchange of start and end, or of shape and link, changes
    // the bytes.
    TTestAccess::StartShape(l) = 3;
    TTestAccess::StartLink(l) = 1;
    TTestAccess::EndShape(l) = 8;
    TTestAccess::EndLink(l) = 2;
    // Set away from its default so that the check on the shape read back can tell "not stored"
    // from "stored as true".
    l.SetAutoRoute(false);
    const Bytes bytes = SavedBytes(l);
    // Four Int32 values and the style byte make 17 bytes, and they are the last items of the
    // record.
    const Bytes tail(bytes.end() - 17, bytes.end());
    EXPECT_EQ(tail, RecordWriter().I32(8).I32(2).I32(3).I32(1).U8(lldsHV).Data);

    auto back = Make("TMyLinkLine");
    Load(*back, bytes, "XP.a");
    auto& b = static_cast<TMyLinkLine&>(*back);
    EXPECT_EQ(b.EndShape(), 8);
    EXPECT_EQ(b.EndLink(), 2);
    EXPECT_EQ(b.StartShape(), 3);
    EXPECT_EQ(b.StartLink(), 1);
    EXPECT_TRUE(b.AutoRoute());   // not stored: as for a new link line
    EXPECT_EQ(SavedBytes(b), bytes);
}

// The style byte exists from "XP.5" on. The link line trims the tag before it compares it;
// the base record compares it exactly, so a padded tag reads a base record of no known version.
TEST_F(ShapeRecords, LinkLineStyleIsReadFromXP5OnTagsTrimmed) {
    for (const char* tag : {"XP.2", "XP.4", "XP.5", " XP.9\t", "XP.a", "XP.?"}) {
        SCOPED_TRACE(tag);
        // The two parsers are used on purpose for different parts of the record. For " XP.9\t" the
        // trimmed version is 9, so a style byte is appended, while StreamVersionOf gives the
        // unknown version and the base record is written in that layout.
        const int version = TrimmedStreamVersionOf(tag);
        // "XP.?" gives the unknown version, which lies outside the range, so it has no style byte,
        // just like "XP.2" and "XP.4".
        const bool styled = VersionIn(version, 5, kStreamVersionCurrent);
        Bytes record = SampleRecord(StreamVersionOf(tag));
        const Bytes tail = RecordWriter().I32(25).U8(40).U8(3).U8(ADouble).I32(4).I32(1).I32(2).I32(0).Data;
        record.insert(record.end(), tail.begin(), tail.end());
        if (styled) record.push_back(lldsFree);
        auto line = Make("TMyLinkLine");
        Load(*line, record, tag);
        auto& l = static_cast<TMyLinkLine&>(*line);
        // Without a stored style the line keeps the one it was made with.
        EXPECT_EQ(l.LinkLineDrawStyle(), styled ? lldsFree : lldsHV);
        EXPECT_EQ(l.EndShape(), 4);
        EXPECT_EQ(l.StartShape(), 2);
        EXPECT_EQ(l.StartLink(), 0);
        EXPECT_EQ(l.ArrowStyle(), ADouble);
    }
    // A style that is not one of the two is refused like any other ordinal.
    Bytes bad = SampleRecord(kStreamVersionCurrent);
    // All items before the final byte are acceptable, so only the style value 2 can cause the
    // error.
    const Bytes tail = RecordWriter().I32(25).U8(40).U8(3).U8(ADouble).I32(-1).I32(-1).I32(-1).I32(-1).U8(2).Data;
    bad.insert(bad.end(), tail.begin(), tail.end());
    auto line = Make("TMyLinkLine");
    TTestAccess::ReadVersion(cad) = "XP.a";
    TMemoryStream s = StreamOf(bad);
    EXPECT_THROW(line->LoadFromStream(s), EReadError);
}

}  // namespace
