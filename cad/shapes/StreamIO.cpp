// The shape stream's encodings. Every multi-byte value is little-endian whatever the
// machine; every count is checked against the bytes left before anything is allocated.
#include "cad/shapes/StreamIO.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "toolkit/Bitmap.h"
#include "toolkit/SysUtils.h"

namespace dduv {

// ---------------------------------------------------------------- versions

int StreamVersionOf(const std::string& Tag) {
    if (Tag.size() != 4 || Tag.compare(0, 3, "XP.") != 0) return kStreamVersionUnknown;
    const char c = Tag[3];
    if (c >= '2' && c <= '9') return c - '0';
    if (c == 'a') return kStreamVersionCurrent;
    return kStreamVersionUnknown;
}

int TrimmedStreamVersionOf(const std::string& Tag) {
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    auto first = std::find_if_not(Tag.begin(), Tag.end(), isBlank);
    auto last = std::find_if_not(Tag.rbegin(), Tag.rend(), isBlank).base();
    return first < last ? StreamVersionOf(std::string(first, last)) : kStreamVersionUnknown;
}

// ---------------------------------------------------------------- numbers

namespace {

// The record's full texts when Stream is a drawing file's stream, else nullptr. The class is
// final, so its dynamic type says it.
TFullTextStream* FullTextStreamOf(TStream& Stream) {
    return &typeid(Stream) == &typeid(TFullTextStream) ? static_cast<TFullTextStream*>(&Stream) : nullptr;
}

using streamio_detail::PlainMemoryOf;

}  // namespace

float Ext10ToSingle(const std::uint8_t (&Bytes)[10]) {
    std::uint64_t significand = 0;
    for (int i = 7; i >= 0; --i) significand = (significand << 8) | Bytes[i];
    const unsigned signAndExponent = Bytes[8] | (static_cast<unsigned>(Bytes[9]) << 8);
    const bool negative = (signAndExponent & 0x8000u) != 0;
    const int exponent = static_cast<int>(signAndExponent & 0x7FFFu);
    float magnitude;
    if (exponent == 0x7FFF) {
        // Infinity when the fraction below the integer bit is zero, else not a number.
        magnitude = (significand << 1) == 0 ? std::numeric_limits<float>::infinity()
                                            : std::numeric_limits<float>::quiet_NaN();
    } else {
        // Exact in long double where it has a 64-bit significand; one rounding to Single.
        const long double v = std::ldexp(static_cast<long double>(significand), exponent - 16383 - 63);
        magnitude = v > std::numeric_limits<float>::max() ? std::numeric_limits<float>::max()
                                                          : static_cast<float>(v);
    }
    return negative ? -magnitude : magnitude;
}

float ReadExt10(TStream& Stream) {
    std::uint8_t bytes[10];
    Stream.ReadBuffer(bytes, 10);
    return Ext10ToSingle(bytes);
}

int ReadOrdinal(TStream& Stream, int Count) {
    const int v = ReadByte(Stream);
    if (v >= Count)
        throw EReadError("Stream read error: value " + std::to_string(v) + " is not one of the " +
                         std::to_string(Count) + " values of its kind");
    return v;
}

void RequireBytes(TStream& Stream, std::int64_t N) {
    if (N < 0 || N > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
}

std::int32_t ReadCount(TStream& Stream, int BytesPerItem) {
    const std::int32_t n = ReadInt32(Stream);
    if (n < 0 || static_cast<std::int64_t>(n) * std::max(BytesPerItem, 1) > Stream.Size() - Stream.Position())
        throw EReadError("Stream read error: count " + std::to_string(n) + " exceeds the data left");
    return n;
}

// ---------------------------------------------------------------- strings

void WriteText(TStream& Stream, const std::string& Text, int ByteCount) {
    const auto n = std::min<std::int64_t>(std::max(ByteCount, 0), static_cast<std::int64_t>(Text.size()));
    try {
        Stream.WriteBuffer(Text.data(), n);
    } catch (const EWriteError&) {
        // the string stops here; the next item follows as usual
    }
}

namespace {
// Strings of this length or more lose their text beyond the low byte of the length.
constexpr std::size_t kStrLimit = 256;
}

void WriteStr(TStream& Stream, const std::string& Text) {
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(Text.size(), INT32_MAX));
    if (auto* full = FullTextStreamOf(Stream)) {
        if (Text.size() >= kStrLimit) full->FFullTexts.emplace_back(full->FStrOrdinal, Text);
        ++full->FStrOrdinal;
    }
    WriteInt32(Stream, length);
    WriteText(Stream, Text, length & 0xFF);
}

std::string ReadStr(TStream& Stream) {
    const std::int32_t length = ReadInt32(Stream);
    const int n = length & 0xFF;
    auto* memory = PlainMemoryOf(Stream);
    auto* full = FullTextStreamOf(Stream);
    std::string s;
    if (!memory || !memory->ReadText(s, n)) {
        s.assign(static_cast<std::size_t>(n), '\0');
        Stream.ReadBuffer(s.data(), n);
    }
    if (full) {
        const int ordinal = full->FStrOrdinal++;
        // The kept text replaces the cut one only when it is the text that was cut: one that
        // is not says that the file holds two different strings for one item.
        for (const auto& [at, text] : full->FFullTexts) {
            if (at != ordinal) continue;
            if (length < 0 || text.size() != static_cast<std::size_t>(length) || text.compare(0, s.size(), s) != 0)
                throw EReadError("A kept long text does not agree with the string its record holds");
            ++full->FFullTextsUsed;
            return text;
        }
    }
    return s;
}

// ---------------------------------------------------------------- checksums

namespace {

// Eight tables for the slice-by-8 method: eight bytes per step, no table larger than a cache
// line set can keep (8 KB).
struct TCrcTables {
    std::uint32_t T[8][256];
    constexpr TCrcTables() : T{} {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            T[0][i] = c;
        }
        for (int t = 1; t < 8; ++t)
            for (int i = 0; i < 256; ++i) T[t][i] = (T[t - 1][i] >> 8) ^ T[0][T[t - 1][i] & 0xFF];
    }
};
constexpr TCrcTables kCrcTables;

// Bytes by the tables, eight at a time; C is the running register (inverted).
std::uint32_t CrcByTables(const std::uint8_t* p, std::size_t Size, std::uint32_t c) {
    const auto& T = kCrcTables.T;
    for (; Size >= 8; Size -= 8, p += 8) {
        const std::uint32_t lo = c ^ (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        c = T[7][lo & 0xFF] ^ T[6][(lo >> 8) & 0xFF] ^ T[5][(lo >> 16) & 0xFF] ^ T[4][lo >> 24] ^ T[3][p[4]] ^
            T[2][p[5]] ^ T[1][p[6]] ^ T[0][p[7]];
    }
    for (; Size > 0; --Size, ++p) c = (c >> 8) ^ T[0][(c ^ *p) & 0xFF];
    return c;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DDUV_CRC_FOLDING 1

// Carry-less multiplication folds 64 bytes a step into four 128-bit lanes, then the lanes into
// one, and reduces that to the 32-bit register (the bit-reflected method with the constants of
// x^(k) mod P for the zip polynomial P). Size must be at least 64 and a multiple of 16; C is the
// running register (inverted).
// One 128-bit lane carried 128 bits ahead (by the pair of constants in K) onto Next.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i X, __m128i K, __m128i Next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(X, K, 0x11), _mm_clmulepi64_si128(X, K, 0x00)), Next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load16(const std::uint8_t* P) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t CrcByFolding(const std::uint8_t* p, std::size_t Size,
                                                                    std::uint32_t c) {
    alignas(16) static constexpr std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static constexpr std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static constexpr std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static constexpr std::uint64_t poly[] = {0x01db710641, 0x01f7011641};
    __m128i x1 = _mm_xor_si128(Load16(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x2 = Load16(p + 16), x3 = Load16(p + 32), x4 = Load16(p + 48);
    p += 64;
    Size -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    for (; Size >= 64; Size -= 64, p += 64) {
        x1 = Fold(x1, k, Load16(p));
        x2 = Fold(x2, k, Load16(p + 16));
        x3 = Fold(x3, k, Load16(p + 32));
        x4 = Fold(x4, k, Load16(p + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = Fold(x1, k, x2);
    x1 = Fold(x1, k, x3);
    x1 = Fold(x1, k, x4);
    for (; Size >= 16; Size -= 16, p += 16) x1 = Fold(x1, k, Load16(p));

    // 128 bits to 64, then Barrett reduction to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x2b = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2b = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2b);
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x2b, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2b);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasFolding() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

}  // namespace

std::uint32_t Crc32(const void* Data, std::size_t Size, std::uint32_t Crc) {
    const auto* p = static_cast<const std::uint8_t*>(Data);
    std::uint32_t c = ~Crc;
#ifdef DDUV_CRC_FOLDING
    // A drawing is checked entry by entry (some hundred bytes each): folding pays from 64 bytes.
    if (Size >= 64 && HasFolding()) {
        const std::size_t folded = Size & ~std::size_t{15};
        c = CrcByFolding(p, folded, c);
        p += folded;
        Size -= folded;
    }
#endif
    return ~CrcByTables(p, Size, c);
}

// ---------------------------------------------------------------- bitmaps

void WriteBitmap(TStream& Stream, const TBitmap* Bitmap) {
    if (!Bitmap || Bitmap->Empty()) {
        WriteInt64(Stream, 0);
        return;
    }
    TMemoryStream bytes;
    Bitmap->SaveToStream(bytes);
    WriteInt64(Stream, bytes.Size());
    Stream.WriteBuffer(bytes.Memory(), bytes.Size());
}

void ReadBitmap(TStream& Stream, std::unique_ptr<TBitmap>& Bitmap) {
    Bitmap.reset();
    try {
        const std::int64_t size = ReadInt64(Stream);
        if (size <= 0) return;
        if (size > Stream.Size() - Stream.Position()) {
            Stream.Seek(0, soEnd);   // all that was there is consumed
            return;
        }
        std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
        Stream.ReadBuffer(file.data(), size);
        TMemoryStream bytes(file.data(), size);
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromStream(bytes);
        Bitmap = std::move(bitmap);
    } catch (const std::exception&) {
        Bitmap.reset();
    }
}

// ---------------------------------------------------------------- points and lists

namespace {
// On a little-endian machine an array of points (two Singles each) or of Int32 list positions
// is in memory exactly as it is stored, and is copied as one block.
constexpr bool kArraysAsStored = std::endian::native == std::endian::little && sizeof(TMyPoint) == 8 &&
                                 offsetof(TMyPoint, x) == 0 && offsetof(TMyPoint, y) == 4 &&
                                 std::is_trivially_copyable_v<TMyPoint>;
}  // namespace

TMyPoint ReadMyPoint(TStream& Stream, TPointCoding Coding) {
    TMyPoint p;
    if (Coding == TPointCoding::Ext10) {
        p.x = ReadExt10(Stream);
        p.y = ReadExt10(Stream);
    } else if (Coding == TPointCoding::Single) {
        p.x = ReadSingle(Stream);
        p.y = ReadSingle(Stream);
    }
    return p;
}

void WriteMyPoint(TStream& Stream, const TMyPoint& P) {
    WriteSingle(Stream, P.x);
    WriteSingle(Stream, P.y);
}

void ReadMyPoints(TStream& Stream, TArrMyPoint& Points, TPointCoding Coding) {
    const int bytesPerPoint = Coding == TPointCoding::Ext10 ? 20 : Coding == TPointCoding::Single ? 8 : 0;
    const std::int32_t n = ReadCount(Stream, bytesPerPoint);
    Points.resize(static_cast<std::size_t>(n));
    if (Coding == TPointCoding::None) {
        std::fill(Points.begin(), Points.end(), TMyPoint{});
        return;
    }
    if (Coding == TPointCoding::Single && kArraysAsStored) {
        Stream.ReadBuffer(Points.data(), static_cast<std::int64_t>(Points.size() * sizeof(TMyPoint)));
        return;
    }
    for (TMyPoint& p : Points) p = ReadMyPoint(Stream, Coding);
}

void WriteMyPoints(TStream& Stream, const TArrMyPoint& Points) {
    WriteInt32(Stream, static_cast<std::int32_t>(Points.size()));
    if (kArraysAsStored) {
        Stream.WriteBuffer(Points.data(), static_cast<std::int64_t>(Points.size() * sizeof(TMyPoint)));
        return;
    }
    for (const TMyPoint& p : Points) WriteMyPoint(Stream, p);
}

void ReadIndexList(TStream& Stream, TMyShapeNo& List) {
    const std::int32_t n = ReadCount(Stream, 4);
    List.resize(static_cast<std::size_t>(n));
    if (kArraysAsStored) {
        Stream.ReadBuffer(List.data(), static_cast<std::int64_t>(List.size() * sizeof(std::int32_t)));
        return;
    }
    for (auto& i : List) i = ReadInt32(Stream);
}

void WriteIndexList(TStream& Stream, const TMyShapeNo& List) {
    WriteInt32(Stream, static_cast<std::int32_t>(List.size()));
    if (kArraysAsStored) {
        Stream.WriteBuffer(List.data(), static_cast<std::int64_t>(List.size() * sizeof(std::int32_t)));
        return;
    }
    for (std::int32_t i : List) WriteInt32(Stream, i);
}

// ---------------------------------------------------------------- drawing file stream

// Defined here so that the class's virtual table and type information are made in this file alone.
TFullTextStream::~TFullTextStream() = default;

}  // namespace dduv
