// Renders through the VST3 wrapper that must repeat: after a host's reset
// the same input gives exactly what a new instance gives, and silent input
// that the host flags as such is skipped once the tail has passed, without
// changing a bit of what comes out.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plugin/Tarvo.h"
#include "stereo_noise.h"
#include "tarvo_vst3_host.h"

namespace {

using tarvotest::WrappedTarvo;
using vst3test::Changes;
namespace v3 = kit::vst3;

using Stereo = tarvotest::StereoSignal;

constexpr int kFftSizes[] = {512, 1024, 2048, 4096, 8192};

Stereo Noise(int length, unsigned seed) { return tarvotest::StereoNoise(length, seed); }

Stereo Zeros(int length) {
  const std::vector<double> zeros(static_cast<size_t>(length), 0.0);
  return {zeros, zeros};
}

void Append(Stereo& to, const Stereo& from) {
  for (int c = 0; c < 2; ++c) to[c].insert(to[c].end(), from[c].begin(), from[c].end());
}

// The FFT size (by index) and the window, as a host sends them with a block.
void AddSettings(Changes& changes, Tarvo& plug, int sizeIndex, int window) {
  changes.Add(kParamFftSize, 0, plug.GetParam(kParamFftSize)->ToNormalized(sizeIndex));
  changes.Add(kParamWindowType, 0, plug.GetParam(kParamWindowType)->ToNormalized(window));
}

// Renders in blocks of up to `block` frames; first goes with the first block.
Stereo Render(WrappedTarvo& w, const Stereo& in, int block, Changes* first = nullptr) {
  const int length = static_cast<int>(in[0].size());
  Stereo out = Zeros(length);
  for (int start = 0; start < length; start += block) {
    const int n = std::min(block, length - start);
    const double* ins[2] = {in[0].data() + start, in[1].data() + start};
    double* outs[2] = {out[0].data() + start, out[1].data() + start};
    w.Process64(ins, outs, n, false, start == 0 ? first : nullptr);
  }
  return out;
}

TEST(TarvoRender, AfterAResetTheSameInputGivesANewInstancesOutput) {
  for (int size = 0; size < 5; ++size) {
    for (int window = 0; window < 8; ++window) {
      const int n = kFftSizes[size];
      SCOPED_TRACE(testing::Message() << "N " << n << ", window " << window);
      WrappedTarvo used(v3::kSample64, 512), fresh(v3::kSample64, 512);
      // Audio that ends inside a hop, then the host's reset.
      Changes settings;
      AddSettings(settings, *used.plug, size, window);
      const int hop = (n + 5) / 6;
      Render(used, Noise(3 * hop + 17 + window, 3), 500, &settings);
      ASSERT_EQ(used.plug->engine->fftSize, n);
      used.Reset();
      Changes same;
      AddSettings(same, *fresh.plug, size, window);
      const Stereo in = Noise(2 * n + hop + 5, 11);
      EXPECT_TRUE(Render(used, in, 500) == Render(fresh, in, 500, &same));
    }
  }
}

TEST(TarvoRender, FlaggedSilenceAfterTheTailIsSkippedAndChangesNoBit) {
  for (const int size : {0, 2, 4}) {
    const int n = kFftSizes[size];
    SCOPED_TRACE(testing::Message() << "N " << n);
    // Sound, silence longer than the tail, a short gap, silence again with
    // a new window in it, and sound after it.
    Stereo in = Noise(3000, 1);
    Append(in, Zeros(2 * n + 1500));
    Append(in, Noise(700, 2));
    Append(in, Zeros(600));
    Append(in, Noise(2000, 3));
    Append(in, Zeros(4 * n + 999));
    const int windowChangeAt = static_cast<int>(in[0].size()) - n;
    Append(in, Zeros(2 * n));
    Append(in, Noise(3 * n, 4));
    const int length = static_cast<int>(in[0].size());

    WrappedTarvo flagged(v3::kSample64, 512), plain(v3::kSample64, 512);
    Stereo outFlagged = Zeros(length), outPlain = Zeros(length);
    const int block = 384;
    long long run = 0;  // silent samples the flagged instance has taken in
    int skipped = 0;
    bool flagsAsExpected = true;
    for (int start = 0; start < length; start += block) {
      const int frames = std::min(block, length - start);
      const double* ins[2] = {in[0].data() + start, in[1].data() + start};
      const bool silent = std::all_of(ins[0], ins[0] + frames, [](double v) { return v == 0.0; }) &&
                          std::all_of(ins[1], ins[1] + frames, [](double v) { return v == 0.0; });
      Changes a, b;
      if (start == 0) {
        AddSettings(a, *flagged.plug, size, 4);
        AddSettings(b, *plain.plug, size, 4);
      }
      if (start <= windowChangeAt && windowChangeAt < start + block) {
        a.Add(kParamWindowType, 0, flagged.plug->GetParam(kParamWindowType)->ToNormalized(1));
        b.Add(kParamWindowType, 0, plain.plug->GetParam(kParamWindowType)->ToNormalized(1));
      }
      double* outsF[2] = {outFlagged[0].data() + start, outFlagged[1].data() + start};
      double* outsP[2] = {outPlain[0].data() + start, outPlain[1].data() + start};
      const v3::uint64 flags = flagged.Process64(ins, outsF, frames, silent, &a);
      EXPECT_EQ(plain.Process64(ins, outsP, frames, false, &b), 0u);
      // The tail: the delay of N and one frame of N.
      const bool expectSilent = silent && run >= 2 * n;
      flagsAsExpected = flagsAsExpected && flags == (expectSilent ? 3u : 0u);
      skipped += expectSilent ? 1 : 0;
      run = silent ? run + frames : 0;
    }
    EXPECT_TRUE(flagsAsExpected);
    EXPECT_GE(skipped, 5);
    EXPECT_TRUE(outFlagged == outPlain);
    EXPECT_EQ(flagged.plug->engine->peakMeters[0].load(), plain.plug->engine->peakMeters[0].load());
    EXPECT_EQ(flagged.plug->engine->limiterEnv, plain.plug->engine->limiterEnv);
  }
}

}  // namespace
