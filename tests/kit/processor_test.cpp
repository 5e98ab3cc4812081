// The processor part: set-up, blocks, in-place hosts, 32-bit hosts, the
// bypass pass-through and the channel lists.
#include <gtest/gtest.h>

#include <vector>

#include "plug_test_support.h"

using kittest::RecordingHost;
using kittest::TestPlug;

namespace {

// Per-channel double buffers, plus the array of channel pointers that ProcessBuffers takes. ptrs
// points into data, so it stays valid only while data is not resized.
struct Buffers {
  explicit Buffers(int frames, int channels = 2) : data(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames))) {
    for (auto& ch : data) ptrs.push_back(ch.data());
  }
  std::vector<std::vector<double>> data;
  std::vector<double*> ptrs;
};

// Sets sample s of channel c to start + c * 1000 + s, so each value shows where it came from: with
// start 1, channel 1 sample 10 holds 1011.
void Ramp(Buffers& b, double start) {
  for (size_t c = 0; c < b.data.size(); ++c)
    for (size_t s = 0; s < b.data[c].size(); ++s) b.data[c][s] = start + static_cast<double>(c * 1000 + s);
}

}  // namespace

// ResetProcessor takes the sample rate and block size set before it, and is counted once in
// resets. With parameter 0 at its default, the block's output equals its input.
TEST(PlugProcessor, ResetActivationAndBlocks) {
  TestPlug plug;
  plug.SetSampleRate(48000.0);
  plug.SetBlockSize(64);
  plug.ResetProcessor();
  plug.SetActive(true);
  EXPECT_EQ(plug.resets, 1);
  EXPECT_EQ(plug.GetSampleRate(), 48000.0);
  EXPECT_TRUE(plug.IsActive());
  ASSERT_EQ(plug.activeCalls.size(), 1u);

  Buffers in(64), out(64);
  Ramp(in, 1.0);
  plug.ProcessBuffers(in.ptrs.data(), out.ptrs.data(), 64);
  EXPECT_EQ(plug.blocks, 1);
  EXPECT_EQ(out.data[1][10], in.data[1][10]);

  plug.SetActive(false);
  EXPECT_FALSE(plug.activeCalls.back());
}

// The host passes the same pointers for input and output, yet the plug-in still reads the original
// samples: with parameter 0 at 2.0, every sample comes back doubled.
TEST(PlugProcessor, InPlaceHostsStillGiveThePluginItsInput) {
  TestPlug plug;
  plug.GetParam(0)->Set(2.0);
  plug.SetBlockSize(32);
  plug.ResetProcessor();
  Buffers io(32);
  Ramp(io, 1.0);
  const auto original = io.data;
  plug.ProcessBuffers(io.ptrs.data(), io.ptrs.data(), 32);
  for (size_t c = 0; c < 2; ++c)
    for (size_t s = 0; s < 32; ++s) ASSERT_EQ(io.data[c][s], 2.0 * original[c][s]) << c << "," << s;
}

// A call longer than the block size given before ResetProcessor is split into blocks of at most
// that size: 2000 frames at 600 give four calls, the last of 200.
TEST(PlugProcessor, LongBlocksAreCutToThePreparedSizeAndMissingBuffersAreSafe) {
  TestPlug plug;
  plug.SetBlockSize(600);
  plug.ResetProcessor();
  Buffers in(2000), out(2000);
  Ramp(in, 0.0);
  plug.ProcessBuffers(in.ptrs.data(), out.ptrs.data(), 2000);
  EXPECT_EQ(plug.blocks, 4);  // 600, 600, 600, 200
  EXPECT_EQ(plug.lastFrames, 200);
  EXPECT_EQ(out.data[0][1999], in.data[0][1999]);

  // Null channel pointers, null pointer arrays and zero frames are all accepted here. Only the
  // missing input, which reads as silence, is checked.
  double* partialIn[] = {in.ptrs[0], nullptr};
  double* partialOut[] = {nullptr, out.ptrs[1]};
  plug.ProcessBuffers(partialIn, partialOut, 50);
  EXPECT_EQ(out.data[1][7], 0.0);  // a missing input is silence
  plug.ProcessBuffers(static_cast<double**>(nullptr), static_cast<double**>(nullptr), 50);
  plug.ProcessBuffers(in.ptrs.data(), out.ptrs.data(), 0);
}

// Float buffers are converted to double for the plug-in and back. 1100 frames with a 520 block
// give three blocks, and with parameter 0 at 0.5 every output sample is half its input.
TEST(PlugProcessor, ThirtyTwoBitBlocksAreConvertedBothWays) {
  TestPlug plug;
  plug.GetParam(0)->Set(0.5);
  plug.SetBlockSize(520);
  plug.ResetProcessor();
  constexpr int kN = 1100;
  std::vector<float> l(kN), r(kN), ol(kN), orr(kN);
  for (int i = 0; i < kN; ++i) {
    l[static_cast<size_t>(i)] = static_cast<float>(i);
    r[static_cast<size_t>(i)] = static_cast<float>(-i);
  }
  float* ins[] = {l.data(), r.data()};
  float* outs[] = {ol.data(), orr.data()};
  plug.ProcessBuffers(ins, outs, kN);
  EXPECT_EQ(plug.blocks, 3);  // 520 + 520 + 60
  for (int i = 0; i < kN; ++i) {
    EXPECT_FLOAT_EQ(ol[static_cast<size_t>(i)], 0.5f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(orr[static_cast<size_t>(i)], -0.5f * static_cast<float>(i));
  }
  plug.ProcessBuffers(ins, ins, kN);  // in place
  // In place: l[1099] becomes 0.5 * 1099 = 549.5.
  EXPECT_FLOAT_EQ(l[1099], 549.5f);
}

// With pass-through on and the plug-in bypassed, ProcessBuffers never reaches the plug-in's block
// function and instead delays the input by the latency, across block edges. Output sample i is
// input sample i - 10, and the first 10 are zeros.
TEST(PlugProcessor, BypassPassThroughDelaysByTheLatencyWithoutCallingThePlugin) {
  TestPlug plug;
  RecordingHost host;
  plug.SetHostCallbacks(&host);
  plug.SetBypassPassThrough(true);
  plug.latencyToReport = 10;
  plug.SetBlockSize(16);
  plug.ResetProcessor();  // reports 10 and sizes the delay for it
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].kind, "latency");
  plug.SetActive(true);
  plug.SetBypassed(true);

  std::vector<double> inL(48), outL(48, -1), inR(48), outR(48, -1);
  for (int i = 0; i < 48; ++i) {
    inL[static_cast<size_t>(i)] = i + 1.0;
    inR[static_cast<size_t>(i)] = -(i + 1.0);
  }
  for (int block = 0; block < 3; ++block) {
    double* ins[] = {inL.data() + block * 16, inR.data() + block * 16};
    double* outs[] = {outL.data() + block * 16, outR.data() + block * 16};
    plug.ProcessBuffers(ins, outs, 16);
  }
  EXPECT_EQ(plug.blocks, 0);
  for (int i = 0; i < 48; ++i) {
    // Example: output 10 is input 0, whose value is 1.
    const double expected = i < 10 ? 0.0 : (i - 10) + 1.0;
    ASSERT_EQ(outL[static_cast<size_t>(i)], expected) << i;
    ASSERT_EQ(outR[static_cast<size_t>(i)], -expected) << i;
  }

  // A larger latency reported while processing delays by what the line holds
  // until the next reset grows it.
  {
    // The latency change is made inside an audio-thread scope, as it would be from the processing
    // callback.
    kit::AudioThreadScope audio;
    plug.SetLatency(20);
  }
  plug.latencyToReport = 20;
  plug.ResetProcessor();
  plug.SetActive(true);
  std::vector<double> io(32), io2(32);
  for (int i = 0; i < 32; ++i) io[static_cast<size_t>(i)] = io2[static_cast<size_t>(i)] = i + 1.0;
  double* ptrs[] = {io.data(), io2.data()};
  plug.ProcessBuffers(ptrs, ptrs, 32);  // in place
  // After the reset sized for 20, the in-place call shifts by 20: io[20] holds the first input, 1,
  // and io2[31] holds what io2[11] held, 12.
  EXPECT_EQ(io[19], 0.0);
  EXPECT_EQ(io[20], 1.0);
  EXPECT_EQ(io2[31], 12.0);

  plug.SetBypassed(false);
  // With bypass off, the plug-in's block function runs again.
  plug.ProcessBuffers(ptrs, ptrs, 32);
  EXPECT_EQ(plug.blocks, 1);
}

// Bypass alone, without pass-through, still calls the plug-in's block function, and the bypass
// flag reads back as set.
TEST(PlugProcessor, BypassWithoutPassThroughStillCallsThePlugin) {
  TestPlug plug;
  plug.ResetProcessor();
  plug.SetBypassed(true);
  Buffers in(8), out(8);
  plug.ProcessBuffers(in.ptrs.data(), out.ptrs.data(), 8);
  EXPECT_EQ(plug.blocks, 1);
  EXPECT_TRUE(plug.GetBypassed());
}

// SetChannelConnections takes a direction, a first channel, a count and a connected flag. The
// range 1..5 is clipped to the two outputs, a query past the list returns false, and the inputs
// are untouched.
TEST(PlugProcessor, ConnectedOutputChannels) {
  TestPlug plug;
  EXPECT_EQ(plug.NChannelsConnected(kit::kOutput), 2);
  plug.SetChannelConnections(kit::kOutput, 1, 5, false);  // clipped to the list
  EXPECT_EQ(plug.NChannelsConnected(kit::kOutput), 1);
  EXPECT_TRUE(plug.IsChannelConnected(kit::kOutput, 0));
  EXPECT_FALSE(plug.IsChannelConnected(kit::kOutput, 1));
  EXPECT_FALSE(plug.IsChannelConnected(kit::kOutput, 7));
  plug.SetChannelConnections(kit::kOutput, 0, 2, true);
  EXPECT_EQ(plug.NChannelsConnected(kit::kOutput), 2);
  EXPECT_EQ(plug.NChannelsConnected(kit::kInput), 2);
}

// Latency is not fixed by default, and a negative latency is stored as 0.
TEST(PlugProcessor, LatencyFixedIsAWrapperSetting) {
  TestPlug plug;
  EXPECT_FALSE(plug.IsLatencyFixed());
  plug.SetLatencyFixed(true);
  EXPECT_TRUE(plug.IsLatencyFixed());
  plug.SetLatency(-5);
  EXPECT_EQ(plug.GetLatency(), 0);
}
