// Reset, latency, activation, blocks, channels, bypass, MIDI and curve slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/EQCurve.h"
#include "kit/core/IPlugThreads.h"
#include "kit/core/PresetFiles.h"
#include "tarvo_host.h"

using tarvotest::Norm;
using tarvotest::StereoBlock;
using tarvotest::TarvoHost;
using tarvotest::TestTarvo;

namespace {

double FftNorm(int index) { return index / 4.0; }

std::vector<double> LatencyReports(TarvoHost& host) {
  std::vector<double> out;
  for (const auto& e : host.host.Events("latency")) out.push_back(e.value);
  return out;
}

// Puts a recognisable node list into a slot: 10 Hz, f Hz, 20 kHz.
void FillSlot(TEQCurve& curve, int slot, float f, float gain) {
  curve.slots[slot].Empty();
  curve.slots[slot].Add(new TEQNode{FindBand(10.0f), 10.0f, 0.0f});
  curve.slots[slot].Add(new TEQNode{FindBand(f), f, gain});
  curve.slots[slot].Add(new TEQNode{FindBand(20000.0f), 20000.0f, 0.0f});
}

}  // namespace

TEST(TarvoLatency, FollowsTheFftSizeWhereTheFormatAllows) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  EXPECT_EQ(plug.GetLatency(), 8192);
  EXPECT_EQ(LatencyReports(host), std::vector<double>{8192});

  // Host automation of FFT Size 512 on the audio thread: the processor
  // changes at once, the host hears of it from the UI thread.
  host.AudioThreadSet(kParamFftSize, FftNorm(0));
  EXPECT_EQ(plug.GetLatency(), 512);
  EXPECT_EQ(plug.engine->fftSize, 512);
  EXPECT_EQ(plug.engine->hopSize, 86);
  EXPECT_EQ(LatencyReports(host).size(), 1u);
  host.Idle();
  EXPECT_EQ(LatencyReports(host), (std::vector<double>{8192, 512}));
  EXPECT_FALSE(host.host.Events("latency").back().onAudioThread);
  EXPECT_EQ(plug.curve->fftSize, 512);
  EXPECT_DOUBLE_EQ(plug.curve->binsPerHz, 512.0 / 44100.0);

  // The same value again rebuilds nothing and reports nothing.
  StereoBlock b(100);
  host.Block(b, 100);
  const int writePos = plug.engine->writePos;
  host.AudioThreadSet(kParamFftSize, FftNorm(0));
  host.AudioThreadSet(kParamWindowType, Norm(plug, kParamWindowType, 4));
  EXPECT_EQ(plug.engine->writePos, writePos);
  host.Idle();
  EXPECT_EQ(LatencyReports(host).size(), 2u);

  // From the UI thread the size changes between blocks; a reset then
  // reports nothing more.
  plug.SendParameterValueFromUI(kParamFftSize, FftNorm(2));
  EXPECT_EQ(plug.engine->fftSize, 512);
  host.Block(b, 100);
  EXPECT_EQ(plug.engine->fftSize, 2048);
  EXPECT_EQ(plug.GetLatency(), 2048);
  host.Idle();
  host.Setup(44100.0, 512);
  EXPECT_EQ(LatencyReports(host), (std::vector<double>{8192, 512, 2048}));
}

TEST(TarvoLatency, FixedLatencyFormatReports8192OnceAndPads) {
  TestTarvo plug(true);
  TarvoHost host(plug);
  host.Start();
  EXPECT_EQ(plug.GetLatency(), 8192);
  host.AudioThreadSet(kParamFftSize, FftNorm(0));
  host.Idle();
  EXPECT_EQ(plug.GetLatency(), 8192);
  EXPECT_EQ(LatencyReports(host), std::vector<double>{8192});
  EXPECT_EQ(plug.engine->fftSize, 512);
  EXPECT_EQ(plug.engine->padLength, 8192 - 512);
}

TEST(TarvoReset, NewSampleRateReconfiguresOnce) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start(44100.0);
  host.Setup(48000.0, 512);
  EXPECT_EQ(plug.sampleRate, 48000.0);
  EXPECT_EQ(plug.curve->sampleRate, 48000.0);
  EXPECT_DOUBLE_EQ(plug.curve->binsPerHz, 8192.0 / 48000.0);
  EXPECT_EQ(plug.engine->sampleRate, 48000.0);
  EXPECT_NEAR(plug.engine->meterDecay, std::exp(-2.2 / 4800.0), 1e-15);

  StereoBlock b(300);
  host.Block(b, 300);
  EXPECT_DOUBLE_EQ(plug.engine->BandGains()->binsPerHz, 8192.0 / 48000.0);
  const int writePos = plug.engine->writePos;
  host.Setup(48000.0, 512);  // the same rate: nothing changes, no report
  EXPECT_EQ(plug.engine->writePos, writePos);
  EXPECT_EQ(LatencyReports(host).size(), 1u);

  // A rate that is no rate is not taken over.
  host.Setup(std::nan(""), 512);
  host.Setup(0.0, 512);
  EXPECT_EQ(plug.sampleRate, 48000.0);
}

TEST(TarvoActivation, DeactivationSilencesMetersActivationClearsTheEngine) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  host.AudioThreadSet(kParamFftSize, FftNorm(0));  // short delay for a short test
  StereoBlock b(512);
  for (int i = 0; i < 512; ++i) b.inL[static_cast<size_t>(i)] = b.inR[static_cast<size_t>(i)] = 0.5;
  for (int k = 0; k < 4; ++k) host.Block(b, 512);
  EXPECT_GT(plug.engine->peakMeters[0].load(), 0.1);

  plug.SetActive(false);
  EXPECT_EQ(plug.engine->peakMeters[0].load(), 0.0);
  EXPECT_EQ(plug.engine->peakMeters[1].load(), 0.0);

  plug.SetActive(true);
  std::fill(b.inL.begin(), b.inL.end(), 0.0);
  std::fill(b.inR.begin(), b.inR.end(), 0.0);
  for (int k = 0; k < 3; ++k) {
    host.Block(b, 512);
    for (int i = 0; i < 512; ++i) {
      ASSERT_EQ(b.outL[static_cast<size_t>(i)], 0.0) << k << ":" << i;
      ASSERT_EQ(b.outR[static_cast<size_t>(i)], 0.0) << k << ":" << i;
    }
  }
}

TEST(TarvoBlocks, OneConnectedOutputAndBack) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  StereoBlock b(64);
  plug.SetChannelConnections(kit::kOutput, 1, 1, false);
  host.Block(b, 64);
  EXPECT_EQ(plug.channelCount, 1);
  EXPECT_EQ(plug.engine->channelCount, 1);
  plug.SetChannelConnections(kit::kOutput, 1, 1, true);
  host.Block(b, 64);
  EXPECT_EQ(plug.channelCount, 2);
  EXPECT_EQ(plug.engine->channelCount, 2);
}

TEST(TarvoBlocks, UnityCurveDelaysByTheFftSizeEvenInPlace) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  host.AudioThreadSet(kParamFftSize, FftNorm(0));  // N = 512
  host.AudioThreadSet(kParamDryWet, 0.0);          // dry only: exact delay
  host.AudioThreadSet(kParamLimiter, 0.0);
  constexpr int kFrames = 2048;
  std::vector<double> l(kFrames), r(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    l[static_cast<size_t>(i)] = std::sin(0.01 * i) * 0.5;
    r[static_cast<size_t>(i)] = -l[static_cast<size_t>(i)];
  }
  const auto inL = l, inR = r;
  double* io[] = {l.data(), r.data()};
  {
    kit::AudioThreadScope audio;
    plug.ProcessBuffers(io, io, kFrames);  // the host processes in place
  }
  for (int i = 512; i < kFrames; ++i) {
    ASSERT_NEAR(l[static_cast<size_t>(i)], inL[static_cast<size_t>(i - 512)], 1e-12) << i;
    ASSERT_NEAR(r[static_cast<size_t>(i)], inR[static_cast<size_t>(i - 512)], 1e-12) << i;
  }
}

TEST(TarvoBlocks, BypassPassThroughOrEngineBypassByFormat) {
  // The VST3 way: the kit passes the input through its latency delay.
  {
    TestTarvo plug;
    TarvoHost host(plug);
    plug.SetBypassPassThrough(true);
    host.Start();
    plug.SetBypassed(true);
    StereoBlock b(8192 + 16);
    b.inL[5] = 1.0;
    host.Block(b, 8192 + 16);
    EXPECT_EQ(b.outL[8192 + 5], 1.0);
    EXPECT_EQ(plug.engine->peakMeters[0].load(), 0.0);  // the plug-in was not called
  }
  // The VST2 way: the processor's dry branch at full level, delayed by 8192.
  {
    TestTarvo plug(true);
    TarvoHost host(plug);
    host.Start();
    host.AudioThreadSet(kParamFftSize, FftNorm(1));
    host.AudioThreadSet(kParamLimiter, 0.0);
    plug.SetBypassed(true);
    StereoBlock b(8192 + 16);
    b.inL[5] = 0.25;
    host.Block(b, 8192 + 16);
    EXPECT_NEAR(b.outL[8192 + 5], 0.25, 1e-12);
    EXPECT_GT(plug.engine->peakMeters[0].load(), 0.0);
  }
}

TEST(TarvoMidi, ControlChange16SelectsTheSlotOnTheUIThread) {
  struct Case {
    uint8_t status, data1, data2;
    int expected;  // -1: no change from the starting slot -1
  } cases[] = {
      {0xB0, 16, 0, 0},   {0xB0, 16, 15, 0},  {0xB5, 16, 16, 1},  {0xBF, 16, 127, 7},
      {0xB3, 16, 64, 4},  {0xB0, 17, 64, -1}, {0x90, 16, 64, -1}, {0xE0, 16, 64, -1},
  };
  for (const auto& c : cases) {
    TestTarvo plug;
    TarvoHost host(plug);
    host.Start();
    StereoBlock b(16);
    host.Block(b, 16, {}, {kit::IMidiMsg(0, c.status, c.data1, c.data2)});
    EXPECT_EQ(plug.curve->currentSlot, -1) << "not before the idle timer";
    host.Idle();
    EXPECT_EQ(plug.curve->currentSlot, c.expected) << int(c.status) << " " << int(c.data1) << " " << int(c.data2);
  }
}

namespace {

// The current slot and nodes as {freq, gain} pairs.
std::pair<int, std::vector<std::pair<float, float>>> SlotAndNodes(Tarvo& plug) {
  auto lock = plug.LockCurve();
  std::vector<std::pair<float, float>> nodes;
  for (int i = 0; i < plug.curve->nodes.Count(); ++i)
    nodes.emplace_back(plug.curve->nodes.Get(i)->freq, plug.curve->nodes.Get(i)->gain);
  return {plug.curve->currentSlot, nodes};
}

}  // namespace

// A slot selection by MIDI waits for the idle timer; a program change or a
// restore that comes after it must win, whichever thread runs the idle timer
// and when.
TEST(TarvoMidi, SlotSelectionNeverLandsAfterALaterRestore) {
  TestTarvo reference;
  ASSERT_TRUE(reference.RestorePreset(6));
  const auto preset6 = SlotAndNodes(reference);
  ASSERT_NE(preset6.first, 7) << "the preset must have a slot of its own for this test";
  kit::IByteChunk state6;
  ASSERT_TRUE(reference.SerializePluginState(state6));

  const struct {
    const char* name;
    std::function<void(Tarvo&)> restore;
  } cases[] = {
      {"program change", [](Tarvo& plug) { ASSERT_TRUE(plug.RestorePreset(6)); }},
      {"state restore",
       [&state6](Tarvo& plug) {
         ASSERT_GT(plug.UnserializePluginStateOrRollBack(state6, 0), 0);
         plug.OnStateRestored();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTarvo plug;
    TarvoHost host(plug);
    host.Start();
    StereoBlock b(16);
    host.Block(b, 16, {}, {kit::IMidiMsg(0, 0xB0, 16, 127)});  // slot H
    c.restore(plug);
    host.Idle();
    host.Idle();
    EXPECT_EQ(SlotAndNodes(plug), preset6);
  }

  // A restore that does not read puts the live state back, and that holds
  // the selection carried out before it.
  {
    TestTarvo plug;
    TarvoHost host(plug);
    host.Start();
    StereoBlock b(16);
    host.Block(b, 16, {}, {kit::IMidiMsg(0, 0xB0, 16, 127)});
    kit::IByteChunk broken;
    broken.Put(int32_t{5});  // five nodes announced, none there
    EXPECT_LT(plug.UnserializePluginStateOrRollBack(broken, 0), 0);
    EXPECT_EQ(plug.curve->currentSlot, 7);
    host.Idle();
    EXPECT_EQ(plug.curve->currentSlot, 7);
  }

  // A selection sent while a change runs comes after it: it waits for the
  // change to end, also when the idle timer ticks in between.
  {
    TestTarvo plug;
    TarvoHost host(plug);
    host.Start();
    StereoBlock b(16);
    {
      kit::IStateChangeScope change(plug);
      host.Block(b, 16, {}, {kit::IMidiMsg(0, 0xB0, 16, 127)});
      host.Idle();
      EXPECT_EQ(plug.curve->currentSlot, -1);
    }
    host.Idle();
    EXPECT_EQ(plug.curve->currentSlot, 7);
  }
}

TEST(TarvoSlots, SelectionSemantics) {
  TestTarvo plug;
  TarvoHost host(plug);
  FillSlot(*plug.curve, 1, 1000.0f, 6.0f);
  FillSlot(*plug.curve, 2, 2000.0f, -6.0f);

  plug.SelectCurveSlot(2);  // C
  ASSERT_EQ(plug.curve->nodes.Count(), 3);
  EXPECT_EQ(plug.curve->nodes.Get(1)->freq, 2000.0f);
  EXPECT_EQ(plug.curve->currentSlot, 2);
  EXPECT_NE(plug.curve->bandGains[FindBand(2000.0f)], 1.0);

  // The same slot again leaves an edited node list as it is.
  plug.curve->nodes.Get(1)->gain = -3.0f;
  plug.SelectCurveSlot(2);
  EXPECT_EQ(plug.curve->nodes.Get(1)->gain, -3.0f);

  // B, then C again: C's stored list comes back; the switch stored nothing.
  plug.SelectCurveSlot(1);
  EXPECT_EQ(plug.curve->nodes.Get(1)->freq, 1000.0f);
  plug.SelectCurveSlot(2);
  EXPECT_EQ(plug.curve->nodes.Get(1)->gain, -6.0f);

  // -1 deselects and keeps the nodes; a slot afterwards replaces them.
  plug.SelectCurveSlot(-1);
  EXPECT_EQ(plug.curve->currentSlot, -1);
  EXPECT_EQ(plug.curve->nodes.Get(1)->freq, 2000.0f);
  plug.SelectCurveSlot(1);
  EXPECT_EQ(plug.curve->nodes.Get(1)->freq, 1000.0f);
  // Out of range deselects, too.
  plug.SelectCurveSlot(9);
  EXPECT_EQ(plug.curve->currentSlot, -1);
  EXPECT_EQ(plug.curve->nodes.Get(1)->freq, 1000.0f);
}

TEST(TarvoSlots, SelectedCurveReachesTheAudio) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  host.AudioThreadSet(kParamFftSize, FftNorm(0));
  // Slot A silences everything: both range and nodes at the floor.
  plug.SendParameterValueFromUI(kParamRangeMin, 0.0);  // -150 dB
  plug.curve->slots[0].Empty();
  plug.curve->slots[0].Add(new TEQNode{FindBand(10.0f), 10.0f, -150.0f});
  plug.curve->slots[0].Add(new TEQNode{FindBand(20000.0f), 20000.0f, -150.0f});
  StereoBlock b(4096);
  for (int i = 0; i < 4096; ++i) b.inL[static_cast<size_t>(i)] = std::sin(0.05 * i);
  host.Block(b, 4096, {}, {kit::IMidiMsg(0, 0xB0, 16, 0)});
  host.Idle();  // slot A is selected here
  EXPECT_EQ(plug.curve->currentSlot, 0);
  host.Block(b, 4096);
  host.Block(b, 4096);
  double peak = 0.0;
  for (int i = 1024; i < 4096; ++i) peak = std::max(peak, std::fabs(b.outL[static_cast<size_t>(i)]));
  EXPECT_LT(peak, 1e-6);
}

namespace {

// A plug-in whose parameter hook lets one block run right after it, as the
// audio thread may at any moment of a restore, and keeps the band gains
// that block used.
class PeekingTarvo : public TestTarvo {
public:
  void OnParamChange(int idx) override {
    TestTarvo::OnParamChange(idx);
    if (!peeking || kit::IsAudioThread()) return;
    StereoBlock b(8);
    kit::AudioThreadScope audio;
    ProcessBuffers(b.Ins(), b.Outs(), 8);
    seen.push_back(HeardGains());
  }
  std::vector<double> HeardGains() const {
    const TBandGainTable* t = engine->BandGains();
    return t ? std::vector<double>(std::begin(t->bandGains), std::end(t->bandGains)) : std::vector<double>{};
  }
  bool peeking = false;
  std::vector<std::vector<double>> seen;
};

// A state unlike any factory preset in both range ends and its nodes.
kit::IByteChunk WideState() {
  TestTarvo src;
  src.RestorePreset(9);
  src.SendParameterValueFromUI(kParamRangeMax, Norm(src, kParamRangeMax, 30.0));
  src.SendParameterValueFromUI(kParamRangeMin, Norm(src, kParamRangeMin, -40.0));
  {
    auto lock = src.LockCurve();
    src.curve->AddNode(1000.f, 25.f);
    src.curve->AddNode(3000.f, -35.f);
  }
  kit::IByteChunk c;
  src.SerializePluginState(c);
  return c;
}

}  // namespace

TEST(TarvoRestore, TheAudioHearsTheStateBeforeOrAfterALoadNeverBetween) {
  const kit::IByteChunk wide = WideState();
  // The same state as a program file and inside a bank file (as record 3,
  // the one current on loading).
  kit::IByteChunk program, bank;
  {
    TestTarvo src;
    ASSERT_GT(src.UnserializePluginState(wide, 0), 0);
    src.OnStateRestored();
    src.RestorePreset(3);
    ASSERT_GT(src.UnserializePluginState(wide, 0), 0);
    src.ModifyCurrentPreset("Wide");
    const std::string dir = ::testing::TempDir();
    ASSERT_TRUE(kit::SaveProgramFile(src, (dir + "/wide.fxp").c_str()));
    ASSERT_TRUE(kit::SaveBankFile(src, (dir + "/wide.fxb").c_str()));
    for (auto [name, out] : {std::pair{"/wide.fxp", &program}, std::pair{"/wide.fxb", &bank}}) {
      std::FILE* f = std::fopen((dir + name).c_str(), "rb");
      ASSERT_NE(f, nullptr);
      uint8_t buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out->PutBytes(buf, static_cast<int>(n));
      std::fclose(f);
    }
  }
  const struct {
    const char* name;
    std::function<bool(PeekingTarvo&)> load;
  } loaders[] = {
      {"preset recall",
       [&](PeekingTarvo& t) {
         t.GetPresetStore().Get(5)->mChunk = wide;
         return t.RestorePreset(5);
       }},
      {"host state restore",
       [&](PeekingTarvo& t) {
         if (t.UnserializePluginStateOrRollBack(wide, 0) < 0) return false;
         t.OnStateRestored();
         return true;
       }},
      {"program file", [&](PeekingTarvo& t) { return kit::LoadProgramFileData(t, program); }},
      {"bank file", [&](PeekingTarvo& t) { return kit::LoadBankFileData(t, bank); }},
  };
  for (const auto& l : loaders) {
    SCOPED_TRACE(l.name);
    PeekingTarvo plug;
    TarvoHost host(plug);
    host.Start();
    ASSERT_TRUE(plug.RestorePreset(3));
    StereoBlock b(8);
    host.Block(b, 8);
    const std::vector<double> before = plug.HeardGains();
    plug.peeking = true;
    ASSERT_TRUE(l.load(plug));
    plug.peeking = false;
    host.Block(b, 8);
    const std::vector<double> after = plug.HeardGains();
    ASSERT_NE(before, after);
    ASSERT_FALSE(plug.seen.empty());
    for (size_t i = 0; i < plug.seen.size(); ++i)
      EXPECT_TRUE(plug.seen[i] == before || plug.seen[i] == after) << "block " << i << " heard a half-applied state";
  }
}

TEST(TarvoBlocks, GainsThatAreNotFiniteNeverReachTheAudio) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  host.AudioThreadSet(kParamFftSize, FftNorm(0));
  {
    // A node value that no reader lets in, put there directly.
    auto lock = plug.LockCurve();
    plug.curve->nodes.Get(0)->gain = std::numeric_limits<float>::quiet_NaN();
    plug.ComputeCurve();
  }
  StereoBlock b(4096);
  for (int i = 0; i < 4096; ++i) b.inL[static_cast<size_t>(i)] = b.inR[static_cast<size_t>(i)] = std::sin(0.05 * i);
  for (int n = 0; n < 3; ++n) {
    host.Block(b, 4096);
    for (int i = 0; i < 4096; ++i) {
      ASSERT_TRUE(std::isfinite(b.outL[static_cast<size_t>(i)]));
      ASSERT_TRUE(std::isfinite(b.outR[static_cast<size_t>(i)]));
    }
  }
  for (double g : plug.engine->BandGains()->bandGains) ASSERT_TRUE(std::isfinite(g));
}

// Each curve edit reaches the audio for all four curve settings as tracing
// the edited curve over the traces before it gives (bands that no node pair
// of the new curve reaches keep what they had), and the curve's own band
// gains are Compute's.
TEST(TarvoCurveHandOver, EverySettingHearsTheEditTracedOverTheTraceBefore) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  using Nodes = std::vector<std::pair<float, float>>;  // Hz, dB
  constexpr float kOutside = 1000.f;                    // the node of band -1
  Nodes dense;
  for (int i = 0; i < 3000; ++i)
    dense.emplace_back(static_cast<float>(10.0 * std::pow(2000.0, i / 2999.0)),
                       static_cast<float>(8.0 * std::sin(i * 0.004) + 0.4 * std::sin(i * 0.7)));
  const Nodes curves[] = {
      dense,
      {{10.f, 3.f}, {400.f, -9.f}, {20000.f, 2.f}},
      // A node outside the table (as only a direct edit can put there) ends
      // no straight segment: the bands from 400 Hz to 5 kHz keep their values.
      {{10.f, 0.f}, {400.f, 12.f}, {kOutside, -12.f}, {5000.f, 5.f}, {20000.f, 0.f}},
      {{10.f, -20.f}, {20000.f, 20.f}},
  };
  TBandTrace expected[2][2];
  {
    auto lock = plug.LockCurve();
    for (int log = 0; log < 2; ++log)
      for (int spline = 0; spline < 2; ++spline) plug.curve->Trace(log, spline, expected[log][spline]);
  }
  StereoBlock b(64);
  for (size_t c = 0; c < std::size(curves); ++c) {
    SCOPED_TRACE(testing::Message() << "curve " << c);
    std::vector<double> computed;
    for (const bool log : {false, true})
      for (const bool spline : {false, true}) {
        {
          auto lock = plug.LockCurve();
          plug.curve->nodes.Empty();
          for (const auto& [f, g] : curves[c])
            plug.curve->nodes.Add(new TEQNode{f == kOutside ? -1 : FindBand(f), f, g});
          plug.curve->logLevel = log;
          plug.curve->splineCurves = spline;
          // What Compute gives, from the gains before.
          TEQCurve model(plug.curve->sampleRate, plug.curve->fftSize);
          model.nodes.CopyFrom(plug.curve->nodes);
          model.logLevel = log;
          model.splineCurves = spline;
          model.rangeMaxDB = plug.curve->rangeMaxDB;
          model.rangeMinDB = plug.curve->rangeMinDB;
          model.rangeMaxAmp = plug.curve->rangeMaxAmp;
          model.rangeMinAmp = plug.curve->rangeMinAmp;
          std::copy(std::begin(plug.curve->bandGains), std::end(plug.curve->bandGains), model.bandGains);
          model.Compute();
          computed.assign(std::begin(model.bandGains), std::end(model.bandGains));
        }
        plug.ComputeCurve();
        ASSERT_TRUE(std::equal(computed.begin(), computed.end(), std::begin(plug.curve->bandGains)))
            << (log ? "dB" : "amplitude") << (spline ? " smoothed" : " straight");
      }
    {
      auto lock = plug.LockCurve();
      for (int log = 0; log < 2; ++log)
        for (int spline = 0; spline < 2; ++spline) plug.curve->Trace(log, spline, expected[log][spline]);
    }
    for (const bool log : {false, true})
      for (const bool spline : {false, true}) {
        SCOPED_TRACE(testing::Message() << (log ? "dB" : "amplitude") << (spline ? " smoothed" : " straight"));
        host.Block(b, 64, {{kParamLogLevel, log ? 1.0 : 0.0}, {kParamSplineCurves, spline ? 1.0 : 0.0}});
        const float maxDB = static_cast<float>(plug.rangeMax.load()), minDB = static_cast<float>(plug.rangeMin.load());
        const TGainRange range{minDB, maxDB, TEQCurve::AmpFromDB(minDB), TEQCurve::AmpFromDB(maxDB)};
        double want[kBandCount];
        TEQCurve::ApplyRange(expected[log][spline], range, want);
        const TBandGainTable* heard = plug.engine->BandGains();
        ASSERT_NE(heard, nullptr);
        for (int band = 0; band < kBandCount; ++band) {
          ASSERT_NE(expected[log][spline].kind[band], TBandTrace::kUntouched) << band;
          ASSERT_EQ(heard->bandGains[band], want[band]) << band;
        }
      }
  }
}
