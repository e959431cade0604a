// Byte streams. ReadBuffer past the end raises EReadError, a short write EWriteError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Component.h"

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

class TMemoryStream : public TStream {
public:
    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(FData.size()); }
    void SetSize(std::int64_t NewSize) override;
    void Clear() { FData.clear(); FPos = 0; }
    const std::uint8_t* Memory() const { return FData.data(); }
    std::vector<std::uint8_t>& Data() { return FData; }
    // The largest file LoadFromFile reads unless told otherwise.
    static constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 30;
    // The whole of a regular file of at most MaxSize bytes. EReadError, before anything is
    // read, for anything else (a folder, a pipe, a device, a larger file), or when it cannot
    // be read; the stream is unchanged then.
    void LoadFromFile(const std::string& FileName, std::int64_t MaxSize = kMaxFileSize);
    void SaveToFile(const std::string& FileName);     // EWriteError when it cannot be written; the old file stays then

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPos = 0;
};

}  // namespace dduv
