// TSpectralProcessor::Process on stereo audio, overlap 6, limiter on, blocks
// of 512, with a curve that touches every band, at every FFT size and at
// 44.1 and 48 kHz, against two references built on FFTW 3 (r2c / c2r,
// FFTW_MEASURE):
// - BM_FftwTransforms: only the transform pairs the processor runs in the
//   same blocks (two channels, one forward and one inverse per hop);
// - BM_FftwPipeline: the processor's own pipeline with FFTW's transforms in
//   place of ours: the same per-sample loops (SpectralKernels.inc, built the
//   same three ways) and delay lines; the window, the gains and the
//   overlap-add as separate walks (FrameStepKernels.inc), since FFTW's
//   transforms cannot take them in; the gains per natural bin instead of
//   per slot.
// bench.sh turns the medians into ratios; this program prints how far the
// two pipelines' outputs are apart.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <immintrin.h>
#include <memory>
#include <random>
#include <vector>

#include "BenchMain.h"
#include "engine/AlignedBuffer.h"
#include "engine/BandTable.h"
#include "engine/FFT.h"
#include "engine/SpectralProcessor.h"
#include "engine/TargetBuild.h"
#include "engine/Windows.h"

namespace {

constexpr int kBlock = 512;
constexpr int kWindow = kWindowBlackman;
constexpr int kOverlap = 6;
constexpr int kSignalSeconds = 4;
constexpr int kMeterSpan = TSpectralProcessor::kMeterSpan;

namespace baseline {
#define KERNEL_WIDE 0
#include "engine/SpectralKernels.inc"
#include "FrameStepKernels.inc"
#undef KERNEL_WIDE
}  // namespace baseline

TARVO_TARGET_BEGIN("avx")
namespace wide {
#define KERNEL_WIDE 1
#include "engine/SpectralKernels.inc"
#include "FrameStepKernels.inc"
#undef KERNEL_WIDE
}  // namespace wide
TARVO_TARGET_END

TARVO_AVX512_BEGIN("avx512f,avx512dq,avx512vl,avx2,fma,prefer-vector-width=512")
namespace wide512 {
#define KERNEL_WIDE 2
#include "engine/SpectralKernels.inc"
#include "FrameStepKernels.inc"
#undef KERNEL_WIDE
}  // namespace wide512
TARVO_AVX512_END

struct Setup {
  Setup(int n, double rate) : fftSize(n), sampleRate(rate) {
    FftInit();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> dist(-0.6, 0.6);
    for (auto& c : input) {
      c.resize(static_cast<size_t>(kSignalSeconds * rate));
      for (double& x : c) x = dist(rng);
    }
    for (int b = 0; b < kBandCount; ++b) gains.bandGains[b] = std::pow(10.0, 0.5 * std::sin(b / 20.0));
    gains.binsPerHz = n / rate;
    window.resize(kWindowBufferSize);
    MakeWindow(window.data(), n, kWindow);
  }
  int Length() const { return static_cast<int>(input[0].size()); }
  int fftSize;
  double sampleRate;
  std::vector<double> input[2];
  TBandGainTable gains;
  TAlignedBuffer window;
};

const Setup& Shared(int n, double rate) {
  static std::vector<std::unique_ptr<Setup>> setups;
  for (const auto& s : setups)
    if (s->fftSize == n && s->sampleRate == rate) return *s;
  setups.push_back(std::make_unique<Setup>(n, rate));
  return *setups.back();
}

int HopSize(int n) { return (n + kOverlap - 1) / kOverlap; }

// The processor's pipeline on FFTW's transforms: Process and its frame step,
// stereo, padless, without bypass.
class FftwPipeline {
public:
  explicit FftwPipeline(const Setup& s) : setup(s), n(s.fftSize), hop(HopSize(n)) {
    keep = n - hop;
    writePos = keep;
    const double rate = s.sampleRate;
    attack = 1.0 - std::exp(-2.2 / (rate * 0.001));
    release = std::exp(-2.2 / (rate * 0.5));
    wet = 2.0 * kWindowConstantTable[kWindow] / kOverlap;
    const double decay = std::exp(-2.2 / (rate * 0.1));
    for (int i = 0; i <= kMeterSpan; ++i) fall[i] = std::pow(decay, kMeterSpan - i);
    for (int j = 0; j < 2; ++j) {
      ring[j].assign(n, 0.0);
      wetHop[j].assign(n, 0.0);
      accumulator[j].assign(n, 0.0);
      dryLine[j].assign(n, 0.0);
      work[j] = fftw_alloc_real(n);
      spectrum[j] = fftw_alloc_complex(n / 2 + 1);
    }
    stretch.assign(n, 0.0);
    forward = fftw_plan_dft_r2c_1d(n, work[0], spectrum[0], FFTW_MEASURE);
    inverse = fftw_plan_dft_c2r_1d(n, spectrum[0], work[0], FFTW_MEASURE);
    // Factors per natural bin 0 .. N/2 - 1 (twice each), as the processor's per slot;
    // bin 0 pairs DC with Nyquist like the processor's slot 0.
    const double scale = 2.0 / n;  // r2c then c2r multiplies by N, ours by 2N
    factors.assign(n, scale);
    const int half = n / 2;
    for (int b = 0; b < kBandCount; ++b) {
      const double g = s.gains.bandGains[b];
      if (g == 1.0) continue;
      const int lo = std::min(half, static_cast<int>(std::round(kBandTable[b][kBandLower] * s.gains.binsPerHz)));
      const int hi = std::min(half, static_cast<int>(std::round(kBandTable[b][kBandUpper] * s.gains.binsPerHz)));
      for (int k = lo; k < hi; ++k) {
        factors[2 * k] *= g;
        factors[2 * k + 1] *= g;
      }
    }
    plain = scale;
  }
  ~FftwPipeline() {
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    for (int j = 0; j < 2; ++j) {
      fftw_free(work[j]);
      fftw_free(spectrum[j]);
    }
  }
  FftwPipeline(const FftwPipeline&) = delete;
  FftwPipeline& operator=(const FftwPipeline&) = delete;

  template <typename K>
  void Process(const K& k, const double* const* in, double* const* out, int frames) {
    double* gain = stretch.data();
    for (int i = 0; i < frames;) {
      const int ringPos = (frameStart + writePos) & (n - 1);
      const int count = std::min({frames - i, n - writePos, n - dryPos, n - ringPos});
      const int hopIndex = writePos - keep;
      for (int j = 0; j < 2; ++j)
        k.input(j == 0 ? 1 : 2)(in[j] + i, out[j] + i, dryLine[j].data() + dryPos, ring[j].data() + ringPos,
                                wetHop[j].data() + hopIndex, nullptr, gain, dry, count);
      env = k.limiter(gain, count, env, attack, release);
      for (int j = 0; j < 2; ++j) meters[j] = k.limitMeter(out[j] + i, gain, count, meters[j], fall);
      i += count;
      dryPos += count;
      if (dryPos == n) dryPos = 0;
      writePos += count;
      if (writePos == n) {
        writePos = keep;
        Frame(k);
      }
    }
  }

private:
  template <typename K>
  void Frame(const K& k) {
    const int half = n / 2;
    for (int j = 0; j < 2; ++j) {
      double* w = work[j];
      double* z = reinterpret_cast<double*>(spectrum[j]);
      k.window(w, ring[j].data(), frameStart, setup.window.data(), n);
      fftw_execute_dft_r2c(forward, w, spectrum[j]);
      // Bin 0 with Nyquist as one pair, then bins 1 .. N/2 - 1.
      const double re = z[0], im = z[2 * half];
      const double f = im == 0.0 && re != 0.0 ? plain : factors[0];
      z[0] = re * f;
      z[2 * half] = im * f;
      k.scale(z + 2, factors.data() + 2, half - 1, plain);
      fftw_execute_dft_c2r(inverse, spectrum[j], w);
      k.overlapAdd(w, setup.window.data(), wet, accumulator[j].data(), wetHop[j].data(), n, hop);
    }
    frameStart = (frameStart + hop) & (n - 1);
  }

  const Setup& setup;
  const int n, hop;
  int keep, writePos, dryPos = 0, frameStart = 0;
  double dry = 0.0, wet, attack, release, env = 0.0, plain;
  double meters[2] = {0, 0};
  double fall[kMeterSpan + 1];
  std::vector<double> ring[2], wetHop[2], accumulator[2], dryLine[2], stretch, factors;
  double* work[2];
  fftw_complex* spectrum[2];
  fftw_plan forward, inverse;
};

// The loops of one build, as the pipeline calls them.
template <typename Pick, typename Lim, typename Meter, typename Win, typename Scale, typename Ola>
struct Loops {
  Pick input;
  Lim limiter;
  Meter limitMeter;
  Win window;
  Scale scale;
  Ola overlapAdd;
};

auto WideLoops() {
  auto loops = Loops{[](int sum) { return wide::PickInputStretch(false, sum); },
                     wide::LimiterStretch, wide::LimitMeterStretch, wide::WindowFrame, wide::ScaleSlots,
                     wide::OverlapAdd};
  // The processor's choice of limiter loop.
  if (FftKernelsInUse() != EFftKernels::Avx) loops.limiter = wide::LimiterStretchFma;
  return loops;
}
auto Wide512Loops() {
  return Loops{[](int sum) { return wide512::PickInputStretch(false, sum); },
               wide512::LimiterStretchFma, wide512::LimitMeterStretch, wide512::WindowFrame, wide512::ScaleSlots,
               wide512::OverlapAdd};
}
auto BaselineLoops() {
  return Loops{[](int sum) { return baseline::PickInputStretch(false, sum); },
               baseline::LimiterStretch, baseline::LimitMeterStretch, baseline::WindowFrame,
               baseline::ScaleSlots, baseline::OverlapAdd};
}

template <typename Run>
void Stream(benchmark::State& state, const Setup& s, Run&& run) {
  std::vector<double> out0(kBlock), out1(kBlock);
  double* out[2] = {out0.data(), out1.data()};
  int pos = 0;
  for (auto _ : state) {
    const double* in[2] = {s.input[0].data() + pos, s.input[1].data() + pos};
    run(in, out);
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
    benchmark::ClobberMemory();
    pos += kBlock;
    if (pos + kBlock > s.Length()) pos = 0;
  }
  state.counters["xRT"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / s.sampleRate, benchmark::Counter::kIsRate);
}

double Rate(const benchmark::State& state) { return static_cast<double>(state.range(1)) * 100.0; }

void BM_Process(benchmark::State& state) {
  const Setup& s = Shared(static_cast<int>(state.range(0)), Rate(state));
  TSpectralProcessor p;
  ConfigureProcessor(p, {2, s.sampleRate, kOverlap, s.fftSize, kWindow});
  p.SetBandGains(&s.gains);
  p.limiterOn = true;
  Stream(state, s, [&](const double* const* in, double* const* out) {
    p.Process(in, out, s.window.data(), kBlock, false);
  });
}

void BM_FftwPipeline(benchmark::State& state) {
  const Setup& s = Shared(static_cast<int>(state.range(0)), Rate(state));
  FftwPipeline pipeline(s);
  if (FftKernelsInUse() == EFftKernels::Avx512) {
    const auto loops = Wide512Loops();
    Stream(state, s, [&](const double* const* in, double* const* out) { pipeline.Process(loops, in, out, kBlock); });
  } else if (FftWideKernels()) {
    const auto loops = WideLoops();
    Stream(state, s, [&](const double* const* in, double* const* out) { pipeline.Process(loops, in, out, kBlock); });
  } else {
    const auto loops = BaselineLoops();
    Stream(state, s, [&](const double* const* in, double* const* out) { pipeline.Process(loops, in, out, kBlock); });
  }
}

// The transform pairs of the processor's hops, nothing else: per block as
// many frames as complete in it, each a forward and an inverse transform per
// channel.
void BM_FftwTransforms(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Setup& s = Shared(n, Rate(state));
  const int hop = HopSize(n);
  double* frame[2];
  double* back[2];
  fftw_complex* spectrum[2];
  for (int j = 0; j < 2; ++j) {
    frame[j] = fftw_alloc_real(n);
    back[j] = fftw_alloc_real(n);
    spectrum[j] = fftw_alloc_complex(n / 2 + 1);
  }
  const fftw_plan forward = fftw_plan_dft_r2c_1d(n, frame[0], spectrum[0], FFTW_MEASURE);
  const fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum[0], back[0], FFTW_MEASURE);
  for (int j = 0; j < 2; ++j) std::copy(s.input[j].begin(), s.input[j].begin() + n, frame[j]);
  int untilFrame = hop;  // samples until the next frame completes
  for (auto _ : state) {
    int left = kBlock;
    while (left >= untilFrame) {
      left -= untilFrame;
      untilFrame = hop;
      for (int j = 0; j < 2; ++j) {
        fftw_execute_dft_r2c(forward, frame[j], spectrum[j]);
        fftw_execute_dft_c2r(inverse, spectrum[j], back[j]);
      }
    }
    untilFrame -= left;
    benchmark::DoNotOptimize(back[0]);
    benchmark::DoNotOptimize(back[1]);
    benchmark::ClobberMemory();
  }
  state.counters["xRT"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / s.sampleRate, benchmark::Counter::kIsRate);
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  for (int j = 0; j < 2; ++j) {
    fftw_free(frame[j]);
    fftw_free(back[j]);
    fftw_free(spectrum[j]);
  }
}

// Arguments: N, sample rate / 100.
void Sizes(benchmark::internal::Benchmark* b, bool bothRates) {
  for (int n = 512; n <= 8192; n *= 2) {
    b->Args({n, 480});
    if (bothRates) b->Args({n, 441});
  }
}

BENCHMARK(BM_Process)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });
BENCHMARK(BM_FftwPipeline)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });
BENCHMARK(BM_FftwTransforms)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });

// Both pipelines must compute the same thing before their times are compared.
double PipelineDifference(int n, double rate) {
  const Setup& s = Shared(n, rate);
  TSpectralProcessor p;
  ConfigureProcessor(p, {2, rate, kOverlap, n, kWindow});
  p.SetBandGains(&s.gains);
  FftwPipeline f(s);
  const auto loops = WideLoops();
  std::vector<double> a0(kBlock), a1(kBlock), b0(kBlock), b1(kBlock);
  double* oa[2] = {a0.data(), a1.data()};
  double* ob[2] = {b0.data(), b1.data()};
  double worst = 0;
  for (int pos = 0; pos + kBlock <= 4 * n + 8 * kBlock; pos += kBlock) {
    const double* in[2] = {s.input[0].data() + pos, s.input[1].data() + pos};
    p.Process(in, oa, s.window.data(), kBlock, false);
    if (FftKernelsInUse() == EFftKernels::Avx512)
      f.Process(Wide512Loops(), in, ob, kBlock);
    else if (FftWideKernels())
      f.Process(loops, in, ob, kBlock);
    else
      f.Process(BaselineLoops(), in, ob, kBlock);
    for (int i = 0; i < kBlock; ++i) worst = std::max({worst, std::abs(a0[i] - b0[i]), std::abs(a1[i] - b1[i])});
  }
  return worst;
}

const bool kSummary = [] {
  bench::AddSummary([](const bench::Results&) {
    double worst = 0;
    for (int n = 512; n <= 8192; n *= 2)
      for (double rate : {44100.0, 48000.0}) worst = std::max(worst, PipelineDifference(n, rate));
    std::printf("\nlargest output difference between the processor and the FFTW pipeline: %.3g\n", worst);
  });
  return true;
}();

}  // namespace
