#include "engine/SpectralProcessor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if !defined(__SSE2__)
#error "The processor's loops need SSE2 (every x86-64 processor has it)"
#endif
#include <immintrin.h>

#include "engine/BandTable.h"
#include "engine/FFT.h"
#include "engine/TargetBuild.h"
#include "engine/Windows.h"

static_assert(std::atomic<double>::is_always_lock_free);
static_assert(std::atomic<const TBandGainTable*>::is_always_lock_free);

namespace {

constexpr int kBands = TSpectralProcessor::kBandCount;
constexpr int kMeterSpan = TSpectralProcessor::kMeterSpan;

// Natural bin of a band edge: round(edgeHz * binsPerHz), halves away from
// zero, limited to 0 .. limit (a value that is not a number gives limit).
// Below the limit the product is small, so truncation and the exact
// fraction do the rounding without a library call.
int EdgeBin(double hz, double binsPerHz, int limit) {
  const double bin = hz * binsPerHz;
  if (!(bin < limit)) return limit;
  if (!(bin > 0.0)) return 0;
  const int whole = static_cast<int>(bin);
  return bin - whole >= 0.5 ? whole + 1 : whole;
}

// A gain that is not a number, infinite or beyond kGainLimit in size leaves
// its band untouched: nothing from a damaged table reaches the audio.
double UsableGain(double g) { return std::fabs(g) <= TSpectralProcessor::kGainLimit ? g : 1.0; }

void Fill(std::vector<TAlignedBuffer>& buffers, int channels, int size) {
  buffers.assign(static_cast<size_t>(channels), TAlignedBuffer(static_cast<size_t>(size), 0.0));
}

// All bits zero is +0.0.
void Zero(std::vector<TAlignedBuffer>& buffers) {
  for (auto& b : buffers)
    if (!b.empty()) std::memset(b.data(), 0, b.size() * sizeof(b[0]));
}

namespace baseline {
#define KERNEL_WIDE 0
#include "engine/SpectralKernels.inc"
#undef KERNEL_WIDE
}  // namespace baseline

TARVO_TARGET_BEGIN("avx")
namespace wide {
#define KERNEL_WIDE 1
#include "engine/SpectralKernels.inc"
#undef KERNEL_WIDE
}  // namespace wide
TARVO_TARGET_END

TARVO_AVX512_BEGIN("avx512f,avx512dq,avx512vl,avx2,fma,prefer-vector-width=512")
namespace wide512 {
#define KERNEL_WIDE 2
#include "engine/SpectralKernels.inc"
#undef KERNEL_WIDE
}  // namespace wide512
TARVO_AVX512_END

// One build of the loops.
struct TKernels {
  decltype(&baseline::PickInputStretch) pickInput;
  decltype(&baseline::LimiterStretch) limiter;
  decltype(&baseline::ApplyGain) applyGain;
  decltype(&baseline::MeterStretch) meter;
  decltype(&baseline::LimitMeterStretch) limitMeter;
};

constexpr TKernels kBaselineKernels = {
    baseline::PickInputStretch, baseline::LimiterStretch, baseline::ApplyGain, baseline::MeterStretch,
    baseline::LimitMeterStretch};
constexpr TKernels kWideKernels = {wide::PickInputStretch,  wide::LimiterStretch, wide::ApplyGain,
                                   wide::MeterStretch,      wide::LimitMeterStretch};
constexpr TKernels kWide512Kernels = {wide512::PickInputStretch, wide512::LimiterStretchFma,  wide512::ApplyGain,
                                      wide512::MeterStretch,     wide512::LimitMeterStretch};

const TKernels kWideFmaKernels = [] {
  TKernels k = kWideKernels;
  k.limiter = wide::LimiterStretchFma;
  return k;
}();

// The build of the loops that goes with the transforms' build.
const TKernels& Kernels() {
  switch (FftKernelsInUse()) {
    case EFftKernels::Baseline: return kBaselineKernels;
    case EFftKernels::Avx: return kWideKernels;
    case EFftKernels::Avx512: return kWide512Kernels;
    default: return kWideFmaKernels;
  }
}

// The factor of every slot of a forward transform of size n: scale for a
// slot that no band scales, scale
// times the band's gain for the others (natural bins round(lower edge *
// binsPerHz) .. round(upper edge * binsPerHz) - 1 of every band-table row
// whose gain is not 1, both limited to n / 2). A bin that two rows reach gets
// both gains.
void ExpandBandGains(const TBandGainTable* table, int n, double scale, const int32_t* order, double* factors) {
  const int half = n / 2;
  std::fill(factors, factors + half, scale);
  if (!table) return;
  const double binsPerHz = table->binsPerHz;
  for (int b = 0; b < kBands; ++b) {
    const double g = UsableGain(table->bandGains[b]);
    if (g == 1.0) continue;
    const int lo = EdgeBin(kBandTable[b][kBandLower], binsPerHz, half);
    const int hi = EdgeBin(kBandTable[b][kBandUpper], binsPerHz, half);
    for (int j = lo; j < hi; ++j) factors[order[j]] *= g;
  }
}
}  // namespace

TSpectralProcessor::TSpectralProcessor(bool padToMaxLatency)
    : binFactors(kMaxFftSize), stretch(kMaxFftSize), silence(kMaxFftSize, 0.0), padded(padToMaxLatency) {
  Allocate();
  Configure();
}

void TSpectralProcessor::Allocate() {
  const int channels = std::max(channelCount, 0);
  Fill(inputFrame, channels, kSlideLength);
  Fill(outputHop, channels, kMaxFftSize);
  Fill(accumulator, channels, kSlideLength);
  Fill(dryDelay, channels, kMaxFftSize);
  Fill(fftWork, channels, kMaxFftSize);
  if (padded) Fill(padDelay, channels, kMaxFftSize);
  Clear();
}

void TSpectralProcessor::Clear() {
  Zero(inputFrame);
  Zero(outputHop);
  Zero(accumulator);
  Zero(dryDelay);
  Zero(fftWork);
  Zero(padDelay);
  frameStart = 0;
  accStart = 0;
  padPos = 0;
  dryPos = 0;
  // The next Process raises it to keepSize, as after Configure.
  writePos = 0;
  limiterEnv = 0.0;
  peakMeters[0].store(0.0, std::memory_order_relaxed);
  peakMeters[1].store(0.0, std::memory_order_relaxed);
}

void TSpectralProcessor::Free() {
  inputFrame = {};
  outputHop = {};
  accumulator = {};
  dryDelay = {};
  fftWork = {};
  padDelay = {};
}

bool TSpectralProcessor::Configure() {
  hopSize = static_cast<int32_t>(std::ceil(static_cast<double>(fftSize) / overlap));
  keepSize = fftSize - hopSize;
  logThreshold = std::log(kLimiterThreshold);
  writePos = 0;
  if (!resizePending) return false;
  Clear();
  resizePending = false;
  return true;
}

void TSpectralProcessor::Process(const double* const* in, double* const* out, const double* window,
                                 int32_t nFrames, bool bypass) {
  const TKernels& kernels = Kernels();
  const bool silent = in == nullptr;
  const double dry = bypass ? 1.0 : dryGain;
  // Silent input after the tail: the transforms of frames of zeros add
  // exactly nothing, so none run.
  const double wet = bypass || silent ? 0.0 : wetGain * wetScale;
  const int n = fftSize;
  if (writePos < keepSize || writePos >= n) writePos = keepSize;
  if (dryPos < 0 || dryPos >= n) dryPos = 0;

  const int channels = std::min<int>(channelCount, static_cast<int>(inputFrame.size()));
  const int metered = std::min(channels, 2);
  const bool limit = limiterOn;
  const bool pad = padded && padLength > 0 && static_cast<int>(padDelay.size()) >= channels;
  if (pad && (padPos < 0 || padPos >= padLength)) padPos = 0;
  if (metered > 0 && std::bit_cast<uint64_t>(meterDecay) != std::bit_cast<uint64_t>(meterFallDecay)) {
    // Only after a new sample rate: the decay over 0 .. kMeterSpan samples.
    for (int i = 0; i <= kMeterSpan; ++i) meterFall[i] = std::pow(meterDecay, kMeterSpan - i);
    meterFallDecay = meterDecay;
  }
  double env = limiterEnv;
  double meter[2] = {peakMeters[0].load(std::memory_order_relaxed),
                     peakMeters[1].load(std::memory_order_relaxed)};
  double* gain = stretch.data();

  // Stretches of samples in which no delay line or hop wraps.
  for (int i = 0; i < nFrames;) {
    int count = std::min({nFrames - i, n - writePos, n - dryPos});
    if (pad) count = std::min(count, padLength - padPos);
    const int hopIndex = writePos - keepSize;

    for (int j = 0; j < channels; ++j) {
      const auto input = kernels.pickInput(pad, limit ? (j == 0 ? 1 : 2) : 0);
      input(silent ? silence.data() : in[j] + i, out[j] + i, dryDelay[j].data() + dryPos,
            inputFrame[j].data() + frameStart + writePos, outputHop[j].data() + hopIndex,
            pad ? padDelay[j].data() + padPos : nullptr, gain, dry, count);
    }
    if (limit) {
      if (channels == 0) std::fill(gain, gain + count, 0.0);
      env = kernels.limiter(gain, count, env, attackCoef, releaseCoef);
      // The metered channels take the gain in their meter pass.
      for (int j = 0; j < metered; ++j)
        meter[j] = kernels.limitMeter(out[j] + i, gain, count, meter[j], meterFall);
      for (int j = metered; j < channels; ++j) kernels.applyGain(out[j] + i, gain, count);
      if (env < kFlushLevel) env = 0.0;
    } else {
      for (int j = 0; j < metered; ++j) meter[j] = kernels.meter(out[j] + i, count, meter[j], meterFall);
    }
    for (int j = 0; j < metered; ++j)
      if (meter[j] < kFlushLevel) meter[j] = 0.0;

    i += count;
    dryPos += count;
    if (dryPos == n) dryPos = 0;
    if (pad) {
      padPos += count;
      if (padPos == padLength) padPos = 0;
    }
    writePos += count;
    if (writePos == n) {
      writePos = keepSize;
      ProcessFrame(window, wet);
    }
  }

  limiterEnv = env;
  if (nFrames > 0) {
    peakMeters[0].store(meter[0], std::memory_order_relaxed);
    peakMeters[1].store(meter[1], std::memory_order_relaxed);
  }
}

void TSpectralProcessor::ProcessFrame(const double* window, double wet) {
  const int n = fftSize;
  const int hop = hopSize;
  const int channels = std::min<int>(channelCount, static_cast<int>(inputFrame.size()));
  const double scale = 1.0 / n;  // exact: N is a power of two

  // The sum's window moves up by a hop per frame. When the next move would
  // leave the buffer, the sum goes back to the start and what lay above it is
  // cleared, so that everything from accStart + N up stays 0.
  if (accStart + n + hop > kSlideLength) {
    for (int j = 0; j < channels; ++j) {
      double* acc = accumulator[j].data();
      std::copy(acc + accStart, acc + accStart + n, acc);
      std::fill(acc + n, acc + accStart + n, 0.0);
    }
    accStart = 0;
  }
  if (wet != 0.0) {
    // The gain table is read once per hop; every channel uses the same one.
    // Its factors per slot are worked out again only when it or N changed.
    const TBandGainTable* table = gains.load(std::memory_order_acquire);
    const uint32_t serial = gainsSerial.load(std::memory_order_acquire);
    const uint64_t binsPerHz = table ? std::bit_cast<uint64_t>(table->binsPerHz) : 0;
    if (table != factorsTable || serial != factorsSerial || n != factorsSize || binsPerHz != factorsBinsPerHz) {
      ExpandBandGains(table, n, scale, FftOrderTable(n / 2), binFactors.data());
      factorsTable = table;
      factorsSerial = serial;
      factorsSize = n;
      factorsBinsPerHz = binsPerHz;
    }
    for (int j = 0; j < channels; ++j)
      FftWindowedFilter(fftWork[j].data(), n, inputFrame[j].data() + frameStart, window, binFactors.data(), scale,
                        wet, accumulator[j].data() + accStart);
  }
  // Without wet signal nothing new joins the sum (the transforms of a finite
  // frame times 0 add exactly nothing); it only moves on by one hop.
  for (int j = 0; j < channels; ++j) {
    const double* acc = accumulator[j].data() + accStart;
    std::copy(acc, acc + hop, outputHop[j].data());
  }
  accStart += hop;

  // The frame moves up by a hop; when it would leave the buffer, what it
  // keeps goes back to the start.
  frameStart += hop;
  if (frameStart + n > kSlideLength) {
    for (int j = 0; j < channels; ++j) {
      double* frame = inputFrame[j].data();
      std::copy(frame + frameStart, frame + frameStart + keepSize, frame);
    }
    frameStart = 0;
  }
}

void TSpectralProcessor::ApplyBandGains(const TBandGainTable& table, double* const* work, int channels,
                                        const int32_t* order) const {
  const int half = fftSize / 2;
  std::vector<double> factors(static_cast<size_t>(fftSize));
  ExpandBandGains(&table, fftSize, 1.0, order, factors.data());
  for (int c = 0; c < channels; ++c) {
    double* w = work[c];
    for (int s = 0; s < half; ++s) {
      const double re = w[2 * s], im = w[2 * s + 1];
      if (im == 0.0 && re != 0.0) continue;
      w[2 * s] = re * factors[s];
      w[2 * s + 1] = im * factors[s];
    }
  }
}

bool ConfigureProcessor(TSpectralProcessor& engine, const TProcessorSettings& settings) {
  const int type = std::clamp(settings.windowType, 0, kWindowTypeCount - 1);
  const double c = kWindowConstantTable[type];

  if (engine.channelCount != settings.channelCount) {
    engine.Free();
    engine.channelCount = std::max(settings.channelCount, 0);
    engine.Allocate();
  }

  const double sr = settings.sampleRate;
  engine.sampleRate = sr;
  const int n = settings.fftSize;
  const bool sizeOk = n >= 4 && n <= TSpectralProcessor::kMaxFftSize && (n & (n - 1)) == 0;
  const int size = sizeOk ? n : engine.fftSize;
  if (settings.overlap >= 1 && settings.overlap <= size) engine.overlap = settings.overlap;
  engine.wetScale = 2.0 * c / engine.overlap;
  engine.attackCoef = 1.0 - std::exp(-2.2 / (sr * 0.001));
  engine.releaseCoef = std::exp(-2.2 / (sr * 0.5));
  engine.meterDecay = std::exp(-2.2 / (sr * 0.1));

  if (sizeOk && engine.fftSize != n) {
    engine.fftSize = n;
    engine.resizePending = true;
  }
  // The pad follows the size in force, also when the first configuration
  // keeps the size the processor was built with.
  if (engine.IsPadded()) engine.padLength = TSpectralProcessor::kMaxFftSize - engine.fftSize;
  return engine.Configure();
}
