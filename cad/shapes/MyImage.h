// TMyImage: a picture in a rectangle shape. The picture is stretched to the box,
// turned with it and clipped to its outline; it can be shown in grey, with a
// changed contrast and brightness, mirrored with the shape's flips and with a
// see-through colour. The stored picture never changes for any of that: the
// adjusted copy is kept apart until the picture or an adjustment changes, and a
// paint stretches and turns only the part of it that shows. Without a picture the box shows a grey placeholder
// with its diagonals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cad/shapes/MyRectangle.h"
#include "toolkit/Bitmap.h"

namespace dduv {

class TMyImage : public TMyRectangle {
    friend struct TControlAccess;   // a drawing file keeps the picture's see-through colour
    friend struct TTestAccess;

public:
    explicit TMyImage(TDeDUV* AOwner);
    ~TMyImage() override;

    std::string ClassName() const override { return "TMyImage"; }

    // ---- Virtual operations ----
    void AssignShape(const TMyShape& Source) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void AssignDetached(const TMyShape& Source) override;
    void Draw(TCanvas& Canvas) override;

    // ---- Pictures from files ----
    // Takes the picture of a file in any format the toolkit reads (PNG, JPEG, BMP, GIF, ...)
    // as SetBitmap would. False, with the reason in Error, for a missing, unreadable or
    // oversized file; the shape keeps its picture and box then.
    bool LoadBitmapFromFile(const std::string& FileName, std::string& Error);

    // ---- Published properties (setters do not repaint; the host does) ----
    const TBitmap& Bitmap() const { return *FBitmap; }
    // Copies the picture; then the box takes the picture's size from its first corner,
    // along the box's own axes. An empty picture leaves the box as it is.
    void SetBitmap(const TBitmap& v);
    bool Border() const { return FBorder; }
    void SetBorder(bool v) { FBorder = v; Changed(); }
    int Brightness() const { return FBrightness; }
    void SetBrightness(int v);   // -255 to 255; other values are ignored
    int Contrast() const { return FContrast; }
    void SetContrast(int v);     // -255 to 255; other values are ignored
    bool GrayScale() const { return FGrayScale; }
    void SetGrayScale(bool v) { FGrayScale = v; Changed(); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);

    // How many times the adjusted copy of the picture has been made so far.
    int AdjustCount() const { return FAdjustCount; }

private:
    // ---- Fields, in declaration order ----
    std::unique_ptr<TBitmap> FBitmap;
    bool FBorder = false;
    int FBrightness = 0;
    int FContrast = 0;
    bool FGrayScale = false;
    bool FTransparent = false;

    // What the adjusted copy is made from: the picture (its pixels by their key, which
    // changes whenever they do, and its see-through settings), the adjustments and flips.
    struct TAdjustKey {
        std::int64_t Pixels = 0;
        int Width = 0, Height = 0;
        TPixelFormat Format = pf24bit;
        TTransparentMode Mode = tmAuto;
        TColor FixedColour = clDefault;
        bool GrayScale = false;
        int Contrast = 0, Brightness = 0;
        bool FlipHorz = false, FlipVert = false;
        bool operator==(const TAdjustKey&) const = default;
    };
    // The picture as shown, before stretching: 24-bit, adjusted and mirrored, and its
    // see-through colour as the adjusted picture gives it.
    struct TAdjusted {
        TAdjustKey Key;
        std::unique_ptr<TBitmap> Picture;
        TColor SeeThrough = clDefault;
    };
    TAdjusted FAdjusted;
    int FAdjustCount = 0;

    TAdjustKey CurrentAdjustKey() const;
    // The adjusted copy, made again only when what it is made from has changed.
    const TAdjusted& Adjusted();
    void CopyImageFrom(const TMyShape& Source);
    void FitBoxToPicture();
    void DrawPlaceholder(TCanvas& Canvas, const TPoint (&Corners)[4]);
    void DrawPicture(TCanvas& Canvas, const TPoint (&Corners)[4]);
};

}  // namespace dduv
