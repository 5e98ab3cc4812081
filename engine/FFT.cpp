#include "engine/FFT.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

#if !defined(__SSE2__)
#error "The transforms need SSE2 (every x86-64 processor has it)"
#endif
#include <immintrin.h>

// Conjugate-pair split-radix transforms. Every size is fixed code: sizes 4, 8
// and 16 are straight-line; sizes 32, 256 and 2048 are composed in line where
// they are needed; the others are routines made of one pass and three smaller
// transforms. The forward routines decimate in frequency (pass first), the
// inverse routines are their transposes (sub-transforms first, pass last).
// The kernels (FFTKernels.inc) are built twice, for the x86-64 baseline and
// for AVX; FftInit picks the AVX build when the processor and the system
// support it.

#define FFT_INLINE inline __attribute__((always_inline))

namespace {

constexpr int TwiddleCount(int m) { return m <= 512 ? m / 4 - 1 : m / 8 - 1; }

constexpr int TwiddleOffset(int m) {
  int offset = 0;
  for (int size = 16; size < m; size *= 2) offset += TwiddleCount(size);
  return offset;
}

static_assert(TwiddleOffset(65536) == kFftTwiddlePairs);

alignas(64) double gTwiddle[2 * kFftTwiddlePairs];
alignas(64) int32_t gOrder[kFftOrderTablesLength];
std::atomic<int> gFftReady{0};
std::atomic<bool> gWide{false};
std::once_flag gFftOnce;

bool CpuHasAvx() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}

namespace baseline {
#define FFT_WIDE 0
#include "engine/FFTKernels.inc"
#undef FFT_WIDE
}  // namespace baseline

#pragma GCC push_options
#pragma GCC target("avx")
namespace wide {
#define FFT_WIDE 1
#include "engine/FFTKernels.inc"
#undef FFT_WIDE
}  // namespace wide
#pragma GCC pop_options

void BuildTables() {
  constexpr double twoPi = 2.0 * std::numbers::pi;
  // Size 16: pi/8, pi/4, 3 pi/8.
  double* t16 = gTwiddle + 2 * TwiddleOffset(16);
  for (int k = 1; k <= 3; ++k) {
    const double angle = k * (twoPi / 16.0);
    t16[2 * k - 2] = std::cos(angle);
    t16[2 * k - 1] = std::sin(angle);
  }
  // Larger sizes: even k from the half-size table, odd k computed.
  for (int m = 32; m <= kFftMaxSize; m *= 2) {
    double* t = gTwiddle + 2 * TwiddleOffset(m);
    const double* half = gTwiddle + 2 * TwiddleOffset(m / 2);
    const double step = twoPi / m;
    for (int k = 1; k <= TwiddleCount(m); ++k) {
      if (k % 2 == 0) {
        t[2 * k - 2] = half[k - 2];
        t[2 * k - 1] = half[k - 1];
      } else {
        t[2 * k - 2] = std::cos(k * step);
        t[2 * k - 1] = std::sin(k * step);
      }
    }
  }
  for (uint32_t d = 2; d <= kFftMaxSize; d *= 2) {
    int32_t* t = gOrder + d - 2;
    t[0] = 0;
    for (uint32_t l = 1; l < d; ++l) t[d - FftOrderIndex(l, d)] = static_cast<int32_t>(l);
  }
  gWide.store(CpuHasAvx(), std::memory_order_relaxed);
  gFftReady.store(1, std::memory_order_release);
}

}  // namespace

void FftInit() {
  if (gFftReady.load(std::memory_order_acquire)) return;
  std::call_once(gFftOnce, BuildTables);
}

void FftUseWideKernels(bool enable) { gWide.store(enable && CpuHasAvx(), std::memory_order_relaxed); }

bool FftWideKernels() { return gWide.load(std::memory_order_relaxed); }

uint32_t FftOrderIndex(uint32_t l, uint32_t D) {
  if (D <= 2) return l;
  if (l < D / 2) return 2 * FftOrderIndex(l, D / 2);
  const uint32_t lq = l - D / 2;
  if (lq < D / 4) return 4 * FftOrderIndex(lq, D / 4) + 1;
  return (4 * FftOrderIndex(lq - D / 4, D / 4) - 1) & (D - 1);
}

const int32_t* FftOrderTables() { return gOrder; }

const int32_t* FftOrderTable(int D) {
  if (D < 2 || D > kFftMaxSize || (D & (D - 1)) != 0) return nullptr;
  return gOrder + D - 2;
}

const double* FftTwiddleTable(int M) {
  if (M < 16 || M > kFftMaxSize || (M & (M - 1)) != 0) return nullptr;
  return gTwiddle + 2 * TwiddleOffset(M);
}

void FftForwardPass(double* buffer, const double* table, int n8) {
  if (n8 < 1 || 8 * n8 > kFftMaxSize) return;
  if (FftWideKernels())
    wide::ForwardPass(buffer, table, 8 * n8);
  else
    baseline::ForwardPass(buffer, table, 8 * n8);
}

void FftInversePass(double* buffer, const double* table, int n8) {
  if (n8 < 1 || 8 * n8 > kFftMaxSize) return;
  if (FftWideKernels())
    wide::InversePass(buffer, table, 8 * n8);
  else
    baseline::InversePass(buffer, table, 8 * n8);
}

void FftComplex(double* buffer, int n, int inverse) {
  if (FftWideKernels())
    wide::ComplexTransform(buffer, n, inverse);
  else
    baseline::ComplexTransform(buffer, n, inverse);
}

void FftRealPass(double* buffer, const double* table, int n, int inverse) {
  if (n < 4 || n > kFftMaxSize || (n & (n - 1)) != 0) return;
  if (FftWideKernels())
    wide::RealTransformPass(buffer, table, n, inverse);
  else
    baseline::RealTransformPass(buffer, table, n, inverse);
}

void FftReal(double* buffer, int n, int inverse) {
  if (n == 2) {
    const double a = buffer[0], b = buffer[1];
    const double scale = inverse ? 1.0 : 2.0;
    buffer[0] = scale * (a + b);
    buffer[1] = scale * (a - b);
    return;
  }
  if (n < 4 || n > kFftMaxSize || (n & (n - 1)) != 0) return;
  FftRealPass(buffer, n >= 16 ? FftTwiddleTable(n) : nullptr, n, inverse);
}
