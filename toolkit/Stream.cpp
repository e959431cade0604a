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
    std::vector<std::uint8_t> data;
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
    FData = std::move(data);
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
    if (!OpenSaveFile(out, error) || !CommitSaveFile(out, FData.data(), static_cast<std::int64_t>(FData.size()), error))
        throw EWriteError(error);
}

}  // namespace dduv
