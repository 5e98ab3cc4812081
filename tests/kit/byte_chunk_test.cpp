/*
 * Tests IByteChunk, a growable byte buffer filled with Put, PutBytes and PutStr and read with Get
 * and GetStr from a position the caller passes in. Each read returns the position just after the
 * value, so reads are chained by passing that result to the next read. A read that does not fit
 * returns -1 and leaves its target unchanged, and passing -1 on keeps giving -1. Bytes copies the
 * contents so whole buffers can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kit/core/IByteChunk.h"

using kit::IByteChunk;

namespace {

std::vector<uint8_t> Bytes(const IByteChunk& c) { return {c.GetData(), c.GetData() + c.Size()}; }

TEST(ByteChunk, PutWritesLittleEndianValuesInOrder) {
  IByteChunk c;
  c.Put<int32_t>(-1);
  c.Put<float>(10.0f);
  c.Put<double>(1.0);
  c.Put<uint16_t>(0x1234);
  const std::vector<uint8_t> want = {0xFF, 0xFF, 0xFF, 0xFF,                          // int32 -1
                                     0x00, 0x00, 0x20, 0x41,                          // 10.0f
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
                                     0x34, 0x12};
  EXPECT_EQ(Bytes(c), want);
}

TEST(ByteChunk, ReadsReturnNextPositionAndValues) {
  IByteChunk c;
  c.Put<int32_t>(7);
  c.Put<double>(-2.5);
  int32_t i = 0;
  double d = 0;
  int pos = c.Get(&i, 0);
  EXPECT_EQ(pos, 4);
  pos = c.Get(&d, pos);
  EXPECT_EQ(pos, 12);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(d, -2.5);
}

TEST(ByteChunk, ReadThatDoesNotFitGivesMinusOneAndLeavesTarget) {
  IByteChunk c;
  c.Put<int32_t>(1);
  c.Put<uint8_t>(9);
  struct Case { int start; int want; };
  // Five bytes are stored: an int32 fits from 0, ending at 4, and from 1, ending at 5, but not
  // from 2. Negative starts and a start far past the end are refused.
  for (const Case& k : {Case{0, 4}, Case{1, 5}, Case{2, -1}, Case{5, -1}, Case{-1, -1}, Case{-4, -1},
                        Case{1 << 30, -1}}) {
    int32_t v = 12345;
    EXPECT_EQ(c.Get(&v, k.start), k.want) << "start " << k.start;
    if (k.want < 0) {
      EXPECT_EQ(v, 12345) << "start " << k.start;
    }
  }
}

TEST(ByteChunk, ChainedReadsStopAtNegativePosition) {
  IByteChunk c;
  c.Put<int32_t>(3);
  int32_t a = 0, b = 99, d = 99;
  int pos = c.Get(&a, 0);
  pos = c.Get(&b, pos);  // does not fit
  pos = c.Get(&d, pos);  // must not read from position -1 or restart at 0
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 99);
  EXPECT_EQ(d, 99);
}

TEST(ByteChunk, GrowsAcrossManyStepsAndKeepsContent) {
  IByteChunk c;
  for (int i = 0; i < 5000; ++i) c.Put<int32_t>(i);
  // 5000 values of 4 bytes each make 20000 bytes.
  ASSERT_EQ(c.Size(), 20000);
  int pos = 0;
  for (int i = 0; i < 5000; ++i) {
    int32_t v = -1;
    pos = c.Get(&v, pos);
    ASSERT_EQ(v, i);
  }
  // The last read ends exactly at Size, so the reads took each byte once.
  EXPECT_EQ(pos, c.Size());
}

TEST(ByteChunk, LargeBuffersGrowGeometrically) {
  // 16 MB in pieces of 128 bytes, as a host's state stream delivers them:
  // the buffer moves a few dozen times, not once per 4 kB.
  IByteChunk c;
  const std::vector<uint8_t> piece(128, 0xA5);
  int moves = 0;
  const uint8_t* data = c.GetData();
  // 16 MB in 128-byte pieces is 131072 appends.
  for (int i = 0; i < (16 << 20) / 128; ++i) {
    c.PutBytes(piece.data(), 128);
    if (c.GetData() != data) {
      ++moves;
      data = c.GetData();
    }
  }
  ASSERT_EQ(c.Size(), 16 << 20);
  // Growth in fixed 4 kB steps would move the buffer about 4096 times, while fewer than 64 moves
  // needs capacity that grows by a factor.
  EXPECT_LT(moves, 64);
  EXPECT_EQ(c.GetData()[c.Size() - 1], 0xA5);
}

TEST(ByteChunk, StringsRoundTripAndRefuseBadLengths) {
  IByteChunk c;
  c.PutStr("Default");
  std::string s;
  // The returned 11 is the 7 characters plus a 4-byte length before them, the same int32 length
  // that the bad chunks below write by hand.
  EXPECT_EQ(c.GetStr(s, 0), 11);
  EXPECT_EQ(s, "Default");

  IByteChunk bad;
  bad.Put<int32_t>(1000);  // length larger than what follows
  bad.PutBytes("abc", 3);
  s = "keep";
  // A length of 1000 with only 3 bytes after it is refused, and s keeps its old text.
  EXPECT_EQ(bad.GetStr(s, 0), -1);
  EXPECT_EQ(s, "keep");
  IByteChunk negative;
  negative.Put<int32_t>(-5);
  EXPECT_EQ(negative.GetStr(s, 0), -1);
}

}  // namespace
