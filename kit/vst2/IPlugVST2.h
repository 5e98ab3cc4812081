#pragma once
// The kit's VST 2.4 wrapper: one IPlugVST2 per plug-in instance owns the
// plug-in object and the effect record the host talks to. It fills the record
// from the plug-in's configuration, answers the host's dispatcher calls, runs
// the process and parameter callbacks and passes the plug-in's reports to the
// host callback.
//
// Threading (VST2 hosts choose their threads freely; the kit assumes the
// usual practice):
// - Construction, open, close, program, chunk, editor and name calls: the
//   host's UI / main thread.
// - Sample rate, block size, mains and speaker-arrangement calls: the host's
//   set-up thread, while no block is being processed.
// - Process callbacks and process events: the audio thread (events may come
//   on another thread of the host's choosing; the MIDI hook runs there).
// - Set parameter, string to parameter: any thread; the parameter-change
//   hook runs on the caller's thread. Hosts commonly send automation and
//   events on their audio thread between two blocks; the kit recognises that
//   thread as the audio thread (IPlugProcessor::IsProcessingThread).
//
// Latency: a VST2 host reads the initial delay when the plug-in is switched
// on and does not follow later changes, so the wrapper marks the latency as
// fixed (IPlugProcessor::SetLatencyFixed); every report ends up in the
// record's initialDelay, followed by the host's I/O-changed notice.
//
// Tail: the tail-size call answers IPlugProcessor::GetTailForHost (samples
// from the input's end until the output is silent, the latency included) on
// whatever thread asks; hosts ask again when the plug-in is switched on.

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/core/IByteChunk.h"
#include "kit/core/IHostCallbacks.h"
#include "kit/core/IPlugAPIBase.h"
#include "kit/vst2/Vst2Interface.h"

namespace kit {

class IPlugVST2 final : private IHostCallbacks {
public:
  // Takes ownership of the plug-in object and installs itself as its host
  // callbacks. The record stays valid until the host's close call, which
  // deletes the wrapper and with it the plug-in.
  IPlugVST2(std::unique_ptr<IPlugAPIBase> plug, vst2::HostCallback hostCallback);
  ~IPlugVST2() override;
  IPlugVST2(const IPlugVST2&) = delete;
  IPlugVST2& operator=(const IPlugVST2&) = delete;

  vst2::AEffect* GetAEffect() { return &mAEffect; }
  IPlugAPIBase& GetPlug() { return *mPlug; }
  vst2::HostCallback GetHostCallback() const { return mHostCallback; }

  // The host's name and version as the host callback reports them at open
  // (empty and 0 before open or when the host does not say).
  const char* GetHostName() const { return mHostName; }
  int GetHostVersion() const { return mHostVersion; }

  // The record's callbacks. Public so that tests can reach them exactly as a
  // host does, through the record.
  static intptr_t VSTDispatcher(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);
  static void VSTProcess(vst2::AEffect* effect, float** inputs, float** outputs, int32_t nFrames);
  static void VSTProcessReplacing(vst2::AEffect* effect, float** inputs, float** outputs, int32_t nFrames);
  static void VSTProcessDoubleReplacing(vst2::AEffect* effect, double** inputs, double** outputs,
                                        int32_t nFrames);
  static void VSTSetParameter(vst2::AEffect* effect, int32_t index, float value);
  static float VSTGetParameter(vst2::AEffect* effect, int32_t index);

  // The longest block the processor prepares buffers for; a host's larger
  // block size is held to it (longer blocks are still processed, in pieces).
  static constexpr int kMaxBlockSize = ::kit::kMaxBlockSize;

private:
  // IHostCallbacks: the kit's reports, passed to the host callback.
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfLatencyChange(int latencySamples) override;
  void InformHostOfPresetChange() override;
  bool EditorResize(int width, int height) override;

  intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);
  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  void OnOpen();
  intptr_t GetChunk(int32_t index, void* ptr);
  intptr_t SetChunk(int32_t index, intptr_t size, void* ptr);
  intptr_t ProcessEvents(const vst2::VstEvents* events);
  intptr_t StringToParameter(int32_t index, const char* text);
  intptr_t SetSpeakerArrangement(const vst2::VstSpeakerArrangement* input,
                                 const vst2::VstSpeakerArrangement* output);
  intptr_t GetPinProperties(ERoute direction, int32_t index, vst2::VstPinProperties* props) const;
  intptr_t CanDo(const char* what) const;
  // The editor calls (IPlugVST2Editor.cpp): rectangle, open, close, idle.
  intptr_t DispatchEditor(int32_t opcode, void* ptr);
  void ProcessAccumulating(float** inputs, float** outputs, int nFrames);
  void PrepareAccumulatorScratch(int frames);

  std::unique_ptr<IPlugAPIBase> mPlug;
  vst2::AEffect mAEffect{};
  vst2::HostCallback mHostCallback = nullptr;

  // The two long-lived chunk buffers: a pointer handed out by a get-chunk
  // call stays valid until the next chunk call of the same kind.
  IByteChunk mState;      // program chunks
  IByteChunk mBankState;  // bank chunks

  vst2::VstSpeakerArrangement mInputArrangement{};
  vst2::VstSpeakerArrangement mOutputArrangement{};

  char mHostName[vst2::kVstMaxProductStrLen + 1] = {};
  int mHostVersion = 0;

  // The editor's rectangle handed out by effEditGetRect (valid until the next call).
  vst2::ERect mEditRect{};

  // Output scratch for the accumulating process callback.
  int mAccumFrames = 0;
  std::vector<std::vector<float>> mAccumScratch;
  std::vector<float*> mAccumPtrs;
  std::vector<float*> mAccumInPtrs;
};

}  // namespace kit
