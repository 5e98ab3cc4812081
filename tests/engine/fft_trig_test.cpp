// The transforms call no trigonometric function once the tables exist. This
// file puts counting wrappers in front of the C library's sin, cos and sincos
// for the whole test program; they forward to the real functions.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/FFT.h"

namespace {
std::atomic<long> gTrigCalls{0};

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" double cos(double x) noexcept {
  static const auto real = Real<double (*)(double)>("cos");
  gTrigCalls.fetch_add(1, std::memory_order_relaxed);
  return real(x);
}

extern "C" double sin(double x) noexcept {
  static const auto real = Real<double (*)(double)>("sin");
  gTrigCalls.fetch_add(1, std::memory_order_relaxed);
  return real(x);
}

extern "C" void sincos(double x, double* s, double* c) noexcept {
  static const auto real = Real<void (*)(double, double*, double*)>("sincos");
  gTrigCalls.fetch_add(1, std::memory_order_relaxed);
  real(x, s, c);
}

namespace {

TEST(FftTrig, NoTrigonometryAfterInit) {
  // The wrappers are in place: a call from here is counted.
  volatile double angle = 0.5;
  const long before = gTrigCalls.load();
  const double probe = cos(angle) + sin(angle);
  EXPECT_GT(probe, 1.0);
  EXPECT_EQ(gTrigCalls.load(), before + 2);

  FftInit();
  const long afterInit = gTrigCalls.load();
  const EFftKernels was = FftKernelsInUse();
  for (int k = 0; k < kFftKernelsCount; ++k) {
    if (!FftUseKernels(static_cast<EFftKernels>(k))) continue;
    for (int n = 2; n <= kFftMaxSize; n *= 2) {
      std::vector<double> buf(2 * n, 0.25);
      for (int inverse : {0, 1}) {
        FftComplex(buf.data(), n, inverse);
        FftReal(buf.data(), n, inverse);
      }
    }
  }
  FftUseKernels(was);
  EXPECT_EQ(gTrigCalls.load(), afterInit);
}

}  // namespace
