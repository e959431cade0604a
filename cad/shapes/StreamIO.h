// The encodings of the shape stream: little-endian integers, Singles, 80-bit
// extended floats, the Str rule for strings, the Bmp item for bitmaps, and the
// version tags "XP.2" to "XP.a". Reading past the end of a stream raises the
// toolkit's EReadError; so does a count or an ordinal that the stream cannot hold.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <string>
#include <utility>
#include <vector>

#include "cad/MyTypes.h"
#include "toolkit/Stream.h"

namespace dduv {

class TBitmap;

// ---- Versions ----
// A tag's version number: 2 for "XP.2" .. 9 for "XP.9", 10 for "XP.a"; 0 for any other tag.
constexpr int kStreamVersionUnknown = 0;
constexpr int kStreamVersionCurrent = 10;
inline constexpr const char* kCurrentStreamTag = "XP.a";
int StreamVersionOf(const std::string& Tag);          // exact, case-sensitive comparison
int TrimmedStreamVersionOf(const std::string& Tag);   // blanks and control characters at both ends removed first
// True when Version is one of the nine known ones and lies in From..To.
inline bool VersionIn(int Version, int From, int To) {
    return Version != kStreamVersionUnknown && Version >= From && Version <= To;
}

// ---- Numbers ----
// Defined inline below: a drawing is mostly numbers of a few bytes, which a memory stream
// takes in place.
void WriteInt32(TStream& Stream, std::int32_t Value);
void WriteInt64(TStream& Stream, std::int64_t Value);
void WriteByte(TStream& Stream, std::uint8_t Value);
void WriteSingle(TStream& Stream, float Value);
void WriteDouble(TStream& Stream, double Value);
std::int32_t ReadInt32(TStream& Stream);
std::int64_t ReadInt64(TStream& Stream);
std::uint8_t ReadByte(TStream& Stream);
float ReadSingle(TStream& Stream);
double ReadDouble(TStream& Stream);
// An 80-bit extended value (64-bit significand with explicit integer bit, 15-bit exponent,
// sign) converted to Single; finite values beyond the Single range saturate.
float ReadExt10(TStream& Stream);
float Ext10ToSingle(const std::uint8_t (&Bytes)[10]);
// A Byte holding an enumeration's ordinal, which must be below Count.
int ReadOrdinal(TStream& Stream, int Count);
// A count of items of at least BytesPerItem bytes each (at least one byte when 0), which must
// be non-negative and fit into what is left of the stream: no size comes from input unbounded.
std::int32_t ReadCount(TStream& Stream, int BytesPerItem);
// Raises EReadError unless N more bytes can be read.
void RequireBytes(TStream& Stream, std::int64_t N);

// ---- Strings (the Str rule) ----
// Writes ByteCount bytes of Text (fewer when Text is shorter); a failing write ends the string.
void WriteText(TStream& Stream, const std::string& Text, int ByteCount);
// The whole Str item: the Int32 length L, then L mod 256 bytes.
void WriteStr(TStream& Stream, const std::string& Text);
// Reads the Int32 length L, then L mod 256 bytes.
std::string ReadStr(TStream& Stream);

// ---- Bitmaps (the Bmp item) ----
// Int64 size S, then S bytes of a BMP file; S = 0 for no bitmap or an empty one.
void WriteBitmap(TStream& Stream, const TBitmap* Bitmap);
// Bitmap becomes the bitmap read, or nullptr for S <= 0. A bad or short BMP leaves it nullptr,
// and reading goes on after the bytes consumed.
void ReadBitmap(TStream& Stream, std::unique_ptr<TBitmap>& Bitmap);

// ---- Checksums ----
// The CRC-32 of Size bytes (the polynomial of zip and PNG), continuing from Crc (0 to start).
std::uint32_t Crc32(const void* Data, std::size_t Size, std::uint32_t Crc = 0);

// ---- Points ----
enum class TPointCoding { None, Ext10, Single };
TMyPoint ReadMyPoint(TStream& Stream, TPointCoding Coding);
void WriteMyPoint(TStream& Stream, const TMyPoint& P);
// Count, then Count points in Coding; with TPointCoding::None the array gets Count zero points.
void ReadMyPoints(TStream& Stream, TArrMyPoint& Points, TPointCoding Coding);
void WriteMyPoints(TStream& Stream, const TArrMyPoint& Points);
// Count, then Count Int32 list positions.
void ReadIndexList(TStream& Stream, TMyShapeNo& List);
void WriteIndexList(TStream& Stream, const TMyShapeNo& List);

// The stream of a drawing file: a memory stream that carries, beside the bytes, the full text of
// every Str item that the rule cuts (256 bytes or more), keyed by the item's ordinal within one
// record. Drawing files store these texts next to each shape record so that nothing is lost,
// while the record's own bytes stay exactly those of the shape stream format.
class TFullTextStream final : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    ~TFullTextStream() override;

    // Starts a record: Str items are counted from 0 and the kept texts are dropped.
    void BeginRecord() {
        FStrOrdinal = 0;
        FFullTexts.clear();
    }
    // Reading: the full texts of the record about to be read. Reading a Str item that has a
    // full text which is not the whole of the item's cut text raises EReadError.
    void SetFullTexts(std::vector<std::pair<int, std::string>> Texts) {
        FStrOrdinal = 0;
        FFullTextsUsed = 0;
        FFullTexts = std::move(Texts);
    }
    const std::vector<std::pair<int, std::string>>& FullTexts() const { return FFullTexts; }
    // How many of the full texts set took the place of a cut text since SetFullTexts.
    int FullTextsUsed() const { return FFullTextsUsed; }

private:
    friend void WriteStr(TStream&, const std::string&);
    friend std::string ReadStr(TStream&);

    int FStrOrdinal = 0;
    int FFullTextsUsed = 0;
    std::vector<std::pair<int, std::string>> FFullTexts;
};

// ---- The number encodings, inline ----
namespace streamio_detail {

template <typename T>
T SwapBytes(T Value) {
    auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(Value);
    std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<T>(bytes);
}

// Stream as plain memory when it is a memory stream itself or a drawing file's stream (not a
// class made from either, whose reads and writes may do more), else nullptr. Both classes
// have their virtual tables and type information in one file each, so comparing addresses is
// enough (a cast or a comparison by name per item costs more than copying the item).
inline TMemoryStream* PlainMemoryOf(TStream& Stream) {
    const std::type_info& type = typeid(Stream);
    return &type == &typeid(TMemoryStream) || &type == &typeid(TFullTextStream) ? static_cast<TMemoryStream*>(&Stream)
                                                                                 : nullptr;
}

template <typename T>
void WriteLittle(TStream& Stream, T Value) {
    if constexpr (std::endian::native == std::endian::big) Value = SwapBytes(Value);
    if (auto* memory = PlainMemoryOf(Stream))
        memory->WriteFixed<sizeof Value>(&Value);
    else
        Stream.WriteBuffer(&Value, sizeof Value);
}

template <typename T>
T ReadLittle(TStream& Stream) {
    T v;
    if (auto* memory = PlainMemoryOf(Stream))
        memory->ReadFixed<sizeof v>(&v);
    else
        Stream.ReadBuffer(&v, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = SwapBytes(v);
    return v;
}

}  // namespace streamio_detail

inline void WriteInt32(TStream& Stream, std::int32_t Value) { streamio_detail::WriteLittle(Stream, Value); }
inline void WriteInt64(TStream& Stream, std::int64_t Value) { streamio_detail::WriteLittle(Stream, Value); }
inline void WriteByte(TStream& Stream, std::uint8_t Value) { streamio_detail::WriteLittle(Stream, Value); }
inline void WriteSingle(TStream& Stream, float Value) {
    streamio_detail::WriteLittle(Stream, std::bit_cast<std::uint32_t>(Value));
}
inline void WriteDouble(TStream& Stream, double Value) {
    streamio_detail::WriteLittle(Stream, std::bit_cast<std::uint64_t>(Value));
}
inline std::int32_t ReadInt32(TStream& Stream) { return streamio_detail::ReadLittle<std::int32_t>(Stream); }
inline std::int64_t ReadInt64(TStream& Stream) { return streamio_detail::ReadLittle<std::int64_t>(Stream); }
inline std::uint8_t ReadByte(TStream& Stream) { return streamio_detail::ReadLittle<std::uint8_t>(Stream); }
inline float ReadSingle(TStream& Stream) { return std::bit_cast<float>(streamio_detail::ReadLittle<std::uint32_t>(Stream)); }
inline double ReadDouble(TStream& Stream) { return std::bit_cast<double>(streamio_detail::ReadLittle<std::uint64_t>(Stream)); }

}  // namespace dduv
