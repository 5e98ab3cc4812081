// TSpectralProcessor::Process on stereo 48 kHz audio, N = 8192, overlap 6,
// limiter on, blocks of 512, with a curve that touches every band. Reports
// seconds of audio per second of CPU (xRT) and the ratio against the same
// STFT pipeline built on FFTW's r2c / c2r transforms.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "BenchMain.h"
#include "engine/FFT.h"
#include "engine/SpectralProcessor.h"
#include "engine/Windows.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kSize = 8192;
constexpr int kBlock = 512;
constexpr int kWindow = kWindowBlackman;
constexpr int kSignalLength = 10 * 48000;

struct Setup {
  Setup() {
    FftInit();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> dist(-0.6, 0.6);
    for (auto& c : input) {
      c.resize(kSignalLength);
      for (double& x : c) x = dist(rng);
    }
    for (int b = 0; b < TBandGainTable::kBandCount; ++b)
      gains.bandGains[b] = std::pow(10.0, 0.5 * std::sin(b / 20.0));
    gains.binsPerHz = kSize / kRate;
    window.resize(kWindowBufferSize);
    MakeWindow(window.data(), kSize, kWindow);
  }
  std::vector<double> input[2];
  TBandGainTable gains;
  std::vector<double> window;
};

const Setup& Shared() {
  static const Setup setup;
  return setup;
}

// The processor's pipeline step for step, with FFTW's transforms: the
// natural-order spectrum of r2c takes the place of the slot order.
class FftwPipeline {
public:
  FftwPipeline(const TBandGainTable& table, const std::vector<double>& windowBuffer)
      : gains(table), window(windowBuffer) {
    hop = (kSize + 5) / 6;
    keep = kSize - hop;
    writePos = keep;
    attack = 1.0 - std::exp(-2.2 / (kRate * 0.001));
    release = std::exp(-2.2 / (kRate * 0.5));
    decay = std::exp(-2.2 / (kRate * 0.1));
    wet = 2.0 * kWindowConstantTable[kWindow] / 6.0;
    for (int j = 0; j < 2; ++j) {
      inputFrame[j].assign(kSize, 0.0);
      outputHop[j].assign(kSize, 0.0);
      accumulator[j].assign(2 * kSize, 0.0);
      dryDelay[j].assign(kSize, 0.0);
      work[j] = fftw_alloc_real(kSize);
      spectrum[j] = fftw_alloc_complex(kSize / 2 + 1);
    }
    forward = fftw_plan_dft_r2c_1d(kSize, work[0], spectrum[0], FFTW_MEASURE);
    inverse = fftw_plan_dft_c2r_1d(kSize, spectrum[0], work[0], FFTW_MEASURE);
    for (int b = 0; b < TBandGainTable::kBandCount; ++b) {
      const double centre = 10.0 * std::pow(10.0, b / 80.0);
      edges[b][0] = centre * std::pow(10.0, -1.0 / 160.0);
      edges[b][1] = centre * std::pow(10.0, 1.0 / 160.0);
    }
  }
  ~FftwPipeline() {
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    for (int j = 0; j < 2; ++j) {
      fftw_free(work[j]);
      fftw_free(spectrum[j]);
    }
  }

  void Process(const double* const* in, double* const* out, int frames) {
    for (int i = 0; i < frames; ++i) {
      double sum = 0;
      const int hopIndex = writePos - keep;
      for (int j = 0; j < 2; ++j) {
        const double y = dry * dryDelay[j][dryPos] + outputHop[j][hopIndex];
        out[j][i] = y;
        const double x = in[j][i];
        inputFrame[j][writePos] = x;
        dryDelay[j][dryPos] = x;
        sum += std::fabs(y);
      }
      if (++dryPos >= kSize) dryPos = 0;
      env = sum > env ? (sum - env) * attack + env * release : env * release;
      if (env >= 0.9) {
        const double g = 0.9 / env;
        for (int j = 0; j < 2; ++j) out[j][i] *= g;
      }
      for (int j = 0; j < 2; ++j) {
        const double p = meters[j] * decay;
        const double a = std::fabs(out[j][i]);
        meters[j] = a > p ? a : p;
      }
      if (++writePos >= kSize) {
        writePos = keep;
        Frame();
      }
    }
  }

private:
  void Frame() {
    const double scale = 2.0 / kSize;  // matches the processor's 1/N with its factor-2 transform pair
    for (int j = 0; j < 2; ++j) {
      double* w = work[j];
      const double* frame = inputFrame[j].data();
      for (int k = 0; k < kSize; ++k) w[k] = frame[k] * window[k] * scale;
      fftw_execute_dft_r2c(forward, w, spectrum[j]);
      ApplyGains(spectrum[j]);
      fftw_execute_dft_c2r(inverse, spectrum[j], w);
      double* acc = accumulator[j].data();
      double* hopOut = outputHop[j].data();
      for (int k = 0; k < hop; ++k) hopOut[k] = (wet * window[k]) * w[k] + acc[k];
      for (int k = hop; k < kSize; ++k) acc[k - hop] = (wet * window[k]) * w[k] + acc[k];
      std::fill(acc + (kSize - hop), acc + kSize, 0.0);
      double* f = inputFrame[j].data();
      std::copy(f + hop, f + kSize, f);
    }
  }

  void ApplyGains(fftw_complex* s) const {
    const int half = kSize / 2;
    for (int b = 0; b < TBandGainTable::kBandCount; ++b) {
      const double g = gains.bandGains[b];
      if (g == 1.0) continue;
      const int lo = std::min(half, static_cast<int>(std::round(edges[b][0] * gains.binsPerHz)));
      const int hi = std::min(half, static_cast<int>(std::round(edges[b][1] * gains.binsPerHz)));
      for (int j = lo; j < hi; ++j) {
        double& re = s[j][0];
        double& im = j == 0 ? s[half][0] : s[j][1];  // bin 0 pairs DC with Nyquist
        if (im == 0.0 && re != 0.0) continue;
        re *= g;
        im *= g;
      }
    }
  }

  const TBandGainTable& gains;
  const std::vector<double>& window;
  double edges[TBandGainTable::kBandCount][2];
  int hop, keep, writePos, dryPos = 0;
  double dry = 0.0, wet, attack, release, decay, env = 0.0, meters[2] = {0, 0};
  std::vector<double> inputFrame[2], outputHop[2], accumulator[2], dryDelay[2];
  double* work[2];
  fftw_complex* spectrum[2];
  fftw_plan forward, inverse;
};

template <typename Run>
void Stream(benchmark::State& state, Run&& run) {
  const Setup& s = Shared();
  std::vector<double> out0(kBlock), out1(kBlock);
  double* out[2] = {out0.data(), out1.data()};
  int pos = 0;
  for (auto _ : state) {
    const double* in[2] = {s.input[0].data() + pos, s.input[1].data() + pos};
    run(in, out);
    benchmark::DoNotOptimize(out0.data());
    pos += kBlock;
    if (pos + kBlock > kSignalLength) pos = 0;
  }
  state.counters["xRT"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void RunProcessor(benchmark::State& state, bool wide) {
  const Setup& s = Shared();
  const bool was = FftWideKernels();
  FftUseWideKernels(wide);
  TSpectralProcessor p;
  ConfigureProcessor(p, {2, kRate, 6, kSize, kWindow});
  p.SetBandGains(&s.gains);
  p.limiterOn = true;
  Stream(state, [&](const double* const* in, double* const* out) {
    p.Process(in, out, s.window.data(), kBlock, false);
  });
  FftUseWideKernels(was);
}

void BM_Process(benchmark::State& state) { RunProcessor(state, true); }
void BM_ProcessBaseline(benchmark::State& state) { RunProcessor(state, false); }

void BM_ProcessFftw(benchmark::State& state) {
  const Setup& s = Shared();
  FftwPipeline pipeline(s.gains, s.window);
  Stream(state, [&](const double* const* in, double* const* out) { pipeline.Process(in, out, kBlock); });
}

BENCHMARK(BM_Process);
BENCHMARK(BM_ProcessBaseline);
BENCHMARK(BM_ProcessFftw);

// Both pipelines must compute the same thing before their times are compared.
double PipelineDifference() {
  const Setup& s = Shared();
  TSpectralProcessor p;
  ConfigureProcessor(p, {2, kRate, 6, kSize, kWindow});
  p.SetBandGains(&s.gains);
  FftwPipeline f(s.gains, s.window);
  std::vector<double> a0(kBlock), a1(kBlock), b0(kBlock), b1(kBlock);
  double* oa[2] = {a0.data(), a1.data()};
  double* ob[2] = {b0.data(), b1.data()};
  double worst = 0;
  for (int pos = 0; pos + kBlock <= 4 * kSize; pos += kBlock) {
    const double* in[2] = {s.input[0].data() + pos, s.input[1].data() + pos};
    p.Process(in, oa, s.window.data(), kBlock, false);
    f.Process(in, ob, kBlock);
    for (int i = 0; i < kBlock; ++i)
      worst = std::max({worst, std::abs(a0[i] - b0[i]), std::abs(a1[i] - b1[i])});
  }
  return worst;
}

const bool kSummary = [] {
  bench::AddSummary([](const bench::Results& r) {
    const auto ours = r.find("BM_Process"), base = r.find("BM_ProcessBaseline"), fftw = r.find("BM_ProcessFftw");
    if (ours == r.end() || base == r.end() || fftw == r.end()) return;
    auto xrt = [](const bench::Result& x) {
      const auto c = x.counters.find("xRT");
      return c == x.counters.end() ? 0.0 : c->second;
    };
    std::printf("\nProcess, stereo 48 kHz, N = 8192, overlap 6, limiter on, blocks of 512 (medians)\n");
    std::printf("  ours:            %8.0f ns per block, %7.1f x real time\n", ours->second.nanoseconds,
                xrt(ours->second));
    std::printf("  ours, baseline:  %8.0f ns per block, %7.1f x real time\n", base->second.nanoseconds,
                xrt(base->second));
    std::printf("  FFTW pipeline:   %8.0f ns per block, %7.1f x real time\n", fftw->second.nanoseconds,
                xrt(fftw->second));
    std::printf("  time ratio ours / FFTW pipeline: %.2f (baseline kernels: %.2f)\n",
                ours->second.nanoseconds / fftw->second.nanoseconds,
                base->second.nanoseconds / fftw->second.nanoseconds);
    std::printf("  largest output difference between the two pipelines: %.3g\n", PipelineDifference());
  });
  return true;
}();

}  // namespace
