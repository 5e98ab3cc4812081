/*
 * Connects the host, the plug-in and its editor across threads. A call that cannot reach the
 * editor or the host from its own thread leaves its result in a ring or an atomic flag.
 * OnIdleTimer, run by the timer created in the constructor, drains these on the UI thread into the
 * editor and the host callbacks. PreProcessBlock drains the editor's MIDI rings at the start of
 * each block. Host entries that arrive on the processing thread outside a block re-enter
 * themselves under AudioThreadScope, so every later check in that call sees the audio thread.
 */
#include "kit/core/IPlugAPIBase.h"

#include "kit/core/IPlugThreads.h"

namespace kit {

IPlugAPIBase::IPlugAPIBase(const Config& config) : IPluginBase(config), IPlugProcessor(config) {
  // The lambda captures this, so the timer must not outlive the object; the destructor stops it
  // before anything else is torn down.
  mIdleTimer = Timer::Create([this](Timer&) { OnIdleTimer(); }, kIdleTimerIntervalMs);
}

IPlugAPIBase::~IPlugAPIBase() {
  // Stop the timer first: its function must not run on a half-destroyed object.
  if (mIdleTimer) mIdleTimer->Stop();
  mIdleTimer.reset();
}

// --- Wrapper side -----------------------------------------------------------------

void IPlugAPIBase::SetParameterFromHost(int paramIdx, double normalizedValue, int sampleOffset) {
  // A host's own audio thread counts as the audio thread in every entry.
  if (!IsAudioThread() && IsProcessingThread()) {
    // The scope marks the thread, so the nested call finds IsAudioThread() true and takes this
    // branch no more than once.
    AudioThreadScope audio;
    SetParameterFromHost(paramIdx, normalizedValue, sampleOffset);
    return;
  }
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  // Value() is read back after the store, so the editor gets the real value the parameter holds,
  // and SendParameterValueFromAPI is told it is not normalised.
  param->SetNormalized(normalizedValue);
  SendParameterValueFromAPI(paramIdx, param->Value(), false);
  // The sample offset reaches only the dispatcher; the editor is sent just the value.
  IEditorDelegate::OnParamChange(paramIdx, kHost, sampleOffset);
}

// This does the same as SetParameterFromHost except for the dispatcher call, and has no thread
// re-entry: on the UI thread the value goes straight to the editor.
void IPlugAPIBase::SetParameterValueWithoutHook(int paramIdx, double normalizedValue) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  SendParameterValueFromAPI(paramIdx, param->Value(), false);
}

void IPlugAPIBase::ProcessMidiMsgFromHost(const IMidiMsg& msg) {
  if (!IsAudioThread() && IsProcessingThread()) {
    AudioThreadScope audio;
    ProcessMidiMsgFromHost(msg);
    return;
  }
  // The hook runs on the calling thread before queueing, so it still runs when the ring is full or
  // another producer holds the guard.
  OnMidiMessage(msg);
  ProducerGuard guard(mMidiQueueProducer);
  if (guard.Owned()) mMidiMsgsFromProcessor.Push(msg);
}

void IPlugAPIBase::ProcessSysExFromHost(const ISysEx& msg) {
  if (!IsAudioThread() && IsProcessingThread()) {
    AudioThreadScope audio;
    ProcessSysExFromHost(msg);
    return;
  }
  OnSysexMessage(msg);
  ProducerGuard guard(mMidiQueueProducer);
  // Sysex is queued for the editor under the same guard as MIDI.
  if (guard.Owned()) mSysExDataFromProcessor.Push(SysExData(msg));
}

// --- Plug-in side -----------------------------------------------------------------

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  // The normalised value is read back after the store, so the host is told what the parameter
  // holds rather than the raw argument.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  // The plug-in's own set is dispatched as kUI, with no sample offset.
  IEditorDelegate::OnParamChange(paramIdx, kUI);
}

void IPlugAPIBase::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  // An out-of-range index is ignored on every thread.
  if (paramIdx < 0 || paramIdx >= NParams()) return;
  if (IsAudioThread()) {
    ProducerGuard guard(mHostInformProducer);
    // The idle timer hands this to the host on the UI thread; when the guard is lost or the ring
    // is full, the report is dropped.
    if (guard.Owned()) mHostInformsFromProcessor.Push({paramIdx, normalizedValue});
    return;
  }
  // With no callbacks installed, the report is dropped.
  if (mHostCallbacks) mHostCallbacks->InformHostOfParamChange(paramIdx, normalizedValue);
}

void IPlugAPIBase::BeginInformHostOfParamChange(int paramIdx) {
  // An edit gesture belongs to the UI; there is none on the audio thread.
  if (paramIdx < 0 || paramIdx >= NParams() || IsAudioThread()) return;
  if (mHostCallbacks) mHostCallbacks->BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::EndInformHostOfParamChange(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= NParams() || IsAudioThread()) return;
  if (mHostCallbacks) mHostCallbacks->EndInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::InformHostOfPresetChange() {
  if (IsAudioThread()) {
    // A flag rather than a ring: several notices before the next tick reach the host as one.
    mPresetNoticePending.store(true, std::memory_order_release);
    return;
  }
  if (mHostCallbacks) mHostCallbacks->InformHostOfPresetChange();
}

void IPlugAPIBase::SendParameterValueFromAPI(int paramIdx, double value, bool normalized) {
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  const double real = normalized ? param->FromNormalized(value) : value;
  // On the UI thread the editor is updated at once; any other thread, or a UI thread inside an
  // audio scope, goes through the ring.
  if (IsUIThread() && !IsAudioThread()) {
    SendParameterValueFromDelegate(paramIdx, real, false);
    return;
  }
  ProducerGuard guard(mParamQueueProducer);
  if (guard.Owned()) mParamChangeFromProcessor.Push({paramIdx, real});
}

void IPlugAPIBase::OnLatencyChanged(int samples) {
  if (IsAudioThread()) {
    // Only the fact of a change is kept: the idle timer reports GetLatency() as it stands then, so
    // the latest value wins and samples is not stored here.
    mLatencyReportPending.store(true, std::memory_order_release);
    return;
  }
  if (mHostCallbacks) mHostCallbacks->InformHostOfLatencyChange(samples);
}

// --- Editor side ------------------------------------------------------------------

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx) { BeginInformHostOfParamChange(paramIdx); }

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  // An edit from the editor takes the full plug-in path: store, inform the host, dispatch as kUI.
  SetParameterValue(paramIdx, normalizedValue);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx) { EndInformHostOfParamChange(paramIdx); }

void IPlugAPIBase::InformHostOfParamChangeFromUI(int paramIdx, double normalizedValue) {
  InformHostOfParamChange(paramIdx, normalizedValue);
}

bool IPlugAPIBase::PopupHostContextMenuForParam(int paramIdx, float x, float y) {
  // Short-circuits to false with no callbacks or an unknown index, without asking the host.
  return mHostCallbacks && GetParam(paramIdx) && mHostCallbacks->PopupHostContextMenuForParam(paramIdx, x, y);
}

// The UI thread is the only producer here, so no guard is needed; false means the ring was full
// and the message was dropped.
bool IPlugAPIBase::SendMidiMsgFromUI(const IMidiMsg& msg) { return mMidiMsgsFromEditor.Push(msg); }

bool IPlugAPIBase::SendSysexMsgFromUI(const ISysEx& msg) { return mSysExDataFromEditor.Push(SysExData(msg)); }

// --- Audio thread -------------------------------------------------------------------

void IPlugAPIBase::PreProcessBlock() {
  // This runs before ProcessBuffers checks nFrames or bypass, so MIDI from the editor is handled
  // even for empty or bypassed blocks.
  IMidiMsg msg;
  while (mMidiMsgsFromEditor.Pop(msg)) OnMidiMessage(msg);
  // SysExData is large: look at it in place instead of copying it out.
  while (const SysExData* data = mSysExDataFromEditor.Peek()) {
    OnSysexMessage(data->View());
    // The entry is dropped only after the hook returns, so its slot is not reused while the view
    // into it is read.
    mSysExDataFromEditor.Drop();
  }
}

// --- Idle timer ---------------------------------------------------------------------

void IPlugAPIBase::OnIdleTimer() {
  // Order per tick: parameter values, MIDI, sysex, host informs, latency, preset notice, then
  // OnIdle last, after every queue is drained.
  ParamTuple value;
  while (mParamChangeFromProcessor.Pop(value)) SendParameterValueFromDelegate(value.idx, value.value, false);

  IMidiMsg msg;
  while (mMidiMsgsFromProcessor.Pop(msg)) SendMidiMsgFromDelegate(msg);
  while (const SysExData* data = mSysExDataFromProcessor.Peek()) {
    SendSysexMsgFromDelegate(data->View());
    mSysExDataFromProcessor.Drop();
  }

  ParamTuple inform;
  while (mHostInformsFromProcessor.Pop(inform))
    if (mHostCallbacks) mHostCallbacks->InformHostOfParamChange(inform.idx, inform.value);
  // exchange reads and clears in one step, so a flag the audio thread sets after this point waits
  // for the next tick instead of being lost.
  if (mLatencyReportPending.exchange(false, std::memory_order_acq_rel) && mHostCallbacks)
    mHostCallbacks->InformHostOfLatencyChange(GetLatency());
  if (mPresetNoticePending.exchange(false, std::memory_order_acq_rel) && mHostCallbacks)
    mHostCallbacks->InformHostOfPresetChange();

  OnIdle();
}

}  // namespace kit
