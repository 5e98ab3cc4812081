/*
 * Implements the kit's VST3 side as one reference-counted object that is component, audio
 * processor and edit controller at once, and owns the IPlugAPIBase it wraps. The host calls
 * initialize, then setupProcessing and setActive, then process for each block. process first
 * applies the block's queued parameter changes in sample-offset order, then hands the bus channels
 * to the plug-in as pointer arrays. The parameters are the plug-in's own, whose ids equal their
 * indices, plus a "Preset" and a "Bypass" parameter with ids of their own. The bypass value lives
 * in an atomic shared by the controller calls, the state stream and process. The component state
 * is the plug-in's chunk followed by a 4-byte bypass word, and the plug-in's edits, latency
 * changes and context-menu requests go back through the host's component handler.
 */
#include "kit/vst3/IPlugVST3.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "kit/core/IByteChunk.h"
#include "kit/core/IPlugThreads.h"
#include "kit/vst3/IPlugVST3View.h"

namespace kit {

using namespace vst3;

namespace {

// setComponentStream reads the host's stream in pieces of this many bytes, until a read delivers
// nothing or fails.
constexpr int kStateReadPiece = 128;

// Speaker arrangement of a bus with n channels.
SpeakerArrangement ArrangementFor(int n) {
  // n = 1 returns bit 19 alone. n = 3 gives (1 << 3) - 1 = 0b111. n of 64 or more gives all bits,
  // which avoids a shift by 64; zero or a negative n gives the empty arrangement.
  if (n == 1) return SpeakerArrangement{1} << 19;  // mono: the centre speaker
  if (n == 2) return kStereo;
  return n <= 0 ? 0 : (n >= 64 ? ~SpeakerArrangement{0} : (SpeakerArrangement{1} << n) - 1);
}

// Counts the set speaker bits. setBusArrangements compares only this count, so any arrangement
// with the right number of speakers passes, whichever speakers they are.
int ChannelCount(SpeakerArrangement arr) { return std::popcount(arr); }

// The silence-flag bits of a bus's first n channels.
uint64 ChannelBits(int n) { return n <= 0 ? 0 : (n >= 64 ? ~uint64{0} : (uint64{1} << n) - 1); }

std::string Lower(std::string s) {
  // The lambda takes unsigned char so that bytes above 127 reach std::tolower as non-negative
  // values, as it requires.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Runs a call of the host's; no exception crosses back into the host. An
// allocation the system refuses answers kOutOfMemory, anything else
// kInternalError.
template <typename Fn>
tresult Guarded(Fn&& fn) {
  // Each host-facing call that runs plug-in code goes through this, so the host receives a result
  // code instead of an exception.
  try {
    return fn();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kInternalError;
  }
}

}  // namespace

namespace vst3 {
tresult ComponentStateSlots::setState(IBStream* state) {
  // Forwards the host's call to the stream handler inside Guarded, so a throwing serialisation
  // becomes an error code.
  return Guarded([&] { return setComponentStream(state); });
}
tresult ComponentStateSlots::getState(IBStream* state) {
  return Guarded([&] { return getComponentStream(state); });
}
}  // namespace vst3

IPlugVST3* IPlugVST3::Create(std::unique_ptr<IPlugAPIBase> plug) {
  // A null plug-in or a refused allocation answers nullptr rather than an object.
  if (!plug) return nullptr;
  try {
    return new IPlugVST3(std::move(plug));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

IPlugVST3::IPlugVST3(std::unique_ptr<IPlugAPIBase> plug) : mPlug(std::move(plug)) {
  // The pointer arrays are sized once for the plug-in's most channels, so process never grows them
  // on the audio thread. The 64-bit arrays match the 32-bit sizes.
  mIn32.assign(static_cast<size_t>(mPlug->MaxNChannels(kit::kInput)), nullptr);
  mOut32.assign(static_cast<size_t>(mPlug->MaxNChannels(kit::kOutput)), nullptr);
  mIn64.assign(mIn32.size(), nullptr);
  mOut64.assign(mOut32.size(), nullptr);
  mPlug->SetAPI(kit::kAPIVST3);
  // The room is for every plug-in parameter plus the two extra parameters. ApplyParameterChanges
  // stops filling at the capacity, so its inserts never reallocate on the audio thread.
  mBlockChanges.reserve(static_cast<size_t>(mPlug->NParams()) + 2);  // and "Bypass", "Preset"
  mPlug->SetBypassPassThrough(true);
  // From here on the plug-in's reports arrive at the HostCallbacks methods at the end of the file.
  mPlug->SetHostCallbacks(&mCallbacks);
  // The editor's size at scale 1, before any view resizes it.
  mEditorBaseWidth = mPlug->GetEditorWidth();
  // Each view created later gets these base sizes rather than the editor's current size.
  mEditorBaseHeight = mPlug->GetEditorHeight();
}

IPlugVST3::~IPlugVST3() {
  // The callbacks are detached first, so nothing the plug-in does during teardown reaches a
  // handler that is about to be released.
  mPlug->SetHostCallbacks(nullptr);
  // These releases match the references taken in setComponentHandler and initialize; terminate may
  // already have cleared both pointers.
  if (mHandler) mHandler->release();
  if (mHostContext) mHostContext->release();
  mPlug.reset();
}

int IPlugVST3::PresetIndexFromNormalized(double value, int nPresets) {
  // Hosts send index / count; 15 / 22 x 22 is 14.999999999999998 in doubles.
  constexpr double kTolerance = 1e-4;
  // NaN and infinity answer -1, an index outside any preset store.
  if (!std::isfinite(value)) return -1;
  // Worked: 15 / 22 × 22 = 14.999999999999998, plus 1e-4 gives 15.0000999…, which truncates to 15.
  // The clamp keeps the int conversion defined for huge values.
  return static_cast<int>(std::clamp(value * nPresets + kTolerance, -1.0e6, 1.0e6));
}

// --- FUnknown ----------------------------------------------------------------------------

tresult IPlugVST3::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // FUnknown and IPluginBase are answered with the IComponent pointer, so all three return the
  // same address.
  if (FUnknown::iid.Equals(iid) || IPluginBase::iid.Equals(iid) || IComponent::iid.Equals(iid)) {
    *obj = static_cast<IComponent*>(this);
  } else if (IAudioProcessor::iid.Equals(iid)) {
    *obj = static_cast<IAudioProcessor*>(this);
  } else if (IEditController::iid.Equals(iid)) {
    *obj = static_cast<IEditController*>(this);
  } else {
    *obj = nullptr;
    return kNoInterface;
  }
  // Each successful lookup adds a reference that the caller must release.
  addRef();
  return kResultOk;
}

// Returns the count after the increment; fetch_add returns the value from before it.
uint32 IPlugVST3::addRef() { return mRefCount.fetch_add(1) + 1; }

uint32 IPlugVST3::release() {
  // fetch_sub returns the old count, so subtracting 1 gives what is left. The object deletes
  // itself when that reaches 0, and no member may be touched afterwards.
  const uint32 left = mRefCount.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

// --- IPluginBase -------------------------------------------------------------------------

tresult IPlugVST3::initialize(FUnknown* context) {
  // A held context means an earlier initialize succeeded. terminate clears it, which makes a
  // second initialize possible.
  if (mHostContext) return kResultFalse;  // already initialised
  if (context) {
    mHostContext = context;
    // Kept until terminate or destruction, which release it.
    mHostContext->addRef();
    void* obj = nullptr;
    // The host application interface is used only for its name; the reference it returns is
    // released right after.
    if (context->queryInterface(IHostApplication::iid.data(), &obj) == kResultOk && obj) {
      auto* app = static_cast<IHostApplication*>(obj);
      String128 name{};
      if (app->getName(name) == kResultOk) {
        try {
          // A conversion that throws leaves the name empty, so initialisation goes on without host
          // detection.
          mHostName = FieldToUtf8(name, 128);
        } catch (...) {
          mHostName.clear();
        }
      }
      app->release();
    }
  }
  return Guarded([&] {
    // A case-insensitive substring match. The flag only changes how setComponentStream treats
    // failed reads that carry bytes.
    mHostIsWaveLab = Lower(mHostName).find("wavelab") != std::string::npos;
    // Runs inside Guarded so a throwing reset answers an error instead of leaving the call.
    mPlug->OnParamReset(kReset);
    return kResultOk;
  });
}

tresult IPlugVST3::terminate() {
  // Each pointer is released and then cleared, so the destructor's releases find nothing left to
  // release.
  if (mHandler) mHandler->release();
  mHandler = nullptr;
  if (mHostContext) mHostContext->release();
  mHostContext = nullptr;
  return kResultOk;
}

// --- IComponent --------------------------------------------------------------------------

tresult IPlugVST3::getControllerClassId(TUID) { return kNotImplemented; }  // no separate controller

tresult IPlugVST3::setIoMode(IoMode) { return kNotImplemented; }

int IPlugVST3::NChannels(BusDirection dir) const {
  // Both directions use the plug-in's largest channel counts; bus layouts are never renegotiated.
  return mPlug->MaxNChannels(dir == vst3::kInput ? kit::kInput : kit::kOutput);
}

int32 IPlugVST3::getBusCount(MediaType type, BusDirection dir) {
  if (type != kAudio || (dir != vst3::kInput && dir != vst3::kOutput)) return 0;
  // One main audio bus per direction, and only when that direction has channels. Event buses and
  // an empty direction count 0.
  return NChannels(dir) > 0 ? 1 : 0;
}

tresult IPlugVST3::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
  // Checking against getBusCount rejects event buses, a direction with no channels, and any index
  // other than 0.
  if (index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
  bus.mediaType = kAudio;
  bus.direction = dir;
  bus.channelCount = NChannels(dir);
  CopyField(bus.name, dir == vst3::kInput ? "Input" : "Output");
  bus.busType = kMain;
  bus.flags = BusInfo::kDefaultActive;
  return kResultOk;
}

tresult IPlugVST3::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult IPlugVST3::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  if (index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
  // A bus switch reaches the plug-in as a connection change for all of the bus's channels at once.
  mPlug->SetChannelConnections(dir == vst3::kInput ? kit::kInput : kit::kOutput, 0, NChannels(dir), state != 0);
  return kResultOk;
}

tresult IPlugVST3::setActive(TBool state) {
  return Guarded([&] {
    if (state) {
      mPlug->SetActive(true);
    } else {
      mPlug->SetActive(false);
      // Switching off also resets the processor, so the next activation starts from a reset state.
      mPlug->ResetProcessor();
    }
    return kResultOk;
  });
}

// Writes the layout setComponentStream reads back: the plug-in's chunk, then a 4-byte word that is
// 1 when bypassed and 0 otherwise.
tresult IPlugVST3::getComponentStream(IBStream* state) {
  if (!state) return kInvalidArgument;
  IByteChunk chunk;
  // When serialising fails, nothing is written and the host gets kResultFalse.
  if (!mPlug->SerializePluginState(chunk)) return kResultFalse;
  IByteChunk word;
  word.Put<int32_t>(mPlug->GetBypassed() ? 1 : 0);
  int32 written = 0;
  state->write(chunk.GetData(), chunk.Size(), &written);
  state->write(word.GetData(), word.Size(), &written);
  return kResultOk;
}

tresult IPlugVST3::setComponentStream(IBStream* state) {
  if (!state) return kInvalidArgument;
  IByteChunk chunk;
  uint8_t piece[kStateReadPiece];
  for (;;) {
    int32 got = 0;
    const tresult r = state->read(piece, kStateReadPiece, &got);
    // The clamp keeps a byte count a host reports out of range from reaching PutBytes beyond the
    // piece buffer.
    got = std::clamp(got, 0, kStateReadPiece);
    if (r != kResultOk) {
      // WaveLab reports an error for reads that deliver fewer bytes than
      // asked although the bytes are good; other hosts' bytes of a failed
      // read are not trusted.
      if (!mHostIsWaveLab || got == 0) break;
    } else if (got == 0) {
      // A successful read of 0 bytes is the stream's end. A short read that succeeds keeps the
      // loop going until this happens.
      break;
    }
    // The whole stream, bypass word included, collects in the chunk. Worked: a 300-byte state plus
    // the 4-byte word reads as 128, 128 and 48 bytes, then 0.
    chunk.PutBytes(piece, got);
  }

  // A chunk that does not read is a failed restore: the live state stays as
  // it was, no bypass word belongs to it, and the state-restored hook does
  // not run. So is a stream that reports an error for the bypass word: the
  // restore is refused as a whole, the chunk read before it taken back.
  IStateChangeScope change(*mPlug);
  // Both guards are built before the plug-in's state is touched, so Undo has the earlier state to
  // return to.
  IStateRollback rollback(*mPlug);
  // The result is the offset just past the plug-in's own data, 300 in the example above. A
  // negative result means the chunk did not read.
  const int pos = mPlug->UnserializePluginState(chunk, 0);
  if (pos < 0) {
    rollback.Undo();
    return kResultFalse;
  }

  // After the read loop the stream sits at its end, so it is moved back to the bypass word just
  // past the plug-in's data.
  state->seek(pos, IBStream::kIBSeekSet, nullptr);
  uint8_t wordBytes[4] = {0, 0, 0, 0};  // bytes a short read leaves out stay 0
  int32 got = 0;
  if (state->read(wordBytes, 4, &got) != kResultOk) {
    rollback.Undo();
    return kResultFalse;
  }
  IByteChunk word;
  word.PutBytes(wordBytes, 4);
  int32_t bypass = 0;
  // Reads the int32_t back in the byte order in which IByteChunk::Put wrote it in
  // getComponentStream, so the word round-trips.
  word.Get(&bypass, 0);
  // Any positive word counts as on: 1 stays 1.0, and 7 also gives 1.0. A negative word gives 0.0.
  const double value = std::clamp(static_cast<double>(bypass), 0.0, 1.0);
  mBypassParamValue.store(value);
  // The restored bypass holds for processing too: a host does not send the
  // "Bypass" value with the audio unless it changes again.
  mPlug->SetBypassed(value >= 0.5);
  // Reached only after both the chunk and the bypass word have read.
  mPlug->OnStateRestored();
  return kResultOk;
}

// --- IAudioProcessor ---------------------------------------------------------------------

tresult IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                      int32 numOuts) {
  // Only the bus counts and channel counts the plug-in already has are accepted; any other request
  // is refused.
  if (numIns != getBusCount(kAudio, vst3::kInput) || numOuts != getBusCount(kAudio, vst3::kOutput)) return kResultFalse;
  if (numIns > 0 && (!inputs || ChannelCount(inputs[0]) != NChannels(vst3::kInput))) return kResultFalse;
  if (numOuts > 0 && (!outputs || ChannelCount(outputs[0]) != NChannels(vst3::kOutput))) return kResultFalse;
  return kResultOk;
}

tresult IPlugVST3::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  if (index < 0 || index >= getBusCount(kAudio, dir)) return kInvalidArgument;
  arr = ArrangementFor(NChannels(dir));
  return kResultOk;
}

tresult IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  return (symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64) ? kResultOk : kResultFalse;
}

// A negative latency from the plug-in is reported as 0.
uint32 IPlugVST3::getLatencySamples() { return static_cast<uint32>(std::max(0, mPlug->GetLatency())); }

tresult IPlugVST3::setupProcessing(ProcessSetup& setup) {
  // Another sample size is refused before the plug-in is touched.
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kResultFalse;
  return Guarded([&] {
    mPlug->SetSampleRate(setup.sampleRate);
    // A block size beyond what any host uses is not taken literally: the
    // buffers are sized for at most kMaxBlockSize frames, and process works
    // through longer blocks in pieces of that size.
    mPlug->SetBlockSize(std::clamp<int32>(setup.maxSamplesPerBlock, 0, kMaxBlockSize));
    // A reset follows every setup, so buffers and state match the new rate and block size.
    mPlug->ResetProcessor();
    return kResultOk;
  });
}

tresult IPlugVST3::setProcessing(TBool) { return kResultOk; }

// Hosts ask again after a latency change (the restart request): the plug-in
// publishes its new tail before it reports the latency.
uint32 IPlugVST3::getTailSamples() { return static_cast<uint32>(std::max(0, mPlug->GetTailForHost())); }

void IPlugVST3::ApplyParameterChanges(IParameterChanges* changes) {
  if (!changes) return;
  // Each parameter takes the last value of its queue. The plug-in hears the
  // changes in the order the host made them, by sample offset (queue order
  // for equal offsets): a change may be judged against another one.
  mBlockChanges.clear();
  // Worked example of the ordering: queues whose last points sit at offsets 64, 0 and 64 end up as
  // 0, 64, 64. The scan stops at an equal offset, so the second 64 goes after the first.
  const int32 n = changes->getParameterCount();
  // Once the reserved room is full, any remaining queues of this block are not applied.
  for (int32 i = 0; i < n && mBlockChanges.size() < mBlockChanges.capacity(); ++i) {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (!queue) continue;
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0.0;
    // Only the queue's last point is taken, together with its offset; earlier points in the same
    // block are skipped.
    if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
    const ParamID id = queue->getParameterId();
    // "Preset" changes are taken on the controller side only: a preset
    // recall rebuilds the state and has no place on the audio thread.
    if (!IsPluginParam(id) && id != kBypassParamId) continue;
    // Insertion in offset order (a handful of entries; the room is reserved).
    auto at = mBlockChanges.end();
    while (at != mBlockChanges.begin() && std::prev(at)->offset > offset) --at;
    mBlockChanges.insert(at, BlockChange{id, offset, value});
  }
  for (const BlockChange& c : mBlockChanges) {
    if (IsPluginParam(c.id)) {
      mPlug->SetParameterFromHost(static_cast<int>(c.id), c.value, c.offset);
    } else {
      mBypassParamValue.store(c.value);
      // Bypass is both stored for the controller side and applied to processing at its place in
      // the order.
      mPlug->SetBypassed(c.value >= 0.5);
    }
  }
}

tresult IPlugVST3::process(ProcessData& data) {
  AudioThreadScope audio;
  // Parameters are applied even in a block with no samples, which is how a host flushes changes
  // without audio.
  ApplyParameterChanges(data.inputParameterChanges);
  const int frames = data.numSamples;
  if (frames <= 0) return kResultOk;  // a parameter flush
  // Without an output bus, nothing is processed this block.
  if (data.numOutputs < 1 || !data.outputs) return kResultOk;

  AudioBusBuffers* in = (data.numInputs > 0 && data.inputs) ? &data.inputs[0] : nullptr;
  AudioBusBuffers& out = data.outputs[0];
  // The channel counts are held to the pointer arrays' sizes, so host channels beyond the
  // plug-in's maximum are ignored.
  const int nIn = in ? std::min<int>(in->numChannels, static_cast<int>(mIn32.size())) : 0;
  const int nOut = std::min<int>(out.numChannels, static_cast<int>(mOut32.size()));
  // Without input channels the plug-in hears silence too.
  const bool inputSilent = nIn == 0 || (in->silenceFlags & ChannelBits(nIn)) == ChannelBits(nIn);
  bool outputSilent = false;

  if (data.symbolicSampleSize == kSample64) {
    // Every slot is cleared for each block, so a channel the host leaves out this time gets
    // nullptr, not last block's pointer.
    std::fill(mIn64.begin(), mIn64.end(), nullptr);
    std::fill(mOut64.begin(), mOut64.end(), nullptr);
    // A bus without a buffer array gives null pointers for all of its channels.
    for (int c = 0; c < nIn; ++c) mIn64[static_cast<size_t>(c)] = in->channelBuffers64 ? in->channelBuffers64[c] : nullptr;
    for (int c = 0; c < nOut; ++c) mOut64[static_cast<size_t>(c)] = out.channelBuffers64 ? out.channelBuffers64[c] : nullptr;
    outputSilent = mPlug->ProcessBuffers(mIn64.data(), mOut64.data(), frames, inputSilent);
  } else {
    std::fill(mIn32.begin(), mIn32.end(), nullptr);
    std::fill(mOut32.begin(), mOut32.end(), nullptr);
    for (int c = 0; c < nIn; ++c) mIn32[static_cast<size_t>(c)] = in->channelBuffers32 ? in->channelBuffers32[c] : nullptr;
    for (int c = 0; c < nOut; ++c) mOut32[static_cast<size_t>(c)] = out.channelBuffers32 ? out.channelBuffers32[c] : nullptr;
    outputSilent = mPlug->ProcessBuffers(mIn32.data(), mOut32.data(), frames, inputSilent);
  }
  // The output is flagged silent on all nOut channels or on none.
  out.silenceFlags = outputSilent ? ChannelBits(nOut) : 0;
  return kResultOk;
}

// --- IEditController ---------------------------------------------------------------------

tresult IPlugVST3::setComponentState(IBStream*) { return kResultOk; }

// "Preset" sits at index NParams() and "Bypass" at the index after it, matching getParameterInfo.
int32 IPlugVST3::getParameterCount() { return mPlug->NParams() + 2; }

tresult IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  const int n = mPlug->NParams();
  if (paramIndex < 0 || paramIndex >= n + 2) return kInvalidArgument;
  info = ParameterInfo{};
  info.unitId = kRootUnitId;
  if (paramIndex < n) {
    const IParam* p = mPlug->GetParam(paramIndex);
    // A plug-in parameter's id equals its index, which IsPluginParam and the casts in the other
    // calls rely on.
    info.id = static_cast<ParamID>(paramIndex);
    CopyField(info.title, p->GetName());
    CopyField(info.shortTitle, p->GetName());
    CopyField(info.units, p->GetLabel());
    info.stepCount = p->GetStepCount();
    info.defaultNormalizedValue = p->GetDefault(true);
    if (p->GetCanAutomate()) info.flags |= ParameterInfo::kCanAutomate;
    if (p->Type() == IParam::kTypeEnum) info.flags |= ParameterInfo::kIsList;
  } else if (paramIndex == n) {
    info.id = kPresetParamId;
    CopyField(info.title, "Preset");
    CopyField(info.shortTitle, "Preset");
    // The step count equals the preset count, so normalized values go in steps of 1 / NPresets().
    info.stepCount = mPlug->NPresets();
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
  } else {
    info.id = kBypassParamId;
    CopyField(info.title, "Bypass");
    CopyField(info.shortTitle, "Bypass");
    info.stepCount = 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
  }
  return kResultOk;
}

tresult IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  return Guarded([&]() -> tresult {
    if (IsPluginParam(id)) {
      const IParam* p = mPlug->GetParam(static_cast<int>(id));
      // The normalized value becomes the parameter's own value first, and the display text is made
      // from that.
      CopyField(string, 128, p->GetDisplayFor(p->FromNormalized(valueNormalized)).c_str());
      return kResultOk;
    }
    if (id == kPresetParamId) {
      // The same rounding as setParamNormalized, so the name shown matches the preset a change
      // would recall.
      CopyField(string, 128, mPlug->GetPresetName(PresetIndexFromNormalized(valueNormalized, mPlug->NPresets())));
      return kResultOk;
    }
    if (id == kBypassParamId) {
      CopyField(string, 128, valueNormalized >= 0.5 ? "on" : "off");
      return kResultOk;
    }
    return kInvalidArgument;
  });
}

tresult IPlugVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
  return Guarded([&]() -> tresult {
    if (!string) return kInvalidArgument;
    const std::string text = FieldToUtf8(string, 128);
    if (IsPluginParam(id)) {
      const IParam* p = mPlug->GetParam(static_cast<int>(id));
      double value = 0.0;
      if (!p->StringToValue(text, &value)) return kResultFalse;
      valueNormalized = p->ToNormalized(value);
      return kResultOk;
    }
    if (id == kPresetParamId) {
      for (int i = 0; i < mPlug->NPresets(); ++i) {
        // The first exact name match wins; names differing only in case do not match.
        if (text == mPlug->GetPresetName(i)) {
          // Worked: with 3 presets, index 2 gives 0.666…, and PresetIndexFromNormalized maps
          // 0.666… × 3 + 1e-4 back to 2. The division is only reached when the loop has run, so
          // the count is not 0.
          valueNormalized = static_cast<double>(i) / mPlug->NPresets();
          return kResultOk;
        }
      }
      return kResultFalse;
    }
    if (id == kBypassParamId) {
      if (text != "on" && text != "off") return kResultFalse;
      valueNormalized = text == "on" ? 1.0 : 0.0;
      return kResultOk;
    }
    return kInvalidArgument;
  });
}

ParamValue IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  if (IsPluginParam(id)) return mPlug->GetParam(static_cast<int>(id))->FromNormalized(valueNormalized);
  // Not rounded: 0.5 with 3 presets gives 1.5.
  if (id == kPresetParamId) return valueNormalized * mPlug->NPresets();
  return valueNormalized;
}

ParamValue IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  if (IsPluginParam(id)) return mPlug->GetParam(static_cast<int>(id))->ToNormalized(plainValue);
  // With no presets the division is skipped and 0.0 is returned.
  if (id == kPresetParamId) return mPlug->NPresets() > 0 ? plainValue / mPlug->NPresets() : 0.0;
  return plainValue;
}

ParamValue IPlugVST3::getParamNormalized(ParamID id) {
  if (IsPluginParam(id)) return mPlug->GetParam(static_cast<int>(id))->GetNormalized();
  if (id == kPresetParamId)
    return mPlug->NPresets() > 0 ? static_cast<double>(mPlug->GetCurrentPresetIdx()) / mPlug->NPresets() : 0.0;
  if (id == kBypassParamId) return mBypassParamValue.load();
  return 0.0;
}

tresult IPlugVST3::setParamNormalized(ParamID id, ParamValue value) {
  if (IsPluginParam(id)) {
    // Plug-in parameters set by the controller skip the parameter-change hook.
    mPlug->SetParameterValueWithoutHook(static_cast<int>(id), value);
    return kResultOk;
  }
  if (id == kPresetParamId) {
    // An index outside the store (1.0 asks for one past the last) changes nothing.
    return Guarded([&] {
      // A preset change is recalled here, on the controller side; ApplyParameterChanges skips
      // "Preset" entirely.
      mPlug->RestorePreset(PresetIndexFromNormalized(value, mPlug->NPresets()));
      return kResultOk;
    });
  }
  if (id == kBypassParamId) {
    // Stored only. Processing follows bypass through the queued changes in process or through a
    // restored state.
    mBypassParamValue.store(std::clamp(value, 0.0, 1.0));
    return kResultOk;
  }
  return kInvalidArgument;
}

tresult IPlugVST3::setComponentHandler(IComponentHandler* handler) {
  if (handler == mHandler) return kResultOk;
  // The new handler is referenced before the old one is released; passing null only drops the
  // current one.
  if (handler) handler->addRef();
  if (mHandler) mHandler->release();
  mHandler = handler;
  return kResultOk;
}

IPlugView* IPlugVST3::createView(FIDString name) {
  // Only the editor view type is served, and only when the plug-in has a UI. A refused allocation
  // also yields nullptr.
  if (!name || std::strcmp(name, kViewTypeEditor) != 0 || !mPlug->HasUI()) return nullptr;
  return new (std::nothrow) IPlugVST3View(*mPlug, Unknown(), mEditorBaseWidth, mEditorBaseHeight,
                                          [this](IPlugView* view) { mAttachedView = view; });
}

// --- Reports to the host (UI thread) -----------------------------------------------------

void IPlugVST3::HostCallbacks::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  // Each report is dropped while no handler is set. Parameter ids equal the plug-in's indices, so
  // no mapping is needed.
  if (mOwner.mHandler) mOwner.mHandler->performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void IPlugVST3::HostCallbacks::BeginInformHostOfParamChange(int paramIdx) {
  if (mOwner.mHandler) mOwner.mHandler->beginEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::HostCallbacks::EndInformHostOfParamChange(int paramIdx) {
  if (mOwner.mHandler) mOwner.mHandler->endEdit(static_cast<ParamID>(paramIdx));
}

bool IPlugVST3::HostCallbacks::PopupHostContextMenuForParam(int paramIdx, float x, float y) {
  if (!mOwner.mHandler) return false;
  IComponentHandler3* handler3 = nullptr;
  // IComponentHandler3 is asked for on each request and released before returning, so no reference
  // to it outlives the call.
  if (mOwner.mHandler->queryInterface(IComponentHandler3::iid.data(), reinterpret_cast<void**>(&handler3)) !=
          kResultOk ||
      !handler3)
    return false;
  const ParamID id = static_cast<ParamID>(paramIdx);
  IContextMenu* menu = handler3->createContextMenu(mOwner.mAttachedView, &id);
  bool shown = false;
  if (menu) {
    // The coordinates are rounded to the nearest integer. The result is true only when the host's
    // popup succeeds.
    shown = menu->popup(static_cast<UCoord>(std::lround(x)), static_cast<UCoord>(std::lround(y))) == kResultOk;
    menu->release();
  }
  handler3->release();
  return shown;
}

void IPlugVST3::HostCallbacks::InformHostOfLatencyChange(int) {
  // The host answers a latency restart by asking getLatencySamples again, and, per the note at
  // getTailSamples, getTailSamples too.
  if (mOwner.mHandler) mOwner.mHandler->restartComponent(kLatencyChanged);
}

}  // namespace kit
