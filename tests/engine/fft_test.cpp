// Transforms against their definitions: order tables, twiddle tables, a plain
// DFT in long double, round trips and the documented special inputs. Every
// numeric test runs once per kernel build (FftBuild/<build>); a build that this
// processor cannot run is skipped with a message.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/FFT.h"

namespace {

using LComplex = std::complex<long double>;

// The slot order of the split-radix recursion, straight from its definition:
// s_D(j) = 2 s_{D/2}(j) in the first half, 4 s_{D/4}(j) - 1 (mod D) in the
// third quarter and 4 s_{D/4}(j) + 1 in the last quarter.
std::vector<int> SlotOrder(int d) {
  if (d == 1) return {0};
  if (d == 2) return {0, 1};
  // For D = 4 this gives {0, 2, 3, 1}: the half {0, 1} is doubled, then (4·0 − 1) mod 4 = 3 and
  // 4·0 + 1 = 1. For D = 8 it gives {0, 4, 6, 2, 7, 3, 1, 5}.
  const std::vector<int> half = SlotOrder(d / 2), quarter = SlotOrder(d / 4);
  std::vector<int> s(d);
  for (int j = 0; j < d / 2; ++j) s[j] = 2 * half[j];
  for (int j = 0; j < d / 4; ++j) {
    // Adding d before the modulo keeps the value non-negative when 4·s − 1 is −1, that is, when s
    // is 0.
    s[d / 2 + j] = (4 * quarter[j] - 1 + d) % d;
    s[3 * d / 4 + j] = 4 * quarter[j] + 1;
  }
  return s;
}

// Fixture for the table tests: FftInit runs before each test, and the fixed seed makes every
// random input repeat from run to run.
class Fft : public ::testing::Test {
protected:
  void SetUp() override { FftInit(); }

  // Uniform doubles in [-1, 1) from the fixture's generator; successive calls differ, but the
  // sequence is the same on every run.
  std::vector<double> Random(int count) {
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v) x = dist(rng);
    return v;
  }

  std::mt19937_64 rng{12345};
};

// The numeric tests, run on the build named by the parameter.
class FftBuild : public Fft, public ::testing::WithParamInterface<EFftKernels> {
protected:
  // Records the build in use before switching. FftUseKernels returns false when this processor
  // cannot run the build, and the test is then skipped.
  void SetUp() override {
    Fft::SetUp();
    was = FftKernelsInUse();
    if (!FftUseKernels(GetParam()))
      GTEST_SKIP() << "this processor cannot run the " << FftKernelsName(GetParam()) << " build";
  }
  // Puts the earlier build back, so later tests do not inherit this one.
  void TearDown() override { FftUseKernels(was); }

  // Build that was active before SetUp switched to the parameter.
  EFftKernels was = EFftKernels::Baseline;
};

// T_D[k] is the slot that holds bin k, written out by hand for D = 2 to 16; T_8 is the inverse of
// the slot order {0, 4, 6, 2, 7, 3, 1, 5}.
TEST_F(Fft, OrderTablesMatchTheListedTables) {
  const std::vector<std::vector<int32_t>> listed = {
      {0, 1},
      {0, 3, 1, 2},
      {0, 6, 3, 5, 1, 7, 2, 4},
      {0, 12, 6, 11, 3, 15, 5, 9, 1, 13, 7, 10, 2, 14, 4, 8},
  };
  for (const auto& t : listed) {
    const int d = static_cast<int>(t.size());
    const int32_t* table = FftOrderTable(d);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::vector<int32_t>(table, table + d), t) << "T_" << d;
  }
}

// All tables sit in one array, with T_D starting at element D − 2: T_2 at 0, T_4 at 2, T_8 at 6.
TEST_F(Fft, OrderTablesInvertTheSlotOrderAndShareOneArray) {
  const int32_t* all = FftOrderTables();
  int end = 0;
  for (int d = 2; d <= kFftMaxSize; d *= 2) {
    const int32_t* t = FftOrderTable(d);
    ASSERT_EQ(t, all + d - 2) << "T_" << d << " must start at element D - 2";
    EXPECT_EQ(d - 2, end) << "tables lie one after another";
    // T_D ends at 2D − 2, which is where T_2D must begin.
    end = d - 2 + d;
    const std::vector<int> s = SlotOrder(d);
    EXPECT_EQ(t[0], 0);
    std::vector<bool> seen(d, false);
    for (int k = 0; k < d; ++k) {
      ASSERT_GE(t[k], 0);
      ASSERT_LT(t[k], d);
      EXPECT_FALSE(seen[t[k]]) << "T_" << d << " repeats slot " << t[k];
      seen[t[k]] = true;
      // The slot order and the table are inverse permutations: s[T[k]] = k for every bin.
      ASSERT_EQ(s[t[k]], k) << "slot T_" << d << "[" << k << "] must hold bin " << k;
    }
    // For l ≥ 1, FftOrderIndex(l, D) equals D − s_D(l); for D = 4 and l = 1 that is 4 − 2 = 2.
    for (int l = 1; l < d; ++l)
      ASSERT_EQ(FftOrderIndex(l, d), static_cast<uint32_t>(d - s[l])) << "l " << l << " D " << d;
  }
  EXPECT_EQ(end, kFftOrderTablesLength);
  // Zero, one, sizes that are not a power of two, and 65536 all have no table.
  for (int d : {0, 1, 3, 6, 65536}) EXPECT_EQ(FftOrderTable(d), nullptr) << d;
}

// Table M holds (cos, sin) pairs of 2πk/M for k from 1: M/4 − 1 pairs up to M = 512 and M/8 − 1
// above. So M = 16 has 3 pairs and M = 32768 has 4095.
TEST_F(Fft, TwiddleTablesHoldTheCircle) {
  int pairs = 0;
  for (int m = 16; m <= kFftMaxSize; m *= 2) {
    const double* t = FftTwiddleTable(m);
    ASSERT_NE(t, nullptr);
    const int count = m <= 512 ? m / 4 - 1 : m / 8 - 1;
    pairs += count;
    for (int k = 1; k <= count; ++k) {
      const long double angle = 2.0L * std::numbers::pi_v<long double> * k / m;
      ASSERT_NEAR(t[2 * k - 2], static_cast<double>(std::cos(angle)), 2e-16) << "M " << m << " k " << k;
      ASSERT_NEAR(t[2 * k - 1], static_cast<double>(std::sin(angle)), 2e-16) << "M " << m << " k " << k;
    }
  }
  EXPECT_EQ(pairs, kFftTwiddlePairs);
  // Tables are contiguous, smallest first.
  EXPECT_EQ(FftTwiddleTable(32), FftTwiddleTable(16) + 2 * 3);
  EXPECT_EQ(FftTwiddleTable(32768) + 2 * 4095, FftTwiddleTable(16) + 2 * kFftTwiddlePairs);
}

// For every size up to 4096, random complex and real inputs are compared with a direct O(n²) DFT
// in long double. Output bin k is read from slot T[k].
TEST_P(FftBuild, AgreesWithPlainDftUpTo4096) {
  for (int n = 2; n <= 4096; n *= 2) {
    // Roots of unity once per size, in long double.
    std::vector<LComplex> root(n);
    for (int j = 0; j < n; ++j) {
      const long double a = -2.0L * std::numbers::pi_v<long double> * j / n;
      root[j] = LComplex(std::cos(a), std::sin(a));
    }
    // Interleaved real and imaginary parts: n complex values take 2n doubles.
    const std::vector<double> z = Random(2 * n);
    const std::vector<double> x = Random(n);
    std::vector<LComplex> zHat(n), xHat(n);
    for (int k = 0; k < n; ++k) {
      LComplex sz = 0, sx = 0;
      for (int m = 0; m < n; ++m) {
        // m·k is reduced mod n so that the n roots computed above cover every term; long long
        // holds the product before reduction.
        const LComplex w = root[(static_cast<long long>(m) * k) % n];
        sz += LComplex(z[2 * m], z[2 * m + 1]) * w;
        sx += static_cast<long double>(x[m]) * w;
      }
      zHat[k] = sz;
      xHat[k] = sx;
    }
    // The allowance grows as n log n; for n = 1024 it is 2e-16 · 1024 · 10 ≈ 2e-12.
    const double tol = 2e-16 * n * std::max(1.0, std::log2(n));
    SCOPED_TRACE(::testing::Message() << "n " << n);
    // The transforms work in place, so each one gets a copy and the input stays for the reference.
    std::vector<double> zf = z;
    FftComplex(zf.data(), n, 0);
    const int32_t* t = FftOrderTable(n);
    double err = 0;
    for (int k = 0; k < n; ++k)
      err = std::max(err, static_cast<double>(std::abs(zHat[k] - LComplex(zf[2 * t[k]], zf[2 * t[k] + 1]))));
    EXPECT_LT(err, tol) << "complex";

    // The real transform holds twice the DFT. x[0] is bin 0 and x[1] is bin n/2, both real; bins 1
    // to n/2 − 1 sit at slot T_{n/2}[k] of the half-size order.
    std::vector<double> xf = x;
    FftReal(xf.data(), n, 0);
    const int h = n / 2;
    err = std::max(std::abs(xf[0] - 2.0 * static_cast<double>(xHat[0].real())),
                   std::abs(xf[1] - 2.0 * static_cast<double>(xHat[h].real())));
    // For n = 2 there are no bins between 0 and n/2, so only the packed pair is checked.
    if (h >= 2) {
      const int32_t* th = FftOrderTable(h);
      for (int k = 1; k < h; ++k)
        err = std::max(err, static_cast<double>(std::abs(2.0L * xHat[k] -
                                                         LComplex(xf[2 * th[k]], xf[2 * th[k] + 1]))));
    }
    // The real output is twice the DFT, so the allowance is doubled.
    EXPECT_LT(err, 2 * tol) << "real";
  }
}

TEST_P(FftBuild, LargeSizesAgreeWithPlainDftAtSampledBins) {
  // A round trip cannot see a wrong factor that the forward and inverse
  // passes share, so the sizes above 4096 (the real transform of 8192 is the
  // processor's default) are checked against the definition at bins around
  // every change of factor reading plus a spread of others.
  for (int n = 8192; n <= kFftMaxSize; n *= 2) {
    std::vector<LComplex> root(n);
    for (int j = 0; j < n; ++j) {
      const long double a = -2.0L * std::numbers::pi_v<long double> * j / n;
      root[j] = LComplex(std::cos(a), std::sin(a));
    }
    const int h = n / 2;
    // Around h/8, h/4 and h/2, which are n/16, n/8 and n/4, and around h; repeated bins only cost
    // time. 24 random bins are added.
    std::vector<int> bins{0, 1, 2, h / 8 - 1, h / 8, h / 8 + 1, h / 4 - 1, h / 4, h / 4 + 1, h / 2 - 1, h / 2, h / 2 + 1,
                          n / 8 - 1, n / 8, n / 8 + 1, n / 4 - 1, n / 4, n / 4 + 1, h - 1, h, h + 1, n - 1};
    std::uniform_int_distribution<int> anyBin(0, n - 1);
    for (int i = 0; i < 24; ++i) bins.push_back(anyBin(rng));

    const std::vector<double> z = Random(2 * n);
    const std::vector<double> x = Random(n);
    // Sums one bin directly, so each sampled bin costs O(n) instead of the whole O(n²) reference.
    const auto dft = [&](int k, bool real) {
      LComplex sum = 0;
      for (int m = 0; m < n; ++m) {
        const LComplex w = root[(static_cast<long long>(m) * k) % n];
        sum += real ? static_cast<long double>(x[m]) * w : LComplex(z[2 * m], z[2 * m + 1]) * w;
      }
      return sum;
    };
    std::vector<LComplex> zHat, xHat;
    for (int k : bins) {
      zHat.push_back(dft(k, false));
      xHat.push_back(dft(k, true));
    }

    const double tol = 2e-16 * n * std::log2(n);
    SCOPED_TRACE(::testing::Message() << "n " << n);
    std::vector<double> zf = z, xf = x;
    FftComplex(zf.data(), n, 0);
    FftReal(xf.data(), n, 0);
    const int32_t* t = FftOrderTable(n);
    // The real transform's bins use the order table of half its size.
    const int32_t* th = FftOrderTable(h);
    for (size_t i = 0; i < bins.size(); ++i) {
      const int k = bins[i];
      EXPECT_LT(std::abs(zHat[i] - LComplex(zf[2 * t[k]], zf[2 * t[k] + 1])), tol) << "complex bin " << k;
      // Bins 0 and h sit in x[0] and x[1]. Bins above h are skipped, since for real input they
      // mirror those below.
      if (k == 0) {
        EXPECT_NEAR(xf[0], 2.0 * static_cast<double>(xHat[i].real()), tol) << "real DC";
      } else if (k == h) {
        EXPECT_NEAR(xf[1], 2.0 * static_cast<double>(xHat[i].real()), tol) << "real Nyquist";
      } else if (k < h) {
        EXPECT_LT(std::abs(2.0L * xHat[i] - LComplex(xf[2 * th[k]], xf[2 * th[k] + 1])), 2 * tol) << "real bin " << k;
      }
    }
  }
}

// One pass of size n straight from its definition, in long double: forward
// (decimation in frequency) or inverse (its transpose).
std::vector<LComplex> ReferencePass(const std::vector<double>& z, int n, bool inverse) {
  // Forward: for each k below n/4, the sums go to the first two quarters. The differences a + ib
  // and a − ib, rotated by w = e^{2πik/n} and by its conjugate, go to the last two. Inverse first
  // undoes the rotations, then applies the transposed butterfly.
  std::vector<LComplex> v(n);
  for (int i = 0; i < n; ++i) v[i] = LComplex(z[2 * i], z[2 * i + 1]);
  const int q = n / 4;
  const LComplex i1(0, 1);
  for (int k = 0; k < q; ++k) {
    const long double angle = 2.0L * std::numbers::pi_v<long double> * k / n;
    const LComplex w(std::cos(angle), std::sin(angle));
    if (!inverse) {
      const LComplex u = v[k], f = v[k + q], a = u - v[k + 2 * q], b = f - v[k + 3 * q];
      v[k] = u + v[k + 2 * q];
      v[k + q] = f + v[k + 3 * q];
      v[k + 2 * q] = (a + i1 * b) * w;
      v[k + 3 * q] = (a - i1 * b) * std::conj(w);
    } else {
      const LComplex u = v[k], f = v[k + q], p = v[k + 2 * q] * std::conj(w), pp = v[k + 3 * q] * w;
      v[k] = u + (p + pp);
      v[k + 2 * q] = u - (p + pp);
      v[k + q] = f - i1 * (p - pp);
      v[k + 3 * q] = f + i1 * (p - pp);
    }
  }
  return v;
}

// Each pass is called with n / 8 and the twiddle table of its own size n.
TEST_P(FftBuild, PassesFollowTheirDefinitionAtEverySize) {
  for (int n = 8; n <= kFftMaxSize; n *= 2) {
    // Size 8 has no table; a null one must do.
    const double* table = n >= 16 ? FftTwiddleTable(n) : nullptr;
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << (inverse ? " inverse" : " forward"));
      // A guard value after the n slots shows that nothing beyond them is touched.
      std::vector<double> z = Random(2 * n + 2);
      const std::vector<LComplex> expect = ReferencePass(z, n, inverse);
      // Saved before the pass, since the pass writes in place and may not touch these two doubles.
      const double guard[2] = {z[2 * n], z[2 * n + 1]};
      if (inverse)
        FftInversePass(z.data(), table, n / 8);
      else
        FftForwardPass(z.data(), table, n / 8);
      double err = 0;
      int worst = 0;
      for (int i = 0; i < n; ++i) {
        const double e = static_cast<double>(std::abs(expect[i] - LComplex(z[2 * i], z[2 * i + 1])));
        if (e > err) err = e, worst = i;
      }
      EXPECT_LT(err, 4e-15) << "worst slot " << worst;
      EXPECT_EQ(z[2 * n], guard[0]);
      EXPECT_EQ(z[2 * n + 1], guard[1]);
    }
  }
}

// Forward then inverse multiplies by n for the complex transform and by 2n for the real one,
// because the real forward output carries a factor of 2.
TEST_P(FftBuild, RoundTripsScaleByNAndTwoN) {
  for (int n = 2; n <= kFftMaxSize; n *= 2) {
    SCOPED_TRACE(::testing::Message() << "n " << n);
    // For n = 1024: 4e-16 · log2(2048) = 4.4e-15.
    const double tol = 4e-16 * std::log2(2.0 * n);
    const std::vector<double> z = Random(2 * n);
    std::vector<double> y = z;
    FftComplex(y.data(), n, 0);
    FftComplex(y.data(), n, 1);
    double err = 0;
    for (int i = 0; i < 2 * n; ++i) err = std::max(err, std::abs(y[i] / n - z[i]));
    EXPECT_LT(err, tol) << "complex";

    const std::vector<double> x = Random(n);
    y = x;
    FftReal(y.data(), n, 0);
    FftReal(y.data(), n, 1);
    err = 0;
    for (int i = 0; i < n; ++i) err = std::max(err, std::abs(y[i] / (2.0 * n) - x[i]));
    EXPECT_LT(err, tol) << "real";
  }
}

// Size 2 real: forward gives 2(3 + 5) = 16 and 2(3 − 5) = −4. The inverse gives 16 + (−4) = 12 and
// 16 − (−4) = 20, which is 4 = 2n times the input.
TEST_P(FftBuild, SmallestSizesFollowTheirFormulas) {
  double r2[2] = {3.0, 5.0};
  FftReal(r2, 2, 0);
  EXPECT_EQ(r2[0], 16.0);
  EXPECT_EQ(r2[1], -4.0);
  FftReal(r2, 2, 1);
  EXPECT_EQ(r2[0], 12.0);
  EXPECT_EQ(r2[1], 20.0);

  // Size 4: bins 0, 2, 3, 1 in slots 0..3.
  const std::complex<double> z[4] = {{1, 2}, {-3, 0.5}, {4, -1}, {0.25, 7}};
  double buf[8];
  for (int i = 0; i < 4; ++i) {
    buf[2 * i] = z[i].real();
    buf[2 * i + 1] = z[i].imag();
  }
  FftComplex(buf, 4, 0);
  const std::complex<double> i1(0, 1);
  // Under the sign e^{−2πikm/4}, bin 3 is (z0 − z2) + i(z1 − z3) and bin 1 is the same with −i.
  // Slots 2 and 3 hold them in that order.
  const std::complex<double> expect[4] = {z[0] + z[1] + z[2] + z[3], z[0] - z[1] + z[2] - z[3],
                                          (z[0] - z[2]) + i1 * (z[1] - z[3]),
                                          (z[0] - z[2]) - i1 * (z[1] - z[3])};
  for (int s = 0; s < 4; ++s) {
    EXPECT_DOUBLE_EQ(buf[2 * s], expect[s].real()) << s;
    EXPECT_DOUBLE_EQ(buf[2 * s + 1], expect[s].imag()) << s;
  }
}

// An impulse has every DFT bin equal to 1, so every slot holds 2. A constant c has only bin 0,
// giving 2nc. Alternating ±1 has only bin n/2, so x[1] = 2n.
TEST_P(FftBuild, RealForwardOfSpecialSignals) {
  for (int n = 4; n <= kFftMaxSize; n *= 2) {
    SCOPED_TRACE(::testing::Message() << "n " << n);
    // The allowance scales with n, since each output sums n rounded terms.
    const double tol = 1e-13 * n;
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    FftReal(x.data(), n, 0);
    EXPECT_EQ(x[0], 2.0);
    EXPECT_EQ(x[1], 2.0);
    for (int s = 1; s < n / 2; ++s) {
      ASSERT_NEAR(x[2 * s], 2.0, 1e-15) << "impulse slot " << s;
      ASSERT_NEAR(x[2 * s + 1], 0.0, 1e-15) << "impulse slot " << s;
    }

    const double c = 0.375;
    std::fill(x.begin(), x.end(), c);
    FftReal(x.data(), n, 0);
    EXPECT_NEAR(x[0], 2.0 * n * c, tol);
    EXPECT_NEAR(x[1], 0.0, tol);
    for (int i = 2; i < n; ++i) ASSERT_NEAR(x[i], 0.0, tol) << "constant, index " << i;

    for (int i = 0; i < n; ++i) x[i] = i % 2 ? -1.0 : 1.0;
    FftReal(x.data(), n, 0);
    EXPECT_NEAR(x[0], 0.0, tol);
    EXPECT_NEAR(x[1], 2.0 * n, tol);
    for (int i = 2; i < n; ++i) ASSERT_NEAR(x[i], 0.0, tol) << "alternating, index " << i;
  }
}

TEST_P(FftBuild, RealForwardOfCosineHitsOneSlot) {
  for (int n : {8, 16, 64, 512, 4096}) {
    // A cosine at bin k0 has DFT n/2 at k0 and at n − k0. Doubled, that is n in slot T_{n/2}[k0]
    // and zero everywhere else.
    const int32_t* t = FftOrderTable(n / 2);
    std::vector<int> bins;
    // Every bin up to 512 and every 37th bin above; n/4 is added since the stride may step over
    // it.
    for (int k0 = 1; k0 < n / 2; k0 += (n <= 512 ? 1 : 37)) bins.push_back(k0);
    bins.push_back(n / 4);
    for (int k0 : bins) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " k0 " << k0);
      std::vector<double> x(n);
      for (int m = 0; m < n; ++m)
        x[m] = static_cast<double>(std::cos(2.0L * std::numbers::pi_v<long double> * k0 * m / n));
      FftReal(x.data(), n, 0);
      const int slot = t[k0];
      for (int s = 0; s < n / 2; ++s) {
        const double re = s == slot ? n : 0.0;
        ASSERT_NEAR(x[2 * s], re, 1e-12 * n) << "slot " << s;
        ASSERT_NEAR(x[2 * s + 1], 0.0, 1e-12 * n) << "slot " << s;
      }
    }
  }
}

// A single 1 at bin k inverts to e^{+2πimk/n} with no scaling. n/3 gives a bin away from the
// special ones, or 0 when n is 2.
TEST_P(FftBuild, InverseOfOneBinIsAnExponential) {
  for (int n : {2, 4, 8, 16, 32, 256, 2048, 32768}) {
    const int32_t* t = FftOrderTable(n);
    for (int k : {0, 1, n / 2, n - 1, n / 3}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " k " << k);
      std::vector<double> y(2 * n, 0.0);
      y[2 * t[k]] = 1.0;
      FftComplex(y.data(), n, 1);
      for (int m = 0; m < n; ++m) {
        // (m·k) mod n keeps the angle below 2π before cos and sin are taken.
        const long double a = 2.0L * std::numbers::pi_v<long double> * ((static_cast<long long>(m) * k) % n) / n;
        ASSERT_NEAR(y[2 * m], static_cast<double>(std::cos(a)), 1e-13) << "m " << m;
        ASSERT_NEAR(y[2 * m + 1], static_cast<double>(std::sin(a)), 1e-13) << "m " << m;
      }
    }
  }
}

// The buffer is larger than any size tried here. Both transforms must leave every byte alone for
// sizes without a table, negative ones included.
TEST_F(Fft, UnsupportedSizesLeaveTheBufferAlone) {
  const std::vector<double> original = Random(2 * 65536 + 16);
  for (int n : {0, 1, 3, 6, 12, 100, 65536, -8}) {
    for (int inverse : {0, 1}) {
      std::vector<double> buf = original;
      FftComplex(buf.data(), n, inverse);
      EXPECT_EQ(std::memcmp(buf.data(), original.data(), original.size() * sizeof(double)), 0)
          << "complex n " << n << " inverse " << inverse;
      // The same buffer is reused here, so this check also depends on the complex call before it
      // having changed nothing.
      FftReal(buf.data(), n, inverse);
      EXPECT_EQ(std::memcmp(buf.data(), original.data(), original.size() * sizeof(double)), 0)
          << "real n " << n << " inverse " << inverse;
    }
  }
}

// For the same input, each build stays within 1e-15·n of the baseline build. The tested build is
// selected again after every baseline run, so the next size runs on it.
TEST_P(FftBuild, AgreesWithTheBaselineBuildToRounding) {
  for (int n = 4; n <= kFftMaxSize; n *= 2) {
    for (int inverse : {0, 1}) {
      const std::vector<double> x = Random(2 * n);
      // ra and rb use only their first n doubles.
      std::vector<double> a = x, b = x, ra = x, rb = x;
      FftComplex(b.data(), n, inverse);
      FftReal(rb.data(), n, inverse);
      FftUseKernels(EFftKernels::Baseline);
      FftComplex(a.data(), n, inverse);
      FftReal(ra.data(), n, inverse);
      FftUseKernels(GetParam());
      double err = 0, errReal = 0;
      for (int i = 0; i < 2 * n; ++i) err = std::max(err, std::abs(a[i] - b[i]));
      for (int i = 0; i < n; ++i) errReal = std::max(errReal, std::abs(ra[i] - rb[i]));
      EXPECT_LT(err, 1e-15 * n) << "complex n " << n << " inverse " << inverse;
      EXPECT_LT(errReal, 1e-15 * n) << "real n " << n << " inverse " << inverse;
    }
  }
}

// FftRealFilter against its definition: forward, every double times its
// factor (plain for a slot that is real and not zero), inverse. plain is far
// from every factor, so a slot that takes the wrong one shows.
TEST_P(FftBuild, FilterMatchesForwardScaleInverse) {
  // Each signal gives its sample from the index m, the size n and a random value, so that slots
  // come out real, imaginary or zero as the names say.
  struct Signal {
    const char* name;
    double (*sample)(int m, int n, double random);
  };
  const Signal signals[] = {
      {"random", [](int, int, double r) { return r; }},
      {"constant (slot 0 real)", [](int, int, double) { return 0.75; }},
      {"quarter-rate cosine (slot 1 real)",
       [](int m, int, double) { return m % 4 == 0 ? 1.0 : m % 4 == 2 ? -1.0 : 0.0; }},
      {"alternating (slot 0 imaginary)", [](int m, int, double) { return m % 2 ? -0.5 : 0.5; }},
      {"impulse (every slot real)", [](int m, int, double) { return m == 0 ? 1.0 : 0.0; }},
      {"impulses at 0 and n/2 (every other slot real, the rest 0)",
       [](int m, int n, double) { return m == 0 || 2 * m == n ? 1.0 : 0.0; }},
      {"silence", [](int, int, double) { return 0.0; }},
  };
  for (int n = 2; n <= kFftMaxSize; n *= 2) {
    // For n = 8, plain is 5/16 = 0.3125. The factors map [-1, 1) onto [0, 1/n) = [0, 0.125), so
    // they never meet plain.
    const double plain = 5.0 / (2 * n);
    std::vector<double> factors = Random(n / 2);
    for (double& f : factors) f = (f + 1.0) / (2 * n);
    for (const Signal& signal : signals) {
      SCOPED_TRACE(::testing::Message() << "n " << n << ", " << signal.name);
      const std::vector<double> noise = Random(n);
      std::vector<double> x(n);
      for (int m = 0; m < n; ++m) x[m] = signal.sample(m, n, noise[m]);
      std::vector<double> expected = x, filtered = x;
      FftReal(expected.data(), n, 0);
      for (int s = 0; s < n / 2; ++s) {
        double* slot = expected.data() + 2 * s;
        // A slot counts as real only when its imaginary double is exactly 0 and its real double is
        // not. The alternating signal fills only x[1] of slot 0, so that slot takes its factor.
        const bool real = slot[1] == 0.0 && slot[0] != 0.0;
        slot[0] *= real ? plain : factors[s];
        slot[1] *= real ? plain : factors[s];
      }
      FftReal(expected.data(), n, 1);
      // The filter runs in place on its own copy of the same signal.
      FftRealFilter(filtered.data(), n, factors.data(), plain);
      for (int m = 0; m < n; ++m) ASSERT_NEAR(filtered[m], expected[m], 1e-15 * n) << "m " << m;
    }
  }
  std::vector<double> unsupported = Random(16);
  const std::vector<double> before = unsupported;
  // Size 12 has no table, so nothing is written, even with the buffer passed in as its own
  // factors.
  FftRealFilter(unsupported.data(), 12, unsupported.data(), 1.0);
  EXPECT_EQ(unsupported, before);
}

// FftWindowedFilter against its definition, with every input random.
TEST_P(FftBuild, WindowedFilterMatchesItsSteps) {
  // The reference windows the frame, filters it with FftRealFilter, then adds wet times window
  // times the result into the accumulator.
  for (int n = 4; n <= kFftMaxSize; n *= 2) {
    SCOPED_TRACE(::testing::Message() << "n " << n);
    const std::vector<double> frame = Random(n), window = Random(n), accBefore = Random(n);
    std::vector<double> factors = Random(n / 2);
    for (double& f : factors) f = (f + 1.0) / (2 * n);
    const double plain = 5.0 / (2 * n), wet = 0.7;
    std::vector<double> work(n), expected = accBefore;
    for (int i = 0; i < n; ++i) work[i] = frame[i] * window[i];
    FftRealFilter(work.data(), n, factors.data(), plain);
    for (int i = 0; i < n; ++i) expected[i] = (wet * window[i]) * work[i] + expected[i];
    // scratch starts random, so the result cannot depend on what scratch held.
    std::vector<double> scratch = Random(n), acc = accBefore;
    FftWindowedFilter(scratch.data(), n, frame.data(), window.data(), factors.data(), plain, wet, acc.data());
    for (int i = 0; i < n; ++i) ASSERT_NEAR(acc[i], expected[i], 1e-15 * n) << "i " << i;
  }
  std::vector<double> acc = Random(16);
  const std::vector<double> before = acc;
  // Size 12 has no table, so the accumulator must come back unchanged.
  FftWindowedFilter(Random(16).data(), 12, before.data(), before.data(), before.data(), 1.0, 1.0, acc.data());
  EXPECT_EQ(acc, before);
}

// Builds are ordered so that build k runs only if build k − 1 does, and FftUseKernels succeeds
// exactly when the build is supported.
TEST(FftKernels, SelectionFollowsTheProcessor) {
  FftInit();
  const EFftKernels was = FftKernelsInUse();
  EXPECT_TRUE(FftKernelsSupported(EFftKernels::Baseline));
  // Builds are supersets: one that runs implies the ones below it run.
  for (int k = 1; k < kFftKernelsCount; ++k) {
    const bool supported = FftKernelsSupported(static_cast<EFftKernels>(k));
    EXPECT_TRUE(!supported || FftKernelsSupported(static_cast<EFftKernels>(k - 1))) << k;
  }
  EXPECT_EQ(FftUseKernels(EFftKernels::Avx2Fma), FftKernelsSupported(EFftKernels::Avx2Fma));
  // Turning wide kernels off falls back to the baseline build. Turning them on selects the highest
  // supported build, and they report on only if the Avx build can run.
  FftUseWideKernels(false);
  EXPECT_EQ(FftKernelsInUse(), EFftKernels::Baseline);
  EXPECT_FALSE(FftWideKernels());
  FftUseWideKernels(true);
  EXPECT_EQ(FftWideKernels(), FftKernelsSupported(EFftKernels::Avx));
  EFftKernels best = EFftKernels::Baseline;
  for (int k = 0; k < kFftKernelsCount; ++k) {
    if (FftKernelsSupported(static_cast<EFftKernels>(k))) best = static_cast<EFftKernels>(k);
  }
  EXPECT_EQ(FftKernelsInUse(), best) << FftKernelsName(best);
  // Restores the build in use before the test, since this test is not run through the
  // parameterised fixture.
  FftUseKernels(was);
}

TEST_F(Fft, SecondInitChangesNothing) {
  // Copies all order and twiddle tables before the second FftInit, then compares them byte for
  // byte.
  const std::vector<int32_t> order(FftOrderTables(), FftOrderTables() + kFftOrderTablesLength);
  const std::vector<double> twiddle(FftTwiddleTable(16), FftTwiddleTable(16) + 2 * kFftTwiddlePairs);
  FftInit();
  EXPECT_EQ(std::memcmp(order.data(), FftOrderTables(), order.size() * sizeof(int32_t)), 0);
  EXPECT_EQ(std::memcmp(twiddle.data(), FftTwiddleTable(16), twiddle.size() * sizeof(double)), 0);
}

// One instance per build. Each name is turned into letters, digits and underscores, because gtest
// accepts only those in parameter names.
INSTANTIATE_TEST_SUITE_P(Builds, FftBuild,
                         ::testing::Values(EFftKernels::Baseline, EFftKernels::Avx, EFftKernels::Avx2Fma,
                                           EFftKernels::Avx512),
                         [](const ::testing::TestParamInfo<EFftKernels>& build) {
                           std::string name = FftKernelsName(build.param);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
