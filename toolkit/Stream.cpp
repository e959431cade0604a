// Byte streams: the all-or-error buffer calls and the in-memory stream.
#include "Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
template <typename Buffer>
bool Resize(Buffer& Data, std::int64_t NewSize) {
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

TMemoryStream::TMemoryStream(std::int64_t Capacity) {
    if (Capacity > 0) Reserve(Capacity);   // only a hint: writing grows the buffer as needed
}

TMemoryStream::TMemoryStream(const std::uint8_t* Data, std::int64_t Size)
    : FView(Data), FSize(std::max<std::int64_t>(Size, 0)) {}

bool TMemoryStream::Reserve(std::int64_t End) {
    const auto room = static_cast<std::int64_t>(FOwn.size());
    if (End <= room) return true;
    return Resize(FOwn, std::max({End, room * 2, std::int64_t{4096}}));
}

// A read past the end returns nothing.
std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
    if (Count <= 0 || FPos >= FSize) return 0;
    const std::int64_t n = std::min(Count, FSize - FPos);
    std::memcpy(Buffer, Memory() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
}

// A write after a seek past the end fills the gap with zeros. One that cannot be stored (a
// size the machine cannot hold, or the caller's bytes) is short, which WriteBuffer turns into
// EWriteError.
std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
    std::int64_t end = 0;
    if (FView || Count <= 0 || __builtin_add_overflow(FPos, Count, &end) || !Reserve(end)) return 0;
    if (FPos > FSize) std::memset(FOwn.data() + FSize, 0, static_cast<size_t>(FPos - FSize));
    std::memcpy(FOwn.data() + FPos, Buffer, static_cast<size_t>(Count));
    FPos = end;
    FSize = std::max(FSize, end);
    return Count;
}

// The position may lie past the end (reads there return nothing) but never before the start.
std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    std::int64_t base = 0;
    switch (Origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = FPos; break;
    case soEnd: base = FSize; break;
    }
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, Offset, &target))
        target = Offset > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    FPos = std::max<std::int64_t>(0, target);
    return FPos;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
    NewSize = std::max<std::int64_t>(NewSize, 0);
    if (FView || !Reserve(NewSize)) throw EWriteError("Out of memory while resizing stream");
    if (NewSize > FSize) std::memset(FOwn.data() + FSize, 0, static_cast<size_t>(NewSize - FSize));
    FSize = NewSize;
    FPos = std::min(FPos, FSize);
}

void TMemoryStream::ReadBuffer(void* Buffer, std::int64_t Count) {
    if (Count > 0 && FPos <= FSize && Count <= FSize - FPos) {
        std::memcpy(Buffer, Memory() + FPos, static_cast<size_t>(Count));
        FPos += Count;
        return;
    }
    TStream::ReadBuffer(Buffer, Count);   // nothing to read, or a short read and its error
}

void TMemoryStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
    if (!FView && Count > 0 && FPos <= FSize && Count <= static_cast<std::int64_t>(FOwn.size()) - FPos) {
        std::memcpy(FOwn.data() + FPos, Buffer, static_cast<size_t>(Count));
        FPos += Count;
        FSize = std::max(FSize, FPos);
        return;
    }
    TStream::WriteBuffer(Buffer, Count);   // growing, the gap after a seek, or the error
}

void TMemoryStream::Assign(std::vector<std::uint8_t> Bytes) {
    FSize = static_cast<std::int64_t>(Bytes.size());
    FOwn.assign(Bytes.begin(), Bytes.end());
    FView = nullptr;
    FPos = 0;
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes() {
    std::vector<std::uint8_t> bytes = Bytes();
    Clear();
    return bytes;
}

// Bytes Other reads in place stay their owner's: they are copied.
void TMemoryStream::TakeFrom(TMemoryStream& Other) {
    if (this == &Other) return;
    if (Other.FView) {
        FOwn.assign(Other.FView, Other.FView + Other.FSize);
    } else {
        FOwn = std::move(Other.FOwn);
        FOwn.resize(static_cast<size_t>(Other.FSize));
    }
    FSize = Other.FSize;
    FView = nullptr;
    FPos = 0;
    Other.Clear();
}

void TMemoryStream::Clear() {
    FOwn = {};
    FView = nullptr;
    FSize = FPos = 0;
}

// The file's type and size are asked of the opened file before anything is read: a pipe or a
// device has no end to read to, and a folder no bytes. Opening does not wait for a pipe's
// writer.
void TMemoryStream::LoadFromFile(const std::string& FileName, std::int64_t MaxSize) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw EReadError("Cannot open file \"" + FileName + "\": " + std::strerror(errno));
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw EReadError("Cannot open file \"" + FileName + "\": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw EReadError("Cannot read \"" + FileName + "\": it is not a regular file");
    if (info.st_size > MaxSize)
        throw EReadError("Cannot read \"" + FileName + "\": it is larger than " + std::to_string(MaxSize) + " bytes");
    // One byte more than the file had: a file that grows meanwhile is noticed, not followed.
    TBuffer data;
    if (!Resize(data, info.st_size + 1)) throw EReadError("Cannot read \"" + FileName + "\": out of memory");
    std::int64_t got = 0;
    while (got < static_cast<std::int64_t>(data.size())) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - static_cast<size_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError("Cannot read \"" + FileName + "\": " + std::strerror(errno));
        if (n == 0) break;
        got += n;
    }
    if (got > info.st_size) throw EReadError("Cannot read \"" + FileName + "\": it grows while it is read");
    data.resize(static_cast<size_t>(got));
    FOwn = std::move(data);
    FSize = got;
    FView = nullptr;
    FPos = 0;
}

bool OpenSaveFile(QSaveFile& File, std::string& Error) {
    if (File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
    Error = "Cannot write " + File.fileName().toStdString() + ": " + File.errorString().toStdString();
    return false;
}

// Unbuffered, every write reports what reached the file, so a full disk or a size limit shows
// as a short write here, not as a failed flush that committing would overlook. The size is
// checked once more and the bytes are synced before the rename.
bool CommitSaveFile(QSaveFile& File, const void* Data, std::int64_t Size, std::string& Error) {
    const std::string name = File.fileName().toStdString();
    auto fail = [&](const std::string& Why) {
        Error = "Cannot write " + name + ": " + Why;
        File.cancelWriting();
        File.commit();   // gives up the file beside the target; the target stays as it was
        return false;
    };
    const auto* p = static_cast<const char*>(Data);
    std::int64_t left = Size;
    while (left > 0) {
        const qint64 n = File.write(p, left);
        if (n <= 0) return fail(File.errorString().toStdString());
        p += n;
        left -= n;
    }
    if (!File.flush()) return fail(File.errorString().toStdString());
    if (File.size() != Size) return fail("only " + std::to_string(File.size()) + " of " + std::to_string(Size) + " bytes were written");
    if (File.handle() >= 0 && ::fsync(File.handle()) != 0) return fail(std::strerror(errno));
    if (!File.commit()) {
        Error = "Cannot write " + name + ": " + File.errorString().toStdString();
        return false;
    }
    return true;
}

// Written beside the target and renamed over it only when every byte is on disk, so a failed
// save never leaves a half-written file where the old one was.
void TMemoryStream::SaveToFile(const std::string& FileName) {
    QSaveFile out(QString::fromStdString(FileName));
    std::string error;
    if (!OpenSaveFile(out, error) || !CommitSaveFile(out, Memory(), FSize, error))
        throw EWriteError(error);
}

}  // namespace dduv
