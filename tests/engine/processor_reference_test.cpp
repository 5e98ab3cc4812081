// The processor against a plain reference of its pipeline: every sample and
// every hop done the direct way (the frame and the overlap-add sum moved by
// copying, the gains applied band by band through the order table, the
// limiter's gain through log and exp, the meters sample by sample). Over every
// FFT size, every window, 44.1 and 48 kHz, blocks of changing length, a gain
// table that changes while audio runs and a new window in the middle, the
// outputs, the envelope and the meters agree to 1e-12 of the signal's level,
// with every build of the transforms (and of the loops that go with it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/BandTable.h"
#include "engine/FFT.h"
#include "engine/SpectralProcessor.h"
#include "engine/Windows.h"

namespace {

class ReferencePipeline {
public:
  ReferencePipeline(int channels, double sampleRate, int n, int overlap, const double* windowBuffer, int windowType)
      : channels(channels), n(n), overlap(overlap), window(windowBuffer) {
    hop = static_cast<int>(std::ceil(static_cast<double>(n) / overlap));
    keep = n - hop;
    SetWindowType(windowType);
    attack = 1.0 - std::exp(-2.2 / (sampleRate * 0.001));
    release = std::exp(-2.2 / (sampleRate * 0.5));
    decay = std::exp(-2.2 / (sampleRate * 0.1));
    frame.assign(channels, std::vector<double>(n, 0.0));
    wetHop.assign(channels, std::vector<double>(n, 0.0));
    acc.assign(channels, std::vector<double>(2 * n, 0.0));
    dryLine.assign(channels, std::vector<double>(n, 0.0));
    work.assign(channels, std::vector<double>(n, 0.0));
  }

  // A new window restarts the current hop.
  void SetWindowType(int type) {
    wetScale = 2.0 * kWindowConstantTable[type] / overlap;
    writePos = 0;
  }

  void Process(const double* const* in, double* const* out, int frames, const TBandGainTable* table,
               double dryGain, double wetGain) {
    if (writePos < keep) writePos = keep;
    for (int i = 0; i < frames; ++i) {
      double s = 0.0;
      for (int j = 0; j < channels; ++j) {
        out[j][i] = dryGain * dryLine[j][dryPos] + wetHop[j][writePos - keep];
        frame[j][writePos] = in[j][i];
        dryLine[j][dryPos] = in[j][i];
        s += std::abs(out[j][i]);
      }
      if (++dryPos == n) dryPos = 0;
      env = s > env ? (s - env) * attack + env * release : env * release;
      double g = 1.0;
      if (env > 0.0) {
        const double d = std::log(env) - std::log(0.9);
        if (d >= 0.0) g = std::exp(-d);
      }
      for (int j = 0; j < channels; ++j) out[j][i] *= g;
      for (int j = 0; j < std::min(channels, 2); ++j) {
        meters[j] *= decay;
        if (std::abs(out[j][i]) > meters[j]) meters[j] = std::abs(out[j][i]);
      }
      if (++writePos == n) {
        writePos = keep;
        Frame(table, wetGain * wetScale);
      }
    }
  }

  double env = 0.0;
  double meters[2] = {0.0, 0.0};

private:
  void Frame(const TBandGainTable* table, double wet) {
    const int32_t* order = FftOrderTable(n / 2);
    for (int j = 0; j < channels; ++j) {
      std::vector<double>& w = work[j];
      for (int k = 0; k < n; ++k) w[k] = frame[j][k] * window[k];
      FftReal(w.data(), n, 0);
      for (int k = 0; k < n; ++k) w[k] = w[k] / n;
      for (int b = 0; b < kBandCount && table; ++b) {
        const double g = table->bandGains[b];
        if (g == 1.0) continue;
        const int lo = std::min(n / 2, static_cast<int>(std::round(kBandTable[b][kBandLower] * table->binsPerHz)));
        const int hi = std::min(n / 2, static_cast<int>(std::round(kBandTable[b][kBandUpper] * table->binsPerHz)));
        for (int bin = lo; bin < hi; ++bin) {
          double& re = w[2 * order[bin]];
          double& im = w[2 * order[bin] + 1];
          if (im == 0.0 && re != 0.0) continue;
          re *= g;
          im *= g;
        }
      }
      FftReal(w.data(), n, 1);
      std::vector<double>& a = acc[j];
      for (int k = 0; k < n; ++k) a[k] = (wet * window[k]) * w[k] + a[k];
      for (int k = 0; k < hop; ++k) wetHop[j][k] = a[k];
      for (int k = 0; k < n; ++k) a[k] = a[k + hop];
      for (int k = 0; k < keep; ++k) frame[j][k] = frame[j][k + hop];
    }
  }

  int channels, n, overlap, hop, keep, writePos = 0, dryPos = 0;
  const double* window;
  double wetScale = 0.0, attack, release, decay;
  std::vector<std::vector<double>> frame, wetHop, acc, dryLine, work;
};

TBandGainTable RandomTable(std::mt19937& rng, double binsPerHz) {
  std::uniform_real_distribution<double> gain(0.05, 3.0);
  TBandGainTable t{};
  for (int b = 0; b < kBandCount; ++b) t.bandGains[b] = b % 5 == 0 ? 1.0 : gain(rng);
  t.binsPerHz = binsPerHz;
  return t;
}

TEST(SpectralProcessorReference, MatchesThePlainPipelineEverywhere) {
  FftInit();
  const EFftKernels was = FftKernelsInUse();
  const int blocks[] = {512, 1, 100, 333, 2048, 64};
  for (int build = 0; build < kFftKernelsCount; ++build) {
    const auto kernels = static_cast<EFftKernels>(build);
    if (!FftUseKernels(kernels)) {
      std::printf("the %s build does not run on this processor: not compared\n", FftKernelsName(kernels));
      continue;
    }
    for (int n = 4; n <= 8192; n *= 2) {
      for (double sr : {44100.0, 48000.0}) {
        for (int type = 0; type < kWindowTypeCount; ++type) {
          SCOPED_TRACE(::testing::Message() << "N " << n << " at " << sr << " Hz, window " << type
                                            << ", " << FftKernelsName(kernels) << " build");
          std::mt19937 rng(static_cast<unsigned>(n * 31 + type));
          std::uniform_real_distribution<double> sample(-0.8, 0.8);
          // One window per size runs long enough for the frame and the sum
          // to reach the end of their buffers twice and go back to the start.
          const int length = 3 * n + 4000 + (type == 0 && sr == 48000.0 ? 2 * TSpectralProcessor::kSlideLength : 0);
          std::vector<std::vector<double>> input(2, std::vector<double>(length));
          for (auto& c : input)
            for (double& x : c) x = sample(rng);
          std::vector<TBandGainTable> tables;
          for (int t = 0; t < 4; ++t) tables.push_back(RandomTable(rng, n / sr));

          std::vector<double> window(kWindowBufferSize);
          MakeWindow(window.data(), n, type);
          TSpectralProcessor p;
          ConfigureProcessor(p, {2, sr, 6, n, type});
          p.dryGain = 0.3;
          p.wetGain = 0.9;
          // Overlap 6, except for N = 4, which keeps the 4 it was built with.
          ReferencePipeline ref(2, sr, n, p.overlap, window.data(), type);

          std::vector<std::vector<double>> got(2, std::vector<double>(length)), want = got;
          double level = 0.0, worst = 0.0;
          int block = 0;
          const int newWindowAt = length / 2;
          bool windowChanged = false;
          for (int start = 0; start < length; ++block) {
            const int frames = std::min(blocks[block % 6], length - start);
            const TBandGainTable* table = &tables[(block / 3) % 4];
            p.SetBandGains(table);
            const double* in[2] = {input[0].data() + start, input[1].data() + start};
            double* a[2] = {got[0].data() + start, got[1].data() + start};
            double* b[2] = {want[0].data() + start, want[1].data() + start};
            p.Process(in, a, window.data(), frames, false);
            ref.Process(in, b, frames, table, 0.3, 0.9);
            start += frames;
            if (!windowChanged && start >= newWindowAt) {
              windowChanged = true;
              const int next = (type + 3) % kWindowTypeCount;
              MakeWindow(window.data(), n, next);
              ConfigureProcessor(p, {2, sr, 6, n, next});
              ref.SetWindowType(next);
            }
          }
          for (int j = 0; j < 2; ++j)
            for (int i = 0; i < length; ++i) {
              level = std::max(level, std::abs(want[j][i]));
              worst = std::max(worst, std::abs(got[j][i] - want[j][i]));
            }
          ASSERT_GT(level, 0.1);
          EXPECT_LE(worst, 1e-12 * level);
          EXPECT_NEAR(p.limiterEnv, ref.env, 1e-12 * ref.env);
          EXPECT_GT(ref.env, 0.9);  // the limiter was at work
          for (int j = 0; j < 2; ++j) EXPECT_NEAR(p.peakMeters[j].load(), ref.meters[j], 1e-12 * ref.meters[j]);
        }
      }
    }
  }
  FftUseKernels(was);
}

}  // namespace
