// Off-screen bitmaps: 24-bit (scan lines of blue, green, red bytes) or 32-bit,
// with a canvas, transparency settings and the BMP file form in a stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Component.h"
#include "Types.h"

class QImage;

namespace dduv {

class TCanvas;
class TStream;

// The largest side a bitmap may have, in memory and in the BMP form alike: whatever the
// toolkit makes, it saves and reads back.
constexpr int MaxBitmapSide = 1 << 16;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };
enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TPersistent {
public:
    TBitmap();
    TBitmap(int Width, int Height, TPixelFormat Format = pf24bit);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    void SetWidth(int v);            // keeps the pixels that still fit; new area white
    void SetHeight(int v);
    void SetSize(int w, int h);
    bool Empty() const;              // no pixels
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Device pixels per bitmap pixel, for a surface shown on a high-density screen: the image
    // then holds Width x Ratio by Height x Ratio pixels (rounded up) and painters on it draw
    // in bitmap pixels scaled by the ratio. Scan lines and Image() are device pixels. 1
    // unless set; changing it leaves a white bitmap of the same size.
    double DevicePixelRatio() const { return FDeviceRatio; }
    void SetDevicePixelRatio(double Ratio);
    void SetPixelFormat(TPixelFormat v);   // pfDevice and below 24 bits are kept as 32-bit pixels

    // Row r (0 at the top): 3 bytes per pixel B,G,R for pf24bit, 4 bytes B,G,R,x for pf32bit.
    std::uint8_t* ScanLine(int Row);
    const std::uint8_t* ScanLine(int Row) const;

    TCanvas& Canvas();               // created on first use; drawing goes straight into the pixels

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; }
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode v) { FTransparentMode = v; }
    // tmAuto: the bottom-left pixel's colour; tmFixed: the stored colour.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor v) { FTransparentColor = v; FTransparentMode = tmFixed; }

    void Assign(const TPersistent& Source) override;   // deep copy of pixels, format and transparency
    // Exchanges the pixels with Other's when both have the same size and pixel format, and
    // tells whether it did (nothing changes otherwise): a whole-bitmap copy at no cost where
    // the source's pixels are not needed afterwards.
    bool SwapPixels(TBitmap& Other);
    // A complete BMP file (file header included); Load raises EReadError on bad or truncated data.
    void SaveToStream(TStream& Stream) const;
    void LoadFromStream(TStream& Stream);
    void SaveToFile(const std::string& FileName) const;
    void LoadFromFile(const std::string& FileName);
    // A picture file in any format Qt reads (PNG, JPEG, BMP, GIF, ...), told by its content,
    // as 24-bit pixels; see-through parts are laid on white. At most kMaxPictureSide pixels a
    // side and kMaxPicturePixels in all. Raises EReadError naming the file and the reason;
    // the bitmap is left as it was then.
    void LoadFromImageFile(const std::string& FileName);
    static constexpr int kMaxPictureSide = 32767;
    static constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

    // The pixels, for the toolkit's own drawing code. The writable form ends the canvas's
    // painter first, so the caller may open a QPainter of its own on the image.
    QImage& Image();
    const QImage& Image() const;

private:
    friend class TCanvas;             // paints into FImage without ending its own painter
    void Reformat();
    int DeviceSide(int Side) const;   // device pixels of Side bitmap pixels at the ratio
    void EndPainting();               // before FImage is replaced, resized or handed out for painting
    void Replace(QImage&& NewImage, int W, int H, TPixelFormat Format);
    std::unique_ptr<QImage> FImage;
    int FWidth = 0;                   // kept apart from the image: a 0 x 10 bitmap is empty but 10 high
    int FHeight = 0;
    std::unique_ptr<TCanvas> FCanvas;
    TPixelFormat FPixelFormat = pf24bit;
    double FDeviceRatio = 1.0;
    bool FTransparent = false;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
};

}  // namespace dduv
