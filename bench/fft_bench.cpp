// FftReal forward plus inverse against FFTW's double r2c / c2r (planned with
// FFTW_MEASURE) at the processor's sizes, and the ratio ours / FFTW per size in
// CPU time. Both sides do the same work per iteration: copy the input in, one
// forward and one inverse transform. "FftReal" uses the build FftInit picks
// for this processor; "FftRealAvx2Fma" forces the AVX2+FMA build (what most
// users' processors run; skipped where it cannot run) and "FftRealBaseline"
// the x86-64 baseline build.
// The shared main repeats every benchmark in random interleaved order; the
// summary gives the medians and the minima of the repetitions.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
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

void RunOurs(benchmark::State& state, bool best, EFftKernels kernels) {
  FftInit();
  const EFftKernels was = FftKernelsInUse();
  if (best) {
    FftUseWideKernels(true);
  } else if (!FftUseKernels(kernels)) {
    state.SkipWithError("this processor cannot run the build");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Input(n);
  // The same allocator (and so the same alignment) as FFTW's buffers.
  double* buf = fftw_alloc_real(n);
  for (auto _ : state) {
    std::memcpy(buf, x.data(), n * sizeof(double));
    FftReal(buf, n, 0);
    FftReal(buf, n, 1);
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
  }
  fftw_free(buf);
  FftUseKernels(was);
}

void BM_FftReal(benchmark::State& state) { RunOurs(state, true, EFftKernels::Baseline); }
void BM_FftRealAvx2Fma(benchmark::State& state) { RunOurs(state, false, EFftKernels::Avx2Fma); }
void BM_FftRealBaseline(benchmark::State& state) { RunOurs(state, false, EFftKernels::Baseline); }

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

BENCHMARK(BM_FftReal)->RangeMultiplier(2)->Range(512, 8192)->ComputeStatistics("min", bench::Smallest);
BENCHMARK(BM_FftRealAvx2Fma)->RangeMultiplier(2)->Range(512, 8192)->ComputeStatistics("min", bench::Smallest);
BENCHMARK(BM_FftRealBaseline)->RangeMultiplier(2)->Range(512, 8192)->ComputeStatistics("min", bench::Smallest);
BENCHMARK(BM_Fftw)->RangeMultiplier(2)->Range(512, 8192)->ComputeStatistics("min", bench::Smallest);

const bool kSummary = [] {
  bench::AddSummary([](const bench::Results& r) {
    std::printf("\nFftReal forward + inverse against FFTW r2c + c2r (FFTW_MEASURE), CPU ns per pair\n");
    std::printf("%6s %10s %10s %10s %10s %12s %11s %14s %14s\n", "N", "ours med", "FFTW med", "ours min", "FFTW min",
                "ratio (med)", "ratio (min)", "AVX2+FMA/FFTW", "baseline/FFTW");
    for (int n = 512; n <= 8192; n *= 2) {
      auto find = [&](const char* name) {
        char key[64];
        std::snprintf(key, sizeof key, "%s/%d", name, n);
        return r.find(key);
      };
      const auto ours = find("BM_FftReal"), avx2 = find("BM_FftRealAvx2Fma"), base = find("BM_FftRealBaseline"),
                 fftw = find("BM_Fftw");
      if (ours == r.end() || base == r.end() || fftw == r.end()) continue;
      const bench::Result &o = ours->second, &f = fftw->second;
      const double avx2Ratio = avx2 != r.end() && avx2->second.cpuNanoseconds > 0
                                   ? avx2->second.cpuNanoseconds / f.cpuNanoseconds
                                   : 0.0;
      std::printf("%6d %10.0f %10.0f %10.0f %10.0f %12.2f %11.2f %14.2f %14.2f\n", n, o.cpuNanoseconds,
                  f.cpuNanoseconds, o.minCpuNanoseconds, f.minCpuNanoseconds, o.cpuNanoseconds / f.cpuNanoseconds,
                  o.minCpuNanoseconds / f.minCpuNanoseconds, avx2Ratio, base->second.cpuNanoseconds / f.cpuNanoseconds);
    }
    FftInit();
    std::printf("(our build in use: %s)\n", FftKernelsName(FftKernelsInUse()));
  });
  return true;
}();

}  // namespace
