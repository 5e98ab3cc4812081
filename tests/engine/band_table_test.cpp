/*
 * Checks that the band table is a log grid of 80 rows per decade from 10 Hz, with each row holding
 * a centre, an upper edge and a lower edge. Neighbouring rows must share their edges with no gap,
 * and no float may lie on an edge or inside an overlap. It also checks that FindBand returns the
 * one row whose open interval strictly encloses a float, or -1. CountRows is the brute-force
 * reference for FindBand. FloatAbove and NextDown build the floats lying just either side of an
 * edge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/BandTable.h"

namespace {

// Every row whose edges strictly enclose f, counted by brute force.
int CountRows(float f, int* first = nullptr) {
  int count = 0;
  for (int i = 0; i < kBandCount; ++i) {
    // Both comparisons are strict, so a float equal to an edge counts in no row, and NaN fails
    // both and counts in none.
    if (kBandTable[i][kBandUpper] > f && f > kBandTable[i][kBandLower]) {
      if (count == 0 && first) *first = i;
      ++count;
    }
  }
  return count;
}

float NextUp(float f) { return std::nextafter(f, std::numeric_limits<float>::infinity()); }
float NextDown(float f) { return std::nextafter(f, -std::numeric_limits<float>::infinity()); }

// The smallest float above d.
float FloatAbove(double d) {
  float f = static_cast<float>(d);
  while (static_cast<double>(f) <= d) f = NextUp(f);
  return f;
}

}  // namespace

TEST(BandTable, KnownRows) {
  EXPECT_EQ(kBandTable[0][kBandCentre], 10.0);
  EXPECT_EQ(kBandTable[0][kBandUpper], 10.1449520806874);
  EXPECT_EQ(kBandTable[0][kBandLower], 9.85711900900617);
  EXPECT_EQ(kBandTable[80][kBandCentre], 100.0);
  EXPECT_EQ(kBandTable[160][kBandCentre], 1000.0);
  EXPECT_EQ(kBandTable[264][kBandCentre], 19952.6231496888);
  EXPECT_EQ(kBandTable[264][kBandUpper], 20241.8405737606);
  EXPECT_EQ(kBandTable[264][kBandLower], 19667.5380928334);
}

TEST(BandTable, RowsFollowTheLogGridAndShareTheirEdges) {
  // This is half the row spacing of 10^(1/80), so the upper edge is the centre times halfStep and
  // the lower edge is the centre divided by it.
  const double halfStep = std::pow(10.0, 1.0 / 160.0);
  for (int i = 0; i < kBandCount; ++i) {
    SCOPED_TRACE(i);
    // For example, i = 80 gives 10 * 10^1 = 100, matching the centre checked in KnownRows.
    const double centre = 10.0 * std::pow(10.0, i / 80.0);
    // 15 significant digits: within a unit of the 15th digit.
    EXPECT_NEAR(kBandTable[i][kBandCentre], centre, centre * 1e-14);
    EXPECT_NEAR(kBandTable[i][kBandUpper], centre * halfStep, centre * 1e-14);
    EXPECT_NEAR(kBandTable[i][kBandLower], centre / halfStep, centre * 1e-14);
    if (i + 1 < kBandCount) {
      // No gap between neighbouring rows; any overlap is below 1e-10 Hz.
      EXPECT_GE(kBandTable[i][kBandUpper], kBandTable[i + 1][kBandLower]);
      EXPECT_LT(kBandTable[i][kBandUpper] - kBandTable[i + 1][kBandLower], 1e-10);
    }
  }
}

TEST(BandTable, NoFloatLiesOnAnEdgeOrInsideAnOverlap) {
  // The loop covers kBandCount + 1 edges; at either end there is only one row, so a and b are the
  // same value.
  for (int i = 0; i <= kBandCount; ++i) {
    SCOPED_TRACE(i);
    // Edge i is the lower edge of row i and the upper edge of row i - 1.
    const double a = i < kBandCount ? kBandTable[i][kBandLower] : kBandTable[i - 1][kBandUpper];
    const double b = i > 0 ? kBandTable[i - 1][kBandUpper] : a;
    const double lo = std::fmin(a, b);
    const double hi = std::fmax(a, b);
    const float above = FloatAbove(lo);
    const float below = NextDown(above);
    // Since the float above lo exceeds hi and the one below lies under lo, no float falls in [lo,
    // hi].
    EXPECT_GT(static_cast<double>(above), hi);
    EXPECT_LT(static_cast<double>(below), lo);
  }
}

TEST(FindBand, NamedFrequencies) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float freq;
    int band;
  } cases[] = {
      {10.0f, 0},
      {20000.0f, 264},
      {100.0f, 80},
      {1000.0f, 160},
      {9.85f, -1},
      {20242.0f, -1},
      {0.0f, -1},
      {-1000.0f, -1},
      {std::numeric_limits<float>::quiet_NaN(), -1},
      {inf, -1},
      {-inf, -1},
      {FloatAbove(kBandTable[0][kBandLower]), 0},
      {NextDown(FloatAbove(kBandTable[0][kBandLower])), -1},
      {NextDown(FloatAbove(kBandTable[264][kBandUpper])), 264},
      {FloatAbove(kBandTable[264][kBandUpper]), -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindBand(c.freq), c.band) << c.freq;
  }
}

TEST(FindBand, FloatsBesideEveryEdgeFallIntoExactlyOneRow) {
  for (int i = 0; i + 1 < kBandCount; ++i) {
    const double edge = kBandTable[i][kBandUpper];
    float up = FloatAbove(edge);
    float down = NextDown(up);
    // Walks 64 floats outward on each side of every interior edge.
    for (int k = 0; k < 64; ++k, up = NextUp(up), down = NextDown(down)) {
      ASSERT_EQ(CountRows(down), 1) << down;
      ASSERT_EQ(CountRows(up), 1) << up;
      ASSERT_EQ(FindBand(down), i) << down;
      ASSERT_EQ(FindBand(up), i + 1) << up;
    }
  }
}

TEST(FindBand, SweepOverTheOpenRangeFindsOneRowForEveryFloat) {
  const float first = FloatAbove(kBandTable[0][kBandLower]);
  const double top = kBandTable[kBandCount - 1][kBandUpper];
  uint32_t bits = 0;
  std::memcpy(&bits, &first, sizeof bits);
  int previous = 0;
  int checked = 0;
  // Stepping 251 bit patterns at a time samples every 251st float in rising order.
  for (;; bits += 251) {  // positive floats order like their bit patterns
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    if (static_cast<double>(f) >= top) break;
    int expected = -1;
    ASSERT_EQ(CountRows(f, &expected), 1) << f;
    const int band = FindBand(f);
    ASSERT_EQ(band, expected) << f;
    // Rows found never decrease as the frequency rises.
    ASSERT_GE(band, previous) << f;
    previous = band;
    ++checked;
  }
  EXPECT_EQ(previous, kBandCount - 1);
  // Guards against a sweep that stopped early and checked too few floats.
  EXPECT_GT(checked, 300000);
}
