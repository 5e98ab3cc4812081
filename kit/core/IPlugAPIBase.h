#pragma once
// The base class of a plug-in: the API side (IPluginBase, with the editor
// delegate beneath it) joined with the processor part (IPlugProcessor), the
// rings between the audio thread and the UI thread, the idle timer, and the
// calls a format wrapper drives it with.
//
// A format wrapper (VST3, VST2) owns one plug-in object derived from this
// class, installs its IHostCallbacks and drives it:
//
//   plug->SetHostCallbacks(&callbacks);                  // once, UI thread
//   plug->OnParamReset(kReset);                          // initialise / open
//   plug->SetSampleRate(sr); plug->SetBlockSize(bs);     // set-up thread
//   plug->ResetProcessor();                              // -> OnAudioReset
//   plug->SetActive(true);                               // -> OnActiveChange
//   // audio thread, per block:
//   { kit::AudioThreadScope audio;                       // marks the thread
//     plug->SetParameterFromHost(idx, normalized, offset);  // per changed parameter
//     plug->ProcessMidiMsgFromHost(msg);                 // per MIDI event
//     plug->ProcessBuffers(inputs, outputs, nFrames); }
//   plug->SetActive(false); plug->ResetProcessor();      // processing stops
//   delete plug;                                         // UI thread
//
// Threads and the rings (all single-producer, single-consumer, fixed size,
// lock-free):
// - parameter values, audio (or other non-UI) thread -> UI: 512 entries,
//   delivered by the idle timer to the editor's controls;
// - MIDI 32 and system-exclusive 4, host's event thread -> UI, and the same
//   UI -> audio thread (run at the start of the next block);
// - host reports made on the audio thread (parameter change informs, latency
//   change, program-changed notice) wait for the idle timer and reach the
//   host callbacks on the UI thread.
// When a ring is full the newest entry is dropped; nothing on the audio
// thread ever waits.

#include <atomic>
#include <memory>

#include "kit/core/IHostCallbacks.h"
#include "kit/core/IPlugProcessor.h"
#include "kit/core/IPlugQueue.h"
#include "kit/core/IPluginBase.h"
#include "kit/core/Timer.h"

namespace kit {

class IPlugAPIBase : public IPluginBase, public IPlugProcessor {
public:
  explicit IPlugAPIBase(const Config& config);
  ~IPlugAPIBase() override;

  // --- Wrapper side ---------------------------------------------------------------
  // The host callbacks (owned by the wrapper; null drops every report).
  void SetHostCallbacks(IHostCallbacks* callbacks) { mHostCallbacks = callbacks; }
  IHostCallbacks* GetHostCallbacks() const { return mHostCallbacks; }

  // A host sets a parameter (automation or a set-parameter call), on any
  // thread: stores the value (rounded and clamped), sends it towards the
  // editor and runs the dispatcher with kHost.
  void SetParameterFromHost(int paramIdx, double normalizedValue, int sampleOffset = -1);
  // A host shows a value without changing the plug-in (VST3 controller
  // set): stores it and sends it towards the editor; no hook runs.
  void SetParameterValueWithoutHook(int paramIdx, double normalizedValue);

  // A MIDI event from the host, on the host's event thread: runs the
  // plug-in's MIDI hook and queues the message for the editor.
  void ProcessMidiMsgFromHost(const IMidiMsg& msg);
  void ProcessSysExFromHost(const ISysEx& msg);

  // --- Plug-in side -----------------------------------------------------------------
  // The plug-in sets one of its parameters (normalised value): the kit
  // stores it, informs the host and runs the dispatcher as an edit from the
  // editor (kUI), on the calling thread.
  void SetParameterValue(int paramIdx, double normalizedValue);
  // Reports a parameter value to the host without storing it or running the
  // hook (e.g. the host edit notice of a non-automatable parameter).
  void InformHostOfParamChange(int paramIdx, double normalizedValue);
  void BeginInformHostOfParamChange(int paramIdx);
  void EndInformHostOfParamChange(int paramIdx);
  void InformHostOfPresetChange() override;
  void SendParameterValueFromAPI(int paramIdx, double value, bool normalized) override;

  // --- Editor side (UI thread) --------------------------------------------------------
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;
  void InformHostOfParamChangeFromUI(int paramIdx, double normalizedValue) override;
  bool PopupHostContextMenuForParam(int paramIdx, float x, float y) override;
  bool SendMidiMsgFromUI(const IMidiMsg& msg) override;
  bool SendSysexMsgFromUI(const ISysEx& msg) override;

  // --- Idle timer (UI thread) ------------------------------------------------------------
  // Every kIdleTimerIntervalMs: delivers queued parameter values, MIDI and
  // system-exclusive messages to the editor, passes deferred reports to the
  // host, then runs OnIdle. Tests may call it directly or advance the
  // manual timers.
  void OnIdleTimer();
  Timer* GetIdleTimer() const { return mIdleTimer.get(); }

  // Entries waiting in the rings (snapshots, for wrappers and tests).
  int NParamValuesQueuedForUI() const { return mParamChangeFromProcessor.ElementsAvailable(); }
  int NMidiMsgsQueuedForUI() const { return mMidiMsgsFromProcessor.ElementsAvailable(); }

protected:
  void OnLatencyChanged(int samples) override;
  void PreProcessBlock() override;

private:
  // Single-producer guard for rings that a host might feed from two
  // non-UI threads (the audio thread and a VST2 parameter thread): the
  // loser of a collision drops its entry instead of waiting.
  class ProducerGuard {
  public:
    explicit ProducerGuard(std::atomic_flag& flag) : mFlag(flag), mOwned(!flag.test_and_set(std::memory_order_acquire)) {}
    ~ProducerGuard() {
      if (mOwned) mFlag.clear(std::memory_order_release);
    }
    bool Owned() const { return mOwned; }

  private:
    std::atomic_flag& mFlag;
    bool mOwned;
  };

  IHostCallbacks* mHostCallbacks = nullptr;

  IPlugQueue<ParamTuple> mParamChangeFromProcessor{kParamQueueSize};
  IPlugQueue<IMidiMsg> mMidiMsgsFromProcessor{kMidiQueueSize};
  IPlugQueue<SysExData> mSysExDataFromProcessor{kSysExQueueSize};
  IPlugQueue<IMidiMsg> mMidiMsgsFromEditor{kMidiQueueSize};
  IPlugQueue<SysExData> mSysExDataFromEditor{kSysExQueueSize};
  IPlugQueue<ParamTuple> mHostInformsFromProcessor{kHostInformQueueSize};
  std::atomic_flag mParamQueueProducer = ATOMIC_FLAG_INIT;
  std::atomic_flag mMidiQueueProducer = ATOMIC_FLAG_INIT;
  std::atomic_flag mHostInformProducer = ATOMIC_FLAG_INIT;
  std::atomic<bool> mLatencyReportPending{false};
  std::atomic<bool> mPresetNoticePending{false};

  std::unique_ptr<Timer> mIdleTimer;
};

}  // namespace kit
