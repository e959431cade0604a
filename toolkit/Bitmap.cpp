// Off-screen bitmaps over a QImage. 24-bit pixels use the byte-ordered blue, green, red
// format so that scan lines hand out exactly the bytes the pixel routines expect; all
// other formats are kept as 32-bit pixels. The BMP form is written and read here byte by
// byte so that a saved bitmap reads back to the same bytes; only BMP variants other than
// uncompressed 24- and 32-bit go through Qt's reader.
#include "Bitmap.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Canvas.h"
#include "Raster_p.h"
#include "Stream.h"
#include "SysUtils.h"

namespace dduv {

namespace {

constexpr std::int64_t FileHeaderSize = 14;
constexpr std::int64_t InfoHeaderSize = 40;
constexpr std::int64_t CoreHeaderSize = 12;   // the old header with 16-bit sizes
// Run-length coding packs at most 255 pixels into two bytes; a file that claims more
// pixels per byte than this cannot be sound, whatever its kind.
constexpr std::int64_t MaxPixelsPerByte = 256;
constexpr std::uint32_t BI_RGB = 0;
// 96 pixels per inch, as pixels per metre.
constexpr std::int32_t DefaultPixelsPerMetre = 3780;

// Pixel memory one bitmap may take. Asked for more (a page at a huge zoom), the
// allocation is refused at once instead of being tried and filled.
constexpr std::int64_t MaxBitmapBytes = std::int64_t{1} << 31;

QImage WhiteImage(int W, int H, TPixelFormat PF) {
    if (W > MaxBitmapSide || H > MaxBitmapSide || std::int64_t{W} * H * 4 > MaxBitmapBytes)
        throw Exception(Format("Cannot allocate a %d x %d bitmap", W, H));
    QImage image(W, H, QtFormatOf(PF));
    if (image.isNull()) throw Exception(Format("Cannot allocate a %d x %d bitmap", W, H));
    image.fill(Qt::white);
    return image;
}

int BytesPerPixel(TPixelFormat PF) { return PF == pf24bit ? 3 : 4; }

std::int64_t BmpRowSize(std::int64_t Width, int BitsPerPixel) { return (Width * BitsPerPixel + 31) / 32 * 4; }

void PutU16(std::uint8_t*& p, std::uint16_t v) {
    *p++ = static_cast<std::uint8_t>(v);
    *p++ = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t*& p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The fields of the file and information headers that decide how the pixels are read.
struct BmpHeader {
    std::uint32_t FileSize = 0;
    std::uint32_t PixelOffset = 0;
    std::uint32_t InfoSize = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;   // negative: rows stored top-down
    std::uint16_t Planes = 0;
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = 0;
};

// Reads the headers (file header and, when present, a full information header). Leaves
// the stream just past what it read.
BmpHeader ReadBmpHeader(TStream& Stream, std::int64_t Available) {
    if (Available < FileHeaderSize + 4) throw EReadError("Bitmap data is truncated");
    std::uint8_t file[FileHeaderSize + 4];
    Stream.ReadBuffer(file, sizeof file);
    if (file[0] != 'B' || file[1] != 'M') throw EReadError("Bitmap data is not a BMP file");
    BmpHeader h;
    h.FileSize = GetU32(file + 2);
    h.PixelOffset = GetU32(file + 10);
    h.InfoSize = GetU32(file + 14);
    if (h.InfoSize == CoreHeaderSize && Available >= FileHeaderSize + CoreHeaderSize) {
        std::uint8_t core[CoreHeaderSize - 4];
        Stream.ReadBuffer(core, sizeof core);
        h.Width = GetU16(core + 0);
        h.Height = GetU16(core + 2);
        h.Planes = GetU16(core + 4);
        h.BitCount = GetU16(core + 6);
        return h;
    }
    if (h.InfoSize < InfoHeaderSize || h.InfoSize > Available - FileHeaderSize) return h;
    std::uint8_t info[InfoHeaderSize - 4];
    Stream.ReadBuffer(info, sizeof info);
    h.Width = static_cast<std::int32_t>(GetU32(info + 0));
    h.Height = static_cast<std::int32_t>(GetU32(info + 4));
    h.Planes = GetU16(info + 8);
    h.BitCount = GetU16(info + 10);
    h.Compression = GetU32(info + 12);
    return h;
}

bool IsPlainTrueColour(const BmpHeader& h) {
    return h.InfoSize >= InfoHeaderSize && h.Compression == BI_RGB && (h.BitCount == 24 || h.BitCount == 32);
}

constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

bool IsRunLength(const BmpHeader& h) {
    return h.InfoSize >= InfoHeaderSize && ((h.Compression == BI_RLE8 && h.BitCount == 8) ||
                                            (h.Compression == BI_RLE4 && h.BitCount == 4));
}

// The run-length pixels of File (a whole BMP file of either run-length kind) as the same
// file uncompressed: every pixel the codes skip (a jump, a row or the picture ended early)
// gets colour index 0. Qt's reader leaves such pixels, and the rows of a cut-off file,
// as whatever the memory held; decoding here first makes the picture all or nothing.
QByteArray ExpandRunLength(const QByteArray& File, const BmpHeader& h) {
    const bool four = h.Compression == BI_RLE4;
    const std::int64_t width = h.Width, height = h.Height;
    const std::int64_t rowSize = BmpRowSize(width, h.BitCount);
    QByteArray out(static_cast<qsizetype>(h.PixelOffset + rowSize * height), '\0');
    std::memcpy(out.data(), File.constData(), h.PixelOffset);
    auto* pixels = reinterpret_cast<std::uint8_t*>(out.data()) + h.PixelOffset;
    const auto* code = reinterpret_cast<const std::uint8_t*>(File.constData());
    const std::int64_t end = File.size();
    std::int64_t at = h.PixelOffset, x = 0, y = 0;
    auto put = [&](std::uint8_t index) {   // rows are stored bottom-up in both forms
        if (x < width && y < height) {
            std::uint8_t* row = pixels + y * rowSize;
            if (!four) row[x] = index;
            else row[x / 2] |= static_cast<std::uint8_t>((x % 2 == 0) ? index << 4 : index & 0x0F);
        }
        ++x;
    };
    auto take = [&](std::int64_t n) {
        if (n > end - at) throw EReadError("Bitmap data is truncated");
        const std::uint8_t* p = code + at;
        at += n;
        return p;
    };
    while (y < height) {
        const std::uint8_t* pair = take(2);
        const int count = pair[0], value = pair[1];
        if (count > 0) {   // a run of one index (two alternating ones for four bits)
            for (int i = 0; i < count && x < width; ++i) put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) {   // end of row
            x = 0;
            ++y;
        } else if (value == 1) {   // end of picture
            break;
        } else if (value == 2) {   // jump
            const std::uint8_t* d = take(2);
            x += d[0];
            y += d[1];
        } else {   // that many indices as they are, padded to a whole number of words
            const std::int64_t bytes = four ? (value + 1) / 2 : value;
            const std::uint8_t* literal = take(bytes + (bytes % 2));
            for (int i = 0; i < value; ++i) put(four ? ((i % 2 == 0) ? literal[i / 2] >> 4 : literal[i / 2] & 0x0F) : literal[i]);
        }
    }
    auto* header = reinterpret_cast<std::uint8_t*>(out.data());
    std::uint8_t* field = header + 2;
    PutU32(field, static_cast<std::uint32_t>(out.size()));
    field = header + FileHeaderSize + 16;   // compression, then the size of the pixels
    PutU32(field, BI_RGB);
    PutU32(field, static_cast<std::uint32_t>(rowSize * height));
    return out;
}

// Bytes the uncompressed pixels of a variant that Qt reads take, or -1 when its kind does
// not say (compressed kinds other than run-length).
std::int64_t UncompressedPixelBytes(const BmpHeader& h) {
    const bool uncompressed = h.InfoSize == CoreHeaderSize || h.Compression == BI_RGB ||
                              h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS;
    if (!uncompressed) return -1;
    const std::int64_t height = h.Height < 0 ? -h.Height : h.Height;
    return BmpRowSize(h.Width < 0 ? -h.Width : h.Width, h.BitCount) * height;
}

}  // namespace

// ---- construction and size ----

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()) {}

TBitmap::TBitmap(int Width, int Height, TPixelFormat Format)
    : FImage(std::make_unique<QImage>()), FPixelFormat(StoredPixelFormat(Format)) {
    SetSize(Width, Height);
}

// The canvas goes first (member order), ending its painter while the image still exists.
TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return FWidth; }
int TBitmap::Height() const { return FHeight; }
void TBitmap::SetWidth(int v) { SetSize(v, FHeight); }
void TBitmap::SetHeight(int v) { SetSize(FWidth, v); }
bool TBitmap::Empty() const { return FImage->isNull(); }

void TBitmap::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    if (w == FWidth && h == FHeight) return;
    QImage image;
    if (w > 0 && h > 0 && FDeviceRatio != 1.0) {
        // The pixels kept are device pixels; a surface at a ratio is repainted anyway.
        image = WhiteImage(DeviceSide(w), DeviceSide(h), FPixelFormat);
        image.setDevicePixelRatio(FDeviceRatio);
    } else if (w > 0 && h > 0) {
        image = WhiteImage(w, h, FPixelFormat);
        if (!FImage->isNull()) {
            const auto rowBytes = static_cast<size_t>(std::min(w, FWidth)) * BytesPerPixel(FPixelFormat);
            for (int y = 0; y < std::min(h, FHeight); ++y)
                std::memcpy(image.scanLine(y), FImage->constScanLine(y), rowBytes);
        }
    }
    Replace(std::move(image), w, h, FPixelFormat);
}

int TBitmap::DeviceSide(int Side) const {
    return static_cast<int>(std::min<double>(std::ceil(Side * FDeviceRatio), MaxBitmapSide + 1.0));
}

void TBitmap::SetDevicePixelRatio(double Ratio) {
    if (!(Ratio > 0) || !std::isfinite(Ratio)) Ratio = 1.0;
    if (Ratio == FDeviceRatio) return;
    FDeviceRatio = Ratio;
    QImage image;
    if (FWidth > 0 && FHeight > 0) {
        image = WhiteImage(DeviceSide(FWidth), DeviceSide(FHeight), FPixelFormat);
        image.setDevicePixelRatio(FDeviceRatio);
    }
    Replace(std::move(image), FWidth, FHeight, FPixelFormat);
}

void TBitmap::SetPixelFormat(TPixelFormat v) {
    v = StoredPixelFormat(v);
    if (v == FPixelFormat) return;
    FPixelFormat = v;
    Reformat();
}

void TBitmap::Reformat() {
    if (FImage->isNull() || FImage->format() == QtFormatOf(FPixelFormat)) return;
    EndPainting();
    *FImage = FImage->convertToFormat(QtFormatOf(FPixelFormat));
}

void TBitmap::EndPainting() {
    if (FCanvas) FCanvas->EndPainting();
}

bool TBitmap::SwapPixels(TBitmap& Other) {
    if (&Other == this || FWidth != Other.FWidth || FHeight != Other.FHeight || FPixelFormat != Other.FPixelFormat ||
        FDeviceRatio != Other.FDeviceRatio || FImage->format() != Other.FImage->format())
        return false;
    EndPainting();
    Other.EndPainting();
    FImage->swap(*Other.FImage);
    return true;
}

void TBitmap::Replace(QImage&& NewImage, int W, int H, TPixelFormat Format) {
    EndPainting();
    // A picture read or converted into the bitmap comes at ratio 1.
    if (!NewImage.isNull()) FDeviceRatio = NewImage.devicePixelRatio();
    *FImage = std::move(NewImage);
    FWidth = W;
    FHeight = H;
    FPixelFormat = Format;
}

// ---- pixels ----

std::uint8_t* TBitmap::ScanLine(int Row) {
    if (Row < 0 || Row >= FImage->height() || FImage->isNull()) throw EInvalidOperation("Scan line index out of range");
    return FImage->scanLine(Row);
}

const std::uint8_t* TBitmap::ScanLine(int Row) const {
    if (Row < 0 || Row >= FImage->height() || FImage->isNull()) throw EInvalidOperation("Scan line index out of range");
    return FImage->constScanLine(Row);
}

TCanvas& TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(*this);
    return *FCanvas;
}

QImage& TBitmap::Image() {
    EndPainting();
    return *FImage;
}

const QImage& TBitmap::Image() const { return *FImage; }

TColor TBitmap::TransparentColor() const {
    if (FTransparentMode == tmFixed) return FTransparentColor;
    if (FImage->isNull()) return clDefault;
    return PixelOf(*FImage, 0, FImage->height() - 1);
}

void TBitmap::Assign(const TPersistent& Source) {
    const auto* src = dynamic_cast<const TBitmap*>(&Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    if (src == this) return;
    FDeviceRatio = src->FDeviceRatio;
    Replace(src->FImage->copy(), src->FWidth, src->FHeight, src->FPixelFormat);
    FTransparent = src->FTransparent;
    FTransparentMode = src->FTransparentMode;
    FTransparentColor = src->FTransparentColor;
}

// ---- BMP form ----

// Bottom-up rows padded to four bytes after a 14-byte file header and a 40-byte
// information header; 32-bit pixels write their unused fourth byte as zero.
void TBitmap::SaveToStream(TStream& Stream) const {
    const int bits = FPixelFormat == pf24bit ? 24 : 32;
    const int w = FImage->isNull() ? 0 : FWidth;
    const int h = FImage->isNull() ? 0 : FHeight;
    const std::int64_t rowSize = BmpRowSize(w, bits);
    const std::int64_t imageSize = rowSize * h;
    const std::int64_t fileSize = FileHeaderSize + InfoHeaderSize + imageSize;
    if (w > MaxBitmapSide || h > MaxBitmapSide || fileSize > std::numeric_limits<std::uint32_t>::max())
        throw EWriteError("Bitmap too large for a BMP file");

    std::vector<std::uint8_t> data(static_cast<size_t>(fileSize), 0);
    std::uint8_t* p = data.data();
    *p++ = 'B';
    *p++ = 'M';
    PutU32(p, static_cast<std::uint32_t>(fileSize));
    PutU32(p, 0);   // two reserved words
    PutU32(p, static_cast<std::uint32_t>(FileHeaderSize + InfoHeaderSize));
    PutU32(p, static_cast<std::uint32_t>(InfoHeaderSize));
    PutU32(p, static_cast<std::uint32_t>(w));
    PutU32(p, static_cast<std::uint32_t>(h));
    PutU16(p, 1);
    PutU16(p, static_cast<std::uint16_t>(bits));
    PutU32(p, BI_RGB);
    PutU32(p, static_cast<std::uint32_t>(imageSize));
    PutU32(p, DefaultPixelsPerMetre);
    PutU32(p, DefaultPixelsPerMetre);
    PutU32(p, 0);   // colours used
    PutU32(p, 0);   // important colours
    for (int row = h - 1; row >= 0; --row) {
        const std::uint8_t* src = FImage->constScanLine(row);
        std::uint8_t* dst = p + (h - 1 - row) * rowSize;
        if (bits == 24) {
            std::memcpy(dst, src, static_cast<size_t>(w) * 3);
        } else {
            for (int x = 0; x < w; ++x, src += 4, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
        }
    }
    Stream.WriteBuffer(data.data(), fileSize);
}

// Reads one BMP file from the stream's position. Every size is checked against the bytes
// the stream still holds before anything is allocated or read; on any error EReadError
// leaves the bitmap as it was.
void TBitmap::LoadFromStream(TStream& Stream) {
    const std::int64_t start = Stream.Position();
    const std::int64_t available = Stream.Size() - start;
    const BmpHeader h = ReadBmpHeader(Stream, available);

    if (!IsPlainTrueColour(h)) {
        // Other variants (palettes, bit fields, run-length, old headers) through Qt's reader,
        // once the size they claim is in proportion to the bytes there are.
        const std::int64_t height = h.Height < 0 ? -h.Height : h.Height;
        const std::int64_t width = h.Width < 0 ? -h.Width : h.Width;
        if (width > MaxBitmapSide || height > MaxBitmapSide || width * height > available * MaxPixelsPerByte)
            throw EReadError("Bitmap header is damaged");
        const std::int64_t length =
            h.FileSize > FileHeaderSize && h.FileSize <= available ? h.FileSize : available;
        if (h.PixelOffset < FileHeaderSize + h.InfoSize || h.PixelOffset > length)
            throw EReadError("Bitmap header is damaged");
        // All the pixels must be there: Qt's reader fills what is missing with stale memory.
        const std::int64_t pixelBytes = UncompressedPixelBytes(h);
        if (pixelBytes > length - h.PixelOffset) throw EReadError("Bitmap data is truncated");
        QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
        Stream.SetPosition(start);
        Stream.ReadBuffer(bytes.data(), length);
        if (IsRunLength(h)) {
            if (h.Width < 0 || h.Height < 0) throw EReadError("Bitmap header is damaged");
            bytes = ExpandRunLength(bytes, h);
        } else if (pixelBytes < 0) {
            throw EReadError("Bitmap data is not a readable BMP file");
        }
        QImage image = QImage::fromData(bytes, "BMP");
        if (image.isNull()) throw EReadError("Bitmap data is not a readable BMP file");
        const TPixelFormat format = image.depth() == 32 ? pf32bit : pf24bit;
        image = image.convertToFormat(QtFormatOf(format));
        if (image.isNull()) throw EReadError("Bitmap data is not a readable BMP file");
        const int w = image.width(), hgt = image.height();
        Replace(std::move(image), w, hgt, format);
        return;
    }

    const std::int64_t height = h.Height < 0 ? -h.Height : h.Height;
    if (h.Width < 0 || h.Width > MaxBitmapSide || height > MaxBitmapSide || h.Planes != 1)
        throw EReadError("Bitmap header is damaged");
    const std::int64_t rowSize = BmpRowSize(h.Width, h.BitCount);
    const std::int64_t pixelBytes = rowSize * height;
    if (h.PixelOffset < FileHeaderSize + h.InfoSize || h.PixelOffset > available ||
        pixelBytes > available - h.PixelOffset)
        throw EReadError("Bitmap data is truncated");

    const TPixelFormat format = h.BitCount == 24 ? pf24bit : pf32bit;
    const int w = static_cast<int>(h.Width), hgt = static_cast<int>(height);
    QImage image;
    if (w > 0 && hgt > 0) image = WhiteImage(w, hgt, format);
    std::vector<std::uint8_t> row(static_cast<size_t>(rowSize));
    Stream.SetPosition(start + h.PixelOffset);
    for (int i = 0; i < hgt && !image.isNull(); ++i) {
        Stream.ReadBuffer(row.data(), rowSize);
        std::uint8_t* dst = image.scanLine(h.Height < 0 ? i : hgt - 1 - i);
        if (format == pf24bit) {
            std::memcpy(dst, row.data(), static_cast<size_t>(w) * 3);
        } else {
            const std::uint8_t* src = row.data();
            for (int x = 0; x < w; ++x, src += 4, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 0xFF;
            }
        }
    }
    Replace(std::move(image), w, hgt, format);
}

void TBitmap::SaveToFile(const std::string& FileName) const {
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SaveToFile(FileName);
}

void TBitmap::LoadFromFile(const std::string& FileName) {
    TMemoryStream stream;
    stream.LoadFromFile(FileName);
    LoadFromStream(stream);
}

namespace {

std::string PictureSizeText(std::int64_t W, std::int64_t H) {
    return std::to_string(W) + " x " + std::to_string(H) + " pixels";
}

bool PictureTooLarge(std::int64_t W, std::int64_t H) {
    return W > TBitmap::kMaxPictureSide || H > TBitmap::kMaxPictureSide || W * H > TBitmap::kMaxPicturePixels;
}

}  // namespace

// The size a file claims is checked before its pixels are decoded, and the decoder's own
// allocation limit stands behind that for formats that tell their size only while reading.
void TBitmap::LoadFromImageFile(const std::string& FileName) {
    const QString path = QString::fromStdString(FileName);
    auto fail = [&FileName](const std::string& Reason) {
        throw EReadError("Cannot load the picture \"" + FileName + "\": " + Reason);
    };
    const QFileInfo info(path);
    if (!info.exists()) fail("the file does not exist");
    if (!info.isFile() || !info.isReadable()) fail("the file cannot be read");
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const int limitMegabytes = static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024));
    reader.setAllocationLimit(limitMegabytes);
    if (!reader.canRead()) fail("not a picture in a readable format");
    const QSize claimed = reader.size();
    if (claimed.isValid() && PictureTooLarge(claimed.width(), claimed.height()))
        fail("the picture is too large (" + PictureSizeText(claimed.width(), claimed.height()) + ")");
    QImage image = reader.read();
    if (image.isNull()) fail(reader.errorString().toStdString());
    if (PictureTooLarge(image.width(), image.height()))
        fail("the picture is too large (" + PictureSizeText(image.width(), image.height()) + ")");
    QImage pixels(image.size(), QtFormatOf(pf24bit));
    if (pixels.isNull()) fail("not enough memory for " + PictureSizeText(image.width(), image.height()));
    if (image.hasAlphaChannel()) {
        pixels.fill(Qt::white);
        QPainter painter(&pixels);
        painter.drawImage(0, 0, image);
    } else {
        pixels = image.convertToFormat(QtFormatOf(pf24bit));
        if (pixels.isNull()) fail("not enough memory for " + PictureSizeText(image.width(), image.height()));
    }
    const int w = pixels.width(), h = pixels.height();
    Replace(std::move(pixels), w, h, pf24bit);
}

}  // namespace dduv
