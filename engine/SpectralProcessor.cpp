#include "engine/SpectralProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/BandTable.h"
#include "engine/FFT.h"
#include "engine/Windows.h"

static_assert(std::atomic<double>::is_always_lock_free);
static_assert(std::atomic<const TBandGainTable*>::is_always_lock_free);

namespace {

constexpr int kBands = TSpectralProcessor::kBandCount;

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

void Fill(std::vector<std::vector<double>>& buffers, int channels, int size) {
  buffers.assign(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(size), 0.0));
}

void Zero(std::vector<std::vector<double>>& buffers) {
  for (auto& b : buffers) std::fill(b.begin(), b.end(), 0.0);
}

}  // namespace

TSpectralProcessor::TSpectralProcessor(bool padToMaxLatency) : padded(padToMaxLatency) {
  Allocate();
  Configure();
}

void TSpectralProcessor::Allocate() {
  const int channels = std::max(channelCount, 0);
  Fill(inputFrame, channels, kMaxFftSize);
  Fill(outputHop, channels, kMaxFftSize);
  Fill(accumulator, channels, 2 * kMaxFftSize);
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
  padPos = 0;
  dryPos = 0;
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
  const double dry = bypass ? 1.0 : dryGain;
  const double wet = bypass ? 0.0 : wetGain * wetScale;
  if (writePos < keepSize) writePos = keepSize;

  const int n = fftSize;
  const int channels = std::min<int>(channelCount, static_cast<int>(inputFrame.size()));
  const int metered = std::min(channels, 2);
  const bool limit = limiterOn;
  const bool pad = padLength > 0 && padded;
  double env = limiterEnv;
  double meter[2] = {peakMeters[0].load(std::memory_order_relaxed),
                     peakMeters[1].load(std::memory_order_relaxed)};

  for (int i = 0; i < nFrames; ++i) {
    double sum = 0.0;
    const int hopIndex = writePos - keepSize;
    for (int j = 0; j < channels; ++j) {
      double* delay = dryDelay[j].data();
      const double y = dry * delay[dryPos] + outputHop[j][hopIndex];
      out[j][i] = y;
      double x = in[j][i];
      if (!(std::fabs(x) <= kInputLimit)) x = 0.0;  // not a number, infinite or absurdly large: silence
      if (pad) {
        double& slot = padDelay[j][padPos];
        const double delayed = slot;
        slot = x;
        x = delayed;
      }
      inputFrame[j][writePos] = x;
      delay[dryPos] = x;
      if (limit) sum += std::fabs(y);
    }
    if (++dryPos >= n) dryPos = 0;
    if (pad && ++padPos >= padLength) padPos = 0;

    if (limit) {
      // Envelope follower of the summed magnitudes; above the threshold the
      // gain is threshold / envelope (the same as exp(logThreshold - log(env))).
      env = sum > env ? (sum - env) * attackCoef + env * releaseCoef : env * releaseCoef;
      if (env >= kLimiterThreshold) {
        const double g = kLimiterThreshold / env;
        for (int j = 0; j < channels; ++j) out[j][i] *= g;
      }
    }

    for (int j = 0; j < metered; ++j) {
      const double p = meter[j] * meterDecay;
      const double a = std::fabs(out[j][i]);
      meter[j] = a > p ? a : p;
    }

    if (++writePos >= n) {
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
  // Dividing by N is exact (N is a power of two), so it goes with the window.
  const double scale = 1.0 / n;

  // The gain table is read once per hop; every channel uses the same one.
  const TBandGainTable* table = gains.load(std::memory_order_acquire);
  const int32_t* order = FftOrderTable(n / 2);

  for (int j = 0; j < channels; ++j) {
    double* w = fftWork[j].data();
    double* frame = inputFrame[j].data();
    for (int k = 0; k < n; ++k) w[k] = frame[k] * window[k] * scale;
    FftReal(w, n, 0);
    if (table) ApplyBandGains(*table, &w, 1, order);
    FftReal(w, n, 1);
    // Overlap-add, hand out the first hop and move the sum down by one hop
    // in a single sweep; entries from N up are always 0.
    double* acc = accumulator[j].data();
    double* hopOut = outputHop[j].data();
    for (int k = 0; k < hop; ++k) hopOut[k] = (wet * window[k]) * w[k] + acc[k];
    for (int k = hop; k < n; ++k) acc[k - hop] = (wet * window[k]) * w[k] + acc[k];
    std::fill(acc + (n - hop), acc + n, 0.0);
    std::copy(frame + hop, frame + n, frame);
  }
}

void TSpectralProcessor::ApplyBandGains(const TBandGainTable& table, double* const* work, int channels,
                                        const int32_t* order) const {
  const int half = fftSize / 2;
  const double binsPerHz = table.binsPerHz;
  for (int b = 0; b < kBands; ++b) {
    const double g = UsableGain(table.bandGains[b]);
    if (g == 1.0) continue;
    const int lo = EdgeBin(kBandTable[b][kBandLower], binsPerHz, half);
    const int hi = EdgeBin(kBandTable[b][kBandUpper], binsPerHz, half);
    for (int c = 0; c < channels; ++c) {
      double* w = work[c];
      for (int j = lo; j < hi; ++j) {
        double* slot = w + 2 * order[j];
        const double re = slot[0], im = slot[1];
        if (im == 0.0 && re != 0.0) continue;
        slot[0] = re * g;
        slot[1] = im * g;
      }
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
