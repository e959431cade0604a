// Bitmaps: scan-line byte order, resizing, transparency, and the BMP form in a stream,
// including damaged data.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstring>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Stream.h"
#include "toolkit/SysUtils.h"

namespace dduv {
namespace {

void PaintPattern(TBitmap& B) {
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) B.Canvas().SetPixel(x, y, RGB(10 * x + 1, 20 * y + 2, x + y + 3));
}

std::vector<std::uint8_t> Saved(const TBitmap& B) {
    TMemoryStream s;
    B.SaveToStream(s);
    return s.Data();
}

std::uint32_t U32At(const std::vector<std::uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

TEST(Bitmap, ScanLinesHoldBlueGreenRed) {
    TBitmap b24(3, 2, pf24bit);
    b24.Canvas().SetPixel(1, 1, RGB(10, 20, 30));
    const std::uint8_t* row = b24.ScanLine(1);
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
    EXPECT_EQ(row[0], 255);   // new area is white

    TBitmap b32(3, 2, pf32bit);
    b32.ScanLine(0)[4] = 30;   // pixel 1: blue
    b32.ScanLine(0)[5] = 20;
    b32.ScanLine(0)[6] = 10;
    EXPECT_EQ(b32.Canvas().Pixel(1, 0), RGB(10, 20, 30));
    EXPECT_THROW(b32.ScanLine(2), EInvalidOperation);
}

TEST(Bitmap, ResizingKeepsPixelsAndWhitensTheNewArea) {
    TBitmap b;
    b.SetWidth(4);   // still empty, but the width is kept for the height to come
    EXPECT_TRUE(b.Empty());
    b.SetHeight(3);
    ASSERT_FALSE(b.Empty());
    b.Canvas().Brush().SetColor(clRed);
    b.Canvas().FillRect(Rect(0, 0, 4, 3));
    b.SetSize(6, 5);
    EXPECT_EQ(b.Canvas().Pixel(3, 2), clRed);
    EXPECT_EQ(b.Canvas().Pixel(4, 2), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(3, 4), clWhite);
    // The canvas keeps drawing after the image behind it changed.
    b.Canvas().FillRect(Rect(5, 4, 6, 5));
    EXPECT_EQ(b.Canvas().Pixel(5, 4), clRed);
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(b.Canvas().Pixel(5, 4), clRed);
    b.Canvas().Brush().SetColor(clBlue);
    b.Canvas().FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(b.Canvas().Pixel(0, 0), clBlue);
}

TEST(Bitmap, AutomaticTransparentColourIsTheBottomLeftPixel) {
    TBitmap b(4, 4);
    b.Canvas().SetPixel(0, 3, clTeal);
    EXPECT_EQ(b.TransparentColor(), clTeal);
    b.SetTransparentColor(clRed);
    EXPECT_EQ(b.TransparentMode(), tmFixed);
    EXPECT_EQ(b.TransparentColor(), clRed);

    TBitmap copy;
    copy.Assign(b);
    EXPECT_EQ(copy.TransparentColor(), clRed);
    b.Canvas().SetPixel(1, 1, clBlack);   // a deep copy: the copy keeps its white
    EXPECT_EQ(copy.Canvas().Pixel(1, 1), clWhite);
}

TEST(BitmapStream, TrueColourBmpRoundTripsByteForByte) {
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap original(5, 3, format);   // odd width: 24-bit rows need padding
        PaintPattern(original);
        const std::vector<std::uint8_t> bytes = Saved(original);
        const int bits = format == pf24bit ? 24 : 32;
        const size_t rowSize = format == pf24bit ? 16 : 20;
        ASSERT_EQ(bytes.size(), 54 + 3 * rowSize);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(U32At(bytes, 2), bytes.size());
        EXPECT_EQ(U32At(bytes, 10), 54u);
        EXPECT_EQ(bytes[28], bits);
        // Rows bottom-up: the file's first row is the bitmap's last.
        EXPECT_EQ(std::memcmp(&bytes[54], original.ScanLine(2), 3), 0);

        TMemoryStream in;
        in.Data() = bytes;
        TBitmap loaded;
        loaded.LoadFromStream(in);
        EXPECT_EQ(loaded.PixelFormat(), format);
        ASSERT_EQ(loaded.Width(), 5);
        ASSERT_EQ(loaded.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(loaded.Canvas().Pixel(x, y), original.Canvas().Pixel(x, y));
        EXPECT_EQ(Saved(loaded), bytes);
    }
}

TEST(BitmapStream, ReadsOneBmpFromTheMiddleOfAStream) {
    TBitmap original(2, 2);
    PaintPattern(original);
    TMemoryStream s;
    const std::uint32_t before = 0xCAFEF00D, after = 0x12345678;
    s.WriteBuffer(&before, 4);
    original.SaveToStream(s);
    const std::int64_t end = s.Position();
    s.WriteBuffer(&after, 4);
    s.SetPosition(4);
    TBitmap loaded;
    loaded.LoadFromStream(s);
    EXPECT_EQ(s.Position(), end);
    EXPECT_EQ(loaded.Canvas().Pixel(1, 1), original.Canvas().Pixel(1, 1));
}

TEST(BitmapStream, OtherBmpVariantsGoThroughQt) {
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(0);
    indexed.setPixel(2, 1, 1);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(indexed.save(&buffer, "BMP"));
    ASSERT_LT(file[28], 16);   // really a palette file

    TMemoryStream in;
    in.Data().assign(file.begin(), file.end());
    TBitmap loaded;
    loaded.LoadFromStream(in);
    EXPECT_EQ(loaded.PixelFormat(), pf24bit);
    EXPECT_EQ(loaded.Canvas().Pixel(0, 0), clRed);
    EXPECT_EQ(loaded.Canvas().Pixel(2, 1), clBlue);
}

TEST(BitmapStream, DamagedDataRaisesAndLeavesTheBitmapAlone) {
    TBitmap good(7, 4);
    PaintPattern(good);
    const std::vector<std::uint8_t> bytes = Saved(good);

    std::vector<std::vector<std::uint8_t>> damaged;
    for (size_t cut : {size_t{0}, size_t{1}, size_t{13}, size_t{20}, size_t{53}, size_t{54}, bytes.size() - 1})
        damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    auto patched = [&](size_t at, std::uint32_t v) {
        std::vector<std::uint8_t> d = bytes;
        std::memcpy(&d[at], &v, 4);
        damaged.push_back(d);
    };
    patched(18, 0x7FFFFFFF);   // width
    patched(22, 0x7FFFFFFF);   // height
    patched(22, 0x80000000);   // most negative height (top-down)
    patched(10, 0xFFFFFFF0);   // pixel offset past the end
    patched(14, 0xFFFFFFFF);   // information header size
    patched(14, 12);           // old-style header that does not match the rest
    std::vector<std::uint8_t> garbage(200);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    damaged.push_back(garbage);
    garbage[0] = 'B';
    garbage[1] = 'M';
    damaged.push_back(garbage);

    for (size_t i = 0; i < damaged.size(); ++i) {
        TBitmap target(3, 3, pf32bit);
        target.Canvas().SetPixel(1, 1, clRed);
        TMemoryStream in;
        in.Data() = damaged[i];
        EXPECT_THROW(target.LoadFromStream(in), EReadError) << "case " << i;
        EXPECT_EQ(target.Width(), 3);
        EXPECT_EQ(target.Height(), 3);
        EXPECT_EQ(target.PixelFormat(), pf32bit);
        EXPECT_EQ(target.Canvas().Pixel(1, 1), clRed);
    }
}

}  // namespace
}  // namespace dduv
