/*
 * Adapts a plug-in object to the VST2 host interface. The constructor fills an AEffect record
 * whose static callbacks find this wrapper again through the record's object field (FromEffect)
 * and forward into the owned plug-in. Dispatch routes host opcodes to helpers for presets,
 * parameter text, chunks, MIDI events, channel layouts and the editor. Reports from the plug-in go
 * back out through CallHost. The accumulating process call runs the plug-in into scratch buffers,
 * at most mAccumFrames at a time, and adds the result to the host's outputs. The host's close
 * opcode deletes the wrapper, and the destructor disconnects the plug-in from it first.
 */
#include "kit/vst2/IPlugVST2.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "kit/core/IPluginBase.h"
#include "kit/core/IPresets.h"
#include "kit/core/TextUTF8.h"

namespace kit {

using namespace vst2;

namespace {

// Copies text into a host buffer of maxLen bytes (terminator included), cut
// without leaving part of a UTF-8 character.
void CopyString(void* dst, const char* src, int maxLen) {
  // A maxLen of 0 or less writes nothing, not even a terminator.
  if (maxLen > 0) CopyUTF8(static_cast<char*>(dst), static_cast<size_t>(maxLen), src);
}

// A null record or a record whose object was cleared both give nullptr, so every callback below
// becomes a no-op instead of touching a dead wrapper.
IPlugVST2* FromEffect(AEffect* effect) { return effect ? static_cast<IPlugVST2*>(effect->object) : nullptr; }

// Builds a default layout from a channel count alone. For example, 6 channels give a user-defined
// type with speakers L, R, M, M, M, M, and 1 channel gives Mono with a single M. Records are only
// filled for the first 8 channels.
void InitArrangement(VstSpeakerArrangement& arr, int nChannels) {
  arr = {};
  arr.numChannels = nChannels;
  switch (nChannels) {
    case 0: arr.type = kSpeakerArrEmpty; break;
    case 1: arr.type = kSpeakerArrMono; break;
    case 2: arr.type = kSpeakerArrStereo; break;
    default: arr.type = kSpeakerArrUserDefined; break;
  }
  for (int i = 0; i < nChannels && i < 8; ++i) {
    VstSpeakerProperties& sp = arr.speakers[i];
    sp.type = nChannels == 1 ? kSpeakerM : (i == 0 ? kSpeakerL : (i == 1 ? kSpeakerR : kSpeakerM));
  }
}

// The value argument of a dispatcher call as an int, or nullopt-like false
// when it does not fit (a 64-bit value must not wrap into a valid index).
bool ToInt(intptr_t value, int& out) {
  // For example, a 64-bit value of 2^32 + 3 is refused here rather than truncated to preset index
  // 3.
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

IPlugVST2::IPlugVST2(std::unique_ptr<IPlugAPIBase> plug, HostCallback hostCallback)
    : mPlug(std::move(plug)), mHostCallback(hostCallback) {
  IPlugAPIBase& p = *mPlug;
  // From here on, plug-in reports (automation, latency, resize) reach the host through this
  // wrapper's Inform and EditorResize methods.
  p.SetHostCallbacks(this);
  p.SetAPI(kAPIVST2);
  p.SetLatencyFixed(true);

  const int nIn = p.MaxNChannels(kInput);
  const int nOut = p.MaxNChannels(kOutput);

  // The host reads everything it needs to know about the effect from this record.
  mAEffect.magic = kEffectMagic;
  mAEffect.dispatcher = VSTDispatcher;
  mAEffect.process = VSTProcess;
  mAEffect.setParameter = VSTSetParameter;
  mAEffect.getParameter = VSTGetParameter;
  mAEffect.numPrograms = p.NPresets();
  mAEffect.numParams = p.NParams();
  mAEffect.numInputs = nIn;
  mAEffect.numOutputs = nOut;
  mAEffect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (p.DoesStateChunks()) mAEffect.flags |= effFlagsProgramChunks;
  if (p.GetPluginType() == 1) mAEffect.flags |= effFlagsIsSynth;
  if (p.HasUI()) mAEffect.flags |= effFlagsHasEditor;
  mAEffect.initialDelay = p.GetLatency();
  mAEffect.ioRatio = 1.0f;
  // Every static callback recovers this wrapper from the object field, so it must point here
  // before the host sees the record.
  mAEffect.object = this;
  mAEffect.uniqueID = p.GetUniqueID();
  mAEffect.version = p.GetPluginVersionDecimal();
  mAEffect.processReplacing = VSTProcessReplacing;
  mAEffect.processDoubleReplacing = VSTProcessDoubleReplacing;

  // Default layouts start at the full channel counts, capped at 8, until the host sets a speaker
  // arrangement.
  InitArrangement(mInputArrangement, std::min(nIn, 8));
  InitArrangement(mOutputArrangement, std::min(nOut, 8));

  // The pointer vectors are sized once here. PrepareAccumulatorScratch only refills the output
  // pointers and never resizes these vectors.
  mAccumScratch.resize(static_cast<size_t>(nOut));
  mAccumPtrs.resize(static_cast<size_t>(nOut));
  mAccumInPtrs.resize(static_cast<size_t>(nIn));
  PrepareAccumulatorScratch(p.GetBlockSize());
}

IPlugVST2::~IPlugVST2() {
  // The plug-in goes first; no report may reach the host from its destructor.
  mPlug->SetHostCallbacks(nullptr);
  mPlug.reset();
  mAEffect.object = nullptr;
}

intptr_t IPlugVST2::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // With no host callback every report answers 0.
  return mHostCallback ? mHostCallback(&mAEffect, opcode, index, value, ptr, opt) : 0;
}

// --- Host reports -----------------------------------------------------------------

void IPlugVST2::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  // The host takes the value as a float normalized to 0..1, so the double is narrowed here.
  CallHost(audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalizedValue));
}

void IPlugVST2::BeginInformHostOfParamChange(int paramIdx) { CallHost(audioMasterBeginEdit, paramIdx); }

void IPlugVST2::EndInformHostOfParamChange(int paramIdx) { CallHost(audioMasterEndEdit, paramIdx); }

void IPlugVST2::InformHostOfLatencyChange(int latencySamples) {
  // The record is updated before the host is told, so a host that rereads initialDelay on
  // audioMasterIOChanged sees the new latency.
  mAEffect.initialDelay = latencySamples;
  CallHost(audioMasterIOChanged);
}

void IPlugVST2::InformHostOfPresetChange() { CallHost(audioMasterUpdateDisplay); }

// A nonzero answer from the host means it accepted the new size.
bool IPlugVST2::EditorResize(int width, int height) { return CallHost(audioMasterSizeWindow, width, height) != 0; }

// --- Record callbacks ---------------------------------------------------------------

intptr_t IPlugVST2::VSTDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
  IPlugVST2* plug = FromEffect(effect);
  if (!plug) return 0;
  // No exception crosses into the host: a call that fails on the way (an
  // allocation the system refuses) answers 0, the interface's "no".
  try {
    return plug->Dispatch(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void IPlugVST2::VSTProcess(AEffect* effect, float** inputs, float** outputs, int32_t nFrames) {
  // Only the accumulating call goes through the wrapper's block splitting. The replacing calls
  // below hand the host's buffers to the plug-in directly.
  if (IPlugVST2* plug = FromEffect(effect)) plug->ProcessAccumulating(inputs, outputs, nFrames);
}

void IPlugVST2::VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t nFrames) {
  if (IPlugVST2* plug = FromEffect(effect)) plug->mPlug->ProcessBuffers(inputs, outputs, nFrames);
}

void IPlugVST2::VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t nFrames) {
  if (IPlugVST2* plug = FromEffect(effect)) plug->mPlug->ProcessBuffers(inputs, outputs, nFrames);
}

void IPlugVST2::VSTSetParameter(AEffect* effect, int32_t index, float value) {
  if (IPlugVST2* plug = FromEffect(effect)) plug->mPlug->SetParameterFromHost(index, static_cast<double>(value));
}

float IPlugVST2::VSTGetParameter(AEffect* effect, int32_t index) {
  IPlugVST2* plug = FromEffect(effect);
  const IParam* param = plug ? plug->mPlug->GetParam(index) : nullptr;
  // An unknown index reads as 0.
  return param ? static_cast<float>(param->GetNormalized()) : 0.0f;
}

// --- Dispatcher ---------------------------------------------------------------------

intptr_t IPlugVST2::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // Any opcode outside 0..effGetSpeakerArrangement is answered 0 before the switch.
  if (opcode < 0 || opcode > effGetSpeakerArrangement) return 0;

  switch (opcode) {
    case effOpen:
      OnOpen();
      return 0;

    case effClose:
      // The host's close request ends the wrapper. Nothing after this line touches a member, and
      // the return value is a constant.
      delete this;
      return 0;

    case effSetProgram: {
      int idx = -1;
      // A value that does not fit an int selects no preset at all.
      if (ToInt(value, idx)) mPlug->RestorePreset(idx);
      return 0;
    }

    case effGetProgram:
      return mPlug->GetCurrentPresetIdx();

    case effSetProgramName:
      if (!ptr) return 0;
      mPlug->ModifyCurrentPreset(static_cast<const char*>(ptr));
      // The rename is applied to the current preset's live copy before observers are notified.
      mPlug->OnPresetChange();
      return 0;

    case effGetProgramName: {
      if (!ptr) return 0;
      const int idx = mPlug->GetCurrentPresetIdx();
      // If the current index is out of range, an empty name is written instead of calling
      // GetPresetName with it.
      CopyString(ptr, idx >= 0 && idx < mPlug->NPresets() ? mPlug->GetPresetName(idx) : "", kVstMaxProgNameLen);
      return 0;
    }

    case effGetProgramNameIndexed: {
      if (!ptr) return 0;
      const char* name = index >= 0 && index < mPlug->NPresets() ? mPlug->GetPresetName(index) : "";
      CopyString(ptr, name, kVstMaxProgNameLen);
      // The answer is 1 only when a non-empty name was written, so an out-of-range index, or a
      // preset with an empty name, answers 0.
      return static_cast<const char*>(ptr)[0] != '\0' ? 1 : 0;
    }

    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName: {
      const IParam* param = mPlug->GetParam(index);
      if (!param || !ptr) return 0;
      if (opcode == effGetParamLabel)
        CopyString(ptr, param->GetLabel(), kVstExtMaxParamStrLen);
      else if (opcode == effGetParamName)
        CopyString(ptr, param->GetName(), kVstExtMaxParamStrLen);
      else
        CopyString(ptr, param->GetDisplay().c_str(), kVstExtMaxParamStrLen);
      // The text is written whenever the parameter exists, but these three opcodes always answer
      // 0.
      return 0;
    }

    case effCanBeAutomated: {
      const IParam* param = mPlug->GetParam(index);
      // Unknown indices answer 0 ("not automatable").
      return param && param->GetCanAutomate() ? 1 : 0;
    }

    case effString2Parameter:
      return StringToParameter(index, static_cast<const char*>(ptr));

    case effSetSampleRate:
      // A rate that is no usable number keeps the one in force.
      if (std::isfinite(opt) && opt >= 1.0f && opt <= 1.0e7f) mPlug->SetSampleRate(static_cast<double>(opt));
      mPlug->ResetProcessor();
      return 0;

    case effSetBlockSize: {
      // For example, a negative size becomes 0, and anything above kMaxBlockSize becomes
      // kMaxBlockSize.
      const intptr_t frames = std::clamp<intptr_t>(value, 0, kMaxBlockSize);
      mPlug->SetBlockSize(static_cast<int>(frames));
      // The scratch is sized from what the plug-in kept, not from the host's raw value. It only
      // ever grows.
      PrepareAccumulatorScratch(mPlug->GetBlockSize());
      mPlug->ResetProcessor();
      return 0;
    }

    case effMainsChanged:
      // A nonzero value resumes processing. Suspending also resets the processor, so the next
      // resume starts without leftover state.
      if (value != 0) {
        mPlug->SetActive(true);
      } else {
        mPlug->SetActive(false);
        mPlug->ResetProcessor();
      }
      return 0;

    case effGetChunk:
      return GetChunk(index, ptr);

    case effSetChunk:
      return SetChunk(index, value, ptr);

    case effProcessEvents:
      return ProcessEvents(static_cast<const VstEvents*>(ptr));

    case effGetInputProperties:
      return GetPinProperties(kInput, index, static_cast<VstPinProperties*>(ptr));

    case effGetOutputProperties:
      return GetPinProperties(kOutput, index, static_cast<VstPinProperties*>(ptr));

    case effGetPlugCategory:
      return mPlug->GetPluginType() == 1 ? kPlugCategSynth : kPlugCategEffect;

    case effSetSpeakerArrangement:
      // The host passes the input arrangement's address in the integer argument.
      return SetSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                   static_cast<const VstSpeakerArrangement*>(ptr));

    case effGetSpeakerArrangement: {
      auto** in = reinterpret_cast<VstSpeakerArrangement**>(value);
      auto** out = static_cast<VstSpeakerArrangement**>(ptr);
      if (!in || !out) return 0;
      *in = &mInputArrangement;
      *out = &mOutputArrangement;
      return 1;
    }

    case effGetEffectName:
      if (!ptr) return 0;
      CopyString(ptr, mPlug->GetPluginName(), kVstMaxEffectNameLen);
      return 1;

    case effGetVendorString:
      if (!ptr) return 0;
      CopyString(ptr, mPlug->GetMfrName(), kVstMaxVendorStrLen);
      return 1;

    case effGetProductString:
      if (!ptr) return 0;
      CopyString(ptr, mPlug->GetProductName(), kVstMaxProductStrLen);
      return 1;

    case effGetVendorVersion:
      return mPlug->GetPluginVersionDecimal();

    case effCanDo:
      return CanDo(static_cast<const char*>(ptr));

    case effGetTailSize:
      // The latency included; hosts ask again at resume.
      return std::max(0, mPlug->GetTailForHost());

    case effGetVstVersion:
      return kVstVersion;

    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
      // Editor opcodes share a single handler, which receives the opcode and the pointer argument.
      return DispatchEditor(opcode, ptr);

    default:
      return 0;
  }
}

void IPlugVST2::OnOpen() {
  // Identify the host; its buffer may be as long as a product string.
  char name[256] = {};
  CallHost(audioMasterGetProductString, 0, 0, name);
  name[sizeof name - 1] = '\0';
  // CopyString then cuts the name to mHostName's size without splitting a UTF-8 character.
  CopyString(mHostName, name, static_cast<int>(sizeof mHostName));
  mHostVersion = static_cast<int>(CallHost(audioMasterGetVendorVersion));

  // Parameters are reset only after the host has been identified.
  mPlug->OnParamReset(kReset);
}

// --- Chunks -------------------------------------------------------------------------

intptr_t IPlugVST2::GetChunk(int32_t index, void* ptr) {
  if (!ptr) return 0;
  // Index 0 asks for the whole preset bank, and any other index asks for the current state only.
  // Each kind has its own member buffer.
  const bool bank = index == 0;
  IByteChunk& chunk = bank ? mBankState : mState;
  PutChunkHeader(chunk);
  bool ok;
  if (bank) {
    mPlug->ModifyCurrentPreset(nullptr);  // the bank carries the live state of the current preset
    ok = mPlug->SerializePresets(chunk);
  } else {
    ok = mPlug->SerializePluginState(chunk);
  }
  if (!ok || chunk.Size() == 0) return 0;
  *static_cast<void**>(ptr) = chunk.GetData();
  return chunk.Size();
}

intptr_t IPlugVST2::SetChunk(int32_t index, intptr_t size, void* ptr) {
  // A size that does not fit an int is refused before any bytes are read.
  if (!ptr || size < 0 || size > INT_MAX) return 0;
  const bool bank = index == 0;
  IByteChunk& chunk = bank ? mBankState : mState;
  // The host may hand back the pointer a get-chunk call gave it, which
  // points into this very buffer: its bytes are copied out before the
  // buffer is touched.
  IByteChunk incoming;
  incoming.PutBytes(ptr, static_cast<int>(size));
  // A short copy, for example when growing the buffer fails, rejects the whole chunk.
  if (incoming.Size() != static_cast<int>(size)) return 0;
  chunk = std::move(incoming);

  // A chunk with the header's tag but too short for its version cannot be
  // read (start -1); one without the tag is a bare state chunk.
  int start = 0;
  int32_t version = 0;
  // Without the tag, start stays 0 and version stays 0. Such a chunk is then read as a single
  // state, even when it arrives as a bank.
  if (HasChunkHeaderTag(chunk, 0)) start = chunk.Get(&version, 4) >= 0 ? kChunkHeaderSize : -1;

  IStateChangeScope change(*mPlug);
  int pos;
  // A bank whose header has an older version is also read through the single-state path.
  if (bank && version >= static_cast<int32_t>(kChunkHeaderVersion)) {
    // All or nothing: a list that does not read completely puts every
    // record, the current index and the live state back.
    pos = mPlug->UnserializePresetsOrRollBack(chunk, start);
  } else {
    // A broken chunk leaves the live state as it was, and only a state that
    // read completely replaces the current preset's copy.
    pos = mPlug->UnserializePluginStateOrRollBack(chunk, start);
    if (pos >= 0) mPlug->ModifyCurrentPreset(nullptr);
  }
  // Any read failure answers 0 and skips OnStateRestored.
  if (pos < 0) return 0;
  mPlug->OnStateRestored();
  return 1;
}

// --- Events and parameters ------------------------------------------------------------

intptr_t IPlugVST2::ProcessEvents(const VstEvents* events) {
  if (!events) return 0;
  // Events are handed over in the host's order. Null entries are skipped, and the call answers 1
  // whatever the types were.
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = events->events[i];
    if (!event) continue;
    if (event->type == kVstMidiType) {
      const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
      // The three MIDI bytes go over unchanged, together with the event's offset into the block.
      mPlug->ProcessMidiMsgFromHost(IMidiMsg(midi->deltaFrames, static_cast<uint8_t>(midi->midiData[0]),
                                      static_cast<uint8_t>(midi->midiData[1]),
                                      static_cast<uint8_t>(midi->midiData[2])));
    } else if (event->type == kVstSysExType) {
      const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
      // A SysEx event with no data pointer or no bytes is dropped.
      if (sysex->sysexDump && sysex->dumpBytes > 0)
        mPlug->ProcessSysExFromHost(
            ISysEx(sysex->deltaFrames, reinterpret_cast<const uint8_t*>(sysex->sysexDump), sysex->dumpBytes));
    }
  }
  return 1;
}

intptr_t IPlugVST2::StringToParameter(int32_t index, const char* text) {
  IParam* param = mPlug->GetParam(index);
  if (!param) return 0;
  // A null string with a valid index answers 1, while an unknown index answers 0 even then.
  if (!text) return 1;  // the host asks whether the call is supported
  double v = 0.0;
  if (!param->StringToValue(text, &v)) return 0;
  // The parsed value is stored, passed on to the plug-in, and reported as a host change. No
  // automation report goes back to the host.
  param->Set(v);
  mPlug->SendParameterValueFromAPI(index, param->Value(), false);
  mPlug->IEditorDelegate::OnParamChange(index, kHost);
  return 1;
}

// --- Channels -------------------------------------------------------------------------

intptr_t IPlugVST2::SetSpeakerArrangement(const VstSpeakerArrangement* input, const VstSpeakerArrangement* output) {
  if (!input || !output) return 0;
  const int nIn = input->numChannels;
  const int nOut = output->numChannels;
  const int maxIn = std::min(mPlug->MaxNChannels(kInput), 8);
  const int maxOut = std::min(mPlug->MaxNChannels(kOutput), 8);
  // For example, with 8 inputs allowed, 9 is refused. The cap of 8 matches the one InitArrangement
  // uses.
  if (nIn < 0 || nIn > maxIn || nOut < 0 || nOut > maxOut) return 0;

  // Read only as many speaker records as the host says it passed.
  const size_t head = offsetof(VstSpeakerArrangement, speakers);
  mInputArrangement = {};
  std::memcpy(&mInputArrangement, input, head + static_cast<size_t>(nIn) * sizeof(VstSpeakerProperties));
  mOutputArrangement = {};
  std::memcpy(&mOutputArrangement, output, head + static_cast<size_t>(nOut) * sizeof(VstSpeakerProperties));

  // Each side is fully disconnected first and then connected from channel 0. For example, with 8
  // inputs and nIn = 2, channels 0 and 1 are on and 2 to 7 are off.
  mPlug->SetChannelConnections(kInput, 0, mPlug->MaxNChannels(kInput), false);
  mPlug->SetChannelConnections(kInput, 0, nIn, true);
  mPlug->SetChannelConnections(kOutput, 0, mPlug->MaxNChannels(kOutput), false);
  mPlug->SetChannelConnections(kOutput, 0, nOut, true);
  return 1;
}

intptr_t IPlugVST2::GetPinProperties(ERoute direction, int32_t index, VstPinProperties* props) const {
  const int n = mPlug->MaxNChannels(direction);
  if (!props || index < 0 || index >= n) return 0;
  *props = {};
  // Labels count from 1, as in "Input 1" and "In1" for index 0.
  const std::string label = std::string(direction == kInput ? "Input " : "Output ") + std::to_string(index + 1);
  CopyString(props->label, label.c_str(), kVstMaxLabelLen);
  const std::string shortLabel = std::string(direction == kInput ? "In" : "Out") + std::to_string(index + 1);
  CopyString(props->shortLabel, shortLabel.c_str(), kVstMaxShortLabelLen);
  props->flags = kVstPinIsActive;
  // Channels pair up into stereo pins: the first of each pair says so.
  if (index % 2 == 0 && index + 1 < n) props->flags |= kVstPinIsStereo;
  return 1;
}

intptr_t IPlugVST2::CanDo(const char* what) const {
  if (!what) return 0;
  const std::string s(what);
  // The answer is 1 for a supported feature and -1 for an unsupported one. Any string not listed
  // answers 0, meaning "don't know".
  if (s == "receiveVstEvents" || s == "receiveVstMidiEvent") return mPlug->DoesMidiIn() ? 1 : -1;
  if (s == "sendVstEvents" || s == "sendVstMidiEvent") return mPlug->DoesMidiOut() ? 1 : -1;
  return 0;
}

// --- Accumulating process --------------------------------------------------------------

void IPlugVST2::PrepareAccumulatorScratch(int frames) {
  // The scratch only grows, so a smaller block size keeps the larger buffers.
  if (frames <= mAccumFrames) return;
  // Allocated first, so that a failed allocation leaves the buffers in force.
  std::vector<std::vector<float>> scratch(mAccumScratch.size(), std::vector<float>(static_cast<size_t>(frames), 0.0f));
  mAccumScratch.swap(scratch);
  // The pointer table must follow the swap, because the old vectors are freed when scratch goes
  // out of scope.
  for (size_t c = 0; c < mAccumScratch.size(); ++c) mAccumPtrs[c] = mAccumScratch[c].data();
  mAccumFrames = frames;
}

void IPlugVST2::ProcessAccumulating(float** inputs, float** outputs, int nFrames) {
  const int nIn = mPlug->MaxNChannels(kInput);
  const int nOut = mPlug->MaxNChannels(kOutput);
  for (int done = 0; done < nFrames;) {
    // For example, with nFrames 1000 and mAccumFrames 512, the plug-in runs on 512 frames and then
    // on 488. Input pointers are advanced by the frames already done.
    const int n = std::min(nFrames - done, mAccumFrames);
    for (int c = 0; c < nIn; ++c)
      mAccumInPtrs[static_cast<size_t>(c)] = (inputs && inputs[c]) ? inputs[c] + done : nullptr;
    mPlug->ProcessBuffers(mAccumInPtrs.data(), mAccumPtrs.data(), n);
    for (int c = 0; c < nOut; ++c) {
      float* out = outputs ? outputs[c] : nullptr;
      if (!out) continue;
      const float* add = mAccumPtrs[static_cast<size_t>(c)];
      // The output is added to what the host's buffer already holds, not written over it. Null
      // output channels are skipped.
      for (int s = 0; s < n; ++s) out[done + s] += add[s];
    }
    done += n;
  }
}

}  // namespace kit
