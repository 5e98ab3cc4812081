// FftReal forward plus inverse against FFTW's double r2c / c2r (planned with
// FFTW_MEASURE) at the processor's sizes, and the ratio ours / FFTW per size.
// "FftReal" uses the kernels FftInit picks for this processor; "FftRealBaseline"
// forces the x86-64 baseline build.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "engine/FFT.h"

namespace {

std::vector<double> Input(int n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = dist(rng);
  return x;
}

void RunOurs(benchmark::State& state, bool wide) {
  FftInit();
  const bool was = FftWideKernels();
  FftUseWideKernels(wide);
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Input(n);
  std::vector<double> buf(n);
  for (auto _ : state) {
    std::memcpy(buf.data(), x.data(), n * sizeof(double));
    FftReal(buf.data(), n, 0);
    FftReal(buf.data(), n, 1);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  FftUseWideKernels(was);
}

void BM_FftReal(benchmark::State& state) { RunOurs(state, true); }
void BM_FftRealBaseline(benchmark::State& state) { RunOurs(state, false); }

void BM_Fftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Input(n);
  double* in = fftw_alloc_real(n);
  fftw_complex* spectrum = fftw_alloc_complex(n / 2 + 1);
  const fftw_plan forward = fftw_plan_dft_r2c_1d(n, in, spectrum, FFTW_MEASURE);
  const fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum, in, FFTW_MEASURE);
  for (auto _ : state) {
    std::memcpy(in, x.data(), n * sizeof(double));
    fftw_execute(forward);
    fftw_execute(inverse);
    benchmark::DoNotOptimize(in);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  fftw_free(spectrum);
  fftw_free(in);
}

BENCHMARK(BM_FftReal)->RangeMultiplier(2)->Range(512, 8192);
BENCHMARK(BM_FftRealBaseline)->RangeMultiplier(2)->Range(512, 8192);
BENCHMARK(BM_Fftw)->RangeMultiplier(2)->Range(512, 8192);

const bool kSummary = [] {
  bench::AddSummary([](const bench::Results& r) {
    std::printf("\nFftReal forward + inverse, median time per pair, ours / FFTW (r2c + c2r, FFTW_MEASURE)\n");
    std::printf("%6s %12s %12s %12s %9s %12s\n", "N", "ours ns", "baseline ns", "FFTW ns", "ours/FFTW",
                "baseline/FFTW");
    for (int n = 512; n <= 8192; n *= 2) {
      auto find = [&](const char* name) {
        char key[64];
        std::snprintf(key, sizeof key, "%s/%d", name, n);
        return r.find(key);
      };
      const auto ours = find("BM_FftReal"), base = find("BM_FftRealBaseline"), fftw = find("BM_Fftw");
      if (ours == r.end() || base == r.end() || fftw == r.end()) continue;
      std::printf("%6d %12.0f %12.0f %12.0f %9.2f %12.2f\n", n, ours->second.nanoseconds, base->second.nanoseconds,
                  fftw->second.nanoseconds, ours->second.nanoseconds / fftw->second.nanoseconds,
                  base->second.nanoseconds / fftw->second.nanoseconds);
    }
    std::printf("(wide kernels in use: %s)\n", FftWideKernels() ? "AVX" : "none, baseline only");
  });
  return true;
}();

}  // namespace
