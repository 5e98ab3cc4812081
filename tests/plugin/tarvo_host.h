#pragma once
// A host-like harness that drives the plug-in the way the format wrappers
// do: callbacks, initialisation, set-up, activation, blocks with parameter
// changes and MIDI on the audio thread, and the idle timer on the UI thread.

#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/core/IPlugThreads.h"
#include "plugin/Tarvo.h"

namespace tarvotest {

// Records what the plug-in tells its host; safe to call from any thread.
class RecordingHost : public kit::IHostCallbacks {
public:
  struct Event {
    std::string kind;
    int idx;
    double value;
    bool onAudioThread;
  };

  void InformHostOfParamChange(int idx, double v) override { Add("inform", idx, v); }
  void BeginInformHostOfParamChange(int idx) override { Add("begin", idx, 0.0); }
  void EndInformHostOfParamChange(int idx) override { Add("end", idx, 0.0); }
  void InformHostOfLatencyChange(int samples) override { Add("latency", -1, samples); }
  void InformHostOfPresetChange() override { Add("preset", -1, 0.0); }

  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
  }
  std::vector<Event> Events(const std::string& kind) {
    std::vector<Event> out;
    for (const auto& e : Events())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.clear();
  }

private:
  void Add(const char* kind, int idx, double v) {
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back({kind, idx, v, kit::IsAudioThread()});
  }
  std::mutex mMutex;
  std::vector<Event> mEvents;
};

// The plug-in with a stand-in editor: it can pretend that an editor is
// open, records the values and message boxes that reach the editor, and can
// make the message box fail.
class TestTarvo : public Tarvo {
public:
  using Tarvo::Tarvo;

  struct UIValue {
    int idx;
    double value;
  };
  struct Message {
    std::string text, caption;
    kit::EMsgBoxType type;
    kit::EMsgBoxIcon icon;
  };

  bool EditorIsOpen() const override { return editorOpen; }
  kit::EMsgBoxResult ShowMessageBox(const char* text, const char* caption, kit::EMsgBoxType type,
                                    kit::EMsgBoxIcon icon) override {
    messages.push_back({text, caption, type, icon});
    if (throwFromMessageBox) throw std::runtime_error("message box failed");
    return kit::kOK;
  }
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override {
    uiValues.push_back({idx, normalized ? GetParam(idx)->FromNormalized(value) : value});
  }
  // The plug-in's hook, counted (nested calls included).
  void OnParamChange(int idx) override {
    hookCalls.fetch_add(1);
    Tarvo::OnParamChange(idx);
  }

  bool editorOpen = false;
  bool throwFromMessageBox = false;
  std::vector<UIValue> uiValues;
  std::vector<Message> messages;
  std::atomic<int> hookCalls{0};
};

// Stereo buffers for one block.
struct StereoBlock {
  explicit StereoBlock(int frames)
      : inL(static_cast<size_t>(frames)), inR(static_cast<size_t>(frames)), outL(static_cast<size_t>(frames)),
        outR(static_cast<size_t>(frames)) {}
  double* in[2] = {nullptr, nullptr};
  double* out[2] = {nullptr, nullptr};
  double** Ins() {
    in[0] = inL.data();
    in[1] = inR.data();
    return in;
  }
  double** Outs() {
    out[0] = outL.data();
    out[1] = outR.data();
    return out;
  }
  std::vector<double> inL, inR, outL, outR;
};

struct ParamChange {
  int idx;
  double normalized;
};

// Drives one plug-in as a wrapper would.
class TarvoHost {
public:
  explicit TarvoHost(TestTarvo& plug) : plug(plug) {
    plug.SetHostCallbacks(&host);
    plug.OnParamReset(kit::kReset);  // the host initialises the plug-in
  }
  ~TarvoHost() { plug.SetHostCallbacks(nullptr); }

  void Setup(double sampleRate, int blockSize) {
    plug.SetSampleRate(sampleRate);
    plug.SetBlockSize(blockSize);
    plug.ResetProcessor();
  }
  void Start(double sampleRate = 44100.0, int blockSize = 512) {
    Setup(sampleRate, blockSize);
    plug.SetActive(true);
  }
  void Stop() {
    plug.SetActive(false);
    plug.ResetProcessor();
  }

  // One block on the calling thread as the audio thread: the block's
  // parameter changes first, then MIDI, then the audio.
  void Block(StereoBlock& b, int frames, const std::vector<ParamChange>& changes = {},
             const std::vector<kit::IMidiMsg>& midi = {}) {
    kit::AudioThreadScope audio;
    for (const auto& c : changes) plug.SetParameterFromHost(c.idx, c.normalized, 0);
    for (const auto& m : midi) plug.ProcessMidiMsgFromHost(m);
    plug.ProcessBuffers(b.Ins(), b.Outs(), frames);
  }
  // A parameter set on the audio thread between blocks (VST3 automation).
  void AudioThreadSet(int idx, double normalized) {
    kit::AudioThreadScope audio;
    plug.SetParameterFromHost(idx, normalized, 0);
  }
  void Idle() { plug.OnIdleTimer(); }

  TestTarvo& plug;
  RecordingHost host;
};

// Normalised value of a value in real units for a parameter.
inline double Norm(Tarvo& plug, int idx, double value) { return plug.GetParam(idx)->ToNormalized(value); }

}  // namespace tarvotest
