// Unity level: with every band gain 1, dry 0 and wet 1 the wet path is a
// periodic gain G(m) = 2 * wetScale * sum of w[q]^2 over the frames that hold
// a sample (m = its position in the hop). Its mean over the hop is
// 4 c m_w N / (6 hop), m_w being the mean of w^2: the window constant's
// deviation from 1 / (4 m_w) (at most 2.5 %), times the shortfall of a hop
// rounded up (N / (6 hop), 0.8 % at N = 512), and the ripple of G over the
// hop adds to that. A sine and
// white noise must come out at the input level within max |G - 1|, and each
// output sample must be G times its input sample N samples earlier.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "engine/FFT.h"
#include "engine/SpectralProcessor.h"
#include "engine/Windows.h"

namespace {

const char* const kNames[kWindowTypeCount] = {"Welch",    "Bartlett", "Hamming",  "Hanning",
                                              "Blackman", "Nuttall",  "Gaussian", "Kaiser"};

struct Outcome {
  double meanGain, minGain, maxGain, sineRatio, noiseRatio, worstSampleError;
};

double Rms(const std::vector<double>& v, size_t from, size_t to) {
  double s = 0;
  for (size_t i = from; i < to; ++i) s += v[i] * v[i];
  return std::sqrt(s / static_cast<double>(to - from));
}

Outcome Measure(int n, int type, double sampleRate) {
  TSpectralProcessor p;
  std::vector<double> window(kWindowBufferSize);
  MakeWindow(window.data(), n, type);
  ConfigureProcessor(p, {1, sampleRate, 6, n, type});
  p.dryGain = 0.0;
  p.wetGain = 1.0;
  p.limiterOn = false;
  TBandGainTable unity;
  std::fill(std::begin(unity.bandGains), std::end(unity.bandGains), 1.0);
  unity.binsPerHz = n / sampleRate;
  p.SetBandGains(&unity);

  const int hop = p.hopSize, keep = p.keepSize;
  std::vector<double> gain(hop);
  for (int m = 0; m < hop; ++m) {
    double s = 0;
    for (int q = keep + m; q >= 0; q -= hop) s += window[q] * window[q];
    gain[m] = 2.0 * p.wetScale * s;
  }

  Outcome o{};
  o.minGain = *std::min_element(gain.begin(), gain.end());
  o.maxGain = *std::max_element(gain.begin(), gain.end());
  double sum = 0;
  for (double g : gain) sum += g;
  o.meanGain = sum / hop;

  const int length = static_cast<int>(sampleRate);  // one second of output
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> dist(-0.5, 0.5);
  for (int signal = 0; signal < 2; ++signal) {
    p.Clear();
    ConfigureProcessor(p, {1, sampleRate, 6, n, type});
    std::vector<double> in(length + n), out(length + n);
    for (int i = 0; i < length + n; ++i)
      in[i] = signal == 0 ? 0.5 * std::sin(2.0 * std::numbers::pi * 997.0 * i / sampleRate) : dist(rng);
    for (int start = 0; start < length + n; start += 512) {
      const double* ip = in.data() + start;
      double* op = out.data() + start;
      p.Process(&ip, &op, window.data(), std::min(512, length + n - start), false);
    }
    for (int i = 0; i < length; ++i)
      o.worstSampleError = std::max(o.worstSampleError, std::abs(out[i + n] - gain[i % hop] * in[i]));
    const double ratio = Rms(out, n, length + n) / Rms(in, 0, length);
    (signal == 0 ? o.sineRatio : o.noiseRatio) = ratio;
  }
  return o;
}

TEST(SpectralProcessorUnity, SineAndNoiseKeepTheirLevelPerWindow) {
  FftInit();
  for (int n = 8192; n >= 512; n /= 2) {
    std::printf("N = %d, 48 kHz, overlap 6: wet gain G over the hop and measured output/input RMS\n", n);
    std::printf("  %-9s %7s %8s %8s %8s %9s %9s %9s\n", "window", "c", "mean G", "min G", "max G",
                "tolerance", "sine", "noise");
    for (int type = 0; type < kWindowTypeCount; ++type) {
      SCOPED_TRACE(::testing::Message() << kNames[type] << " N " << n);
      const Outcome o = Measure(n, type, 48000.0);
      const double tolerance = std::max(o.maxGain - 1.0, 1.0 - o.minGain);
      std::printf("  %-9s %7.4f %8.5f %8.5f %8.5f %8.3f%% %9.5f %9.5f\n", kNames[type], kWindowConstantTable[type],
                  o.meanGain, o.minGain, o.maxGain, 100.0 * tolerance, o.sineRatio, o.noiseRatio);
      EXPECT_LT(o.worstSampleError, 1e-12) << "the wet path is a pure periodic gain";
      const int hop = (n + 5) / 6;
      EXPECT_NEAR(o.meanGain * 6.0 * hop / n, 1.0, 0.025) << "window constant";
      EXPECT_LE(std::abs(o.sineRatio - 1.0), tolerance + 1e-12);
      EXPECT_LE(std::abs(o.noiseRatio - 1.0), tolerance + 1e-12);
    }
  }
}

}  // namespace
