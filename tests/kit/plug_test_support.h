/*
 * A small plug-in and a recording host that the core tests drive. TestConfig describes a 2-in,
 * 2-out plug-in with three parameters and four presets. TestPlug declares those parameters as a
 * 0-to-2 gain, a three-item enum and a bool. It appends each hook call, editor send and MIDI
 * message to public vectors that the tests read back. RecordingHost receives the host reports and
 * logs each one with whether it was made on the audio thread, so tests can tell which reports the
 * core held for the idle timer.
 */
#pragma once
// A small plug-in and a recording host for driving the kit core in tests.

#include <string>
#include <vector>

#include "kit/core/IPlugAPIBase.h"
#include "kit/core/IPlugThreads.h"

namespace kittest {

struct HostEvent {
  std::string kind;  // "inform", "begin", "end", "latency", "preset"
  int idx = -1;
  double value = 0.0;
  bool onAudioThread = false;
};

class RecordingHost : public kit::IHostCallbacks {
public:
  void InformHostOfParamChange(int idx, double v) override { Add("inform", idx, v); }
  void BeginInformHostOfParamChange(int idx) override { Add("begin", idx, 0); }
  void EndInformHostOfParamChange(int idx) override { Add("end", idx, 0); }
  void InformHostOfLatencyChange(int samples) override { Add("latency", -1, samples); }
  void InformHostOfPresetChange() override { Add("preset", -1, 0); }

  std::vector<HostEvent> events;

private:
  // onAudioThread records IsAudioThread at the moment of the call, which separates a report sent
  // at once from one delivered later by the idle tick.
  void Add(const char* kind, int idx, double v) { events.push_back({kind, idx, v, kit::IsAudioThread()}); }
};

inline kit::Config TestConfig(const char* io = "2-2") {
  kit::Config c;
  c.nParams = 3;
  c.nPresets = 4;
  c.channelIOStr = io;
  c.pluginName = "Test Plug";
  c.mfrName = "Maker";
  // Expected back as the version string "1.2.3" and as the decimal 10203.
  c.vendorVersion = 0x00010203;
  c.uniqueID = kit::MakeFourCC("Tst1");
  c.mfrID = kit::MakeFourCC("Mkr1");
  c.plugDoesChunks = true;
  c.plugHasUI = true;
  c.plugWidth = 300;
  c.plugHeight = 200;
  return c;
}

// Records every hook; its block processing writes input * gain to the output.
class TestPlug : public kit::IPlugAPIBase {
public:
  struct ParamCall {
    int idx;
    kit::EParamSource source;
    int offset;
    double value;
    bool onAudioThread;
  };
  struct UIValue {
    int idx;
    double value;
    bool normalized;
  };

  explicit TestPlug(const kit::Config& c = TestConfig()) : kit::IPlugAPIBase(c) {
    GetParam(0)->InitDouble("Gain", 1.0, 0.0, 2.0, 0.01);
    GetParam(1)->InitEnum("Mode", 0, {"A", "B", "C"});
    GetParam(2)->InitBool("Switch", false);
  }

  // Reads the source and sample offset of the change in progress, together with the value already
  // stored.
  void OnParamChange(int idx) override {
    paramCalls.push_back({idx, CurrentParamSource(), CurrentParamSampleOffset(), GetParam(idx)->Value(),
                          kit::IsAudioThread()});
  }
  void ProcessAudioBlock(double** in, double** out, int n) override {
    ++blocks;
    lastFrames = n;
    const double gain = GetParam(0)->Value();
    for (int c = 0; c < MaxNChannels(kit::kOutput); ++c) {
      for (int s = 0; s < n; ++s) {
        out[c][s] = 0.0;  // writing the output first shows whether input and output alias
        // When there are fewer inputs than outputs, the extra output channels read input channel
        // 0; under "1-2", output 1 copies input 0.
        out[c][s] = in[c < MaxNChannels(kit::kInput) ? c : 0][s] * gain;
      }
    }
  }
  // latencyToReport stays -1 unless a test sets it. A value of 0 or more is passed to SetLatency
  // on each reset.
  void OnAudioReset() override {
    ++resets;
    if (latencyToReport >= 0) SetLatency(latencyToReport);
  }
  void OnActiveChange(bool active) override { activeCalls.push_back(active); }
  void OnMidiMessage(const kit::IMidiMsg& msg) override { midi.push_back({msg, kit::IsAudioThread()}); }
  void OnIdle() override { ++idles; }
  // Logs what the core sends to the editor; normalized tells whether value is on the 0-to-1 scale.
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override {
    uiValues.push_back({idx, value, normalized});
  }
  void SendMidiMsgFromDelegate(const kit::IMidiMsg& msg) override { uiMidi.push_back(msg); }

  struct MidiCall {
    kit::IMidiMsg msg;
    bool onAudioThread;
  };

  std::vector<ParamCall> paramCalls;
  std::vector<UIValue> uiValues;
  std::vector<bool> activeCalls;
  std::vector<MidiCall> midi;
  std::vector<kit::IMidiMsg> uiMidi;
  int blocks = 0;
  int lastFrames = 0;
  int resets = 0;
  int idles = 0;
  int latencyToReport = -1;
};

}  // namespace kittest
