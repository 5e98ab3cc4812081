/*
 * Drives IPlugVST3 around TestPlug through the Wrapped test host, covering identity and reference
 * counting, buses and parameters, block processing, bypass, silence and tail reporting, threading
 * of host notices, state streams and the preset parameter. Wrapped holds one wrapped plug-in
 * together with its component handler. Tests that process call Start first, then Process for each
 * block with an optional Changes list. State and SetState go through the component state stream.
 * StateBytes builds the byte layout that stream carries, and Without cuts bytes off its end to
 * make short streams.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <limits>

#include <cmath>
#include <random>
#include <thread>

#include "kit/core/IByteChunk.h"
#include "kit/core/Timer.h"
#include "tests/vst3/Vst3TestHost.h"

using namespace vst3test;
using kit::IPlugVST3;

namespace {

constexpr v3::ParamID kPreset = IPlugVST3::kPresetParamId;
constexpr v3::ParamID kBypass = IPlugVST3::kBypassParamId;

// The chunk is an int32 marker plus one double per parameter, followed by the wrapper's int32
// bypass word. With three parameters that is 4 + 24 + 4 = 32 bytes, and the chunk alone is 28.
std::vector<uint8_t> StateBytes(int32_t marker, std::initializer_list<double> params, int32_t bypass) {
  kit::IByteChunk c;
  c.Put(marker);
  for (double p : params) c.Put(p);
  c.Put(bypass);
  return {c.GetData(), c.GetData() + c.Size()};
}

// Drops the last n bytes; n must not exceed the size.
std::vector<uint8_t> Without(std::vector<uint8_t> v, size_t n) {
  v.resize(v.size() - n);
  return v;
}

// --- Identity, buses and parameters ---------------------------------------------------

TEST(Vst3Wrapper, InterfacesShareOneObjectAndUnknownOnesAreRefused) {
  Wrapped w;
  void* comp = nullptr;
  void* proc = nullptr;
  void* ctrl = nullptr;
  void* unk = nullptr;
  ASSERT_EQ(w.fx->queryInterface(v3::IComponent::iid.data(), &comp), v3::kResultOk);
  ASSERT_EQ(w.fx->queryInterface(v3::IAudioProcessor::iid.data(), &proc), v3::kResultOk);
  ASSERT_EQ(w.fx->queryInterface(v3::IEditController::iid.data(), &ctrl), v3::kResultOk);
  // Every interface answers for the others: it is one object.
  ASSERT_EQ(static_cast<v3::IEditController*>(ctrl)->queryInterface(v3::FUnknown::iid.data(), &unk), v3::kResultOk);
  // FUnknown asked from the controller equals the component pointer, so a single object stands
  // behind every interface.
  EXPECT_EQ(unk, comp);
  // Preset to non-null to see that a refused interface clears the out-pointer.
  void* none = &w;
  EXPECT_EQ(w.fx->queryInterface(v3::IPluginFactory::iid.data(), &none), v3::kNoInterface);
  EXPECT_EQ(none, nullptr);
  // Each successful queryInterface took a reference, so each pointer is released exactly once.
  for (void* p : {comp, proc, ctrl, unk}) static_cast<v3::FUnknown*>(p)->release();
  // The wrapper offers the host no editor view.
  EXPECT_EQ(w.Controller()->createView("editor"), nullptr);
}

TEST(Vst3Wrapper, LastReleaseDestroysThePlugin) {
  const int before = TestPlug::sLive;
  IPlugVST3* fx = IPlugVST3::Create(std::make_unique<TestPlug>());
  EXPECT_EQ(TestPlug::sLive, before + 1);
  // An extra reference keeps the plug-in alive; only the release that takes the count from one to
  // zero destroys it.
  fx->addRef();
  fx->release();
  EXPECT_EQ(TestPlug::sLive, before + 1);
  fx->release();
  EXPECT_EQ(TestPlug::sLive, before);
}

TEST(Vst3Wrapper, OneStereoInputAndOutputBusAndNoEvents) {
  Wrapped w;
  EXPECT_EQ(w.Component()->getBusCount(v3::kAudio, v3::kInput), 1);
  EXPECT_EQ(w.Component()->getBusCount(v3::kAudio, v3::kOutput), 1);
  EXPECT_EQ(w.Component()->getBusCount(v3::kEvent, v3::kInput), 0);
  v3::BusInfo info{};
  ASSERT_EQ(w.Component()->getBusInfo(v3::kAudio, v3::kOutput, 0, info), v3::kResultOk);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.busType, v3::kMain);
  EXPECT_EQ(info.flags, v3::BusInfo::kDefaultActive);
  EXPECT_NE(w.Component()->getBusInfo(v3::kAudio, v3::kOutput, 1, info), v3::kResultOk);

  v3::SpeakerArrangement arr = 0;
  ASSERT_EQ(w.fx->getBusArrangement(v3::kInput, 0, arr), v3::kResultOk);
  EXPECT_EQ(arr, v3::kStereo);
  // Only one stereo input with one stereo output is accepted. Any other arrangement, or a second
  // output bus, gets kResultFalse.
  v3::SpeakerArrangement stereo = v3::kStereo, mono = 1u << 19;
  EXPECT_EQ(w.fx->setBusArrangements(&stereo, 1, &stereo, 1), v3::kResultOk);
  EXPECT_EQ(w.fx->setBusArrangements(&mono, 1, &stereo, 1), v3::kResultFalse);
  EXPECT_EQ(w.fx->setBusArrangements(&stereo, 1, &stereo, 2), v3::kResultFalse);
  EXPECT_EQ(w.fx->canProcessSampleSize(v3::kSample32), v3::kResultOk);
  EXPECT_EQ(w.fx->canProcessSampleSize(v3::kSample64), v3::kResultOk);
  // Only the 32- and 64-bit sample sizes are accepted.
  EXPECT_EQ(w.fx->canProcessSampleSize(7), v3::kResultFalse);
}

TEST(Vst3Wrapper, PublishesThePluginParametersThenPresetAndBypass) {
  Wrapped w;
  // The plug-in's parameters keep their index as their id. The wrapper then appends Preset and
  // Bypass, with fixed ids.
  ASSERT_EQ(w.Controller()->getParameterCount(), TestPlug::kNumParams + 2);
  struct Expect {
    int index;
    v3::ParamID id;
    std::string title;
    int stepCount;
    int flags;
  };
  const int automate = v3::ParameterInfo::kCanAutomate;
  // Hidden parameters lose kCanAutomate. Preset is a program-change list whose stepCount
  // kNumPresets gives kNumPresets + 1 values, the last one past the final preset. Bypass is an
  // automatable switch with stepCount 1.
  const Expect table[] = {
      {0, 0, "Gain", 0, automate},
      {1, 1, "Latency", 2, automate | v3::ParameterInfo::kIsList},
      {2, 2, "Hidden", 1, 0},
      {3, kPreset, "Preset", TestPlug::kNumPresets, v3::ParameterInfo::kIsProgramChange | v3::ParameterInfo::kIsList},
      {4, kBypass, "Bypass", 1, automate | v3::ParameterInfo::kIsBypass},
  };
  for (const Expect& e : table) {
    v3::ParameterInfo info{};
    ASSERT_EQ(w.Controller()->getParameterInfo(e.index, info), v3::kResultOk);
    EXPECT_EQ(info.id, e.id) << e.title;
    EXPECT_EQ(v3::FieldToUtf8(info.title, 128), e.title);
    EXPECT_EQ(info.stepCount, e.stepCount) << e.title;
    EXPECT_EQ(info.flags, e.flags) << e.title;
  }
  v3::ParameterInfo info{};
  // Index 5 is one past Bypass.
  EXPECT_EQ(w.Controller()->getParameterInfo(5, info), v3::kInvalidArgument);
  w.Controller()->getParameterInfo(0, info);
  EXPECT_EQ(v3::FieldToUtf8(info.units, 128), "x");
  // Gain spans 0 .. 2, so normalized 0.5 is a plain default of 1.
  EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.5);

  v3::String128 text{};
  // Latency has three items (stepCount 2); 0.5 is item 1, shown as 64, and parsing that text gives
  // 0.5 back.
  ASSERT_EQ(w.Controller()->getParamStringByValue(1, 0.5, text), v3::kResultOk);
  EXPECT_EQ(v3::FieldToUtf8(text, 128), "64");
  v3::ParamValue v = -1;
  ASSERT_EQ(w.Controller()->getParamValueByString(1, text, v), v3::kResultOk);
  EXPECT_DOUBLE_EQ(v, 0.5);
  // Gain is linear over 0 .. 2: normalized 0.25 is plain 0.5.
  EXPECT_DOUBLE_EQ(w.Controller()->normalizedParamToPlain(0, 0.25), 0.5);
}

TEST(Vst3Wrapper, ValueByStringReadsNumbersAsTheEditorsFieldsDo) {
  // "Gain", 0 .. 2: a number beyond the range gives its end, a comma is a
  // decimal point; refused text leaves the caller's value alone.
  Wrapped w;
  struct Case {
    const char16_t* text;
    v3::tresult result;
    double normalized;
  };
  // Leading spaces and trailing text after the number are ignored. nan and inf are refused like
  // empty or blank text, even though they read as numbers.
  const Case cases[] = {
      {u"1e999", v3::kResultOk, 1.0},  {u"-1e999", v3::kResultOk, 0.0}, {u"1,5", v3::kResultOk, 0.75},
      {u"1.5", v3::kResultOk, 0.75},   {u"1,5 x", v3::kResultOk, 0.75}, {u" 0,5", v3::kResultOk, 0.25},
      {u"nan", v3::kResultFalse, -1},  {u"inf", v3::kResultFalse, -1},  {u"-inf", v3::kResultFalse, -1},
      {u"", v3::kResultFalse, -1},     {u"abc", v3::kResultFalse, -1},  {u"  ", v3::kResultFalse, -1},
  };
  for (const Case& c : cases) {
    v3::String128 text{};
    // At most 127 units are copied, so the String128 keeps a terminating zero.
    for (size_t i = 0; c.text[i] && i < 127; ++i) text[i] = c.text[i];
    // Starting at -1 lets the refused cases prove the value was left alone.
    v3::ParamValue v = -1;
    EXPECT_EQ(w.Controller()->getParamValueByString(TestPlug::kGain, text, v), c.result)
        << v3::FieldToUtf8(text, 128);
    EXPECT_DOUBLE_EQ(v, c.normalized) << v3::FieldToUtf8(text, 128);
  }
}

// --- Processing ------------------------------------------------------------------------

TEST(Vst3Wrapper, ParameterChangesApplyBeforeTheBlockLastPointWins) {
  Wrapped w;
  w.Start();
  const int n = 64;
  std::vector<float> l(n, 1.0f), r(n, -1.0f), ol(n), orr(n);
  Changes ch;
  // Two Gain points in one block: the one at offset 40 is applied before sample 0 and holds for
  // the whole block, so the output is 1 x 0.5 and -1 x 0.5 from the first sample on.
  ch.Add(0, 0, 0.1);
  ch.Add(0, 40, 0.25);  // plain 0.5
  w.Process(l, r, ol, orr, &ch, n);
  EXPECT_DOUBLE_EQ(w.plug->gainAtBlockStart, 0.5);
  EXPECT_FLOAT_EQ(ol[0], 0.5f);
  EXPECT_FLOAT_EQ(orr[n - 1], -0.5f);
  // The controller's set only shows the value: no hook, the audio keeps its gain.
  const int hooks = w.plug->paramChanges;
  w.Controller()->setParamNormalized(0, 1.0);
  EXPECT_EQ(w.plug->paramChanges, hooks);
  EXPECT_DOUBLE_EQ(w.Controller()->getParamNormalized(0), 1.0);
}

TEST(Vst3Wrapper, ThirtyTwoAndSixtyFourBitSamplesGiveTheSameResult) {
  Wrapped w32, w64;
  w32.Start(v3::kSample32);
  w64.Start(v3::kSample64);
  const int n = 300;  // longer than the prepared block: the kit splits it
  std::vector<float> l(n), r(n), ol(n), orr(n);
  std::vector<double> dl(n), dr(n), dol(n), dorr(n);
  for (int i = 0; i < n; ++i) {
    l[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.1 * i));
    r[static_cast<size_t>(i)] = static_cast<float>(std::cos(0.1 * i));
    dl[static_cast<size_t>(i)] = l[static_cast<size_t>(i)];
    dr[static_cast<size_t>(i)] = r[static_cast<size_t>(i)];
  }
  Changes ch32, ch64;
  // Normalized 0.375 is Gain 0.75, which is checked at sample 10 below.
  ch32.Add(0, 0, 0.375);
  ch64.Add(0, 0, 0.375);
  w32.Process(l, r, ol, orr, &ch32, n);
  w64.Process(dl, dr, dol, dorr, &ch64, n);
  for (int i = 0; i < n; ++i) {
    // The 32-bit path must match the 64-bit one to float precision across the whole split block.
    EXPECT_FLOAT_EQ(ol[static_cast<size_t>(i)], static_cast<float>(dol[static_cast<size_t>(i)]));
    EXPECT_FLOAT_EQ(orr[static_cast<size_t>(i)], static_cast<float>(dorr[static_cast<size_t>(i)]));
  }
  EXPECT_NEAR(dol[10], 0.75 * dl[10], 1e-12);
}

TEST(Vst3Wrapper, BypassPassesTheInputThroughTheLatencyDelayWithoutThePlugin) {
  Wrapped w;
  w.Start(v3::kSample64);
  // TestPlug starts with 200 samples of latency, so the bypass pass-through must delay by exactly
  // that.
  const int latency = static_cast<int>(w.fx->getLatencySamples());
  ASSERT_EQ(latency, 200);
  const int n = 128, blocks = 5;
  std::vector<double> in(static_cast<size_t>(n * blocks));
  // Input samples count 1, 2, 3, ..., so each output sample shows which input sample it came from.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<double>(i + 1);
  std::vector<double> out;
  const int blocksBefore = w.plug->blocks;
  for (int b = 0; b < blocks; ++b) {
    std::vector<double> l(in.begin() + b * n, in.begin() + (b + 1) * n), r = l, ol(n), orr(n);
    Changes ch;
    // Bypass goes on at the first sample of the first block and is never turned off in this loop.
    if (b == 0) ch.Add(kBypass, 0, 1.0);
    w.Process(l, r, ol, orr, &ch, n);
    out.insert(out.end(), ol.begin(), ol.end());
  }
  // While bypassed, the plug-in's process hook never runs.
  EXPECT_EQ(w.plug->blocks, blocksBefore);
  // The first 200 outputs are the delay line's zeros; after that, output i is input i - 200,
  // across block edges.
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i < 200 ? 0.0 : in[i - 200]) << i;
  EXPECT_DOUBLE_EQ(w.Controller()->getParamNormalized(kBypass), 1.0);
  // Bypass off again: the plug-in processes.
  std::vector<double> l(n, 1.0), r(n, 1.0), ol(n), orr(n);
  Changes off;
  off.Add(kBypass, 0, 0.0);
  w.Process(l, r, ol, orr, &off, n);
  // One unbypassed block runs the plug-in exactly once.
  EXPECT_EQ(w.plug->blocks, blocksBefore + 1);
}

TEST(Vst3Wrapper, SilentInputAfterThePluginsTailGivesSilentFlaggedOutput) {
  // The plug-in reports a tail of 300 samples; blocks of 128. Each step: the
  // input's flags and samples, bypass, and the output flags and the silent
  // hook calls expected.
  struct Step {
    v3::uint64 inFlags;
    double in;
    bool bypass;
    v3::uint64 outFlags;
    int silentBlocks;
  };
  // With 128-sample blocks, a block is flagged once more than 300 silent samples came in before
  // it. The first three blocks bring 384, so the fourth is the first flagged. The block with one
  // channel flagged starts the count over, and the bypassed block adds nothing to it.
  const Step steps[] = {
      {3, 0.0, false, 0, 0}, {3, 0.0, false, 0, 0}, {3, 0.0, false, 0, 0},  // 384 samples of silence taken in
      {3, 0.0, false, 3, 1}, {3, 0.0, false, 3, 2},                         // from then on: silent
      {1, 0.0, false, 0, 2},                                                // one channel flagged is no silent input
      {3, 0.0, false, 0, 2}, {3, 0.0, false, 0, 2},
      {3, 0.0, true, 0, 2},   // the kit's pass-through: the plug-in hears nothing, flags nothing
      {3, 0.0, false, 0, 2},  // 384 again only with this block
      {3, 0.0, false, 3, 3},
      {0, 0.5, false, 0, 3},  // sound
      {3, 0.0, false, 0, 3},
  };
  // The same steps run for both sample sizes, each with a fresh host.
  for (const int symbolic : {v3::kSample32, v3::kSample64}) {
    SCOPED_TRACE(symbolic);
    Wrapped w;
    w.plug->tail = 300;
    w.Start(symbolic);
    const int n = 128;
    for (size_t i = 0; i < std::size(steps); ++i) {
      const Step& st = steps[i];
      SCOPED_TRACE(i);
      Changes ch;
      ch.Add(kBypass, 0, st.bypass ? 1.0 : 0.0);
      w.inputSilenceFlags = st.inFlags;
      // Outputs start at 9, so a flagged block proves it wrote zeros rather than leaving the
      // buffers as they were.
      std::vector<double> l(n, st.in), r(n, st.in), ol(n, 9.0), orr(n, 9.0);
      std::vector<float> fl(n, static_cast<float>(st.in)), fr = fl, fol(n, 9.0f), forr(n, 9.0f);
      if (symbolic == v3::kSample64) {
        w.Process(l, r, ol, orr, &ch, n);
      } else {
        w.Process(fl, fr, fol, forr, &ch, n);
        // The 32-bit results are copied into the double buffers so one check serves both sizes.
        std::copy(fol.begin(), fol.end(), ol.begin());
        std::copy(forr.begin(), forr.end(), orr.begin());
      }
      EXPECT_EQ(w.outputSilenceFlags, st.outFlags);
      EXPECT_EQ(w.plug->silentBlocks, st.silentBlocks);
      if (st.outFlags) {
        EXPECT_TRUE(std::all_of(ol.begin(), ol.end(), [](double v) { return v == 0.0; }) &&
                    std::all_of(orr.begin(), orr.end(), [](double v) { return v == 0.0; }));
      }
    }
    // A new activation starts the count again.
    w.fx->setActive(0);
    // Deactivating and reactivating resets the silence count, so a single silent block right
    // afterwards is not flagged.
    w.fx->setActive(1);
    w.inputSilenceFlags = 3;
    std::vector<double> l(n), r(n), ol(n), orr(n);
    w.Process(l, r, ol, orr, nullptr, n);
    EXPECT_EQ(w.outputSilenceFlags, 0u);
  }

  // A plug-in that reports no tail is never skipped.
  Wrapped w;
  w.Start(v3::kSample64);
  w.inputSilenceFlags = 3;
  for (int b = 0; b < 20; ++b) {
    std::vector<double> l(512), r(512), ol(512), orr(512);
    w.Process(l, r, ol, orr, nullptr, 512);
    EXPECT_EQ(w.outputSilenceFlags, 0u);
  }
  // Twenty silent blocks of 512 samples, far past any count, never reach the silent hook.
  EXPECT_EQ(w.plug->silentBlocks, 0);
}

TEST(Vst3Wrapper, TailIsThePluginsTailWithTheLatencyIncludedBypassedOrNot) {
  // The plug-in's tail counts from the input's end and includes the
  // latency; one that cannot say (-1) or reports less still delays by the
  // latency, and so does the kit's bypass pass-through.
  struct Case {
    int tail, latencyItem;
    v3::uint32 reported;
  };
  // The reported tail is the larger of the plug-in's tail and the latency, with -1 counting as
  // none. Latency item 0 is 0 samples, item 1 is 64 and item 2 is 200; for example, tail 100 with
  // item 2 reports 200.
  for (const Case c : {Case{-1, 0, 0}, Case{-1, 2, 200}, Case{300, 0, 300}, Case{300, 2, 300}, Case{100, 2, 200},
                       Case{16384, 1, 16384}}) {
    SCOPED_TRACE(testing::Message() << "tail " << c.tail << ", latency item " << c.latencyItem);
    Wrapped w;
    w.plug->tail = c.tail;
    w.plug->GetParam(TestPlug::kLatency)->Set(c.latencyItem);
    w.Start();
    EXPECT_EQ(w.fx->getTailSamples(), c.reported);
    Changes bypass;
    bypass.Add(kBypass, 0, 1.0);
    std::vector<float> l(64), r(64), ol(64), orr(64);
    // The same figure must hold while the kit's bypass is on.
    w.Process(l, r, ol, orr, &bypass, 64);
    ASSERT_TRUE(w.plug->GetBypassed());
    EXPECT_EQ(w.fx->getTailSamples(), c.reported);
  }
}

TEST(Vst3Wrapper, HugeMaximumBlockSizesAreHeldToTheLimit) {
  for (const int32_t block : {1 << 30, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(block);
    Wrapped w;
    // The host offers a maximum block far beyond kit::kMaxBlockSize; setupProcessing must accept
    // it without throwing and cap the plug-in's block size at the limit.
    v3::ProcessSetup setup{v3::kRealtime, v3::kSample64, block, 48000.0};
    v3::tresult result = v3::kInternalError;
    EXPECT_NO_THROW(result = w.fx->setupProcessing(setup));
    EXPECT_EQ(result, v3::kResultOk);
    EXPECT_EQ(w.plug->GetBlockSize(), kit::kMaxBlockSize);
    w.fx->setActive(1);
    // A block longer than the limit is processed, in pieces.
    const int n = kit::kMaxBlockSize + 100;
    std::vector<double> l(n, 0.5), r(n, 0.5), ol(n), orr(n);
    const int blocksBefore = w.plug->blocks;
    EXPECT_EQ(w.Process(l, r, ol, orr, nullptr, n), v3::kResultOk);
    EXPECT_GT(w.plug->blocks, blocksBefore);
  }
}

TEST(Vst3WrapperThreads, LatencyChangeOnTheAudioThreadReachesTheHostOnTheUIThread) {
  Wrapped w;
  w.Start();
  // Advancing the timers and clearing the log leaves only restarts caused by the change below.
  kit::ManualTimer::AdvanceAll(40);
  w.handler.restarts.clear();
  ASSERT_EQ(w.fx->getLatencySamples(), 200u);

  std::thread audio([&] {
    std::vector<float> l(32), r(32), ol(32), orr(32);
    Changes ch;
    ch.Add(TestPlug::kLatency, 0, 0.5);  // item 1: 64 samples
    w.Process(l, r, ol, orr, &ch, 32);
  });
  audio.join();
  EXPECT_EQ(w.fx->getLatencySamples(), 64u);
  EXPECT_TRUE(w.handler.restarts.empty());  // not from the audio thread

  kit::ManualTimer::AdvanceAll(20);  // the idle timer, on this (UI) thread
  ASSERT_EQ(w.handler.restarts.size(), 1u);
  EXPECT_EQ(w.handler.restarts[0].flags, v3::kLatencyChanged);
  // The restart comes on the thread that advanced the timer, not on the audio thread.
  EXPECT_EQ(w.handler.restarts[0].thread, std::this_thread::get_id());
}

TEST(Vst3Wrapper, PluginEditsReachTheComponentHandler) {
  Wrapped w;
  // A begin/perform/end gesture from the plug-in's UI reaches the handler in order, with the value
  // as sent.
  w.plug->BeginInformHostOfParamChangeFromUI(0);
  w.plug->SendParameterValueFromUI(0, 0.75);
  w.plug->EndInformHostOfParamChangeFromUI(0);
  ASSERT_EQ(w.handler.log.size(), 3u);
  EXPECT_EQ(w.handler.log[0], "begin 0");
  EXPECT_EQ(w.handler.log[1], "perform 0 0.750000");
  EXPECT_EQ(w.handler.log[2], "end 0");
}

TEST(Vst3Wrapper, EditNoticeIsAPerformEditAloneThatChangesNothing) {
  Wrapped w;
  const double before = w.plug->GetParam(TestPlug::kNoAuto)->Value();
  const int hooks = w.plug->paramChanges;
  // This call only tells the host: one performEdit with no begin or end, while the parameter's
  // value and the change hook stay untouched.
  w.plug->InformHostOfParamChangeFromUI(TestPlug::kNoAuto, 0.0);
  EXPECT_EQ(w.handler.log, (std::vector<std::string>{"perform 2 0.000000"}));
  EXPECT_EQ(w.plug->GetParam(TestPlug::kNoAuto)->Value(), before);
  EXPECT_EQ(w.plug->paramChanges, hooks);
}

// --- State -----------------------------------------------------------------------------

TEST(Vst3WrapperState, GetStateWritesTheChunkThenTheBypassWord) {
  Wrapped w;
  // Default state: marker 7, parameter values 1, 2, 0 and bypass word 0. Turning bypass on changes
  // only the last word.
  EXPECT_EQ(w.State(), StateBytes(7, {1.0, 2.0, 0.0}, 0));
  w.plug->SetBypassed(true);
  EXPECT_EQ(w.State(), StateBytes(7, {1.0, 2.0, 0.0}, 1));
}

TEST(Vst3WrapperState, SetStateCasesFollowTheStreamAndTheWord) {
  // full carries bypass word 1, and each case starts with Bypass at 1.0, so the cases that clear
  // it show.
  const std::vector<uint8_t> full = StateBytes(42, {0.5, 1.0, 1.0}, 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Stream::Failure failure;
    v3::tresult result;
    int32_t marker;       // marker after the call: the chunk applied or not
    int restoredCalls;    // state-restored hook runs
    double bypassParam;   // "Bypass" after the call (it starts at 1.0)
  };
  // A stream that ends exactly where the word would start turns bypass off, half a word leaves it
  // unchanged, and words outside 0 .. 1 go to the nearest end. Only an unreadable chunk or a
  // stream reporting an error refuses the call.
  const Case cases[] = {
      {"whole stream", full, Stream::Failure::kNone, v3::kResultOk, 42, 1, 1.0},
      {"word missing, stream just ends", Without(full, 4), Stream::Failure::kNone, v3::kResultOk, 42, 1, 0.0},
      // A refused restore is refused whole: the chunk read before the word is taken back.
      {"word missing, stream reports an error", Without(full, 4), Stream::Failure::kEmptyReads, v3::kResultFalse, 7, 0, 1.0},
      {"half a word", Without(full, 2), Stream::Failure::kNone, v3::kResultOk, 42, 1, 1.0},
      {"word 5 is clamped", StateBytes(42, {0.5, 1.0, 1.0}, 5), Stream::Failure::kNone, v3::kResultOk, 42, 1, 1.0},
      {"word -3 is clamped", StateBytes(42, {0.5, 1.0, 1.0}, -3), Stream::Failure::kNone, v3::kResultOk, 42, 1, 0.0},
      {"chunk does not read", {1, 2}, Stream::Failure::kNone, v3::kResultFalse, 7, 0, 1.0},
      {"empty stream", {}, Stream::Failure::kNone, v3::kResultFalse, 7, 0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wrapped w;
    w.Controller()->setParamNormalized(kBypass, 1.0);
    // Each case uses a fresh Wrapped, whose marker starts at 7 and whose restored count starts at
    // 0.
    Stream s(c.bytes, c.failure);
    EXPECT_EQ(w.SetState(s), c.result);
    EXPECT_EQ(w.plug->marker, c.marker);
    EXPECT_EQ(w.plug->restored, c.restoredCalls);
    EXPECT_DOUBLE_EQ(w.Controller()->getParamNormalized(kBypass), c.bypassParam);
  }
}

TEST(Vst3WrapperState, ARefusedChunkLeavesTheLiveStateAsItWas) {
  // Another state, cut inside its chunk: inside the marker, right after it
  // (the reader has taken the marker), inside the first value, after it, and
  // one byte short of the whole chunk.
  const std::vector<uint8_t> other = StateBytes(42, {0.25, 0.0, 1.0}, 1);
  // With a 4-byte marker and 8-byte doubles, byte 4 ends the marker, byte 12 ends the first value,
  // and the chunk is 28 bytes, so 27 is one short.
  for (const size_t keep : {2u, 4u, 9u, 12u, 27u}) {
    SCOPED_TRACE("chunk cut to " + std::to_string(keep) + " bytes");
    Wrapped w;
    // The live state is moved away from its defaults, so any partial apply would show up in
    // State().
    w.plug->marker = 5;
    w.plug->GetParam(TestPlug::kGain)->Set(1.5);
    w.plug->GetParam(TestPlug::kLatency)->Set(1);
    const std::vector<uint8_t> before = w.State();
    // No failure mode is set: the stream simply ends early.
    Stream s(std::vector<uint8_t>(other.begin(), other.begin() + static_cast<long>(keep)));
    EXPECT_EQ(w.SetState(s), v3::kResultFalse);
    EXPECT_EQ(w.State(), before);
    EXPECT_EQ(w.plug->restored, 0);
  }
}

TEST(Vst3WrapperState, RestoredStateRoundTripsAndSetsProcessingBypass) {
  Wrapped a, b;
  a.Controller()->setParamNormalized(kPreset, 2.0 / TestPlug::kNumPresets);  // "Double"
  a.plug->SetBypassed(true);
  // b must take both the preset's Gain and the bypass from a's stream alone.
  Stream s(a.State());
  ASSERT_EQ(b.SetState(s), v3::kResultOk);
  // Round trip: b writes back exactly the bytes it read.
  EXPECT_EQ(b.State(), a.State());
  EXPECT_TRUE(b.plug->GetBypassed());
  EXPECT_DOUBLE_EQ(b.plug->GetParam(TestPlug::kGain)->Value(), 2.0);
}

TEST(Vst3WrapperState, ShortReadErrorsCountOnlyForWaveLab) {
  const std::vector<uint8_t> full = StateBytes(42, {0.5, 1.0, 1.0}, 0);
  for (const char* host : {"WaveLab Pro 12", "Other Host"}) {
    SCOPED_TRACE(host);
    Wrapped w(host);
    // Short reads deliver fewer bytes than asked. SetState still succeeds, applying marker 42,
    // only when HostIsWaveLab is true; otherwise it is refused and the marker keeps its default 7.
    Stream s(full, Stream::Failure::kShortReads);
    const bool wavelab = std::string(host).find("WaveLab") == 0;
    EXPECT_EQ(w.fx->HostIsWaveLab(), wavelab);
    EXPECT_EQ(w.SetState(s), wavelab ? v3::kResultOk : v3::kResultFalse);
    EXPECT_EQ(w.plug->marker, wavelab ? 42 : 7);
  }
}

TEST(Vst3WrapperState, ControllerStateCallsDoNothing) {
  Wrapped w;
  const std::vector<uint8_t> before = w.State();
  Stream other(StateBytes(99, {0.0, 0.0, 0.0}, 1));
  // The controller side ignores state: both setters succeed without applying anything, and
  // getState writes no bytes.
  EXPECT_EQ(w.Controller()->setComponentState(&other), v3::kResultOk);
  EXPECT_EQ(w.Controller()->setState(&other), v3::kResultOk);
  Stream out;
  EXPECT_EQ(w.Controller()->getState(&out), v3::kResultOk);
  EXPECT_TRUE(out.bytes.empty());
  EXPECT_EQ(w.State(), before);
  EXPECT_EQ(w.plug->restored, 0);
}

TEST(Vst3WrapperState, GarbageStreamsNeverBreakThePlugin) {
  Wrapped w;
  w.Start();
  // A fixed seed gives the same 500 streams on every run. Odd passes are random bytes up to 199
  // long, even passes cut the good state at a random length from 0 to its full size, and each pass
  // uses one of three stream failure modes.
  std::mt19937 rng(12345);
  const std::vector<uint8_t> good = StateBytes(3, {0.25, 1.0, 0.0}, 1);
  for (int i = 0; i < 500; ++i) {
    std::vector<uint8_t> g;
    if (i % 2) {
      g.resize(rng() % 200);
      for (auto& b : g) b = static_cast<uint8_t>(rng());
    } else {
      g.assign(good.begin(), good.begin() + static_cast<long>(rng() % (good.size() + 1)));
    }
    Stream s(g, static_cast<Stream::Failure>(rng() % 3));
    w.SetState(s);
  }
  std::vector<float> l(16, 1.0f), r(16, 1.0f), ol(16), orr(16);
  Changes none;
  // After all that, the plug-in still processes, and still takes a good state byte for byte.
  EXPECT_EQ(w.Process(l, r, ol, orr, &none, 16), v3::kResultOk);
  Stream s(good);
  EXPECT_EQ(w.SetState(s), v3::kResultOk);
  EXPECT_EQ(w.State(), good);
}

// --- The "Preset" parameter ------------------------------------------------------------

TEST(Vst3WrapperPresets, PresetValueMapsToTheIndex) {
  struct Case {
    double value;
    int index;
  };
  // With 22 presets the value times 22 is rounded down (0.9999 gives 21.998, so 21), and negative
  // values give 0. 1.0 gives 22, one past the last preset, and NaN gives -1.
  const Case cases[] = {
      {0.0, 0},         {1.0 / 22, 1},    {15.0 / 22, 15}, {21.0 / 22, 21}, {1.0, 22},
      {0.9999, 21},     {0.5 / 22, 0},    {-0.01, 0},      {std::nan(""), -1},
  };
  // The second check requires every k / n, for three preset counts and including k = n, to come
  // back as k.
  for (const Case& c : cases) EXPECT_EQ(IPlugVST3::PresetIndexFromNormalized(c.value, 22), c.index) << c.value;
  // Every index / count comes back as that index.
  for (int n : {3, 22, 128})
    for (int k = 0; k <= n; ++k) EXPECT_EQ(IPlugVST3::PresetIndexFromNormalized(static_cast<double>(k) / n, n), k);
}

TEST(Vst3WrapperPresets, SettingPresetRestoresItAndOnePastTheLastChangesNothing) {
  Wrapped w;
  const double n = TestPlug::kNumPresets;
  v3::String128 text{};
  // 1/n is preset index 1, named "Half"; 1.0 is one past the last and has an empty name.
  w.Controller()->getParamStringByValue(kPreset, 1 / n, text);
  EXPECT_EQ(v3::FieldToUtf8(text, 128), "Half");
  w.Controller()->getParamStringByValue(kPreset, 1.0, text);
  EXPECT_EQ(v3::FieldToUtf8(text, 128), "");

  EXPECT_EQ(w.Controller()->setParamNormalized(kPreset, 1 / n), v3::kResultOk);
  // Choosing the preset loads it, so Gain becomes 0.5.
  EXPECT_DOUBLE_EQ(w.plug->GetParam(TestPlug::kGain)->Value(), 0.5);
  EXPECT_DOUBLE_EQ(w.Controller()->getParamNormalized(kPreset), 1 / n);
  const std::vector<uint8_t> state = w.State();
  // One past the last preset is accepted but loads nothing: the state bytes and the current preset
  // index stay as they were.
  w.Controller()->setParamNormalized(kPreset, 1.0);
  EXPECT_EQ(w.State(), state);
  EXPECT_EQ(w.plug->GetCurrentPresetIdx(), 1);
  // The preset value travels in no state stream and is not a processing change.
  Changes ch;
  ch.Add(kPreset, 0, 3 / n);
  std::vector<float> l(8), r(8), ol(8), orr(8);
  w.Start();
  w.Process(l, r, ol, orr, &ch, 8);
  // A preset point in the processing changes list is not applied.
  EXPECT_EQ(w.plug->GetCurrentPresetIdx(), 1);
}

}  // namespace
