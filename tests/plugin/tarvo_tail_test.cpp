// The tail a VST3 host learns through the wrapper: the samples from the
// input's end until the output is exactly silent, the latency included, for
// the FFT size in force. Hosts read it after set-up and again after the
// latency-change restart; it holds while bypassed, and a host thread may read
// it while the audio thread reconfigures the engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "plugin/Tarvo.h"
#include "stereo_noise.h"
#include "tarvo_vst3_host.h"

namespace {

using tarvotest::StereoSignal;
using tarvotest::WrappedTarvo;
using vst3test::Changes;
namespace v3 = kit::vst3;

constexpr int kFftSizes[] = {512, 1024, 2048, 4096, 8192};
constexpr int kRate = 44100;
constexpr int kTelephone = 19;  // preset index: "Default", then the factory presets
constexpr int kBlock = 500;     // no divisor of any hop
constexpr int kSilence = 3 * 8192;  // after the noise: more than the longest tail

double SizeValue(Tarvo& plug, int sizeIndex) { return plug.GetParam(kParamFftSize)->ToNormalized(sizeIndex); }

// Blocks of kBlock frames; the changes go with the first.
StereoSignal Render(WrappedTarvo& w, const StereoSignal& in, Changes* first = nullptr) {
  const int length = static_cast<int>(in[0].size());
  StereoSignal out{std::vector<double>(in[0].size()), std::vector<double>(in[1].size())};
  for (int start = 0; start < length; start += kBlock) {
    const int n = std::min(kBlock, length - start);
    const double* ins[2] = {in[0].data() + start, in[1].data() + start};
    double* outs[2] = {out[0].data() + start, out[1].data() + start};
    w.Process64(ins, outs, n, false, start == 0 ? first : nullptr);
  }
  return out;
}

// `noise` samples of noise, then `silence` samples of zeros.
StereoSignal NoiseThenSilence(int noise, int silence, unsigned seed) {
  StereoSignal s = tarvotest::StereoNoise(noise, seed);
  for (auto& c : s) c.resize(static_cast<size_t>(noise + silence), 0.0);
  return s;
}

TEST(TarvoTail, Vst3ReportsTheDelayAndOneFrameAfterTheLatencyRestart) {
  // Before set-up the engine holds the size it was built with (8192): that
  // tail is reported, also after a restored state asked for another size,
  // until set-up brings that size (and its latency).
  {
    vst3test::Stream state;
    {
      WrappedTarvo other;
      Changes changes;
      changes.Add(kParamFftSize, 0, SizeValue(*other.plug, 0));
      other.Process(&changes);
      static_cast<v3::IComponent*>(other.fx)->getState(&state);
    }
    state.position = 0;
    kit::IPlugVST3* fx = kit::IPlugVST3::Create(std::make_unique<Tarvo>());
    vst3test::HostApp app{"Test Host"};
    fx->initialize(&app);
    EXPECT_EQ(fx->getTailSamples(), 16384u);
    ASSERT_EQ(static_cast<v3::IComponent*>(fx)->setState(&state), v3::kResultOk);
    EXPECT_EQ(fx->getTailSamples(), 16384u);
    v3::ProcessSetup setup{v3::kRealtime, v3::kSample64, 512, 44100.0};
    fx->setupProcessing(setup);
    EXPECT_EQ(fx->getLatencySamples(), 512u);
    EXPECT_EQ(fx->getTailSamples(), 1024u);
    fx->terminate();
    fx->release();
  }
  for (int size = 0; size < 5; ++size) {
    const int n = kFftSizes[size];
    SCOPED_TRACE(testing::Message() << "N " << n);
    WrappedTarvo w(v3::kSample64, 512);
    EXPECT_EQ(w.fx->getLatencySamples(), 8192u);
    EXPECT_EQ(w.fx->getTailSamples(), 16384u);
    // The new size comes with a block; the latency changes on the audio
    // thread, and the tail with it.
    Changes changes;
    changes.Add(kParamFftSize, 0, SizeValue(*w.plug, size));
    Render(w, NoiseThenSilence(0, 300, 1), &changes);
    EXPECT_EQ(w.fx->getLatencySamples(), static_cast<unsigned>(n));
    EXPECT_EQ(w.fx->getTailSamples(), static_cast<unsigned>(2 * n));
    // What a host does on the restart request: deactivate, read, reactivate.
    w.fx->setProcessing(0);
    w.fx->setActive(0);
    EXPECT_EQ(w.fx->getTailSamples(), static_cast<unsigned>(2 * n));
    w.fx->setActive(1);
    w.fx->setProcessing(1);
    EXPECT_EQ(w.fx->getTailSamples(), static_cast<unsigned>(2 * n));
    // Bypassed, the kit's pass-through ends with the latency; the value a
    // host read stays sound and does not change behind its back.
    w.plug->SetBypassed(true);
    EXPECT_EQ(w.fx->getTailSamples(), static_cast<unsigned>(2 * n));
  }
}

// After a second of noise the output stops being exactly 0 within the tail
// reported, and not long before its end. The last frame that holds input
// completes less than a hop after the input's end plus N and comes out whole
// over the N samples from there, so its last sample lies from 2N - hop - 1
// to 2N - 2 samples after the input's end. Flat curve (where the transforms'
// rounding noise is all that reaches the frame's end) and a band-pass.
TEST(TarvoTail, Vst3OutputEndsWithinTheReportedTail) {
  for (const bool bandPass : {false, true}) {
    for (int size = 0; size < 5; ++size) {
      const int n = kFftSizes[size];
      const int hop = (n + 5) / 6;
      WrappedTarvo w(v3::kSample64, 512);
      if (bandPass) {
        ASSERT_TRUE(w.plug->RestorePreset(kTelephone));
      }
      Changes changes;
      changes.Add(kParamFftSize, 0, SizeValue(*w.plug, size));
      Render(w, NoiseThenSilence(0, 300, 1), &changes);
      w.Reset();
      const int tail = static_cast<int>(w.fx->getTailSamples());
      const int latency = static_cast<int>(w.fx->getLatencySamples());
      const StereoSignal out = Render(w, NoiseThenSilence(kRate, kSilence, 7));
      const int last = tarvotest::LastNonZeroAfter(out, kRate);
      SCOPED_TRACE(testing::Message() << (bandPass ? "band-pass" : "flat") << ", N " << n << ": latency " << latency
                                      << ", tail " << tail << ", last non-zero sample " << last
                                      << " after the input's end");
      EXPECT_EQ(latency, n);
      EXPECT_LT(last, tail);
      EXPECT_GE(last, tail - hop - 1);
    }
  }
}

// A host thread reads the tail and the latency while the audio thread
// switches the FFT size with its blocks: every value read is the tail of
// one of the sizes (ThreadSanitizer checks the hand-over).
TEST(TarvoTailThreads, HostReadsTheTailWhileTheAudioThreadChangesTheFftSize) {
  WrappedTarvo w(v3::kSample64, 512);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, wrong{0};
  std::thread host([&] {
    while (!stop.load()) {
      const unsigned tail = w.fx->getTailSamples();
      const bool known = std::any_of(std::begin(kFftSizes), std::end(kFftSizes),
                                     [&](int n) { return tail == static_cast<unsigned>(2 * n); });
      wrong += known ? 0 : 1;
      ++reads;
      std::this_thread::yield();
    }
  });
  const StereoSignal in = tarvotest::StereoNoise(512, 3);
  StereoSignal out = in;
  for (int block = 0; block < 400 || reads.load() < 100; ++block) {
    Changes changes;
    if (block % 3 == 0) changes.Add(kParamFftSize, 0, SizeValue(*w.plug, (block / 3) % 5));
    const double* ins[2] = {in[0].data(), in[1].data()};
    double* outs[2] = {out[0].data(), out[1].data()};
    w.Process64(ins, outs, 512, false, &changes);
  }
  stop = true;
  host.join();
  EXPECT_EQ(wrong.load(), 0) << "of " << reads.load() << " reads";
}

}  // namespace
