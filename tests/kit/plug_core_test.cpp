// The plug-in core as the format wrappers drive it: configuration,
// initialisation, parameter paths, host reports, MIDI and the idle timer.
#include <gtest/gtest.h>

#include <thread>

#include "plug_test_support.h"

using kittest::RecordingHost;
using kittest::TestPlug;

// Every expectation here follows from TestConfig and the three parameters TestPlug declares. The
// version 0x00010203 is expected as "1.2.3" and as 10203, which matches 1×10000 + 2×100 + 3.
// Asking for index 3, one past the last parameter, gives a null pointer rather than a parameter.
TEST(PlugCoreConfig, IdentityAndChannelsComeFromTheRecord) {
  TestPlug plug;
  EXPECT_STREQ(plug.GetPluginName(), "Test Plug");
  EXPECT_STREQ(plug.GetMfrName(), "Maker");
  EXPECT_EQ(plug.GetPluginVersionStr(), "1.2.3");
  EXPECT_EQ(plug.GetPluginVersionDecimal(), 10203);
  EXPECT_EQ(plug.GetUniqueID(), 0x54737431);
  // Fixes the packing order of MakeFourCC, so an ID written as four characters and the same ID
  // written as a hex literal agree.
  EXPECT_EQ(kit::MakeFourCC("KPZW"), 0x4B505A57);
  EXPECT_EQ(plug.NParams(), 3);
  EXPECT_EQ(plug.NPresets(), 4);
  EXPECT_EQ(plug.MaxNChannels(kit::kInput), 2);
  EXPECT_EQ(plug.MaxNChannels(kit::kOutput), 2);
  EXPECT_EQ(plug.GetEditorWidth(), 300);
  EXPECT_EQ(plug.GetLatency(), 0);
  EXPECT_FALSE(plug.GetBypassed());
  EXPECT_EQ(plug.GetParam(3), nullptr);
}

// Each case starts in and out at -1, so the expected 0, 0 on the failing cases shows the parser
// overwrites both outputs even when it refuses. For "1-2 2-2" only the first pair is reported.
TEST(PlugCoreConfig, ChannelLayoutText) {
  struct Case {
    const char* text;
    bool ok;
    int in, out;
  } cases[] = {{"2-2", true, 2, 2}, {"1-2 2-2", true, 1, 2}, {"0-1", true, 0, 1},
               {"", false, 0, 0},   {"2", false, 0, 0},       {"a-b", false, 0, 0}, {"2-2x", false, 0, 0}};
  for (const auto& c : cases) {
    int in = -1, out = -1;
    EXPECT_EQ(kit::ParseChannelIOStr(c.text, in, out), c.ok) << c.text;
    EXPECT_EQ(in, c.in) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
}

// A reset runs OnParamChange once per parameter, indices 0, 1, 2 in turn, each with the reset
// source and a sample offset of -1.
TEST(PlugCoreParams, ResetRunsTheHookForEveryParameterInOrder) {
  TestPlug plug;
  plug.OnParamReset(kit::kReset);
  ASSERT_EQ(plug.paramCalls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plug.paramCalls[static_cast<size_t>(i)].idx, i);
    EXPECT_EQ(plug.paramCalls[static_cast<size_t>(i)].source, kit::kReset);
    EXPECT_EQ(plug.paramCalls[static_cast<size_t>(i)].offset, -1);
  }
}

// A host change made off the UI thread splits in two. The hook runs at once on the audio thread
// with the host's offset. The editor copy waits in a queue until OnIdleTimer drains it on the UI
// thread, and that same tick runs OnIdle once.
TEST(PlugCoreParams, HostChangeOnTheAudioThreadReachesTheEditorThroughTheIdleTimer) {
  TestPlug plug;
  RecordingHost host;
  plug.SetHostCallbacks(&host);
  {
    kit::AudioThreadScope audio;
    plug.SetParameterFromHost(1, 0.5, 17);  // enum of 3 items: 0.5 -> "B"
  }
  ASSERT_EQ(plug.paramCalls.size(), 1u);
  EXPECT_EQ(plug.paramCalls[0].source, kit::kHost);
  EXPECT_EQ(plug.paramCalls[0].offset, 17);
  // The normalised 0.5 on a three-item enum lands on index 1, so the hook sees the real value 1.0.
  EXPECT_DOUBLE_EQ(plug.paramCalls[0].value, 1.0);
  EXPECT_TRUE(plug.paramCalls[0].onAudioThread);
  EXPECT_TRUE(plug.uiValues.empty());  // queued, not delivered on the audio thread
  EXPECT_EQ(plug.NParamValuesQueuedForUI(), 1);
  EXPECT_TRUE(host.events.empty());    // a host change is not echoed to the host

  plug.OnIdleTimer();
  ASSERT_EQ(plug.uiValues.size(), 1u);
  EXPECT_EQ(plug.uiValues[0].idx, 1);
  EXPECT_DOUBLE_EQ(plug.uiValues[0].value, 1.0);
  // The editor is sent the real value, not the normalised one, so normalized is false.
  EXPECT_FALSE(plug.uiValues[0].normalized);
  EXPECT_EQ(plug.idles, 1);
}

// Gain has a range of 0 to 2, so the normalised 0.25 stores 0.5. No hook runs, and because the
// call is made on the constructing (UI) thread the editor gets the value straight away.
TEST(PlugCoreParams, ControllerSideSetUpdatesValueAndEditorButNotTheHook) {
  TestPlug plug;
  plug.SetParameterValueWithoutHook(0, 0.25);
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 0.5);
  EXPECT_TRUE(plug.paramCalls.empty());
  ASSERT_EQ(plug.uiValues.size(), 1u);  // on the UI thread: delivered at once
}

// A full editor gesture reaches the host as begin, inform, end in call order, and the hook runs
// once with the UI source. The value 0.7 on the bool switch is stored as 1.0.
TEST(PlugCoreParams, EditorGestureInformsTheHostAndRunsTheHookWithTheUISource) {
  TestPlug plug;
  RecordingHost host;
  plug.SetHostCallbacks(&host);
  plug.BeginInformHostOfParamChangeFromUI(2);
  plug.SendParameterValueFromUI(2, 0.7);
  plug.EndInformHostOfParamChangeFromUI(2);
  ASSERT_EQ(host.events.size(), 3u);
  EXPECT_EQ(host.events[0].kind, "begin");
  EXPECT_EQ(host.events[1].kind, "inform");
  EXPECT_DOUBLE_EQ(host.events[1].value, 1.0);  // the stored (rounded) value
  EXPECT_EQ(host.events[2].kind, "end");
  ASSERT_EQ(plug.paramCalls.size(), 1u);
  EXPECT_EQ(plug.paramCalls[0].source, kit::kUI);
  EXPECT_DOUBLE_EQ(plug.GetParam(2)->Value(), 1.0);
}

// From the audio thread, the plug-in's own set still runs the hook at once with the UI source, and
// SetLatency stores its value at once. Every host report, though, is held for the idle timer. The
// begin-gesture call is not held at all, which is why three events arrive rather than four.
TEST(PlugCoreParams, HostReportsMadeOnTheAudioThreadWaitForTheUIThread) {
  TestPlug plug;
  RecordingHost host;
  plug.SetHostCallbacks(&host);
  {
    kit::AudioThreadScope audio;
    plug.SetParameterValue(0, 0.5);  // the plug-in's own set
    plug.SetLatency(256);
    plug.InformHostOfPresetChange();
    plug.BeginInformHostOfParamChange(0);  // no gestures from the audio thread
  }
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(plug.GetLatency(), 256);
  ASSERT_EQ(plug.paramCalls.size(), 1u);
  EXPECT_EQ(plug.paramCalls[0].source, kit::kUI);

  // The first idle tick delivers the held reports on the UI thread in the order inform, latency,
  // preset, and empties the queue, so the second tick adds nothing.
  plug.OnIdleTimer();
  ASSERT_EQ(host.events.size(), 3u);
  EXPECT_EQ(host.events[0].kind, "inform");
  EXPECT_EQ(host.events[0].idx, 0);
  EXPECT_DOUBLE_EQ(host.events[0].value, 0.5);
  EXPECT_EQ(host.events[1].kind, "latency");
  EXPECT_DOUBLE_EQ(host.events[1].value, 256);
  EXPECT_EQ(host.events[2].kind, "preset");
  for (const auto& e : host.events) EXPECT_FALSE(e.onAudioThread);

  plug.OnIdleTimer();  // delivered once only
  EXPECT_EQ(host.events.size(), 3u);

  // Called from the UI thread, SetLatency sends the latency report to the host before it returns.
  plug.SetLatency(128);  // off the audio thread: reported at once
  ASSERT_EQ(host.events.size(), 4u);
  EXPECT_EQ(host.events[3].kind, "latency");
}

// The idle timer runs on a manual clock with a 20 ms interval: advancing 19 ms fires nothing and
// the 20th ms fires the tick. A normalised 1.0 on the 0-to-2 gain reaches the editor as 2.0.
TEST(PlugCoreParams, IdleTimerRunsFromTheManualClock) {
  TestPlug plug;
  {
    kit::AudioThreadScope audio;
    plug.SetParameterFromHost(0, 1.0);
  }
  ASSERT_NE(plug.GetIdleTimer(), nullptr);
  EXPECT_EQ(plug.GetIdleTimer()->IntervalMs(), 20u);
  kit::ManualTimer::AdvanceAll(19);
  EXPECT_TRUE(plug.uiValues.empty());
  kit::ManualTimer::AdvanceAll(1);
  ASSERT_EQ(plug.uiValues.size(), 1u);
  EXPECT_DOUBLE_EQ(plug.uiValues[0].value, 2.0);
}

// The editor value ring holds kParamQueueSize entries. The ten pushes past that are dropped, and
// one tick delivers exactly the capacity.
TEST(PlugCoreParams, FullParameterRingDropsTheNewestValues) {
  TestPlug plug;
  {
    kit::AudioThreadScope audio;
    for (int i = 0; i < kit::kParamQueueSize + 10; ++i) plug.SetParameterFromHost(0, (i % 100) / 100.0);
  }
  EXPECT_EQ(plug.NParamValuesQueuedForUI(), kit::kParamQueueSize);
  plug.OnIdleTimer();
  EXPECT_EQ(plug.uiValues.size(), static_cast<size_t>(kit::kParamQueueSize));
}

// Status 0xB3 is a control change on channel 3 (the low nibble), with controller 16, value 40 and
// sample offset 5. The hook runs at once and the editor copy waits for the idle tick.
TEST(PlugCoreMidi, HostMidiRunsTheHookAndReachesTheEditor) {
  TestPlug plug;
  {
    kit::AudioThreadScope audio;
    plug.ProcessMidiMsgFromHost(kit::IMidiMsg(5, 0xB3, 16, 40));
  }
  ASSERT_EQ(plug.midi.size(), 1u);
  EXPECT_EQ(plug.midi[0].msg.ControlChangeIdx(), 16);
  EXPECT_EQ(plug.midi[0].msg.Channel(), 3);
  EXPECT_TRUE(plug.uiMidi.empty());
  plug.OnIdleTimer();
  ASSERT_EQ(plug.uiMidi.size(), 1u);
  EXPECT_EQ(plug.uiMidi[0].mData2, 40);
}

// Editor MIDI is queued, and its hook runs only at the start of the next ProcessBuffers. That call
// counts as the audio thread even though it is made on the test thread. Once kMidiQueueSize more
// messages have been sent, the queue refuses the next one and SendMidiMsgFromUI returns false.
TEST(PlugCoreMidi, EditorMidiRunsAtTheStartOfTheNextBlockOnTheAudioThread) {
  TestPlug plug;
  plug.ResetProcessor();
  EXPECT_TRUE(plug.SendMidiMsgFromUI(kit::IMidiMsg(0, 0x90, 60, 100)));
  EXPECT_TRUE(plug.midi.empty());
  double in[2][8] = {}, out[2][8] = {};
  double* ins[] = {in[0], in[1]};
  double* outs[] = {out[0], out[1]};
  plug.ProcessBuffers(ins, outs, 8);
  ASSERT_EQ(plug.midi.size(), 1u);
  EXPECT_TRUE(plug.midi[0].onAudioThread);
  EXPECT_EQ(plug.midi[0].msg.StatusMsg(), kit::IMidiMsg::kNoteOn);
  for (int i = 0; i < kit::kMidiQueueSize; ++i) plug.SendMidiMsgFromUI(kit::IMidiMsg());
  EXPECT_FALSE(plug.SendMidiMsgFromUI(kit::IMidiMsg()));  // full: dropped
}

// Only the high nibble picks the kind and only the low nibble picks the channel. 0xF0 (system) and
// 0x40 (no status bit set) both give kNone, and any message other than a control change reports
// controller -1.
TEST(IMidiMsg, KindAndChannelFromTheStatusByte) {
  EXPECT_EQ(kit::IMidiMsg(0, 0xB0, 16, 0).StatusMsg(), kit::IMidiMsg::kControlChange);
  EXPECT_EQ(kit::IMidiMsg(0, 0xBF, 16, 0).Channel(), 15);
  EXPECT_EQ(kit::IMidiMsg(0, 0x9F, 16, 0).ControlChangeIdx(), -1);
  EXPECT_EQ(kit::IMidiMsg(0, 0xF0, 0, 0).StatusMsg(), kit::IMidiMsg::kNone);
  EXPECT_EQ(kit::IMidiMsg(0, 0x40, 0, 0).StatusMsg(), kit::IMidiMsg::kNone);
}

// The UI thread is the one that built the plug-in. AudioThreadScope nests: leaving the inner scope
// keeps the audio flag set, and only leaving the outer one clears it.
TEST(PlugCoreThreads, UIThreadIsTheConstructingThread) {
  TestPlug plug;
  EXPECT_TRUE(plug.IsUIThread());
  bool other = true;
  std::thread([&] { other = plug.IsUIThread(); }).join();
  EXPECT_FALSE(other);
  EXPECT_FALSE(kit::IsAudioThread());
  {
    kit::AudioThreadScope a;
    {
      kit::AudioThreadScope b;
      EXPECT_TRUE(kit::IsAudioThread());
    }
    EXPECT_TRUE(kit::IsAudioThread());
  }
  EXPECT_FALSE(kit::IsAudioThread());
}

// A thread that is neither the UI thread nor marked as an audio thread also has its values queued
// for the idle tick.
TEST(PlugCoreThreads, ValuesSetOnAnotherThreadAreQueuedForTheEditor) {
  TestPlug plug;
  std::thread hostThread([&] { plug.SetParameterFromHost(0, 0.5); });
  hostThread.join();
  EXPECT_TRUE(plug.uiValues.empty());
  plug.OnIdleTimer();
  ASSERT_EQ(plug.uiValues.size(), 1u);
}

// Restoring state sends all three values to the editor in real units, and opening the editor sends
// them again. By default the about box and the manual both report false, and the message box
// returns kNoResult.
TEST(PlugCoreState, StateRestoredSendsEveryNormalisedValueToTheEditor) {
  TestPlug plug;
  plug.OnStateRestored();
  ASSERT_EQ(plug.uiValues.size(), 3u);
  EXPECT_DOUBLE_EQ(plug.uiValues[0].value, 1.0);  // gain 1 of 0..2, sent in real units
  plug.uiValues.clear();
  plug.OnEditorOpen();
  EXPECT_EQ(plug.uiValues.size(), 3u);
  EXPECT_FALSE(plug.ShowAboutBox());
  EXPECT_FALSE(plug.ShowHelpManual());
  EXPECT_EQ(plug.ShowMessageBox("x", "y", kit::kMB_OK, kit::kMB_IconExclamation), kit::kNoResult);
}

// A thread that has run ProcessBuffers stays an audio thread for later calls made outside any
// block. So the host set and the MIDI hooks made there see onAudioThread true, and the editor
// value is queued. The test thread itself is not the processing thread.
TEST(PlugCoreThreads, CallsOnTheThreadThatProcessesCountAsAudioThreadCalls) {
  TestPlug plug;
  RecordingHost host;
  plug.SetHostCallbacks(&host);
  plug.ResetProcessor();
  std::thread audio([&] {
    double in[2][4] = {}, out[2][4] = {};
    double* ins[] = {in[0], in[1]};
    double* outs[] = {out[0], out[1]};
    plug.ProcessBuffers(ins, outs, 4);
    // A set-parameter call outside a block, on the same thread (VST2 hosts do this).
    plug.SetParameterFromHost(0, 0.5);
    plug.ProcessMidiMsgFromHost(kit::IMidiMsg(0, 0x90, 1, 1));
  });
  audio.join();
  ASSERT_EQ(plug.paramCalls.size(), 1u);
  EXPECT_TRUE(plug.paramCalls[0].onAudioThread);
  ASSERT_EQ(plug.midi.size(), 1u);
  EXPECT_TRUE(plug.midi[0].onAudioThread);
  EXPECT_FALSE(plug.IsProcessingThread());
  EXPECT_TRUE(plug.uiValues.empty());  // queued for the idle timer
  plug.OnIdleTimer();
  EXPECT_EQ(plug.uiValues.size(), 1u);
}
