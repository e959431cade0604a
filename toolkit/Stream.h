// Byte streams. ReadBuffer past the end raises EReadError, a short write EWriteError.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Component.h"
#include "UninitAllocator.h"

class QSaveFile;

namespace dduv {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
    virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;        // bytes actually read
    virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0; // bytes actually written
    virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;
    virtual std::int64_t Size() const = 0;
    virtual void SetSize(std::int64_t NewSize) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t P) { Seek(P, soBeginning); }
    // All or EReadError (a short read still consumes what was there) and all or EWriteError.
    // Virtual so that a stream over plain memory can copy small items in place.
    virtual void ReadBuffer(void* Buffer, std::int64_t Count);
    virtual void WriteBuffer(const void* Buffer, std::int64_t Count);
    std::int64_t CopyFrom(TStream& Source, std::int64_t Count); // Count 0: whole source from its start
};

// Files written beside their target and put in its place only when every byte reached the
// disk: a failed write never leaves a short file where the old one was.
// Opens File (named for its target) for writing, unbuffered, so that every failed write shows.
bool OpenSaveFile(QSaveFile& File, std::string& Error);
// Writes all Size bytes into File, checks that they are in it and on the disk, and puts it
// in the target's place. False with the reason otherwise; File is given up then.
bool CommitSaveFile(QSaveFile& File, const void* Data, std::int64_t Size, std::string& Error);

// Plain memory. Writing appends into a buffer that grows by doubling; reading may look at the
// caller's bytes in place. A drawing is some hundred thousand small items, so a memory stream
// also copies items whose size is known when compiling without a virtual call.
class TMemoryStream : public TStream {
public:
    // An empty stream to write into; Capacity bytes are set aside at once.
    explicit TMemoryStream(std::int64_t Capacity = 0);
    // Reading the Size bytes at Data, which stay the caller's: they must neither change nor go
    // while the stream is in use. Writing to such a stream fails.
    TMemoryStream(const std::uint8_t* Data, std::int64_t Size);

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Size() const override { return FSize; }
    void SetSize(std::int64_t NewSize) override;
    void ReadBuffer(void* Buffer, std::int64_t Count) override;
    void WriteBuffer(const void* Buffer, std::int64_t Count) override;

    // ReadBuffer and WriteBuffer of an item whose size is known when compiling: a plain copy
    // when the bytes are there (or the room is), else the general call with its error.
    template <std::size_t N>
    void ReadFixed(void* Buffer) {
        if (FPos <= FSize - static_cast<std::int64_t>(N)) {
            std::memcpy(Buffer, Memory() + FPos, N);
            FPos += static_cast<std::int64_t>(N);
        } else {
            ReadBuffer(Buffer, static_cast<std::int64_t>(N));
        }
    }
    template <std::size_t N>
    void WriteFixed(const void* Buffer) {
        if (!FView && FPos <= FSize && FPos <= static_cast<std::int64_t>(FOwn.size()) - static_cast<std::int64_t>(N)) {
            std::memcpy(FOwn.data() + FPos, Buffer, N);
            FPos += static_cast<std::int64_t>(N);
            if (FPos > FSize) FSize = FPos;
        } else {
            WriteBuffer(Buffer, static_cast<std::int64_t>(N));
        }
    }

    // Text becomes the next N bytes, copied once; false (and nothing read) when fewer are left.
    bool ReadText(std::string& Text, std::int64_t N) {
        if (N < 0 || FPos > FSize - N) return false;
        Text.assign(reinterpret_cast<const char*>(Memory() + FPos), static_cast<std::size_t>(N));
        FPos += N;
        return true;
    }

    const std::uint8_t* Memory() const { return FView ? FView : FOwn.data(); }
    // A copy of the bytes.
    std::vector<std::uint8_t> Bytes() const { return {Memory(), Memory() + FSize}; }
    // The stream holds Bytes, taken without a copy, and reads them from the start.
    void Assign(std::vector<std::uint8_t> Bytes);
    // A copy of the bytes written; the stream is empty afterwards.
    std::vector<std::uint8_t> TakeBytes();
    // The stream holds what Other held (taken without a copy) and reads it from the start;
    // Other is empty afterwards.
    void TakeFrom(TMemoryStream& Other);
    void Clear();

    // The largest file LoadFromFile reads unless told otherwise.
    static constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 30;
    // The whole of a regular file of at most MaxSize bytes. EReadError, before anything is
    // read, for anything else (a folder, a pipe, a device, a larger file), or when it cannot
    // be read; the stream is unchanged then.
    void LoadFromFile(const std::string& FileName, std::int64_t MaxSize = kMaxFileSize);
    void SaveToFile(const std::string& FileName);     // EWriteError when it cannot be written; the old file stays then

private:
    // Room for the bytes up to End; false when the memory cannot be had.
    bool Reserve(std::int64_t End);

    // The bytes written; its size is the room, FSize the length. The room beyond FSize is not
    // zeroed: nothing reads it before it is written.
    using TBuffer = std::vector<std::uint8_t, TUninitAllocator<std::uint8_t>>;
    TBuffer FOwn;
    const std::uint8_t* FView = nullptr;  // the caller's bytes when reading them in place
    std::int64_t FSize = 0;
    std::int64_t FPos = 0;
};

}  // namespace dduv
