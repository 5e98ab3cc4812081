#include "engine/FFT.h"
#include "engine/TargetBuild.h"

#include <atomic>
#include <cstddef>
#include <cmath>
#include <mutex>
#include <numbers>

#if !defined(__SSE2__)
#error "The transforms need SSE2 (every x86-64 processor has it)"
#endif
#include <cpuid.h>
#include <immintrin.h>

// Conjugate-pair split-radix transforms. Every size is fixed code: sizes 4, 8
// and 16 are straight-line; sizes 32, 256 and 2048 are composed in line where
// they are needed; the others are routines made of one pass and three smaller
// transforms. The forward routines decimate in frequency (pass first), the
// inverse routines are their transposes (sub-transforms first, pass last).
// The kernels (FFTKernels.inc) are built once per instruction set: the x86-64
// baseline (SSE2), AVX, AVX2 with FMA, and AVX-512 (F, DQ, VL); FftInit picks
// the fastest one that the processor and the system support.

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
// For the real pass, per block size D = 4 .. kFftMaxSize / 2 (D / 4 pairs
// from pair D / 4 - 1 on): the factor of the bin that slot 3D/4 + a holds,
// the same values that the folded reading of the twiddle tables gives.
constexpr int kSlotFactorPairs = kFftMaxSize / 4 - 1;
alignas(64) double gSlotFactor[2 * kSlotFactorPairs];
// gPartner[a]: the slot of a transform of size D / 4 that holds the
// conjugate bin of slot a; the same for every size above a.
constexpr int kPartnerLength = kFftMaxSize / 8;
alignas(64) int32_t gPartner[kPartnerLength];
// The same by runs of four: the partners of slots 4m .. 4m + 3 are the four
// slots from gPartnerQuad[m] & ~3, in the order (0, 1, 3, 2) where bit 0 is
// clear and (2, 3, 0, 1) where it is set (no other orders occur).
alignas(64) int32_t gPartnerQuad[kPartnerLength / 4];
std::atomic<int> gFftReady{0};
std::once_flag gFftOnce;

// ---------------------------------------------------------------------------
// Processor features. The wide builds need the instructions (cpuid) and the
// system's saving of the wide registers on a thread switch (xgetbv).

struct CpuFeatures {
  bool avx = false;
  bool avx2Fma = false;
  bool avx512 = false;  // F, DQ and VL
};

CpuFeatures DetectCpu() {
  CpuFeatures f;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  const bool osxsave = (ecx >> 27) & 1, avx = (ecx >> 28) & 1, fma = (ecx >> 12) & 1;
  if (!osxsave || !avx) return f;
  unsigned xcr0 = 0, xcr0High = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  if ((xcr0 & 0x6) != 0x6) return f;  // SSE and AVX state
  f.avx = true;
  unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    f.avx2Fma = fma && ((ebx >> 5) & 1);
    // Opmask and the upper halves of the 32 registers are saved too.
    f.avx512 = f.avx2Fma && ((ebx >> 16) & 1) && ((ebx >> 17) & 1) && ((ebx >> 31) & 1) && (xcr0 & 0xE0) == 0xE0;
  }
  return f;
}

const CpuFeatures& Cpu() {
  static const CpuFeatures features = DetectCpu();
  return features;
}

namespace baseline {
#define FFT_ISA 0
#include "engine/FFTKernels.inc"
#undef FFT_ISA
}  // namespace baseline

TARVO_TARGET_BEGIN("avx")
namespace avx {
#define FFT_ISA 1
#include "engine/FFTKernels.inc"
#undef FFT_ISA
}  // namespace avx
TARVO_TARGET_END

TARVO_TARGET_BEGIN("avx2,fma")
namespace avx2 {
#define FFT_ISA 2
#include "engine/FFTKernels.inc"
#undef FFT_ISA
}  // namespace avx2
TARVO_TARGET_END

TARVO_AVX512_BEGIN("avx512f,avx512dq,avx512vl,avx2,fma")
namespace avx512 {
#define FFT_ISA 3
#include "engine/FFTKernels.inc"
#undef FFT_ISA
}  // namespace avx512
TARVO_AVX512_END

struct KernelSet {
  void (*complex)(double*, int, int);
  void (*realPass)(double*, int, int);
  void (*forwardPass)(double*, const double*, int);
  void (*inversePass)(double*, const double*, int);
  void (*realFilter)(double*, int, const double*, double);
  void (*windowedFilter)(double*, int, const double*, const double*, const double*, double, double, double*);
};

constexpr KernelSet kKernelSets[kFftKernelsCount] = {
    {baseline::ComplexTransform, baseline::RealTransformPass, baseline::ForwardPass, baseline::InversePass,
     baseline::RealFilterTransform, baseline::WindowedFilterTransform},
    {avx::ComplexTransform, avx::RealTransformPass, avx::ForwardPass, avx::InversePass,
     avx::RealFilterTransform, avx::WindowedFilterTransform},
    {avx2::ComplexTransform, avx2::RealTransformPass, avx2::ForwardPass, avx2::InversePass,
     avx2::RealFilterTransform, avx2::WindowedFilterTransform},
    {avx512::ComplexTransform, avx512::RealTransformPass, avx512::ForwardPass, avx512::InversePass,
     avx512::RealFilterTransform, avx512::WindowedFilterTransform},
};

std::atomic<int> gKernels{0};

FFT_INLINE const KernelSet& Kernels() { return kKernelSets[gKernels.load(std::memory_order_relaxed)]; }

EFftKernels BestKernels() {
  if (Cpu().avx512) return EFftKernels::Avx512;
  if (Cpu().avx2Fma) return EFftKernels::Avx2Fma;
  if (Cpu().avx) return EFftKernels::Avx;
  return EFftKernels::Baseline;
}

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
  // The factor (cos, sin)(2 pi k / m) for 0 < k < m / 4 by folded reading.
  const double sqrtHalf = FftTwiddleTable(16)[2];
  const auto folded = [&](int m, int k, double& c, double& s) {
    const double* t = m >= 16 ? FftTwiddleTable(m) : nullptr;
    if (8 * k == m) {
      c = s = sqrtHalf;
    } else if (8 * k < m) {
      c = t[2 * k - 2];
      s = t[2 * k - 1];
    } else {
      c = t[2 * (m / 4 - k) - 1];
      s = t[2 * (m / 4 - k) - 2];
    }
  };
  // Slot 3D/4 + a of a block of size D holds bin 4 s_{D/4}(a) + 1 of the
  // block, a bin (h / D) (4 s + 1) of the whole transform of size h, whose
  // angle 2 pi (4 s + 1) / (2 D) does not depend on h.
  for (int d = 4; d <= kFftMaxSize / 2; d *= 2) {
    double* f = gSlotFactor + 2 * (d / 4 - 1);
    const uint32_t quarter = d / 4;
    for (uint32_t a = 0; a < quarter; ++a) {
      const int slotBin = a == 0 ? 0 : static_cast<int>(quarter - FftOrderIndex(a, quarter));
      const int k = 4 * slotBin + 1;  // of 2 d
      double c = 0, s = 0;
      if (k < d / 2) {
        folded(2 * d, k, c, s);
      } else {
        folded(2 * d, d - k, c, s);
        c = -c;
      }
      f[2 * a] = c;
      f[2 * a + 1] = s;
    }
  }
  const int32_t* order = gOrder + kPartnerLength - 2;
  gPartner[0] = 0;
  for (uint32_t a = 1; a < kPartnerLength; ++a) gPartner[a] = order[FftOrderIndex(a, kPartnerLength)];
  for (int m = 0; m < kPartnerLength / 4; ++m) {
    const int32_t* p = gPartner + 4 * m;
    gPartnerQuad[m] = (p[0] & ~3) | (p[0] & 3 ? 1 : 0);
  }
  gKernels.store(static_cast<int>(BestKernels()), std::memory_order_relaxed);
  gFftReady.store(1, std::memory_order_release);
}

}  // namespace

void FftInit() {
  if (gFftReady.load(std::memory_order_acquire)) return;
  std::call_once(gFftOnce, BuildTables);
}

bool FftKernelsSupported(EFftKernels kernels) {
  switch (kernels) {
    case EFftKernels::Baseline: return true;
    case EFftKernels::Avx: return Cpu().avx;
    case EFftKernels::Avx2Fma: return Cpu().avx2Fma;
    case EFftKernels::Avx512: return Cpu().avx512;
  }
  return false;
}

bool FftUseKernels(EFftKernels kernels) {
  if (!FftKernelsSupported(kernels)) return false;
  gKernels.store(static_cast<int>(kernels), std::memory_order_relaxed);
  return true;
}

EFftKernels FftKernelsInUse() { return static_cast<EFftKernels>(gKernels.load(std::memory_order_relaxed)); }

const char* FftKernelsName(EFftKernels kernels) {
  switch (kernels) {
    case EFftKernels::Baseline: return "SSE2";
    case EFftKernels::Avx: return "AVX";
    case EFftKernels::Avx2Fma: return "AVX2+FMA";
    case EFftKernels::Avx512: return "AVX-512";
  }
  return "?";
}

void FftUseWideKernels(bool enable) { FftUseKernels(enable ? BestKernels() : EFftKernels::Baseline); }

bool FftWideKernels() { return FftKernelsInUse() != EFftKernels::Baseline; }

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
  Kernels().forwardPass(buffer, table, 8 * n8);
}

void FftInversePass(double* buffer, const double* table, int n8) {
  if (n8 < 1 || 8 * n8 > kFftMaxSize) return;
  Kernels().inversePass(buffer, table, 8 * n8);
}

void FftComplex(double* buffer, int n, int inverse) {
  Kernels().complex(buffer, n, inverse);
}

void FftRealPass(double* buffer, const double* /*table*/, int n, int inverse) {
  if (n < 4 || n > kFftMaxSize || (n & (n - 1)) != 0) return;
  Kernels().realPass(buffer, n, inverse);
}

void FftRealFilter(double* buffer, int n, const double* factors, double plain) {
  if (n == 2) {
    FftReal(buffer, 2, 0);
    const bool real = buffer[1] == 0.0 && buffer[0] != 0.0;
    buffer[0] *= real ? plain : factors[0];
    buffer[1] *= real ? plain : factors[0];
    FftReal(buffer, 2, 1);
    return;
  }
  if (n < 4 || n > kFftMaxSize || (n & (n - 1)) != 0) return;
  Kernels().realFilter(buffer, n, factors, plain);
}

void FftWindowedFilter(double* work, int n, const double* frame, const double* window, const double* factors,
                       double plain, double wet, double* acc) {
  if (n < 4 || n > kFftMaxSize || (n & (n - 1)) != 0) return;
  Kernels().windowedFilter(work, n, frame, window, factors, plain, wet, acc);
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
