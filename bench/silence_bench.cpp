// TSpectralProcessor::Process after ten minutes of silence against the same
// with noise: stereo, 44.1 kHz, overlap 6, blocks of 512, a curve that moves
// every band, limiter on and off, at every FFT size. Each processor first
// hears a second of loud noise (the limiter works, the meters rise); the
// silent one then processes ten minutes of silence for real, the noisy one
// goes on with noise. Silence must cost no more than sound: the ratio of
// their CPU times per block (printed at the end and in bench.sh's summary)
// is at most 1.1. A limiter envelope or meter left to fall into subnormal
// numbers would make it about 2.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "BenchMain.h"
#include "engine/FFT.h"
#include "engine/SpectralProcessor.h"
#include "engine/Windows.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr int kSilenceSeconds = 600;
constexpr int kNoiseBlocks = 173;  // two seconds of noise, repeated

class Warmed {
public:
  Warmed(int n, bool limiter, bool silent) : silent(silent), window(kWindowBufferSize) {
    FftInit();
    MakeWindow(window.data(), n, kWindowBlackman);
    ConfigureProcessor(processor, {2, kRate, 6, n, kWindowBlackman});
    for (int b = 0; b < kBandCount; ++b) gains.bandGains[b] = std::pow(10.0, 0.5 * std::sin(b / 20.0));
    gains.binsPerHz = n / kRate;
    processor.SetBandGains(&gains);
    processor.limiterOn = limiter;
    processor.dryGain = 0.0;
    processor.wetGain = 1.0;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> dist(-0.6, 0.6);
    for (auto& c : noise) {
      c.resize(static_cast<size_t>(kNoiseBlocks * kBlock));
      for (double& x : c) x = dist(rng);
    }
    for (auto& c : zeros) c.assign(kBlock, 0.0);
    for (auto& c : out) c.assign(kBlock, 0.0);
    for (int b = 0; b < kNoiseBlocks; ++b) Block(false);
    if (silent)
      for (long long done = 0; done < static_cast<long long>(kSilenceSeconds * kRate); done += kBlock) Block(true);
  }

  void Block() { Block(silent); }

private:
  void Block(bool quiet) {
    const double* in[2] = {zeros[0].data(), zeros[1].data()};
    if (!quiet) {
      in[0] = noise[0].data() + next * kBlock;
      in[1] = noise[1].data() + next * kBlock;
      next = (next + 1) % kNoiseBlocks;
    }
    double* o[2] = {out[0].data(), out[1].data()};
    processor.Process(in, o, window.data(), kBlock, false);
    benchmark::DoNotOptimize(out[0].data());
  }

  const bool silent;
  TSpectralProcessor processor;
  std::vector<double> window;
  TBandGainTable gains;
  std::vector<double> noise[2], zeros[2], out[2];
  int next = 0;
};

// One processor per case, warmed once: the repetitions go on where the
// previous ones stopped (in silence, or in noise).
Warmed& Shared(int n, bool limiter, bool silent) {
  static std::map<std::tuple<int, bool, bool>, std::unique_ptr<Warmed>> all;
  auto& w = all[{n, limiter, silent}];
  if (!w) w = std::make_unique<Warmed>(n, limiter, silent);
  return *w;
}

void Run(benchmark::State& state, bool silent) {
  Warmed& w = Shared(static_cast<int>(state.range(0)), state.range(1) != 0, silent);
  for (auto _ : state) w.Block();
}

void BM_AfterSilence(benchmark::State& state) { Run(state, true); }
void BM_WithNoise(benchmark::State& state) { Run(state, false); }

// Arguments: N, limiter (1 on, 0 off).
void Cases(benchmark::internal::Benchmark* b) {
  for (int n = 512; n <= 8192; n *= 2)
    for (int limiter : {1, 0}) b->Args({n, limiter});
}

BENCHMARK(BM_AfterSilence)->Apply(Cases)->ComputeStatistics("min", bench::Smallest);
BENCHMARK(BM_WithNoise)->Apply(Cases)->ComputeStatistics("min", bench::Smallest);

const bool kSummary = [] {
  bench::AddSummary([](const bench::Results& results) {
    std::printf("\nCPU per block after %d s of silence / with noise (target at most 1.1): medians (smallest)\n",
                kSilenceSeconds);
    std::printf("%6s  %18s  %18s\n", "N", "limiter on", "limiter off");
    for (int n = 512; n <= 8192; n *= 2) {
      std::printf("%6d", n);
      for (int limiter : {1, 0}) {
        char silentName[64], noiseName[64];
        std::snprintf(silentName, sizeof silentName, "BM_AfterSilence/%d/%d", n, limiter);
        std::snprintf(noiseName, sizeof noiseName, "BM_WithNoise/%d/%d", n, limiter);
        const auto s = results.find(silentName), q = results.find(noiseName);
        if (s != results.end() && q != results.end() && q->second.cpuNanoseconds > 0 &&
            q->second.minCpuNanoseconds > 0)
          std::printf("  %11.2f (%4.2f)", s->second.cpuNanoseconds / q->second.cpuNanoseconds,
                      s->second.minCpuNanoseconds / q->second.minCpuNanoseconds);
        else
          std::printf("  %18s", "-");
      }
      std::printf("\n");
    }
  });
  return true;
}();

}  // namespace
