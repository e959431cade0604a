// The per-shape stream records: the base record that every kind writes, then each
// kind's extension after its parent's. Writing always produces the current version
// ("XP.a"); reading follows the tag in the owning control's ReadVersion(). Rectangles,
// ellipses, groups, combines and poly-Bezier curves write the base record only.
#include "cad/Gradient.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyElliArc.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLine.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "cad/shapes/MyRuleLine.h"
#include "cad/shapes/MyShape.h"
#include "cad/shapes/MyText.h"
#include "cad/shapes/StreamIO.h"
#include "toolkit/Bitmap.h"

namespace dduv {

namespace {

// The tag a shape reads with; a shape without a control reads the current version.
const std::string& ReadTag(const TMyShape& S) {
    static const std::string current = kCurrentStreamTag;
    return S.CAD() ? S.CAD()->ReadVersion() : current;
}

// Points of items 8 and 9: Ext10 pairs in "XP.3" to "XP.5", Single pairs from "XP.6";
// "XP.2" and unknown tags store the counts only.
TPointCoding PointListCoding(int Version) {
    if (VersionIn(Version, 3, 5)) return TPointCoding::Ext10;
    if (VersionIn(Version, 6, kStreamVersionCurrent)) return TPointCoding::Single;
    return TPointCoding::None;
}

constexpr int kReservedBytes = 8;          // item 27, zeros
constexpr int kOldReservedBytes = 2;       // item 29, "XP.2" to "XP.5"

void SkipBytes(TStream& Stream, int N) {
    RequireBytes(Stream, N);
    Stream.Seek(N, soCurrent);
}

template <typename E>
E ReadEnum(TStream& Stream, int Count) {
    return static_cast<E>(ReadOrdinal(Stream, Count));
}

bool ReadBool(TStream& Stream) { return ReadByte(Stream) != 0; }

// Reads a list item (a count, then the entries) into a member that is made only when the list
// holds something: nearly every shape reads empty member, link line and link point lists.
template <typename T, typename ReadList>
void ReadOnDemand(TStream& Stream, TOnDemand<T>& Member, ReadList Read) {
    const std::int64_t at = Stream.Position();
    if (ReadInt32(Stream) == 0) {
        Member.clear();
        return;
    }
    Stream.SetPosition(at);
    Read(Stream, Member.Edit());
    Member.Trim();
}

void WriteFont(TStream& Stream, const TFont& F) {
    WriteStr(Stream, F.Name());
    WriteByte(Stream, F.Charset());
    WriteInt32(Stream, F.Color());
    WriteInt32(Stream, F.Height());
    WriteInt32(Stream, F.Size());
    WriteByte(Stream, static_cast<std::uint8_t>(F.Pitch()));
    WriteInt32(Stream, F.PixelsPerInch());
    WriteByte(Stream, static_cast<std::uint8_t>(F.Style() & 0xFF));
}

// Name, charset, colour, height, size and pitch through the font's setters, then the
// resolution, then the style bits.
void ReadFont(TStream& Stream, TFont& F) {
    F.SetName(ReadStr(Stream));
    F.SetCharset(ReadByte(Stream));
    F.SetColor(ReadInt32(Stream));
    F.SetHeight(ReadInt32(Stream));
    F.SetSize(ReadInt32(Stream));
    F.SetPitch(ReadEnum<TFontPitch>(Stream, fpFixed + 1));
    F.SetPixelsPerInch(ReadInt32(Stream));
    F.SetStyle(ReadByte(Stream) & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
}

}  // namespace

// ---------------------------------------------------------------- base record

void TMyShape::SaveToStream(TStream& Stream) {
    WriteStr(Stream, Name());
    WriteInt32(Stream, FShapeNo);
    WriteInt32(Stream, FIndex);
    WriteInt32(Stream, FLayerId);
    WriteInt32(Stream, FParent);
    WriteIndexList(Stream, FChildren);
    WriteIndexList(Stream, FLinkLines);
    WriteMyPoints(Stream, FPoints);
    WriteMyPoints(Stream, FLinkPoints);
    WriteMyPoint(Stream, FInfoPos);
    WriteInt32(Stream, FTag);
    WriteSingle(Stream, FAngle);
    WriteBitmap(Stream, FBrush->Bitmap());
    WriteInt32(Stream, FBrush->Color());
    WriteByte(Stream, static_cast<std::uint8_t>(FBrush->Style()));
    WriteStr(Stream, FCaption);
    WriteInt32(Stream, FColorBegin);
    WriteInt32(Stream, FColorEnd);
    WriteFont(Stream, *FFont);
    static constexpr std::uint8_t reserved[kReservedBytes] = {};
    Stream.WriteBuffer(reserved, kReservedBytes);
    WriteByte(Stream, static_cast<std::uint8_t>(FGradientStyle));
    WriteStr(Stream, FInfo);
    WriteInt32(Stream, FPen->Color());
    WriteByte(Stream, static_cast<std::uint8_t>(FPen->Mode()));
    WriteByte(Stream, static_cast<std::uint8_t>(FPen->Style()));
    WriteInt32(Stream, FPen->Width());
    WriteInt32(Stream, FUserData ? FUserData->Count() : 0);
    if (FUserData)
        for (const TUserDataRecord& r : FUserData->Data()) {
            WriteStr(Stream, r.Name);
            WriteStr(Stream, r.Value);
        }
    WriteByte(Stream, FIsFlipHorz);
    WriteByte(Stream, FIsFlipVert);
    WriteByte(Stream, FVisible);
}

void TMyShape::LoadFromStream(TStream& Stream) {
    const int v = StreamVersionOf(ReadTag(*this));
    const bool known = v != kStreamVersionUnknown;
    SetName(ReadStr(Stream));
    FShapeNo = ReadInt32(Stream);
    FIndex = ReadInt32(Stream);
    FLayerId = ReadInt32(Stream);
    FParent = ReadInt32(Stream);
    const TPointCoding coding = PointListCoding(v);
    ReadOnDemand(Stream, FChildren, ReadIndexList);
    ReadOnDemand(Stream, FLinkLines, ReadIndexList);
    ReadMyPoints(Stream, FPoints, coding);
    ReadOnDemand(Stream, FLinkPoints, [coding](TStream& S, TArrMyPoint& P) { ReadMyPoints(S, P, coding); });
    if (known) FInfoPos = ReadMyPoint(Stream, v <= 5 ? TPointCoding::Ext10 : TPointCoding::Single);
    if (VersionIn(v, 3, kStreamVersionCurrent)) {
        SetTag(ReadInt32(Stream));
        FAngle = v <= 5 ? ReadExt10(Stream) : ReadSingle(Stream);
    }
    // The styles are read into copies and taken only when they differ, so that a shape
    // read with the settings it already has keeps sharing them.
    std::unique_ptr<TBitmap> brushBitmap;
    ReadBitmap(Stream, brushBitmap);
    TBrush brush;
    brush.Assign(*FBrush);
    if (brushBitmap) brush.SetBitmap(brushBitmap.get());
    brush.SetColor(ReadInt32(Stream));
    brush.SetStyle(ReadEnum<TBrushStyle>(Stream, bsDiagCross + 1));
    if (!brush.SameSettings(*FBrush)) SetBrush(brush);
    FCaption = ReadStr(Stream);
    FColorBegin = ReadInt32(Stream);
    FColorEnd = ReadInt32(Stream);
    TFont font;
    font.Assign(*FFont);
    ReadFont(Stream, font);
    if (!font.SameSettings(*FFont)) SetFont(font);
    if (known && v != 7) SkipBytes(Stream, kReservedBytes);
    FGradientStyle = ReadEnum<TGradientStyle>(Stream, gsNone + 1);
    UpdateGradientBitmap();
    if (VersionIn(v, 2, 5)) SkipBytes(Stream, kOldReservedBytes);
    FInfo = ReadStr(Stream);
    TPen pen;
    pen.Assign(*FPen);
    pen.SetColor(ReadInt32(Stream));
    pen.SetMode(ReadEnum<TPenMode>(Stream, pmNotXor + 1));
    pen.SetStyle(ReadEnum<TPenStyle>(Stream, psInsideFrame + 1));
    pen.SetWidth(ReadInt32(Stream));
    if (!pen.SameSettings(*FPen)) SetPen(pen);
    if (VersionIn(v, 8, kStreamVersionCurrent)) {
        const std::int32_t n = ReadCount(Stream, 8);
        for (std::int32_t i = 0; i < n; ++i) {
            std::string name = ReadStr(Stream);
            UserData().Add(name, ReadStr(Stream));
        }
    }
    if (VersionIn(v, 9, kStreamVersionCurrent)) {
        FIsFlipHorz = ReadBool(Stream);
        FIsFlipVert = ReadBool(Stream);
        FVisible = ReadBool(Stream);
    }
}

// ---------------------------------------------------------------- line family

void TMyLine::SaveToStream(TStream& Stream) {
    TMyShape::SaveToStream(Stream);
    WriteInt32(Stream, FArrowAngle);
    WriteByte(Stream, FArrowLength);
    WriteByte(Stream, FArrowOffset);
    WriteByte(Stream, static_cast<std::uint8_t>(FArrowStyle));
}

void TMyLine::LoadFromStream(TStream& Stream) {
    TMyShape::LoadFromStream(Stream);
    FArrowAngle = ReadInt32(Stream);
    FArrowLength = ReadByte(Stream);
    FArrowOffset = ReadByte(Stream);
    FArrowStyle = ReadEnum<TArrowStyle>(Stream, ADouble + 1);
}

// ---------------------------------------------------------------- rule line

void TMyRuleLine::SaveToStream(TStream& Stream) {
    TMyLine::SaveToStream(Stream);
    WriteByte(Stream, FShowUserInfo);
    WriteByte(Stream, static_cast<std::uint8_t>(FTickStyle));
    WriteStr(Stream, FUserInfo);
}

void TMyRuleLine::LoadFromStream(TStream& Stream) {
    TMyLine::LoadFromStream(Stream);
    FShowUserInfo = ReadBool(Stream);
    FTickStyle = ReadEnum<TTickStyle>(Stream, tsNone + 1);
    FUserInfo = ReadStr(Stream);
}

// ---------------------------------------------------------------- link line

// The end attachment is written before the start attachment.
void TMyLinkLine::SaveToStream(TStream& Stream) {
    TMyLine::SaveToStream(Stream);
    WriteInt32(Stream, FEndShape);
    WriteInt32(Stream, FEndLink);
    WriteInt32(Stream, FStartShape);
    WriteInt32(Stream, FStartLink);
    WriteByte(Stream, static_cast<std::uint8_t>(FLinkLineDrawStyle));
}

// The attachments and the style are stored into the fields: the style's setter would re-route.
// Streams before "XP.5" have no style; the line keeps the one it was made with.
void TMyLinkLine::LoadFromStream(TStream& Stream) {
    TMyLine::LoadFromStream(Stream);
    FEndShape = ReadInt32(Stream);
    FEndLink = ReadInt32(Stream);
    FStartShape = ReadInt32(Stream);
    FStartLink = ReadInt32(Stream);
    if (VersionIn(TrimmedStreamVersionOf(ReadTag(*this)), 5, kStreamVersionCurrent))
        FLinkLineDrawStyle = ReadEnum<TLinkLineDrawStyle>(Stream, lldsFree + 1);
}

// ---------------------------------------------------------------- link point and junction

void TMyLinkPoint::SaveToStream(TStream& Stream) {
    TMyRectangle::SaveToStream(Stream);
    WriteByte(Stream, FSize);
}

void TMyLinkPoint::LoadFromStream(TStream& Stream) {
    TMyRectangle::LoadFromStream(Stream);
    FSize = ReadByte(Stream);
}

// ---------------------------------------------------------------- elliptic arc

void TMyElliArc::SaveToStream(TStream& Stream) {
    TMyShape::SaveToStream(Stream);
    WriteByte(Stream, static_cast<std::uint8_t>(FArcMode));
    WriteByte(Stream, static_cast<std::uint8_t>(FArcStyle));
}

void TMyElliArc::LoadFromStream(TStream& Stream) {
    TMyShape::LoadFromStream(Stream);
    FArcMode = ReadEnum<TArcMode>(Stream, amEllipse + 1);
    FArcStyle = ReadEnum<TArcStyle>(Stream, asSector + 1);
}

// ---------------------------------------------------------------- text

void TMyText::SaveToStream(TStream& Stream) {
    TMyRectangle::SaveToStream(Stream);
    WriteByte(Stream, FIsBorder);
    WriteByte(Stream, FIsSolid);
    WriteInt32(Stream, FLines->Count());
    for (int i = 0; i < FLines->Count(); ++i) WriteStr(Stream, FLines->Get(i));
    WriteByte(Stream, static_cast<std::uint8_t>(FVAlignment));
    WriteByte(Stream, static_cast<std::uint8_t>(FHAlignment));
    WriteByte(Stream, FWordWrap);
}

// The lines, alignments and word wrap exist in "XP.a" only; lines read are added to Lines.
void TMyText::LoadFromStream(TStream& Stream) {
    TMyRectangle::LoadFromStream(Stream);
    FIsBorder = ReadBool(Stream);
    FIsSolid = ReadBool(Stream);
    if (StreamVersionOf(ReadTag(*this)) != kStreamVersionCurrent) return;
    const std::int32_t n = ReadCount(Stream, 4);
    for (std::int32_t i = 0; i < n; ++i) FLines->Add(ReadStr(Stream));
    FVAlignment = ReadEnum<TVAlignment>(Stream, vaBottom + 1);
    FHAlignment = ReadEnum<TAlignment>(Stream, taCenter + 1);
    FWordWrap = ReadBool(Stream);
}

// ---------------------------------------------------------------- image

void TMyImage::SaveToStream(TStream& Stream) {
    TMyRectangle::SaveToStream(Stream);
    WriteBitmap(Stream, FBitmap.get());
    WriteByte(Stream, FTransparent);
    WriteByte(Stream, FBorder);
    WriteByte(Stream, FGrayScale);
    WriteInt32(Stream, FBrightness);
    WriteInt32(Stream, FContrast);
}

// The picture read replaces the image's own (none read leaves it empty); Transparent is
// stored and given to the picture as well (SetTransparent).
void TMyImage::LoadFromStream(TStream& Stream) {
    TMyRectangle::LoadFromStream(Stream);
    std::unique_ptr<TBitmap> picture;
    ReadBitmap(Stream, picture);
    if (!picture) picture = std::make_unique<TBitmap>();
    FBitmap->Assign(*picture);
    SetTransparent(ReadBool(Stream));
    const std::string& tag = ReadTag(*this);
    if (VersionIn(StreamVersionOf(tag), 7, kStreamVersionCurrent)) FBorder = ReadBool(Stream);
    if (VersionIn(TrimmedStreamVersionOf(tag), 9, kStreamVersionCurrent)) {
        FGrayScale = ReadBool(Stream);
        // Stored as they are, like the record's other fields: the adjustments clamp any amount.
        FBrightness = ReadInt32(Stream);
        FContrast = ReadInt32(Stream);
    }
}

}  // namespace dduv
