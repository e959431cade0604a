// Pen, brush and font: settings objects with Assign and an OnChange callback
// that every setter fires when it changes something.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Component.h"
#include "Event.h"
#include "Types.h"

namespace dduv {

class TBitmap;

// Ordinals are stored in shape streams.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontStyles = unsigned;   // bit set
constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
using TFontCharset = unsigned char;
constexpr TFontCharset DEFAULT_CHARSET = 1;
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased };

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;
protected:
    void Changed() { FireEvent(OnChange, this); }
};

class TPen : public TGraphicsObject {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle v);
    int Width() const { return FWidth; }
    void SetWidth(int v);            // stored as given; drawn at least 1 pixel wide
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode v);
    void Assign(const TPersistent& Source) override;   // colour, style, width, mode; one OnChange
    void Assign(const TPen& Source);                    // the same, without asking for the type
    // Equal colour, style, width and mode (OnChange is not a setting).
    bool SameSettings(const TPen& Other) const;
    // Whether holders of equal settings may share one object (TStyleRef).
    bool Shareable() const { return true; }

private:
    TColor FColor = clBlack;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
    TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
public:
    TBrush();
    ~TBrush() override;
    TColor Color() const { return FColor; }
    // Setting a colour on a clear brush makes it solid, as the toolkit does.
    void SetColor(TColor v);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle v);
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(const TBitmap* v);   // copies the picture; nullptr removes it
    void Assign(const TPersistent& Source) override;
    void Assign(const TBrush& Source);   // the same, without asking for the type
    // Equal colour and style, and neither holds a picture.
    bool SameSettings(const TBrush& Other) const;
    // A brush with a picture is not shared: the picture is reachable for writing.
    bool Shareable() const { return !FBitmap; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    std::unique_ptr<TBitmap> FBitmap;
};

// Name "MS Sans Serif" and other faces this machine lacks render as "DejaVu Sans".
class TFont : public TGraphicsObject {
public:
    TFont();
    const std::string& Name() const { return FName; }
    void SetName(const std::string& v);
    // Size in points; Height in pixels (negative: character height) at PixelsPerInch.
    int Size() const;
    void SetSize(int v);
    int Height() const { return FHeight; }
    void SetHeight(int v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset v);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch v);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v);
    // Logical-font extras used by rotated and measuring text.
    int Escapement() const { return FEscapement; }          // tenths of a degree, counter-clockwise
    void SetEscapement(int v);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int v);
    int Weight() const { return FWeight; }                  // 0 = from Style; 1..1000 explicit
    void SetWeight(int v);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality v);
    void Assign(const TPersistent& Source) override;        // all settings; one OnChange
    void Assign(const TFont& Source);                        // the same, without asking for the type
    bool SameSettings(const TFont& Other) const;             // every setting equal
    bool Shareable() const { return true; }

private:
    std::string FName = "MS Sans Serif";
    int FHeight = -11;   // 8 points at 96 ppi
    TColor FColor = clWindowText;
    TFontStyles FStyle = 0;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    int FPixelsPerInch = 96;
    int FEscapement = 0;
    int FOrientation = 0;
    int FWeight = 0;
    TFontQuality FQuality = fqDefault;
};

}  // namespace dduv
