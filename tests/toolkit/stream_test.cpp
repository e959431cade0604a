// The memory stream: position rules, all-or-error buffers and files.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>

#include "toolkit/Stream.h"
#include "toolkit/SysUtils.h"

namespace dduv {
namespace {

TEST(MemoryStream, PositionFollowsReadsWritesAndSeeks) {
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Position(), 6);

    EXPECT_EQ(s.Seek(-2, soEnd), 4);
    EXPECT_EQ(s.Seek(-1, soCurrent), 3);
    EXPECT_EQ(s.Seek(-10, soCurrent), 0);   // never before the start
    s.SetPosition(2);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 100), 4);         // clamped to what is left
    EXPECT_STREQ(buf, "cdef");
    EXPECT_EQ(s.Position(), 6);
    EXPECT_EQ(s.Read(buf, 1), 0);
    EXPECT_EQ(s.Read(buf, -1), 0);

    s.SetPosition(1);
    s.WriteBuffer("XY", 2);                 // overwrite inside
    s.SetPosition(8);
    s.WriteBuffer("Z", 1);                  // past the end: the gap is zeros
    ASSERT_EQ(s.Size(), 9);
    EXPECT_EQ(std::memcmp(s.Memory(), "aXYdef\0\0Z", 9), 0);

    s.SetSize(3);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(s.Write("q", -5), 0);
    EXPECT_EQ(s.Size(), 3);
}

TEST(MemoryStream, ReadBufferPastTheEndRaises) {
    TMemoryStream s;
    s.WriteBuffer("1234", 4);
    s.SetPosition(1);
    char buf[8];
    s.ReadBuffer(buf, 3);
    EXPECT_EQ(s.Position(), 4);
    s.ReadBuffer(buf, 0);                   // nothing asked, nothing missing
    s.SetPosition(2);
    try {
        s.ReadBuffer(buf, 3);
        FAIL() << "no EReadError";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    s.SetPosition(0);
    EXPECT_THROW(s.ReadBuffer(buf, -1), EReadError);
    EXPECT_THROW(s.WriteBuffer(buf, -1), EWriteError);
}

TEST(MemoryStream, CopyFromAndFiles) {
    TMemoryStream src;
    src.WriteBuffer("hello world", 11);
    TMemoryStream dst;
    EXPECT_EQ(dst.CopyFrom(src, 0), 11);    // 0: the whole source from its start
    src.SetPosition(6);
    EXPECT_EQ(dst.CopyFrom(src, 5), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dst.Memory()), 16), "hello worldworld");
    src.SetPosition(8);
    EXPECT_THROW(dst.CopyFrom(src, 5), EReadError);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("data.bin").toStdString();
    dst.SaveToFile(file);
    TMemoryStream loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_EQ(loaded.Bytes(), dst.Bytes());
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath("missing.bin").toStdString()), EReadError);
    EXPECT_EQ(loaded.Bytes(), dst.Bytes());   // a failed load keeps the contents
    EXPECT_THROW(dst.SaveToFile(dir.filePath("no/such/dir.bin").toStdString()), EWriteError);
}

// The buffer is larger than the bytes and is not cleared when they shrink: bytes that come
// back by growing must be zeros, not what was there before.
TEST(MemoryStream, ShrinkingAndGrowingAgainGivesZeros) {
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    s.SetSize(2);
    s.SetSize(4);
    s.SetPosition(5);
    s.WriteBuffer("Z", 1);
    ASSERT_EQ(s.Size(), 6);
    EXPECT_EQ(std::memcmp(s.Memory(), "ab\0\0\0Z", 6), 0);
}

// Bytes read in place stay the caller's: reads see them, writes and resizing fail and leave
// them alone, and handing the bytes over copies them.
TEST(MemoryStream, ReadsTheCallersBytesInPlace) {
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    TMemoryStream s(bytes, 4);
    EXPECT_EQ(s.Memory(), bytes);
    std::uint8_t got[2] = {};
    s.SetPosition(1);
    s.ReadBuffer(got, 2);
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(got[1], 3);
    EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(s.SetSize(8), EWriteError);
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.TakeBytes(), std::vector<std::uint8_t>({1, 2, 3, 4}));
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(bytes[0], 1);

    s.Assign({7, 8});   // the stream's own bytes again, read from the start
    EXPECT_EQ(s.Position(), 0);
    s.SetPosition(2);
    s.WriteBuffer("\x09", 1);
    EXPECT_EQ(s.Bytes(), std::vector<std::uint8_t>({7, 8, 9}));
}

// Taking another stream's bytes: its own are moved (the room beyond its length is not part of
// them), bytes it reads in place are copied, and it is empty afterwards.
TEST(MemoryStream, TakeFromMovesOwnBytesAndCopiesBorrowedOnes) {
    TMemoryStream written(64);
    written.WriteBuffer("abc", 3);
    TMemoryStream s;
    s.WriteBuffer("zzzzzz", 6);
    s.TakeFrom(written);
    EXPECT_EQ(s.Bytes(), std::vector<std::uint8_t>({'a', 'b', 'c'}));
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(written.Size(), 0);
    s.SetPosition(3);
    s.WriteBuffer("d", 1);
    EXPECT_EQ(s.Bytes(), std::vector<std::uint8_t>({'a', 'b', 'c', 'd'}));

    const std::uint8_t bytes[] = {5, 6};
    TMemoryStream view(bytes, 2);
    s.TakeFrom(view);
    EXPECT_NE(s.Memory(), bytes);
    EXPECT_EQ(s.Bytes(), std::vector<std::uint8_t>({5, 6}));
}

}  // namespace
}  // namespace dduv
