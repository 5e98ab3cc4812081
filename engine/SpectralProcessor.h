#pragma once
// The audio path of the equalizer: short-time Fourier transform with
// overlap-add, per-band gains, dry/wet mix, limiter and two peak meters.
//
// For every channel the processor keeps an analysis frame of the last N input
// samples (N = FFT size). Every hop (N / overlap, rounded up) it windows the
// frame, transforms it, multiplies every bin by the gain of the band it falls
// in, transforms back, windows again and overlap-adds (FftWindowedFilter does
// all of that in one call). The frame and the overlap-add sum each slide up
// through a buffer of twice the largest N by one hop per frame and go back to
// its start only when they reach its end, so that neither is moved every hop;
// the gains are worked out per slot of the transform once for each new gain
// table or N. The wet sum is mixed
// with the input delayed by N samples; both paths are delayed by exactly N.
// The padded variant (for hosts that get one fixed latency) delays the input
// by a further 8192 - N samples on both paths, so every N gives 8192.
//
// Threads: Process runs on the audio thread and allocates nothing, takes no
// lock and never waits. The owner makes sure that no configuration, clearing,
// reallocation or window rewrite overlaps Process. Band gains are handed over
// as complete tables through SetBandGains, which the audio thread picks up at
// the start of each hop. The peak meters may be read from any thread.

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/AlignedBuffer.h"
#include "engine/BandTable.h"

// The gains the processor applies: one linear factor per row of the band
// table (kBandTable), and the bins-per-Hz factor (N / sample rate) they are
// meant for. 1.0 leaves a band untouched.
struct TBandGainTable {
  static constexpr int kBandCount = ::kBandCount;
  double bandGains[kBandCount];
  double binsPerHz;
};

class TSpectralProcessor {
public:
  static constexpr int kMaxFftSize = 8192;
  static constexpr int kBandCount = TBandGainTable::kBandCount;
  // Limiter threshold (linear): the gain is threshold / envelope above it.
  static constexpr double kLimiterThreshold = 0.9;
  // Input samples beyond this size (and those that are not finite numbers)
  // count as silence on both paths, and band gains beyond it (or not finite)
  // as 1: with both bounded, no sum in the transforms, the overlap-add or the
  // limiter can overflow, so the output and the limiter stay finite.
  static constexpr double kInputLimit = 1e100;
  static constexpr double kGainLimit = 1e100;
  // The limiter's envelope and the peak meters fall geometrically in
  // silence and would end up on subnormal numbers, which cost many times the
  // work of normal ones on every sample. Below this level (-600 dB, far
  // beneath anything audible or shown) they become 0. It is checked after
  // every stretch of at most kMaxFftSize samples, over which neither falls
  // from this level to a subnormal one at any sample rate from 300 Hz up.
  static constexpr double kFlushLevel = 1e-30;

  // padToMaxLatency selects the variant with the input pad line.
  explicit TSpectralProcessor(bool padToMaxLatency = false);
  TSpectralProcessor(const TSpectralProcessor&) = delete;
  TSpectralProcessor& operator=(const TSpectralProcessor&) = delete;

  // Allocates the per-channel buffers for channelCount channels (each sized
  // for the largest FFT; the frame's and the sum's kSlideLength), then clears
  // them.
  void Allocate();
  // Zeroes every per-channel buffer, dryPos, limiterEnv and both peak meters
  // (and the pad line with padPos) and restarts the hop: afterwards the
  // processor renders exactly as a new one with the same settings does.
  void Clear();
  // Releases every per-channel buffer.
  void Free();
  // Derives hop and keep sizes from fftSize and overlap and restarts the
  // current hop. Applies a pending size change by clearing all buffers;
  // returns true when it did, so that the owner gives its curve the new
  // size (fftSize and binsPerHz = fftSize / sample rate).
  bool Configure();

  // Writes nFrames output samples for every channel and updates the meters.
  // in and out hold at least channelCount channel buffers of nFrames doubles
  // and never share memory; window is the window for the current FFT size.
  // With bypass set the output is the delayed dry signal at full level (still
  // limited when the limiter is on) and no new wet signal is accumulated.
  // in may be null for silent input: the input counts as zeros and no
  // transforms run. Once SilentTail() samples of silence have gone in, every
  // frame and every pending sum holds only zeros, so that this gives the same
  // output (zeros) and leaves the same state as processing zeros does.
  void Process(const double* const* in, double* const* out, const double* window, int32_t nFrames,
               bool bypass);

  // Multiplies the bins of each channel's transformed frame by the gains:
  // for every band-table row whose gain is not exactly 1, the natural bins
  // from round(lower edge * binsPerHz) to round(upper edge * binsPerHz) - 1,
  // both limited to fftSize / 2. A gain that is not finite or beyond
  // kGainLimit counts as 1. order is the order table of size fftSize / 2.
  // A bin whose imaginary part is exactly 0 while its real part is not is
  // left as it is.
  void ApplyBandGains(const TBandGainTable& gains, double* const* work, int channels,
                      const int32_t* order) const;

  // Publishes a complete gain table (or none: every band at unity). Process
  // reads the pointer once per hop and works out the gain of every bin again
  // only when a table was published (again) since, or N or the table's
  // binsPerHz changed. A published table must not change otherwise; one that
  // was replaced may still be read until the Process call running at the
  // time of the replacement has returned.
  void SetBandGains(const TBandGainTable* table) {
    gains.store(table, std::memory_order_release);
    gainsSerial.fetch_add(1, std::memory_order_acq_rel);
  }
  const TBandGainTable* BandGains() const { return gains.load(std::memory_order_acquire); }

  bool IsPadded() const { return padded; }

  // Samples of silent input after which the output is silent and the
  // frames and sums hold only zeros: the delay (the pad and N) plus one
  // frame of N, for the FFT size in force.
  int32_t SilentTail() const { return (padded ? padLength : 0) + 2 * fftSize; }

  double sampleRate = 44100.0;
  double wetScale = 0.0;  // 2c / overlap, set by ConfigureProcessor
  double dryGain = 0.0;
  double wetGain = 1.0;
  int32_t channelCount = 2;
  int32_t overlap = 4;
  int32_t fftSize = 2048;
  int32_t hopSize = 0;
  int32_t keepSize = 0;
  int32_t writePos = 0;
  int32_t dryPos = 0;
  // Where the analysis frame starts in inputFrame: its entry k is
  // inputFrame[frameStart + k], with frameStart + N <= kSlideLength.
  int32_t frameStart = 0;
  // Where the overlap-add sum starts in accumulator: its entry k is
  // accumulator[accStart + k]; every entry from accStart + N up is 0.
  int32_t accStart = 0;
  bool resizePending = true;

  // Padded variant only: circular input delay per channel, 8192 - N long.
  std::vector<TAlignedBuffer> padDelay;
  int32_t padLength = 0;
  int32_t padPos = 0;

  // Length of the buffers the frame and the sum slide through.
  static constexpr int kSlideLength = 2 * kMaxFftSize;

  std::vector<TAlignedBuffer> inputFrame;   // analysis frame (see frameStart)
  std::vector<TAlignedBuffer> outputHop;    // finished wet output of the hop
  std::vector<TAlignedBuffer> accumulator;  // overlap-add sum (see accStart)
  std::vector<TAlignedBuffer> dryDelay;     // dry delay line, N long
  std::vector<TAlignedBuffer> fftWork;      // the transforms' work space

  bool limiterOn = true;
  double limiterEnv = 0.0;
  double logThreshold = 0.0;  // log(kLimiterThreshold), set by Configure
  double attackCoef = 0.0;
  double releaseCoef = 0.0;
  double meterDecay = 0.0;
  // Linear peak levels of output channels 0 and 1.
  std::atomic<double> peakMeters[2];

  // Samples over which a meter's fall is taken in one step.
  static constexpr int kMeterSpan = 64;

private:
  void ProcessFrame(const double* window, double wet);

  // Factor of every slot of the forward transform (band gain and 1 / N), and
  // what they were worked out for.
  TAlignedBuffer binFactors;
  const TBandGainTable* factorsTable = nullptr;
  uint32_t factorsSerial = 0;
  int32_t factorsSize = 0;
  uint64_t factorsBinsPerHz = 0;
  // Per-sample limiter sums and gains of a stretch of samples.
  std::vector<double> stretch;
  // Zeros: the input of a stretch when the input is silent.
  TAlignedBuffer silence;
  // meterFall[i] = meterDecay^(kMeterSpan - i), for the meterDecay it was made for.
  double meterFall[kMeterSpan + 1] = {};
  double meterFallDecay = std::numeric_limits<double>::quiet_NaN();

  const bool padded;
  std::atomic<const TBandGainTable*> gains{nullptr};
  std::atomic<uint32_t> gainsSerial{0};
};

// The settings the plug-in pushes into its processor.
struct TProcessorSettings {
  int channelCount = 2;
  double sampleRate = 44100.0;
  int overlap = 6;
  int fftSize = 8192;
  int windowType = 4;
};

// Brings the processor to the given settings: a new channel count reallocates
// (all audio state is lost), the sample rate sets the limiter and meter
// coefficients, the window type sets the wet scale 2c / overlap, a new FFT
// size is applied by clearing every buffer. In the padded variant the pad is
// set to 8192 - N for the size in force. An FFT size that is not a power of
// two from 4 to 8192 or an overlap outside 1 .. N keeps the one in force.
// Returns true when a new FFT size was applied (see
// TSpectralProcessor::Configure).
bool ConfigureProcessor(TSpectralProcessor& engine, const TProcessorSettings& settings);
