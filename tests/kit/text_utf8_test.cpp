// Cutting UTF-8 text to a byte limit for host buffers and file fields.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/core/TextUTF8.h"

namespace {

// "é" (2 bytes), "€" (3 bytes), "🎵" (4 bytes).
const std::string kE2 = "\xC3\xA9";
const std::string kE3 = "\xE2\x82\xAC";
const std::string kE4 = "\xF0\x9F\x8E\xB5";

// n ASCII 'a' bytes, used to pad text so that a character starts at a chosen offset.
std::string As(int n) { return std::string(static_cast<size_t>(n), 'a'); }

// CopyUTF8 copies at most size - 1 bytes plus a terminator, backs off to the start of any
// character that would not fit whole, and returns the number of bytes copied. UTF8CutLength gives
// the same length without copying.
TEST(TextUTF8, CutsAtTheLimitWithoutLeavingPartOfACharacter) {
  // A 24-byte buffer, as a VST2 program name: 23 text bytes at most.
  constexpr size_t kSize = 24;
  struct Case {
    std::string text;
    std::string want;
    const char* what;
  };
  // Example: 22 ASCII bytes plus a 3-byte character would need 25 bytes, more than the 23 allowed,
  // so the character is dropped and 22 bytes remain.
  const Case cases[] = {
      {As(23), As(23), "ASCII filling the buffer"},
      {As(30), As(23), "ASCII beyond it"},
      {As(22) + kE2 + kE2 + kE2, As(22), "2-byte character across the limit"},
      {As(21) + kE2 + "b", As(21) + kE2, "2-byte character ending at the limit"},
      {As(22) + kE3, As(22), "3-byte character, one byte in"},
      {As(21) + kE3, As(21), "3-byte character, two bytes in"},
      {As(20) + kE3 + "b", As(20) + kE3, "3-byte character ending at the limit"},
      {As(22) + kE4, As(22), "4-byte character, one byte in"},
      {As(20) + kE4, As(20), "4-byte character, three bytes in"},
      {As(19) + kE4 + kE4, As(19) + kE4, "4-byte character ending at the limit"},
      {kE4 + kE4 + kE4 + kE4 + kE4 + kE4, kE4 + kE4 + kE4 + kE4 + kE4, "4-byte characters only"},
      {"Gr" + kE2 + "n " + kE3 + kE4, "Gr" + kE2 + "n " + kE3 + kE4, "already short"},
      {"", "", "empty"},
      // No UTF-8: stray continuation bytes and Latin-1 count as single bytes.
      {std::string(30, '\x80'), std::string(23, '\x80'), "continuation bytes only"},
      {As(22) + "\xE9t\xE9", As(22) + "\xE9", "Latin-1"},
  };
  for (const Case& c : cases) {
    char buf[kSize + 8];
    // The buffer is 8 bytes larger than kSize and filled with 'x', so any write past the
    // terminator would show.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(kit::CopyUTF8(buf, kSize, c.text.c_str()), c.want.size()) << c.what;
    EXPECT_EQ(std::string(buf), c.want) << c.what;
    EXPECT_EQ(buf[c.want.size() + 1], 'x') << c.what << ": nothing written after the terminator";
    EXPECT_EQ(kit::UTF8CutLength(c.text.data(), c.text.size(), kSize - 1), c.want.size()) << c.what;
  }

  // A null source gives an empty string and size 1 leaves room only for the terminator. Size 0, as
  // well as null text of length 0, returns 0.
  char buf[4] = "abc";
  EXPECT_EQ(kit::CopyUTF8(buf, sizeof buf, nullptr), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(kit::CopyUTF8(buf, 1, "abc"), 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(kit::CopyUTF8(buf, 0, "abc"), 0u);
  EXPECT_EQ(kit::UTF8CutLength(nullptr, 0, 10), 0u);
}

} // namespace
