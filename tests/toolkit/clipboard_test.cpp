// The system clipboard piece: every format put on together comes back byte for byte (NULs and
// all), a format not offered reads as none, and new content replaces all of the old.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/Clipboard.h"

using namespace dduv;

TEST(Clipboard, FormatsPutOnTogetherReadBackAndAreReplacedTogether) {
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    ASSERT_TRUE(SetClipboardFormats({{"application/x-test", "first"}, {"image/png", binary}}));
    std::string bytes;
    ASSERT_TRUE(GetClipboardFormat("application/x-test", bytes));
    EXPECT_EQ(bytes, "first");
    ASSERT_TRUE(GetClipboardFormat("image/png", bytes));
    EXPECT_EQ(bytes, binary);
    bytes = "stale";
    EXPECT_FALSE(GetClipboardFormat("image/svg+xml", bytes));
    EXPECT_TRUE(bytes.empty());

    ASSERT_TRUE(SetClipboardFormats({{"image/svg+xml", "<svg/>"}}));
    EXPECT_FALSE(GetClipboardFormat("application/x-test", bytes));
    EXPECT_FALSE(GetClipboardFormat("image/png", bytes));
    ASSERT_TRUE(GetClipboardFormat("image/svg+xml", bytes));
    EXPECT_EQ(bytes, "<svg/>");
}
