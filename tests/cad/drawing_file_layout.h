// The parts of a saved drawing file, for tests that change its bytes on purpose: where the
// header and each shape entry lie, and how to make their checksums right again so that the
// change reaches the checks behind them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/StreamIO.h"
#include "toolkit/Stream.h"

namespace dduv::testing {

using FileBytes = std::vector<std::uint8_t>;

// The drawing saved as a file's bytes, and loaded back from such bytes.
inline FileBytes SavedDrawing(TDeDUV& cad) {
    TMemoryStream s;
    cad.SaveToStream(s);
    return FileBytes(s.Memory(), s.Memory() + s.Size());
}

inline void LoadDrawing(TDeDUV& cad, const FileBytes& b) {
    TMemoryStream s;
    if (!b.empty()) s.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
    s.SetPosition(0);
    cad.LoadFromStream(s);
}

inline std::uint32_t Get32(const FileBytes& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

inline void Put32(FileBytes& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The magic and container version (12 bytes), the header's length, the header, its checksum;
// per shape the entry's length, the entry, its checksum; the end mark.
struct TFileLayout {
    size_t HeaderEnd = 0;            // where the header's checksum starts
    std::vector<size_t> Entries;     // where each entry's length starts
    std::vector<size_t> EntryEnds;   // where each entry's checksum starts
    size_t EndMark = 0;
};

inline TFileLayout LayoutOf(const FileBytes& b) {
    TFileLayout l;
    l.HeaderEnd = 16 + Get32(b, 12);
    size_t at = l.HeaderEnd + 4;
    const std::uint32_t shapes = Get32(b, l.HeaderEnd - 4);
    for (std::uint32_t i = 0; i < shapes; ++i) {
        l.Entries.push_back(at);
        at += 4 + Get32(b, at);
        l.EntryEnds.push_back(at);
        at += 4;
    }
    l.EndMark = at;
    return l;
}

// Every checksum made right for the bytes as they are now (lengths are taken as they stand).
inline void Reseal(FileBytes& b) {
    const TFileLayout l = LayoutOf(b);
    Put32(b, l.HeaderEnd, Crc32(b.data(), l.HeaderEnd));
    for (size_t i = 0; i < l.Entries.size(); ++i)
        Put32(b, l.EntryEnds[i], Crc32(&b[l.Entries[i]], l.EntryEnds[i] - l.Entries[i]));
}

// The file Valid (saved from a drawing of the same shapes) as it would be with each shape's
// record, and the current layer, of Spoiled: a drawing that the control itself would refuse
// to save, as another program might write it.
inline FileBytes WithRecordsOf(const FileBytes& Valid, TDeDUV& Spoiled) {
    const TFileLayout l = LayoutOf(Valid);
    FileBytes out(Valid.begin(), Valid.begin() + static_cast<std::ptrdiff_t>(l.HeaderEnd + 4));
    Put32(out, l.HeaderEnd - 16, static_cast<std::uint32_t>(Spoiled.CurrentLayer()));
    for (size_t i = 0; i < l.Entries.size(); ++i) {
        const size_t classAt = l.Entries[i] + 4;
        const size_t lengthAt = classAt + 4 + Get32(Valid, classAt);
        const size_t recordEnd = lengthAt + 4 + Get32(Valid, lengthAt);
        TMemoryStream record;
        Spoiled.ShapeAt(static_cast<int>(i))->SaveToStream(record);
        FileBytes entry(Valid.begin() + static_cast<std::ptrdiff_t>(l.Entries[i]),
                        Valid.begin() + static_cast<std::ptrdiff_t>(lengthAt + 4));
        entry.insert(entry.end(), record.Memory(), record.Memory() + record.Size());
        entry.insert(entry.end(), Valid.begin() + static_cast<std::ptrdiff_t>(recordEnd),
                     Valid.begin() + static_cast<std::ptrdiff_t>(l.EntryEnds[i] + 4));
        Put32(entry, lengthAt - l.Entries[i], static_cast<std::uint32_t>(record.Size()));
        Put32(entry, 0, static_cast<std::uint32_t>(entry.size() - 8));
        out.insert(out.end(), entry.begin(), entry.end());
    }
    out.insert(out.end(), Valid.begin() + static_cast<std::ptrdiff_t>(l.EndMark), Valid.end());
    Reseal(out);
    return out;
}

}  // namespace dduv::testing
