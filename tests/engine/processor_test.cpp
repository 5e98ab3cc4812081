// The spectral processor: delays of both paths, bypass, dry/wet, limiter,
// meters, band-gain mapping, size changes, the padded variant and the
// configuration values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "engine/BandTable.h"
#include "engine/FFT.h"
#include "engine/SpectralProcessor.h"
#include "engine/Windows.h"

namespace {

using Signal = std::vector<std::vector<double>>;  // [channel][sample]

constexpr int kTestWorkSize = 8192;  // a channel's transform buffer

TBandGainTable UnityTable(double binsPerHz) {
  TBandGainTable t;
  std::fill(std::begin(t.bandGains), std::end(t.bandGains), 1.0);
  t.binsPerHz = binsPerHz;
  return t;
}

// A processor with its window and gain table, configured like the plug-in does.
struct Rig {
  explicit Rig(int n, int channels = 2, double sampleRate = 48000.0, int windowType = kWindowBlackman,
               bool padded = false)
      : processor(padded), window(kWindowBufferSize) {
    FftInit();
    settings = {channels, sampleRate, 6, n, windowType};
    MakeWindow(window.data(), n, windowType);
    ConfigureProcessor(processor, settings);
    gains = UnityTable(n / sampleRate);
    processor.SetBandGains(&gains);
  }

  void Resize(int n) {
    settings.fftSize = n;
    MakeWindow(window.data(), n, settings.windowType);
    ConfigureProcessor(processor, settings);
    gains.binsPerHz = n / settings.sampleRate;
  }

  void Mix(double dry, double wet) {
    processor.dryGain = dry;
    processor.wetGain = wet;
  }

  Signal Run(const Signal& in, int block = 512, bool bypass = false) {
    const int channels = static_cast<int>(in.size());
    const int length = static_cast<int>(in[0].size());
    Signal out(channels, std::vector<double>(length, 0.0));
    std::vector<const double*> ip(channels);
    std::vector<double*> op(channels);
    for (int start = 0; start < length; start += block) {
      const int frames = std::min(block, length - start);
      for (int j = 0; j < channels; ++j) {
        ip[j] = in[j].data() + start;
        op[j] = out[j].data() + start;
      }
      processor.Process(ip.data(), op.data(), window.data(), frames, bypass);
    }
    return out;
  }

  // Silent input as the processor takes it once its tail has passed: no
  // input buffers at all.
  Signal RunSilent(int length, int block) {
    const int channels = processor.channelCount;
    Signal out(channels, std::vector<double>(length, 0.0));
    std::vector<double*> op(channels);
    for (int start = 0; start < length; start += block) {
      const int frames = std::min(block, length - start);
      for (int j = 0; j < channels; ++j) op[j] = out[j].data() + start;
      processor.Process(nullptr, op.data(), window.data(), frames, false);
    }
    return out;
  }

  // A curve that moves every band, so that the wet path is no copy.
  void ShapeGains() {
    for (int b = 0; b < kBandCount; ++b) gains.bandGains[b] = 0.3 + 0.2 * (b % 7);
    processor.SetBandGains(&gains);
  }

  TSpectralProcessor processor;
  std::vector<double> window;
  TProcessorSettings settings;
  TBandGainTable gains;
};

Signal Noise(int channels, int length, double level, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-level, level);
  Signal s(channels, std::vector<double>(length));
  for (auto& c : s)
    for (double& x : c) x = dist(rng);
  return s;
}

Signal Silence(int channels, int length) { return Signal(channels, std::vector<double>(length, 0.0)); }

bool AllZero(const std::vector<TAlignedBuffer>& buffers) {
  for (const auto& b : buffers)
    for (double v : b)
      if (v != 0.0) return false;
  return true;
}

TEST(SpectralProcessor, ConstructionAndFirstConfiguration) {
  FftInit();
  TSpectralProcessor p;
  EXPECT_EQ(p.fftSize, 2048);
  EXPECT_EQ(p.overlap, 4);
  EXPECT_EQ(p.hopSize, 512);
  EXPECT_EQ(p.keepSize, 1536);
  EXPECT_EQ(p.channelCount, 2);
  EXPECT_FALSE(p.resizePending);
  EXPECT_TRUE(p.limiterOn);
  EXPECT_EQ(p.dryGain, 0.0);
  EXPECT_EQ(p.wetGain, 1.0);
  EXPECT_EQ(p.sampleRate, 44100.0);
  ASSERT_EQ(p.inputFrame.size(), 2u);
  EXPECT_EQ(p.inputFrame[0].size(), 16384u);
  EXPECT_EQ(p.accumulator[0].size(), 16384u);
  EXPECT_TRUE(p.padDelay.empty());

  for (int type = 0; type < kWindowTypeCount; ++type) {
    TSpectralProcessor q;
    EXPECT_TRUE(ConfigureProcessor(q, {2, 44100.0, 6, 8192, type}));
    EXPECT_DOUBLE_EQ(q.wetScale, 2.0 * kWindowConstantTable[type] / 6.0) << "type " << type;
    EXPECT_EQ(q.fftSize, 8192);
    EXPECT_EQ(q.hopSize, 1366);
    EXPECT_EQ(q.keepSize, 8192 - 1366);
    EXPECT_NEAR(q.attackCoef, 0.0486627, 1e-7);
    EXPECT_NEAR(q.releaseCoef, 0.99990023, 1e-8);
    EXPECT_NEAR(q.meterDecay, 0.99950126, 1e-8);
    EXPECT_NEAR(q.logThreshold, -0.1053605, 1e-7);
  }
}

TEST(SpectralProcessor, HopSizesAtOverlapSix) {
  const std::pair<int, int> hops[] = {{512, 86}, {1024, 171}, {2048, 342}, {4096, 683}, {8192, 1366}};
  Rig rig(8192);
  for (auto [n, hop] : hops) {
    rig.Resize(n);
    EXPECT_EQ(rig.processor.hopSize, hop) << "N " << n;
    EXPECT_EQ(rig.processor.keepSize, n - hop) << "N " << n;
  }
}

TEST(SpectralProcessor, ImpulseComesOutNSamplesLaterThroughTheWetPath) {
  for (int n = 512; n <= 8192; n *= 2) {
    for (int at : {0, 1, 77}) {
      SCOPED_TRACE(::testing::Message() << "N " << n << " impulse at " << at);
      Rig rig(n);
      rig.Mix(0.0, 1.0);
      rig.processor.limiterOn = false;
      Signal in = Silence(2, at + n + 3 * n / 2);
      in[0][at] = 1.0;
      in[1][at] = -0.5;
      const Signal out = rig.Run(in, 300);
      for (int i = 0; i < static_cast<int>(out[0].size()); ++i) {
        if (i == at + n) {
          EXPECT_GT(out[0][i], 0.9);
          EXPECT_LT(out[0][i], 1.1);
          EXPECT_NEAR(out[1][i], -0.5 * out[0][i], 1e-12);
        } else {
          ASSERT_LT(std::abs(out[0][i]), 1e-12) << "sample " << i;
          ASSERT_LT(std::abs(out[1][i]), 1e-12) << "sample " << i;
        }
      }
    }
  }
}

TEST(SpectralProcessor, DryOnlyIsTheInputDelayedByNWhateverTheCurve) {
  for (int n : {512, 8192}) {
    Rig rig(n);
    rig.Mix(1.0, 0.0);
    rig.processor.limiterOn = false;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> g(0.0, 5.0);
    for (double& v : rig.gains.bandGains) v = g(rng);
    const Signal in = Noise(2, 3 * n, 0.8);
    const Signal out = rig.Run(in, 256);
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < n; ++i) ASSERT_EQ(out[j][i], 0.0) << "N " << n << " sample " << i;
      for (int i = n; i < 3 * n; ++i) ASSERT_EQ(out[j][i], in[j][i - n]) << "N " << n << " sample " << i;
    }
  }
}

TEST(SpectralProcessor, BypassPassesDelayedDryAndDrainsTheWetSignal) {
  const int n = 2048;
  Rig rig(n);
  rig.Mix(0.0, 1.0);
  rig.processor.limiterOn = false;
  const Signal before = Noise(2, 2 * n, 0.5, 11);
  rig.Run(before);
  const Signal in = Noise(2, 3 * n, 0.5, 12);
  const Signal out = rig.Run(in, 512, true);
  // Wet output from before the bypass is gone after N samples; from then on
  // the output is exactly the input N samples earlier.
  for (int j = 0; j < 2; ++j)
    for (int i = n; i < 3 * n; ++i) ASSERT_EQ(out[j][i], in[j][i - n]) << "sample " << i;
  // Before that they carry the delayed dry signal plus the draining wet sum.
  double wetResidue = 0;
  for (int i = 0; i < 256; ++i) wetResidue += std::abs(out[0][i] - before[0][n + i]);
  EXPECT_GT(wetResidue / 256, 0.1);
  EXPECT_GT(rig.processor.peakMeters[0].load(), 0.4);
  EXPECT_GT(rig.processor.peakMeters[1].load(), 0.4);

  // With the limiter on, a bypassed loud signal is still limited.
  Rig loud(512);
  loud.Mix(0.0, 1.0);
  Signal dc(2, std::vector<double>(48000, 0.9));
  const Signal limited = loud.Run(dc, 512, true);
  EXPECT_NEAR(limited[0].back(), 0.45, 0.01);
  // The meters follow the limited output, not the signal before the limiter.
  EXPECT_NEAR(loud.processor.peakMeters[0].load(), limited[0].back(), 1e-12);
  EXPECT_NEAR(loud.processor.peakMeters[1].load(), limited[1].back(), 1e-12);
}

TEST(SpectralProcessor, LimiterSettlesAtHalfGainForSummedMagnitudeOf1Point8) {
  Rig rig(512);
  rig.Mix(1.0, 0.0);
  TSpectralProcessor& p = rig.processor;
  Signal in(2, std::vector<double>(48000));
  for (int i = 0; i < 48000; ++i) {
    in[0][i] = 0.9;
    in[1][i] = i % 2 ? -0.9 : 0.9;  // magnitudes add, signs do not matter
  }
  const Signal out = rig.Run(in);
  const double a = p.attackCoef, r = p.releaseCoef;
  const double settled = 1.8 * a / (1.0 - r + a);  // fixed point of the envelope
  EXPECT_NEAR(p.limiterEnv, settled, 1e-9);
  EXPECT_NEAR(p.limiterEnv, 1.8, 0.01);
  const double gain = out[0].back() / 0.9;
  EXPECT_NEAR(gain, 0.9 / settled, 1e-12);
  EXPECT_NEAR(gain, 0.5, 0.003);
  EXPECT_NEAR(std::abs(out[1].back()), 0.9 * gain, 1e-12);
}

TEST(SpectralProcessor, LimiterLeavesQuietSignalsExactlyAlone) {
  Rig rig(512);
  rig.Mix(1.0, 0.0);
  Signal in(2, std::vector<double>(24000, 0.44));
  for (int i = 0; i < 24000; ++i) in[1][i] = -0.44;
  const Signal out = rig.Run(in);
  for (int i = 512; i < 24000; ++i) ASSERT_EQ(out[0][i], 0.44) << i;
  EXPECT_LT(rig.processor.limiterEnv, 0.9);

  // The envelope's first step from rest is the attack coefficient times the sum.
  Rig step(512);
  step.Mix(1.0, 0.0);
  Signal one = Silence(2, 513);
  one[0][0] = 0.3;
  one[1][0] = 0.2;
  step.Run(one);
  EXPECT_DOUBLE_EQ(step.processor.limiterEnv, 0.5 * step.processor.attackCoef);
}

TEST(SpectralProcessor, MetersFallByTheDecayFactor) {
  const double sr = 48000.0;
  Rig rig(512, 2, sr);
  rig.Mix(1.0, 0.0);
  const int k = 4800;  // 0.1 s
  Signal in = Silence(2, 512 + 1 + k);
  in[0][0] = 1.0;
  rig.Run(in);
  const double decay = rig.processor.meterDecay;
  EXPECT_NEAR(rig.processor.peakMeters[0].load(), std::pow(decay, k), 1e-12);
  EXPECT_NEAR(rig.processor.peakMeters[0].load(), 0.1108, 1e-4);
  EXPECT_EQ(rig.processor.peakMeters[1].load(), 0.0);

  // With one channel the second meter is never written.
  Rig mono(512, 1, sr);
  mono.Mix(1.0, 0.0);
  mono.processor.peakMeters[1].store(0.5);
  mono.Run(Noise(1, 4096, 1.0));
  EXPECT_EQ(mono.processor.peakMeters[1].load(), 0.5);
  EXPECT_GT(mono.processor.peakMeters[0].load(), 0.5);
}

// The natural bin of a band edge: round(edge * binsPerHz), halves away from
// zero, limited to N / 2.
int EdgeBin(double edgeHz, double binsPerHz, int n) {
  return std::min(n / 2, static_cast<int>(std::round(edgeHz * binsPerHz)));
}

TEST(SpectralProcessor, BandGainsReachExactlyTheBinsOfTheirBandTableRow) {
  // Every row gets its own gain, so the factor found in a bin names the row
  // that scaled it: each bin must carry the gain of the row whose edges (from
  // the band table) enclose it, and bins outside every row stay untouched.
  FftInit();
  TBandGainTable t{};
  for (int b = 0; b < kBandCount; ++b) t.bandGains[b] = 1.0 + (b + 1) / 1024.0;
  for (int n : {512, 2048, 8192}) {
    for (double sr : {32000.0, 44100.0, 48000.0, 96000.0}) {
      SCOPED_TRACE(::testing::Message() << "N " << n << " at " << sr << " Hz");
      TSpectralProcessor p;
      ConfigureProcessor(p, {1, sr, 6, n, kWindowHanning});
      t.binsPerHz = n / sr;
      const int32_t* order = FftOrderTable(n / 2);
      std::vector<double> work(kTestWorkSize, 1.0);
      double* w = work.data();
      p.ApplyBandGains(t, &w, 1, order);
      std::vector<double> expect(n / 2, 1.0);
      for (int b = 0; b < kBandCount; ++b) {
        const int lo = EdgeBin(kBandTable[b][kBandLower], t.binsPerHz, n);
        const int hi = EdgeBin(kBandTable[b][kBandUpper], t.binsPerHz, n);
        for (int bin = lo; bin < hi; ++bin) {
          ASSERT_EQ(expect[bin], 1.0) << "bin " << bin << " in two rows";
          expect[bin] = t.bandGains[b];
        }
      }
      for (int bin = 0; bin < n / 2; ++bin) {
        ASSERT_EQ(work[2 * order[bin]], expect[bin]) << "bin " << bin;
        ASSERT_EQ(work[2 * order[bin] + 1], expect[bin]) << "bin " << bin;
      }
      for (int i = n; i < kTestWorkSize; ++i) ASSERT_EQ(work[i], 1.0) << "beyond the frame: " << i;
    }
  }

  // A purely real bin is left alone.
  const int n = 8192;
  const double bph = n / 48000.0;
  TSpectralProcessor p;
  ConfigureProcessor(p, {1, 48000.0, 6, n, kWindowHanning});
  const int32_t* order = FftOrderTable(n / 2);
  TBandGainTable u = UnityTable(bph);
  const int band = 200;
  const int bin = static_cast<int>(std::round(kBandTable[band][kBandCentre] * bph));
  u.bandGains[band] = 3.0;
  std::vector<double> work(n, 0.0);
  work[2 * order[bin]] = 2.0;
  double* w = work.data();
  p.ApplyBandGains(u, &w, 1, order);
  EXPECT_EQ(work[2 * order[bin]], 2.0);
  work[2 * order[bin] + 1] = 1.0;
  p.ApplyBandGains(u, &w, 1, order);
  EXPECT_EQ(work[2 * order[bin]], 6.0);
}

TEST(SpectralProcessor, UnusableBandGainsLeaveTheirBandAlone) {
  // A damaged gain table (not a number, infinities, absurd sizes) never puts
  // anything but finite audio out: such a band is passed as if its gain were
  // 1, the other bands keep their gains.
  const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300};
  const Signal in = Noise(2, 3 * 2048, 0.8);
  for (int n : {512, 2048}) {
    Rig reference(n);
    for (int b = 0; b < kBandCount; ++b) reference.gains.bandGains[b] = b % 3 == 0 ? 1.0 : 0.5;
    reference.processor.SetBandGains(&reference.gains);
    const Signal expect = reference.Run(in);
    for (double g : bad) {
      SCOPED_TRACE(::testing::Message() << "N " << n << " gain " << g);
      Rig rig(n);
      for (int b = 0; b < kBandCount; ++b) rig.gains.bandGains[b] = b % 3 == 0 ? g : 0.5;
      rig.processor.SetBandGains(&rig.gains);
      const Signal out = rig.Run(in);
      for (int j = 0; j < 2; ++j)
        for (size_t i = 0; i < in[0].size(); ++i) ASSERT_EQ(out[j][i], expect[j][i]) << "sample " << i;
      EXPECT_TRUE(std::isfinite(rig.processor.limiterEnv));
    }
  }
}

TEST(SpectralProcessor, NonFiniteInputCountsAsSilenceOnBothPaths) {
  // Single bad samples and a run of them, on one channel: the output is
  // exactly that of the same input with silence in their place, on the wet
  // and the dry path, plain and padded, with and without bypass, and the
  // limiter's envelope stays finite.
  const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -std::numeric_limits<double>::max()};
  for (int n : {512, 8192}) {
    for (bool padded : {false, true}) {
      for (bool bypass : {false, true}) {
        for (double x : bad) {
          SCOPED_TRACE(::testing::Message() << "N " << n << (padded ? " padded" : "") << (bypass ? " bypass" : "")
                                            << " sample " << x);
          const int length = 8192 + 3 * n;
          Signal in = Noise(2, length, 0.7, 21);
          Signal silenced = in;
          for (int i : {3, n + 17, 2 * n + 5}) {
            in[1][i] = x;
            silenced[1][i] = 0.0;
          }
          for (int i = n / 2; i < n / 2 + 40; ++i) {
            in[0][i] = x;
            silenced[0][i] = 0.0;
          }
          Rig rig(n, 2, 48000.0, kWindowBlackman, padded);
          Rig clean(n, 2, 48000.0, kWindowBlackman, padded);
          for (Rig* r : {&rig, &clean}) r->Mix(0.5, 0.8);
          const Signal out = rig.Run(in, 512, bypass);
          const Signal expect = clean.Run(silenced, 512, bypass);
          for (int j = 0; j < 2; ++j)
            for (int i = 0; i < length; ++i) ASSERT_EQ(out[j][i], expect[j][i]) << "channel " << j << " sample " << i;
          EXPECT_TRUE(std::isfinite(rig.processor.limiterEnv));
          EXPECT_TRUE(std::isfinite(rig.processor.peakMeters[0].load()));
          EXPECT_TRUE(std::isfinite(rig.processor.peakMeters[1].load()));
        }
      }
    }
  }
}

// Amplitude of the sine of frequency hz in v[from .. end), by correlation.
double ToneLevel(const std::vector<double>& v, size_t from, double hz, double sampleRate) {
  double re = 0, im = 0;
  for (size_t i = from; i < v.size(); ++i) {
    const double a = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate;
    re += v[i] * std::cos(a);
    im += v[i] * std::sin(a);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(v.size() - from);
}

TEST(SpectralProcessor, BandGainsShapeTheWetSignal) {
  // Two tones, 1 kHz and 6 kHz; the bands from about 560 Hz to 1.8 kHz get
  // the gain 0.25. Against the same processor with unity gains, the 1 kHz
  // tone comes out at a quarter of its level and the 6 kHz tone unchanged.
  const struct {
    int n;
    double sampleRate;
  } cases[] = {{512, 48000.0}, {2048, 44100.0}, {8192, 48000.0}, {8192, 44100.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N " << c.n << " at " << c.sampleRate << " Hz");
    const int length = 2 * c.n + static_cast<int>(c.sampleRate);
    Signal in(2, std::vector<double>(length));
    for (int i = 0; i < length; ++i) {
      const double t = i / c.sampleRate;
      in[0][i] = 0.3 * std::sin(2.0 * std::numbers::pi * 1000.0 * t) + 0.3 * std::sin(2.0 * std::numbers::pi * 6000.0 * t);
      in[1][i] = -in[0][i];
    }
    Rig unity(c.n, 2, c.sampleRate);
    Rig shaped(c.n, 2, c.sampleRate);
    for (Rig* rig : {&unity, &shaped}) rig->processor.limiterOn = false;
    for (int b = 140; b <= 180; ++b) shaped.gains.bandGains[b] = 0.25;
    const Signal a = unity.Run(in), b = shaped.Run(in);
    const size_t from = 2 * static_cast<size_t>(c.n);
    for (int j = 0; j < 2; ++j) {
      const double low = ToneLevel(b[j], from, 1000.0, c.sampleRate) / ToneLevel(a[j], from, 1000.0, c.sampleRate);
      const double high = ToneLevel(b[j], from, 6000.0, c.sampleRate) / ToneLevel(a[j], from, 6000.0, c.sampleRate);
      EXPECT_NEAR(low, 0.25, 0.005) << "channel " << j;
      EXPECT_NEAR(high, 1.0, 0.005) << "channel " << j;
    }
  }
}

TEST(SpectralProcessor, LowSampleRateTouchesOnlyTheFirstHalfOfTheSlots) {
  FftInit();
  const double sr = 32000.0;
  // ApplyBandGains at N = 512 in a full-size buffer: nothing beyond N doubles.
  TSpectralProcessor p;
  ConfigureProcessor(p, {1, sr, 6, 512, kWindowHanning});
  TBandGainTable half = UnityTable(512 / sr);
  std::fill(std::begin(half.bandGains), std::end(half.bandGains), 0.5);
  std::vector<double> work(8192, 1.0);
  double* w = work.data();
  p.ApplyBandGains(half, &w, 1, FftOrderTable(256));
  for (int i = 512; i < 8192; ++i) ASSERT_EQ(work[i], 1.0) << i;
  EXPECT_EQ(work[2 * FftOrderTable(256)[255]], 0.5);  // the top bin is scaled

  // At N = 8192, bands above 16 kHz change nothing.
  Rig unity(8192, 2, sr);
  Rig cut(8192, 2, sr);
  for (int b = 0; b < TBandGainTable::kBandCount; ++b)
    if (kBandTable[b][kBandLower] > 16000.0) cut.gains.bandGains[b] = 0.0;
  const Signal in = Noise(2, 3 * 8192, 0.5);
  const Signal a = unity.Run(in), b = cut.Run(in);
  for (int j = 0; j < 2; ++j)
    for (size_t i = 0; i < in[0].size(); ++i) ASSERT_EQ(a[j][i], b[j][i]) << i;
}

TEST(SpectralProcessor, ShrinkingTheFftClearsEverythingAndStartsSilent) {
  Rig rig(8192);
  rig.Mix(1.0, 1.0);
  rig.Run(Noise(2, 20000, 0.5));
  rig.processor.peakMeters[0].store(0.7);
  rig.settings.fftSize = 512;
  MakeWindow(rig.window.data(), 512, rig.settings.windowType);
  EXPECT_TRUE(ConfigureProcessor(rig.processor, rig.settings));
  const TSpectralProcessor& p = rig.processor;
  EXPECT_EQ(p.hopSize, 86);
  EXPECT_TRUE(AllZero(p.inputFrame));
  EXPECT_TRUE(AllZero(p.outputHop));
  EXPECT_TRUE(AllZero(p.accumulator));
  EXPECT_TRUE(AllZero(p.dryDelay));
  EXPECT_TRUE(AllZero(p.fftWork));
  EXPECT_EQ(p.peakMeters[0].load(), 0.0);
  EXPECT_EQ(p.limiterEnv, 0.0);
  const Signal in = Noise(2, 600, 0.5, 5);
  const Signal out = rig.Run(in, 100);
  // Silent up to rounding noise of the first frames' transforms.
  for (int i = 0; i < 512; ++i) ASSERT_LT(std::abs(out[0][i]), 1e-15) << i;
  EXPECT_GT(std::abs(out[0][512]), 1e-3);
}

TEST(SpectralProcessor, NewWindowOrRateRestartsTheHopAndKeepsTheBuffers) {
  Rig rig(1024);
  rig.Run(Noise(2, 1500, 0.5));
  const TAlignedBuffer acc = rig.processor.accumulator[0];
  rig.settings.windowType = kWindowKaiser;
  EXPECT_FALSE(ConfigureProcessor(rig.processor, rig.settings));
  EXPECT_EQ(rig.processor.writePos, 0);
  EXPECT_EQ(rig.processor.accumulator[0], acc);
  EXPECT_DOUBLE_EQ(rig.processor.wetScale, 2.0 * kWindowConstantTable[kWindowKaiser] / 6.0);
  rig.settings.sampleRate = 96000.0;
  EXPECT_FALSE(ConfigureProcessor(rig.processor, rig.settings));
  EXPECT_EQ(rig.processor.accumulator[0], acc);
  EXPECT_NEAR(rig.processor.meterDecay, std::exp(-2.2 / 9600.0), 1e-15);
}

TEST(SpectralProcessor, ChannelCountChangeReallocates) {
  Rig rig(512);
  rig.Run(Noise(2, 1000, 0.5));
  EXPECT_GT(rig.processor.peakMeters[0].load(), 0.0);
  rig.settings.channelCount = 1;
  ConfigureProcessor(rig.processor, rig.settings);
  EXPECT_EQ(rig.processor.inputFrame.size(), 1u);
  EXPECT_EQ(rig.processor.fftWork.size(), 1u);
  EXPECT_EQ(rig.processor.peakMeters[0].load(), 0.0);
  EXPECT_TRUE(AllZero(rig.processor.dryDelay));

  // No channels: samples are still counted and frames still run.
  rig.settings.channelCount = 0;
  ConfigureProcessor(rig.processor, rig.settings);
  rig.processor.Process(nullptr, nullptr, rig.window.data(), 1000, false);
  EXPECT_EQ(rig.processor.writePos, rig.processor.keepSize + (1000 % 86));
}

TEST(SpectralProcessor, EmptyBlocksWriteNothing) {
  Rig rig(512);
  Signal out(2, std::vector<double>(4, 42.0));
  const Signal in = Noise(2, 4, 0.5);
  const double* ip[2] = {in[0].data(), in[1].data()};
  double* op[2] = {out[0].data(), out[1].data()};
  for (int frames : {0, -5}) {
    rig.processor.Process(ip, op, rig.window.data(), frames, false);
    EXPECT_EQ(out[0][0], 42.0);
    EXPECT_EQ(rig.processor.dryPos, 0);
  }
}

TEST(SpectralProcessor, InvalidSizesKeepTheSizeInForce) {
  Rig rig(1024);
  for (int n : {0, 100, 16384, -512}) {
    rig.settings.fftSize = n;
    EXPECT_FALSE(ConfigureProcessor(rig.processor, rig.settings));
    EXPECT_EQ(rig.processor.fftSize, 1024) << n;
  }
  rig.settings = {2, 48000.0, 0, 1024, 0};
  ConfigureProcessor(rig.processor, rig.settings);
  EXPECT_EQ(rig.processor.overlap, 6);
}

TEST(SpectralProcessor, PaddedVariantDelaysBothPathsBy8192) {
  // Sizes reached by a change (after audio, which the change must clear from
  // the pad line as well), and a first configuration at the size the
  // processor was built with (2048).
  const std::pair<int, int> sizes[] = {{8192, 512}, {2048, 512}, {8192, 8192}, {2048, 2048}};
  for (auto [first, n] : sizes) {
    for (bool wetPath : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "N " << first << " then " << n << (wetPath ? " wet" : " dry"));
      Rig rig(first, 2, 48000.0, kWindowHanning, true);
      if (first != n) rig.Run(Noise(2, 8192 + 2 * first, 0.5));
      rig.Resize(n);
      EXPECT_EQ(rig.processor.padLength, 8192 - n);
      EXPECT_EQ(rig.processor.padDelay.size(), 2u);
      rig.Mix(wetPath ? 0.0 : 1.0, wetPath ? 1.0 : 0.0);
      rig.processor.limiterOn = false;
      Signal in = Silence(2, 8192 + 2 * n + 100);
      in[0][5] = 1.0;
      in[1][5] = 0.5;
      const Signal out = rig.Run(in, 333);
      for (int i = 0; i < static_cast<int>(out[0].size()); ++i) {
        if (i == 5 + 8192) {
          EXPECT_NEAR(out[0][i], 1.0, wetPath ? 0.1 : 0.0);
          EXPECT_NEAR(out[1][i], 0.5 * out[0][i], 1e-12);
        } else {
          ASSERT_LT(std::abs(out[0][i]), 1e-12) << "sample " << i;
        }
      }
    }
  }
}

}  // namespace

namespace {

// Zero, or a normal number: nothing that the processor would go on
// computing with at the cost of a subnormal.
bool NotSubnormal(double v) { return v == 0.0 || std::fabs(v) >= std::numeric_limits<double>::min(); }

}  // namespace

TEST(SpectralProcessorSilence, LongSilenceEndsInZerosNeverInSubnormals) {
  // At 1 kHz the envelope and the meters fall to subnormals within seconds
  // (without the flush: the meters after about 32,000 samples, the envelope
  // after about 160,000) where 44.1 kHz takes minutes.
  for (const int n : {512, 1024, 2048, 4096, 8192}) {
    for (const bool limiter : {true, false}) {
      SCOPED_TRACE(testing::Message() << "N " << n << (limiter ? ", limiter on" : ", limiter off"));
      Rig rig(n, 2, 1000.0);
      rig.ShapeGains();
      rig.Mix(0.5, 1.0);
      rig.processor.limiterOn = limiter;
      rig.Run(Noise(2, 2 * n + 3000, 1.5), 1000);
      EXPECT_GT(rig.processor.peakMeters[0].load(), 0.1);
      if (limiter) {
        EXPECT_GT(rig.processor.limiterEnv, 0.9);
      }
      bool envelopeNormal = true, metersNormal = true;
      for (int block = 0; block < 250; ++block) {
        rig.Run(Silence(2, 1000), 1000);
        envelopeNormal = envelopeNormal && NotSubnormal(rig.processor.limiterEnv);
        metersNormal = metersNormal && NotSubnormal(rig.processor.peakMeters[0].load()) &&
                       NotSubnormal(rig.processor.peakMeters[1].load());
      }
      EXPECT_TRUE(envelopeNormal);
      EXPECT_TRUE(metersNormal);
      EXPECT_EQ(rig.processor.limiterEnv, 0.0);
      EXPECT_EQ(rig.processor.peakMeters[0].load(), 0.0);
      EXPECT_EQ(rig.processor.peakMeters[1].load(), 0.0);
      // The other recursive state, the overlap-add, ends in exact zeros too.
      EXPECT_TRUE(AllZero(rig.processor.accumulator));
      EXPECT_TRUE(AllZero(rig.processor.outputHop));
      EXPECT_TRUE(AllZero(rig.processor.dryDelay));
    }
  }
}

TEST(SpectralProcessorSilence, ClearRendersExactlyAsANewProcessor) {
  // Audio that ends inside a hop, then a clear: the same input afterwards
  // gives the output of a processor that never heard anything, bit for bit.
  for (const int n : {512, 1024, 2048, 4096, 8192}) {
    for (int window = 0; window < kWindowTypeCount; ++window) {
      SCOPED_TRACE(testing::Message() << "N " << n << ", window " << window);
      Rig used(n, 2, 44100.0, window), fresh(n, 2, 44100.0, window);
      used.ShapeGains();
      fresh.ShapeGains();
      const int hop = used.processor.hopSize;
      used.Run(Noise(2, 3 * hop + 17 + window, 0.8, 3), 500);
      ASSERT_NE(used.processor.writePos, used.processor.keepSize);
      used.processor.Clear();
      const Signal in = Noise(2, 2 * n + hop + 5, 0.8, 11);
      const Signal a = used.Run(in, 500), b = fresh.Run(in, 500);
      EXPECT_TRUE(a == b);
      EXPECT_EQ(used.processor.writePos, fresh.processor.writePos);
    }
  }
}

TEST(SpectralProcessorSilence, SilenceWithoutTransformsAfterTheTailIsProcessingZeros) {
  // One processor hears zeros, the other the silent path once the tail has
  // passed; through sound, silence and sound again both give the same output
  // bit for bit and end in the same state.
  struct Case {
    int n;
    bool padded;
  };
  for (const Case c : {Case{512, false}, Case{2048, false}, Case{8192, false}, Case{512, true}, Case{4096, true}}) {
    SCOPED_TRACE(testing::Message() << "N " << c.n << (c.padded ? ", padded" : ""));
    Rig zeros(c.n, 2, 44100.0, kWindowHanning, c.padded), silent(c.n, 2, 44100.0, kWindowHanning, c.padded);
    for (Rig* r : {&zeros, &silent}) {
      r->ShapeGains();
      r->Mix(0.3, 0.9);
    }
    const int tail = silent.processor.SilentTail();
    EXPECT_EQ(tail, (c.padded ? 8192 - c.n : 0) + 2 * c.n);
    const Signal sound = Noise(2, 5000, 1.2, 5);
    EXPECT_TRUE(zeros.Run(sound, 333) == silent.Run(sound, 333));
    // The tail as real zeros, then silence either way.
    EXPECT_TRUE(zeros.Run(Silence(2, tail), 333) == silent.Run(Silence(2, tail), 333));
    const Signal quiet = zeros.Run(Silence(2, 7777), 333);
    EXPECT_TRUE(quiet == silent.RunSilent(7777, 333));
    EXPECT_TRUE(quiet == Silence(2, 7777));
    EXPECT_TRUE(zeros.Run(sound, 333) == silent.Run(sound, 333));
    EXPECT_EQ(zeros.processor.writePos, silent.processor.writePos);
    EXPECT_EQ(zeros.processor.limiterEnv, silent.processor.limiterEnv);
    EXPECT_EQ(zeros.processor.peakMeters[0].load(), silent.processor.peakMeters[0].load());
    EXPECT_TRUE(zeros.processor.accumulator == silent.processor.accumulator);
    EXPECT_TRUE(zeros.processor.inputFrame == silent.processor.inputFrame);
  }
}
