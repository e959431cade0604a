// Byte streams: the all-or-error buffer calls and the in-memory stream.
#include "Stream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>

#include <QSaveFile>

#include "SysUtils.h"

namespace dduv {

void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
    if (Count < 0 || (Count > 0 && Read(Buffer, Count) != Count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
    if (Count < 0 || (Count > 0 && Write(Buffer, Count) != Count)) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    if (Count < 0) throw EReadError("Stream read error");
    constexpr std::int64_t ChunkSize = 64 * 1024;
    std::vector<std::uint8_t> chunk(static_cast<size_t>(std::min(Count, ChunkSize)));
    std::int64_t left = Count;
    while (left > 0) {
        const std::int64_t n = std::min(left, ChunkSize);
        Source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return Count;
}

namespace {
// False when the memory cannot be had.
bool Resize(std::vector<std::uint8_t>& Data, std::int64_t NewSize) {
    try {
        Data.resize(static_cast<size_t>(NewSize));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}
}  // namespace

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
    if (Count <= 0 || FPos >= Size()) return 0;
    const std::int64_t n = std::min(Count, Size() - FPos);
    std::memcpy(Buffer, FData.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
    if (Count <= 0) return 0;
    std::int64_t end = 0;
    if (__builtin_add_overflow(FPos, Count, &end)) return 0;
    // Appending (the common case) copies once, without first zero-filling the new bytes.
    if (FPos == Size()) {
        try {
            const auto* p = static_cast<const std::uint8_t*>(Buffer);
            FData.insert(FData.end(), p, p + Count);
        } catch (const std::bad_alloc&) {
            return 0;
        } catch (const std::length_error&) {
            return 0;
        }
        FPos = end;
        return Count;
    }
    // A write after a seek past the end fills the gap with zeros. A size the machine cannot
    // hold is a short write, which WriteBuffer turns into EWriteError.
    if (end > Size() && !Resize(FData, end)) return 0;
    std::memcpy(FData.data() + FPos, Buffer, static_cast<size_t>(Count));
    FPos += Count;
    return Count;
}

// The position may lie past the end (reads there return nothing) but never before the start.
std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    std::int64_t base = 0;
    switch (Origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = FPos; break;
    case soEnd: base = Size(); break;
    }
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, Offset, &target))
        target = Offset > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    FPos = std::max<std::int64_t>(0, target);
    return FPos;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
    if (NewSize < 0) NewSize = 0;
    if (!Resize(FData, NewSize)) throw EWriteError("Out of memory while resizing stream");
    if (FPos > NewSize) FPos = NewSize;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) throw EReadError("Cannot open file \"" + FileName + "\"");
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EReadError("Stream read error");
    FData = std::move(data);
    FPos = 0;
}

// Written beside the target and renamed over it only when every byte is on disk, so a failed
// save never leaves a half-written file where the old one was.
void TMemoryStream::SaveToFile(const std::string& FileName) {
    QSaveFile out(QString::fromStdString(FileName));
    if (!out.open(QIODevice::WriteOnly)) throw EWriteError("Cannot create file \"" + FileName + "\"");
    const auto size = static_cast<qint64>(FData.size());
    if (out.write(reinterpret_cast<const char*>(FData.data()), size) != size || !out.commit())
        throw EWriteError("Cannot write file \"" + FileName + "\": " + out.errorString().toStdString());
}

}  // namespace dduv
