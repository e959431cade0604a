// Hand-written shape records: a byte writer for the stream's encodings, written here
// independently of the library so that tests compare against the format itself, and
// one sample base record in any version "XP.2" .. "XP.a" (or an unknown one).
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace dduv::testing {

using Bytes = std::vector<std::uint8_t>;

struct RecordWriter {
    Bytes Data;

    RecordWriter& Raw(std::initializer_list<std::uint8_t> b) {
        Data.insert(Data.end(), b.begin(), b.end());
        return *this;
    }
    RecordWriter& U8(unsigned v) {
        Data.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    RecordWriter& Le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) Data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    RecordWriter& I32(std::int32_t v) { return Le(static_cast<std::uint32_t>(v), 4); }
    RecordWriter& I64(std::int64_t v) { return Le(static_cast<std::uint64_t>(v), 8); }
    RecordWriter& Single(float v) {
        std::uint32_t u;
        static_assert(sizeof u == sizeof v);
        __builtin_memcpy(&u, &v, 4);
        return Le(u, 4);
    }
    // 64-bit significand with its integer bit, then the 15-bit exponent (bias 16383) and the sign.
    RecordWriter& Ext10(long double v) {
        const bool negative = std::signbit(v);
        v = std::fabs(v);
        std::uint64_t significand = 0;
        unsigned exponent = 0;
        if (std::isinf(v)) {
            significand = std::uint64_t{1} << 63;
            exponent = 0x7FFF;
        } else if (v != 0) {
            int e;
            const long double m = std::frexp(v, &e);   // v = m * 2^e, m in [0.5, 1)
            significand = static_cast<std::uint64_t>(std::ldexp(m, 64));
            exponent = static_cast<unsigned>(e - 1 + 16383);
        }
        Le(significand, 8);
        return Le(exponent | (negative ? 0x8000u : 0u), 2);
    }
    // Int32 length, then length mod 256 bytes.
    RecordWriter& Str(const std::string& s) {
        I32(static_cast<std::int32_t>(s.size()));
        Data.insert(Data.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(s.size() % 256));
        return *this;
    }
    RecordWriter& Zeros(int n) {
        Data.insert(Data.end(), static_cast<size_t>(n), 0);
        return *this;
    }
};

inline bool Known(int version) { return version >= 2 && version <= 10; }

struct SampleBytes {
    Bytes Data;
    size_t GradientAt = 0;   // offset of the GradientStyle byte
};

// The base record of a rectangle "Rect1" in the layout of Version (2..9, 10 for "XP.a", 0 for
// a tag that is none of them), with the first Points of its four corners.
inline SampleBytes Sample(int version, int points = 4) {
    RecordWriter w;
    auto point = [&](float x, float y, bool ext10) {
        if (ext10) w.Ext10(x).Ext10(y);
        else w.Single(x).Single(y);
    };
    const bool pointsExt10 = version >= 3 && version <= 5;
    const bool pointsSingle = version >= 6 && version <= 10;
    w.Str("Rect1").I32(7).I32(3).I32(2).I32(5);
    w.I32(2).I32(1).I32(2);   // members
    w.I32(1).I32(4);          // link lines
    const float corners[4][2] = {{12.5f, 7.25f}, {100, 7.25f}, {100, 50}, {12.5f, 50}};
    w.I32(points);
    for (int i = 0; i < points && (pointsExt10 || pointsSingle); ++i) point(corners[i][0], corners[i][1], pointsExt10);
    w.I32(1);
    if (pointsExt10 || pointsSingle) point(56.25f, 7.25f, pointsExt10);
    if (Known(version)) point(56.25f, 60, version <= 5);   // Info position
    if (version >= 3 && version <= 10) {
        w.I32(42);
        if (version <= 5) w.Ext10(0.5L);
        else w.Single(0.5f);
    }
    w.I64(0);                               // no brush bitmap
    w.I32(0x123456).U8(6);                  // brush colour, bsCross
    w.Str("A caption").I32(0x0000FF).I32(0x00FF00);
    w.Str("Courier").U8(0).I32(0x111111).I32(-16).I32(12).U8(2).I32(96).U8(1 | 4);
    if (Known(version) && version != 7) w.Zeros(8);
    SampleBytes out;
    out.GradientAt = w.Data.size();
    w.U8(9);                                // gsLinearH
    if (version >= 2 && version <= 5) w.Zeros(2);
    w.Str("Info text");
    w.I32(0x222222).U8(14).U8(2).I32(3);    // pen: colour, pmXor, psDot, width
    if (version >= 8 && version <= 10) w.I32(2).Str("kind").Str("box").Str("owner").Str("me");
    if (version >= 9 && version <= 10) w.U8(1).U8(0).U8(0);
    out.Data = std::move(w.Data);
    return out;
}

inline Bytes SampleRecord(int version, int points = 4) { return Sample(version, points).Data; }
inline size_t SampleGradientOffset() { return Sample(10).GradientAt; }

}  // namespace dduv::testing
