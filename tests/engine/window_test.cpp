// Window shapes: end and centre values, the Bartlett peak, the Kaiser and
// Gaussian constants, the zeroed tail after a size change, and BesselI0's
// nine-term series.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Windows.h"

namespace {

// Window fills the buffer with -1 before MakeWindow runs, so any entry that MakeWindow leaves
// unwritten fails the zero-tail and all-zero checks below.
std::vector<double> Window(int n, int type) {
  std::vector<double> w(kWindowBufferSize, -1.0);
  MakeWindow(w.data(), n, type);
  return w;
}

TEST(Windows, EndsCentresAndPeaks) {
  struct Case {
    int type;
    int n;
    double first, centre;  // centre: w[n/2 - 1] and w[n/2]
    double tol;
  };
  const double kaiserEnd = 1.0 / BesselI0(9.42477796076938);
  // For n = 512, the two middle samples lie half a step on either side of the centre. Welch there
  // is 1 - (0.5/255.5)^2 = 1 - 1/511^2, and Bartlett is 510/511. The looser tolerances cover
  // shapes whose middle samples fall just short of 1.
  const Case cases[] = {
      {kWindowWelch, 512, 0.0, 1.0 - 1.0 / (511.0 * 511.0), 1e-12},
      {kWindowBartlett, 512, 0.0, 0.998043052837573, 1e-12},
      {kWindowHamming, 512, 0.08, 1.0, 1e-4},
      {kWindowHanning, 512, 0.0, 1.0, 1e-4},
      {kWindowBlackman, 1024, 0.0, 1.0, 1e-4},
      {kWindowNuttall, 2048, 0.0, 1.0, 1e-4},
      {kWindowGaussian, 4096, 0.0021874911181828851, 1.0, 1e-6},
      {kWindowKaiser, 8192, kaiserEnd, 1.0, 1e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " n " << c.n);
    const std::vector<double> w = Window(c.n, c.type);
    EXPECT_NEAR(w[0], c.first, 1e-12);
    EXPECT_NEAR(w[c.n - 1], c.first, 1e-12);
    // With an even n, no sample sits exactly at the centre, so both middle samples are checked
    // against the same value.
    EXPECT_NEAR(w[c.n / 2 - 1], c.centre, c.tol);
    EXPECT_NEAR(w[c.n / 2], c.centre, c.tol);
    for (int i = 0; i < c.n; ++i) ASSERT_NEAR(w[i], w[c.n - 1 - i], 1e-12) << "symmetric at " << i;
    // Every entry past n must be exactly zero, up to the full kWindowBufferSize.
    for (int i = c.n; i < kWindowBufferSize; ++i) ASSERT_EQ(w[i], 0.0) << "tail at " << i;
  }
  // Pins the Kaiser end value independently, so that a change in BesselI0 also shows up here.
  EXPECT_NEAR(kaiserEnd, 0.000613347, 1e-9);
}

// The Bartlett window rises by 2/511 per sample (w[1] = 1/255.5). Its two middle samples both
// reach 510/511, and it never reaches 1.
TEST(Windows, BartlettHalvesAndLargestValue) {
  const std::vector<double> w = Window(512, kWindowBartlett);
  EXPECT_EQ(w[255], w[256]);
  EXPECT_NEAR(w[255], 510.0 / 511.0, 1e-15);
  EXPECT_DOUBLE_EQ(w[1], 1.0 / 255.5);
  EXPECT_DOUBLE_EQ(w[510], w[1]);
}

// An 8192-point window followed by a 512-point one must match a fresh 512-point window over the
// whole buffer, so the later call has to clear the old tail.
TEST(Windows, SizeChangeLeavesNoTraceOfTheOldWindow) {
  std::vector<double> w(kWindowBufferSize);
  for (int type = 0; type < kWindowTypeCount; ++type) {
    MakeWindow(w.data(), 8192, type);
    MakeWindow(w.data(), 512, type);
    const std::vector<double> fresh = Window(512, type);
    for (int i = 0; i < kWindowBufferSize; ++i) ASSERT_EQ(w[i], fresh[i]) << "type " << type << " i " << i;
  }
}

TEST(Windows, InvalidRequestsLeaveAllZero) {
  // Each pair is a bad type or a bad size. Starting from the -1 fill, the buffer must come back
  // all zero, so a rejected request still clears it.
  for (auto [n, type] : {std::pair{512, 8}, {512, -1}, {0, 3}, {1, 3}, {16384, 3}}) {
    const std::vector<double> w = Window(n, type);
    for (double v : w) ASSERT_EQ(v, 0.0) << "n " << n << " type " << type;
  }
}

TEST(Windows, ConstantsAreCloseToAQuarterOverTheMeanSquare) {
  for (int type = 0; type < kWindowTypeCount; ++type)
    for (int n = 512; n <= 8192; n *= 2) {
      const std::vector<double> w = Window(n, type);
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += w[i] * w[i];
      // ideal is 1 / (4 * mean of w^2). For a Hanning window the mean square is 0.375, which gives
      // an ideal of 2/3.
      const double ideal = 1.0 / (4.0 * sum / n);
      EXPECT_NEAR(kWindowConstantTable[type] / ideal, 1.0, 0.025) << "type " << type << " n " << n;
    }
}

TEST(BesselI0, NineTermSeries) {
  EXPECT_EQ(BesselI0(0.0), 1.0);
  EXPECT_NEAR(BesselI0(9.42477796076938), 1630.397, 1e-3);
  // Against the series written out for a small argument.
  const double x = 1.5, h = x / 2;
  double sum = 0, term = 1;
  for (int k = 1; k <= 9; ++k) {
    // After step k, term holds (x/2)^k / k!, so sum collects the squares for k = 1..9. The k = 0
    // term is the added 1.
    term *= h / k;
    sum += term * term;
  }
  EXPECT_NEAR(BesselI0(x), 1.0 + sum, 1e-15);
  // Truncation shows at large arguments: below the true I0(3 pi) = 1633.09.
  EXPECT_LT(BesselI0(9.42477796076938), 1633.0);
  // The series has only even powers, so the results for -x and x must be exactly equal.
  EXPECT_NEAR(BesselI0(-2.0), BesselI0(2.0), 0.0);
}

}  // namespace
