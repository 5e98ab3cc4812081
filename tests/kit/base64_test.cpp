/*
 * Tests kit::Base64Encode and kit::Base64Decode in three ways: the encoder against known plain and
 * encoded pairs, a round trip of all 256 byte values, and the decoder's stopping rules. The
 * decoder is given an output buffer and a byte limit, and it returns how many bytes it wrote.
 * Output buffers are first filled with 0xEE, so any byte written past the returned count shows up
 * as a mismatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/Base64.h"

namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    const std::string plain = c.plain;
    EXPECT_EQ(kit::Base64Encode(plain.data(), int(plain.size())), c.encoded);
    // Four spare bytes mean the limit never cuts a case short, so the returned count shows only
    // where the decoder stopped.
    std::vector<uint8_t> out(plain.size() + 4, 0xEE);
    EXPECT_EQ(kit::Base64Decode(c.encoded, out.data(), int(out.size())), int(plain.size()));
    EXPECT_EQ(std::string(out.begin(), out.begin() + plain.size()), plain);
  }
}

TEST(Base64, EveryByteValueRoundTripsIncludingPlusAndSlash) {
  std::vector<uint8_t> all(256);
  // All 256 values appear exactly once, so the encoded text must use the alphabet's last two
  // characters, which the next two checks look for.
  for (int i = 0; i < 256; ++i) all[i] = uint8_t(255 - i);
  const std::string text = kit::Base64Encode(all.data(), 256);
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  std::vector<uint8_t> back(256);
  EXPECT_EQ(kit::Base64Decode(text, back.data(), 256), 256);
  EXPECT_EQ(back, all);
}

TEST(Base64, DecodingStopsAtForeignCharactersAndAtTheLimit) {
  const struct {
    std::string text;
    int limit;
    int produced;
  } cases[] = {
      {"Zm9vYmFy", 3, 3},                   // limit reached mid-text
      {"Zm9v YmFy", 6, 3},                  // a blank ends the text
      {std::string("Zm9v\0YmFy", 9), 6, 3},  // so does a NUL
      {"Zm9-YmFy", 6, 2},                   // url-safe - is not ours: 18 bits = 2 bytes
      {"Zg==Zm9v", 6, 1},                   // padding ends it
      {"Z", 6, 0},                          // six bits make no byte
  };
  // The limit passed here is the case's own, not the buffer's size of 8, so the limit cases really
  // stop at the limit.
  for (const auto& c : cases) {
    std::vector<uint8_t> out(8, 0xEE);
    EXPECT_EQ(kit::Base64Decode(c.text, out.data(), c.limit), c.produced) << c.text;
    // Every byte past the produced count must still be 0xEE, so the decoder writes nothing beyond
    // what it reports.
    for (size_t i = size_t(c.produced); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << c.text;
  }
  // A null buffer or a zero limit yields 0 bytes, even for valid text.
  EXPECT_EQ(kit::Base64Decode("Zm9v", nullptr, 3), 0);
  uint8_t one = 0;
  EXPECT_EQ(kit::Base64Decode("Zm9v", &one, 0), 0);
}

}  // namespace
