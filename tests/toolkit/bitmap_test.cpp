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

// Gives the pixels of these small bitmaps distinct colours with unequal channels, so swapped axes,
// flipped rows or exchanged channels show up. Pixel (4, 2), for example, becomes RGB(41, 42, 9).
void PaintPattern(TBitmap& B) {
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) B.Canvas().SetPixel(x, y, RGB(10 * x + 1, 20 * y + 2, x + y + 3));
}

std::vector<std::uint8_t> Saved(const TBitmap& B) {
    TMemoryStream s;
    B.SaveToStream(s);
    return s.TakeBytes();
}

// Reads a little-endian value, as BMP headers store them. The top byte is widened to unsigned
// before the shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t U32At(const std::vector<std::uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

TEST(Bitmap, ScanLinesHoldBlueGreenRed) {
    TBitmap b24(3, 2, pf24bit);
    b24.Canvas().SetPixel(1, 1, RGB(10, 20, 30));
    const std::uint8_t* row = b24.ScanLine(1);
    // At three bytes per pixel, pixel 1 starts at byte 3, with blue first.
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
    EXPECT_EQ(row[0], 255);   // new area is white

    TBitmap b32(3, 2, pf32bit);
    // The opposite direction from the 24-bit half: bytes are written through the scan line and
    // read back through the canvas. At four bytes per pixel, pixel 1 starts at byte 4.
    b32.ScanLine(0)[4] = 30;   // pixel 1: blue
    b32.ScanLine(0)[5] = 20;
    b32.ScanLine(0)[6] = 10;
    EXPECT_EQ(b32.Canvas().Pixel(1, 0), RGB(10, 20, 30));
    // Rows run from 0 to 1 here, so 2 is the first one out of range.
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
    // Growing from 4 x 3 to 6 x 5 makes (3, 2) the last old pixel, while (4, 2) and (3, 4) lie in
    // the added columns and rows.
    b.SetSize(6, 5);
    EXPECT_EQ(b.Canvas().Pixel(3, 2), clRed);
    EXPECT_EQ(b.Canvas().Pixel(4, 2), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(3, 4), clWhite);
    // The canvas keeps drawing after the image behind it changed.
    b.Canvas().FillRect(Rect(5, 4, 6, 5));
    EXPECT_EQ(b.Canvas().Pixel(5, 4), clRed);
    // Changing the format must keep the pixels, and the canvas must draw into the converted image
    // afterwards, which the blue fill checks.
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(b.Canvas().Pixel(5, 4), clRed);
    b.Canvas().Brush().SetColor(clBlue);
    b.Canvas().FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(b.Canvas().Pixel(0, 0), clBlue);
}

// Both canvases go on drawing into their own bitmap after the exchange; bitmaps of another
// size or format are left alone.
TEST(Bitmap, SwappingPixelsNeedsTheSameSizeAndFormat) {
    TBitmap a(3, 2, pf32bit), b(3, 2, pf32bit), wider(4, 2, pf32bit), deeper(3, 2, pf24bit);
    a.Canvas().Brush().SetColor(clRed);
    a.Canvas().FillRect(Rect(0, 0, 3, 2));
    b.Canvas().Brush().SetColor(clBlue);
    b.Canvas().FillRect(Rect(0, 0, 3, 2));
    ASSERT_TRUE(a.SwapPixels(b));
    EXPECT_EQ(a.Canvas().Pixel(1, 1), clBlue);
    EXPECT_EQ(b.Canvas().Pixel(1, 1), clRed);
    // After the swap a is blue and b is red. Lime drawn through a's canvas must land in a and
    // leave b's pixel red, which fails if a canvas still points at the exchanged image.
    a.Canvas().Brush().SetColor(clLime);
    a.Canvas().FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(a.Canvas().Pixel(0, 0), clLime);
    EXPECT_EQ(b.Canvas().Pixel(0, 0), clRed);
    // The first two differ from a in width and in format. The third is a itself, which matches in
    // both and is still refused.
    for (TBitmap* other : {&wider, &deeper, &a}) {
        EXPECT_FALSE(a.SwapPixels(*other));
        EXPECT_EQ(a.Canvas().Pixel(0, 0), clLime);
    }
}

TEST(Bitmap, AutomaticTransparentColourIsTheBottomLeftPixel) {
    TBitmap b(4, 4);
    // In a 4 x 4 bitmap the bottom-left pixel is (0, 3). Setting a colour explicitly then switches
    // the mode to tmFixed, so the answer no longer depends on that pixel.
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
        // BMP rows are padded to a multiple of four bytes: 5 x 3 = 15 becomes 16, while 5 x 4 = 20
        // needs none. With 14 + 40 bytes of headers the files are 102 and 114 bytes long.
        const size_t rowSize = format == pf24bit ? 16 : 20;
        ASSERT_EQ(bytes.size(), 54 + 3 * rowSize);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // Offset 2 holds the file size, 10 the start of the pixels and 28 the bits per pixel.
        EXPECT_EQ(U32At(bytes, 2), bytes.size());
        EXPECT_EQ(U32At(bytes, 10), 54u);
        EXPECT_EQ(bytes[28], bits);
        // Rows bottom-up: the file's first row is the bitmap's last.
        EXPECT_EQ(std::memcmp(&bytes[54], original.ScanLine(2), 3), 0);

        TMemoryStream in;
        in.Assign(bytes);
        TBitmap loaded;
        loaded.LoadFromStream(in);
        EXPECT_EQ(loaded.PixelFormat(), format);
        ASSERT_EQ(loaded.Width(), 5);
        ASSERT_EQ(loaded.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(loaded.Canvas().Pixel(x, y), original.Canvas().Pixel(x, y));
        // Saving again also compares headers and row padding, which the pixel loop cannot see.
        EXPECT_EQ(Saved(loaded), bytes);
    }
}

TEST(BitmapStream, ReadsOneBmpFromTheMiddleOfAStream) {
    TBitmap original(2, 2);
    PaintPattern(original);
    TMemoryStream s;
    // Markers on both sides of the picture stand for other data in the same stream. Loading must
    // start at the current position, not at 0, and stop exactly at the picture's end so that a
    // caller can read on from there.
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
    // All pixels start as index 0, red; then (2, 1) becomes index 1, blue. Checking both shows
    // that the palette was applied and the rows were not flipped.
    indexed.fill(0);
    indexed.setPixel(2, 1, 1);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(indexed.save(&buffer, "BMP"));
    ASSERT_LT(file[28], 16);   // really a palette file

    TMemoryStream in;
    in.Assign({file.begin(), file.end()});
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
    // The cuts fall at the edges of the layout: nothing, half the signature, one byte short of the
    // 14-byte file header, inside the information header, one byte short of both headers, headers
    // without pixels, and the last byte missing.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{13}, size_t{20}, size_t{53}, size_t{54}, bytes.size() - 1})
        damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    // Starts from a fresh copy each time, so a case has one overwritten field and the rest stays
    // valid.
    auto patched = [&](size_t at, std::uint32_t v) {
        std::vector<std::uint8_t> d = bytes;
        std::memcpy(&d[at], &v, 4);
        damaged.push_back(d);
    };
    patched(18, 0x7FFFFFFF);   // width
    patched(22, 0x7FFFFFFF);   // height
    // This value has no positive counterpart in 32 signed bits, so a reader cannot simply negate
    // it to get the row count.
    patched(22, 0x80000000);   // most negative height (top-down)
    patched(10, 0xFFFFFFF0);   // pixel offset past the end
    patched(14, 0xFFFFFFFF);   // information header size
    // A 12-byte header keeps width and height in 16 bits each, so the same bytes now read as width
    // 7, height 0 and 0 bits per pixel.
    patched(14, 12);           // old-style header that does not match the rest
    std::vector<std::uint8_t> garbage(200);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    damaged.push_back(garbage);
    // With the signature in place the same bytes get past a check of the first two, so the later
    // header fields have to be refused on their own.
    garbage[0] = 'B';
    garbage[1] = 'M';
    damaged.push_back(garbage);

    for (size_t i = 0; i < damaged.size(); ++i) {
        // The target differs from the damaged picture in size, format and content, so a load that
        // changed it before failing would be noticed.
        TBitmap target(3, 3, pf32bit);
        target.Canvas().SetPixel(1, 1, clRed);
        TMemoryStream in;
        in.Assign(damaged[i]);
        EXPECT_THROW(target.LoadFromStream(in), EReadError) << "case " << i;
        EXPECT_EQ(target.Width(), 3);
        EXPECT_EQ(target.Height(), 3);
        EXPECT_EQ(target.PixelFormat(), pf32bit);
        EXPECT_EQ(target.Canvas().Pixel(1, 1), clRed);
    }
}

// A BMP file of the given kind: headers, palette (grey ramp, index i is grey i x Step) and
// pixel bytes as given.
std::vector<std::uint8_t> BmpFile(int InfoSize, int W, int H, int Bits, std::uint32_t Compression, int Colours,
                                  const std::vector<std::uint8_t>& Pixels, int Step = 1) {
    std::vector<std::uint8_t> f(14 + static_cast<size_t>(InfoSize), 0);
    // Stores the low n bytes of v, lowest first, into space that must already exist in f.
    auto put = [&f](size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(14, static_cast<std::uint32_t>(InfoSize), 4);
    // The 12-byte header has 16-bit sizes, which moves the later fields forward, and it has no
    // compression or colour count fields.
    if (InfoSize == 12) {
        put(18, static_cast<std::uint32_t>(W), 2);
        put(20, static_cast<std::uint32_t>(H), 2);
        put(22, 1, 2);
        put(24, static_cast<std::uint32_t>(Bits), 2);
    } else {
        put(18, static_cast<std::uint32_t>(W), 4);
        put(22, static_cast<std::uint32_t>(H), 4);
        put(26, 1, 2);
        put(28, static_cast<std::uint32_t>(Bits), 2);
        put(30, Compression, 4);
        put(46, static_cast<std::uint32_t>(Colours), 4);
    }
    // Palette entries take four bytes, or three with the 12-byte header. Step stretches short
    // ramps over the full range: 16 colours with step 17 end at 15 x 17 = 255.
    for (int i = 0; i < Colours; ++i) {
        const auto g = static_cast<std::uint8_t>(i * Step);
        f.insert(f.end(), {g, g, g});
        if (InfoSize != 12) f.push_back(0);
    }
    if (Compression == 3)   // 5-6-5 masks after the information header
        for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) {
            f.insert(f.end(), 4, 0);
            put(f.size() - 4, mask, 4);
        }
    // The pixel offset is known once palette and masks are in place, so it is filled in here,
    // before the pixels. With a 40-byte header and 256 colours it is 14 + 40 + 1024 = 1078.
    put(10, static_cast<std::uint32_t>(f.size()), 4);
    f.insert(f.end(), Pixels.begin(), Pixels.end());
    put(2, static_cast<std::uint32_t>(f.size()), 4);
    return f;
}

TEST(BitmapStream, EveryVariantIsReadWholeOrNotAtAll) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> File;
        // Must be large enough to remove something the reader insists on. For the 1-bit case a
        // single byte of row padding is enough, and for the run-length cases 6 of 10 bytes leaves
        // just the first row.
        size_t Cut;   // bytes a short copy leaves off the end
    };
    const std::vector<std::uint8_t> rows8(4 * 2, 7);        // 3 x 2, 8 bits: rows of 4 bytes
    const std::vector<std::uint8_t> rows16(8 * 2, 0x1F);    // 3 x 2, 16 bits
    const std::vector<std::uint8_t> rows1(4 * 2, 0xFF);     // 3 x 2, 1 bit
    // Run-length codes for 3 x 2: a row of three 7s, end of row, again, end of picture.
    const std::vector<std::uint8_t> rle8 = {3, 7, 0, 0, 3, 7, 0, 0, 0, 1};
    // Here the count is still in pixels, but the second byte holds two 4-bit indices, so 0x77
    // gives three pixels of colour 7.
    const std::vector<std::uint8_t> rle4 = {3, 0x77, 0, 0, 3, 0x77, 0, 0, 0, 1};
    const Case cases[] = {
        {"8-bit palette", BmpFile(40, 3, 2, 8, 0, 256, rows8), 3},
        {"1-bit palette", BmpFile(40, 3, 2, 1, 0, 2, rows1, 255), 1},
        {"16-bit", BmpFile(40, 3, 2, 16, 0, 0, rows16), 5},
        {"16-bit bit fields", BmpFile(40, 3, 2, 16, 3, 0, rows16), 8},
        {"old header", BmpFile(12, 3, 2, 8, 0, 256, rows8), 4},
        {"run-length 8", BmpFile(40, 3, 2, 8, 1, 256, rle8), 6},
        {"run-length 4", BmpFile(40, 3, 2, 4, 2, 16, rle4, 17), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream whole;
        whole.Assign(c.File);
        TBitmap loaded;
        ASSERT_NO_THROW(loaded.LoadFromStream(whole));
        EXPECT_EQ(loaded.Width(), 3);
        EXPECT_EQ(loaded.Height(), 2);

        TMemoryStream shortened;
        shortened.Assign({c.File.begin(), c.File.end() - static_cast<std::ptrdiff_t>(c.Cut)});
        TBitmap target(1, 1, pf24bit);
        EXPECT_THROW(target.LoadFromStream(shortened), EReadError);
        EXPECT_EQ(target.Width(), 1);
    }
    // Codes that end the picture early leave the rest in colour 0, every time.
    TMemoryStream early;
    // One pixel of index 200, then the end-of-picture code, leaving five of the six pixels without
    // data.
    early.Assign(BmpFile(40, 3, 2, 8, 1, 256, {1, 200, 0, 1}, 1));
    TBitmap b;
    b.LoadFromStream(early);
    EXPECT_EQ(b.Canvas().Pixel(0, 1), RGB(200, 200, 200));   // the first code fills the bottom row first
    for (const TPoint p : {TPoint{1, 1}, TPoint{2, 1}, TPoint{0, 0}, TPoint{2, 0}}) EXPECT_EQ(b.Canvas().Pixel(p.X, p.Y), clBlack);
}

TEST(BitmapStream, OneSideLimitForSavingAndLoading) {
    TBitmap widest(MaxBitmapSide, 1, pf24bit);
    TMemoryStream s;
    widest.SaveToStream(s);
    // Saving leaves the position behind the picture, so the stream is rewound before loading.
    s.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.Width(), MaxBitmapSide);

    // The limit itself is allowed, as shown above; one more is refused by the constructor and by
    // SetSize, and the refused resize keeps the old height.
    EXPECT_THROW(TBitmap(MaxBitmapSide + 1, 1, pf24bit), Exception);
    TBitmap kept(2, 2, pf24bit);
    EXPECT_THROW(kept.SetSize(1, MaxBitmapSide + 1), Exception);
    EXPECT_EQ(kept.Height(), 2);
}

}  // namespace
}  // namespace dduv
