// TMyImage: a picture in a rectangle shape. The picture is stretched to the box,
// turned with it and clipped to its outline; it can be shown in grey, with a
// changed contrast and brightness, mirrored with the shape's flips and with a
// see-through colour. The stored picture never changes for any of that: each
// paint works on a copy. Without a picture the box shows a grey placeholder
// with its diagonals.
#pragma once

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

private:
    // ---- Fields, in declaration order ----
    std::unique_ptr<TBitmap> FBitmap;
    bool FBorder = false;
    int FBrightness = 0;
    int FContrast = 0;
    bool FGrayScale = false;
    bool FTransparent = false;

    void CopyImageFrom(const TMyShape& Source);
    void FitBoxToPicture();
    void DrawPlaceholder(TCanvas& Canvas, const TPoint (&Corners)[4]);
    void DrawPicture(TCanvas& Canvas, const TPoint (&Corners)[4]);
};

}  // namespace dduv
