// The plug-in under several threads at once: an audio thread processing
// blocks, a host thread automating every parameter, and the UI thread
// editing the curve, switching slots, restoring states and running the idle
// timer. Run under ThreadSanitizer by the test script ("Threads" suites).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/EQCurve.h"
#include "kit/core/IByteChunk.h"
#include "kit/core/PresetFiles.h"
#include "tarvo_host.h"

using tarvotest::StereoBlock;
using tarvotest::TarvoHost;
using tarvotest::TestTarvo;

// --- Allocation counting: every allocation made while the calling thread is
// marked as the audio thread is counted. -------------------------------------------
namespace {

// Two steady tones into the block's inputs, going on from phase.
void FillTones(StereoBlock& b, double& phase) {
  for (size_t i = 0; i < b.inL.size(); ++i) {
    b.inL[i] = 0.4 * std::sin(phase);
    b.inR[i] = 0.4 * std::cos(phase * 1.3);
    phase += 0.031;
  }
}
std::atomic<long> gAudioThreadAllocations{0};

void* CountedAlloc(std::size_t size) {
  if (kit::IsAudioThread()) gAudioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (kit::IsAudioThread()) gAudioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (kit::IsAudioThread()) gAudioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A curve section: n nodes, slot C selected, every slot the same nodes.
kit::IByteChunk CurveChunk(std::mt19937& rng) {
  std::uniform_real_distribution<float> gain(-20.0f, 20.0f);
  kit::IByteChunk chunk;
  const float freqs[] = {10.0f, 100.0f, 1000.0f, 5000.0f, 20000.0f};
  auto putList = [&] {
    chunk.Put(static_cast<int32_t>(5));
    for (float f : freqs) {
      chunk.Put(f);
      chunk.Put(gain(rng));
    }
  };
  putList();
  chunk.Put(static_cast<int32_t>(2));
  for (int s = 0; s < 8; ++s) putList();
  return chunk;
}

}  // namespace

TEST(TarvoThreads, AutomationCurveEditsSlotsAndRestoresWhileAudioRuns) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start(48000.0, 256);
  // The counter sees an allocation on a thread marked as the audio thread.
  {
    static void* volatile sink;
    gAudioThreadAllocations = 0;
    kit::AudioThreadScope scope;
    sink = ::operator new(16);
    ::operator delete(sink);
    ASSERT_EQ(gAudioThreadAllocations.load(), 1);
  }
  gAudioThreadAllocations = 0;

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<bool> allFinite{true};

  // Audio thread: blocks of 256 with host automation of every parameter
  // (FFT size and window type included) and now and then MIDI CC16.
  std::thread audio([&] {
    StereoBlock b(256);
    double phase = 0.0;
    uint32_t n = 0;
    while (!stop.load()) {
      FillTones(b, phase);
      ++n;
      std::vector<tarvotest::ParamChange> none;
      {
        kit::AudioThreadScope scope;
        const int idx = static_cast<int>(n % kNumTarvoParams);
        plug.SetParameterFromHost(idx, static_cast<double>((n * 37u) % 101u) / 100.0, static_cast<int>(n % 256u));
        if (n % 7u == 0) plug.ProcessMidiMsgFromHost(kit::IMidiMsg(0, 0xB0, 16, static_cast<uint8_t>((n * 13u) % 128u)));
        plug.ProcessBuffers(b.Ins(), b.Outs(), 256);
      }
      for (int i = 0; i < 256; ++i)
        if (!std::isfinite(b.outL[static_cast<size_t>(i)]) || !std::isfinite(b.outR[static_cast<size_t>(i)]))
          allFinite = false;
      blocks.fetch_add(1);
    }
  });

  // Host thread: set-parameter calls on a thread of its own (as VST2 hosts do).
  std::thread automation([&] {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    while (!stop.load()) {
      for (int idx = 0; idx < kNumTarvoParams; ++idx) plug.SetParameterFromHost(idx, value(rng));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  // UI thread (this one): node edits, slot switches, state restores, idle.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> gain(-30.0f, 30.0f);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int round = 0;
  while (std::chrono::steady_clock::now() < end || blocks.load() < 50) {
    ++round;
    {
      auto lock = plug.LockCurve();
      TEQCurve& c = *plug.curve;
      if (c.nodes.Count() > 2) c.nodes.Get(1)->gain = gain(rng);
      if (round % 5 == 0 && c.nodes.Count() < 40) {
        const float f = 20.0f + static_cast<float>(round % 900) * 20.0f;
        c.nodes.Insert(1, new TEQNode{FindBand(f), f, gain(rng)});
      }
      c.Compute();
      plug.PublishBandGains();
      if (round % 4 == 0) c.StoreToSlot();
    }
    if (round % 3 == 0) plug.SelectCurveSlot(round % 9 - 1);
    if (round % 10 == 0) {
      // A state restore: the curve section, all parameters with the recall
      // source, then the restored-state work.
      const kit::IByteChunk chunk = CurveChunk(rng);
      {
        auto lock = plug.LockCurve();
        plug.curve->Unserialize(chunk, 0);
      }
      for (int idx = 0; idx < kNumTarvoParams; ++idx) plug.GetParam(idx)->SetNormalized(0.5);
      plug.OnParamReset(kit::kPresetRecall);
      {
        auto lock = plug.LockCurve();
        plug.curve->Compute();
        plug.curve->StoreToSlot();
        plug.PublishBandGains();
      }
    }
    if (round % 2 == 0) host.Idle();
    plug.uiValues.clear();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  stop = true;
  audio.join();
  automation.join();
  host.Idle();

  EXPECT_GT(blocks.load(), 50);
  EXPECT_TRUE(allFinite.load());
  EXPECT_EQ(gAudioThreadAllocations.load(), 0);
  // The range invariant held throughout and holds now.
  EXPECT_FALSE(plug.rangeMax.load() == 0.0 && plug.rangeMin.load() == 0.0);
  EXPECT_FALSE(plug.paramGuard.load());
}

TEST(TarvoThreads, UnityCurveKeepsFlowingWhileGainsAreRewrittenThousandsOfTimes) {
  // Reference run: the same signal without any rewrites.
  auto run = [](bool rewrite, std::vector<double>& outL, std::vector<double>& inL) {
    TestTarvo plug;
    TarvoHost host(plug);
    host.Start(44100.0, 128);
    host.AudioThreadSet(kParamFftSize, 0.25);  // N = 1024
    host.AudioThreadSet(kParamLimiter, 0.0);
    std::atomic<bool> stop{false};
    std::atomic<long> rewrites{0};
    std::thread ui;
    if (rewrite) {
      ui = std::thread([&] {
        // Each rewrite passes through a half-written state (as Compute does,
        // row by row) before the complete unity table is published.
        while (!stop.load() || rewrites.load() < 3000) {
          auto lock = plug.LockCurve();
          for (double& g : plug.curve->bandGains) g = 0.0;
          for (double& g : plug.curve->bandGains) g = 1.0;
          plug.PublishBandGains();
          rewrites.fetch_add(1);
        }
      });
    }
    constexpr int kBlocks = 400;
    StereoBlock b(128);
    double phase = 0.0;
    for (int k = 0; k < kBlocks; ++k) {
      for (int i = 0; i < 128; ++i) {
        b.inL[static_cast<size_t>(i)] = b.inR[static_cast<size_t>(i)] = 0.5 * std::sin(phase);
        phase += 0.02;
        inL.push_back(b.inL[static_cast<size_t>(i)]);
      }
      host.Block(b, 128);
      outL.insert(outL.end(), b.outL.begin(), b.outL.end());
      if (rewrite && k % 8 == 0) {
        // Let the rewriter run between blocks too.
        const long target = rewrites.load() + 20;
        while (rewrites.load() < target) std::this_thread::yield();
      }
    }
    stop = true;
    if (ui.joinable()) ui.join();
    if (rewrite) {
      EXPECT_GE(rewrites.load(), 3000);
    }
  };
  std::vector<double> refOut, refIn, out, in;
  run(false, refOut, refIn);
  run(true, out, in);
  ASSERT_EQ(out.size(), refOut.size());
  // Identical output: the audio thread only ever saw complete unity tables.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], refOut[i]) << i;
  // And the output is the input delayed by N at close to unity level.
  double maxErr = 0.0;
  for (size_t i = 4096; i < out.size(); ++i) maxErr = std::max(maxErr, std::fabs(out[i] - in[i - 1024]));
  EXPECT_LT(maxErr, 0.5 * 0.05);
}

// --- Automation that does not wait for the UI -----------------------------------------
namespace {

// A curve with a deep cut and a boost, so that range, level mode and spline
// changes are heard.
void ShapeCurve(TestTarvo& plug) {
  auto lock = plug.LockCurve();
  TEQCurve& c = *plug.curve;
  c.AddNode(300.0f, -40.0f);
  c.AddNode(1000.0f, 12.0f);
  c.AddNode(4000.0f, -25.0f);
  plug.PublishBandGains();
}

enum class Idle { kStopped, kBetweenBlocks, kOwnThread };

// Renders 48 blocks of 256 frames of noise through a fixed automation
// sequence of the range, level-mode and spline parameters (with two range
// changes in one block, the second one refused) and returns the output.
std::vector<double> RenderAutomation(Idle idle, bool automate, long& audioAllocations) {
  TestTarvo plug;
  TarvoHost host(plug);
  plug.SetParameterFromHost(kParamFftSize, 0.0);  // 512 points: a short latency
  ShapeCurve(plug);
  host.Start(44100.0, 256);

  const auto dB = [&](int idx, double v) { return tarvotest::Norm(plug, idx, v); };
  const std::vector<std::pair<int, std::vector<tarvotest::ParamChange>>> schedule{
      {4, {{kParamRangeMin, dB(kParamRangeMin, -10.0)}}},
      {8, {{kParamLogLevel, 0.0}}},
      {12, {{kParamSplineCurves, 1.0}}},
      {16, {{kParamRangeMax, dB(kParamRangeMax, 4.0)}}},
      {20, {{kParamRangeMin, 1.0}, {kParamRangeMax, 0.0}}},  // the maximum is refused
      {24, {{kParamLogLevel, 1.0}}},
      {28, {{kParamRangeMin, dB(kParamRangeMin, -30.0)}, {kParamRangeMax, dB(kParamRangeMax, 20.0)}}},
      {32, {{kParamSplineCurves, 0.0}}},
      {36, {{kParamRangeMax, 0.0}}},
  };

  std::atomic<bool> stop{false};
  std::thread ui;
  if (idle == Idle::kOwnThread)
    ui = std::thread([&] {
      while (!stop.load()) {
        host.Idle();
        std::this_thread::yield();
      }
    });

  std::mt19937 rng(3);
  std::uniform_real_distribution<double> noise(-0.3, 0.3);
  std::vector<double> out;
  StereoBlock b(256);
  gAudioThreadAllocations = 0;
  for (int block = 0; block < 48; ++block) {
    for (int i = 0; i < 256; ++i) {
      b.inL[static_cast<size_t>(i)] = noise(rng);
      b.inR[static_cast<size_t>(i)] = noise(rng);
    }
    std::vector<tarvotest::ParamChange> changes;
    for (const auto& [at, list] : schedule)
      if (at == block && automate) changes = list;
    host.Block(b, 256, changes);
    out.insert(out.end(), b.outL.begin(), b.outL.end());
    out.insert(out.end(), b.outR.begin(), b.outR.end());
    if (idle == Idle::kBetweenBlocks) host.Idle();
  }
  audioAllocations = gAudioThreadAllocations.load();
  stop = true;
  if (ui.joinable()) ui.join();
  return out;
}

}  // namespace

// An offline render (blocks as fast as they come) must not depend on when,
// or whether, the UI thread's idle timer runs.
TEST(TarvoThreads, AutomatedRenderIsTheSameWithTheIdleTimerRunningOrStopped) {
  long allocations = -1;
  const std::vector<double> stopped = RenderAutomation(Idle::kStopped, true, allocations);
  EXPECT_EQ(allocations, 0);
  const std::vector<double> between = RenderAutomation(Idle::kBetweenBlocks, true, allocations);
  EXPECT_EQ(allocations, 0);
  const std::vector<double> concurrent = RenderAutomation(Idle::kOwnThread, true, allocations);
  EXPECT_EQ(allocations, 0);
  const std::vector<double> plain = RenderAutomation(Idle::kStopped, false, allocations);

  ASSERT_EQ(stopped.size(), between.size());
  EXPECT_TRUE(stopped == between) << "idle ticks between the blocks changed the audio";
  EXPECT_TRUE(stopped == concurrent) << "an idle timer on its own thread changed the audio";
  // The automation is heard.
  ASSERT_EQ(stopped.size(), plain.size());
  EXPECT_FALSE(stopped == plain);
}

// The real loaders on the UI thread (preset recall, host state restore,
// program and bank files, band-list files; good and damaged ones) while the
// audio thread processes without pause: the audio never stops being finite,
// the audio thread never allocates, and refused loads change nothing.
TEST(TarvoThreads, RealLoadersRunWhileAudioRuns) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start(48000.0, 256);

  // The files and chunks the loaders read: made by another plug-in.
  const std::string dir = ::testing::TempDir();
  const std::string program = dir + "/threads.fxp", bank = dir + "/threads.fxb", bands = dir + "/threads.leb";
  const std::string badProgram = dir + "/threads-bad.fxp", badBank = dir + "/threads-bad.fxb";
  kit::IByteChunk goodState, badState;
  {
    TestTarvo src;
    ASSERT_TRUE(src.RestorePreset(9));
    src.GetParam(kParamSplineCurves)->Set(1.0);
    src.OnParamReset(kit::kHost);
    ASSERT_TRUE(kit::SaveProgramFile(src, program.c_str()));
    ASSERT_TRUE(kit::SaveBankFile(src, bank.c_str()));
    ASSERT_TRUE(src.SerializePluginState(goodState));
    badState = goodState;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(badState.GetData() + 8, &nan, 4);  // the first node's gain
    for (const auto& [from, to, keep] : {std::tuple{program, badProgram, 100}, std::tuple{bank, badBank, 2000}}) {
      std::FILE* in = std::fopen(from.c_str(), "rb");
      std::FILE* out = std::fopen(to.c_str(), "wb");
      ASSERT_TRUE(in && out);
      std::vector<char> bytes(static_cast<size_t>(keep));
      const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
      std::fwrite(bytes.data(), 1, got, out);  // cut short
      std::fclose(in);
      std::fclose(out);
    }
    std::FILE* f = std::fopen(bands.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("// Lumo Zaverarev Bands data file\n10\t3\n800\t-9\n5000\t6\n20000\t0\n", f);
    std::fclose(f);
  }
  gAudioThreadAllocations = 0;

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<bool> allFinite{true};
  std::thread audio([&] {
    StereoBlock b(256);
    double phase = 0.0;
    while (!stop.load()) {
      FillTones(b, phase);
      {
        kit::AudioThreadScope scope;
        plug.ProcessBuffers(b.Ins(), b.Outs(), 256);
      }
      for (int i = 0; i < 256; ++i)
        if (!std::isfinite(b.outL[static_cast<size_t>(i)]) || !std::isfinite(b.outR[static_cast<size_t>(i)]))
          allFinite = false;
      blocks.fetch_add(1);
    }
  });

  std::mt19937 rng(5);
  int refusedChanges = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  for (int round = 0; std::chrono::steady_clock::now() < end || blocks.load() < 50; ++round) {
    switch (round % 8) {
      case 0: plug.RestorePreset(static_cast<int>(rng() % kTarvoPresetCount)); break;
      case 1:
        if (plug.UnserializePluginStateOrRollBack(goodState, 0) > 0) plug.OnStateRestored();
        break;
      case 2: kit::LoadProgramFile(plug, program.c_str()); break;
      case 3: kit::LoadBankFile(plug, bank.c_str()); break;
      case 4: {
        auto lock = plug.LockCurve();
        if (plug.curve->LoadBands(bands.c_str())) plug.PublishBandGains();
        break;
      }
      default: {
        // A refused load of each kind: nothing may change.
        kit::IByteChunk before, after;
        plug.SerializeLiveState(before);
        const bool loaded = round % 8 == 5   ? plug.UnserializePluginStateOrRollBack(badState, 0) >= 0
                            : round % 8 == 6 ? kit::LoadProgramFile(plug, badProgram.c_str())
                                             : kit::LoadBankFile(plug, badBank.c_str());
        plug.SerializeLiveState(after);
        if (loaded || !(after == before)) ++refusedChanges;
        break;
      }
    }
    if (round % 2 == 0) host.Idle();
    plug.uiValues.clear();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  stop = true;
  audio.join();
  host.Idle();

  EXPECT_GT(blocks.load(), 50);
  EXPECT_TRUE(allFinite.load());
  EXPECT_EQ(gAudioThreadAllocations.load(), 0);
  EXPECT_EQ(refusedChanges, 0);
}
