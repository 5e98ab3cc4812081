#pragma once
// The kit's VST3 single-component effect: one object that is the host's
// component, audio processor and edit controller at once, driving a plug-in
// object of the kit (IPlugAPIBase) that it owns.
//
// What the host sees:
// - one stereo audio input bus and one stereo audio output bus (the
//   plug-in's channel layout), no event buses;
// - 32- and 64-bit samples; the parameter changes that come with a block are
//   applied before the block (the last value of each changed parameter);
// - the plug-in's parameters with ids 0..n-1, then the kit's program-change
//   parameter "Preset" and its bypass parameter "Bypass";
// - a bypassed block is copied input to output through a delay as long as
//   the latency, without calling the plug-in;
// - when every input channel is flagged silent and the plug-in's tail
//   (IPlugProcessor::GetTailSamples) has passed, the plug-in's silent-block
//   hook runs and the outputs are zeros flagged silent; otherwise no output
//   is flagged;
// - latency changes reach the host as a restart request with the
//   latency-changed flag, on the UI thread;
// - the tail (getTailSamples, on any thread) is
//   IPlugProcessor::GetTailForHost: the samples from the input's end until
//   the output is silent, the latency included, bypassed or not; hosts read
//   it again after the latency-changed restart;
// - the state: the plug-in state chunk followed by an int32 bypass word;
// - the editor view (IPlugVST3View) for createView("editor") when the plug-in has an editor.
//
// Threads: initialize, terminate, the state calls, the controller calls and
// the set-up calls come on the host's UI (main) thread; process on its audio
// thread, never at the same time as set-up, activation or bus changes.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/IHostCallbacks.h"
#include "kit/core/IPlugAPIBase.h"
#include "kit/vst3/Vst3Interfaces.h"
#include "kit/vst3/Vst3PlugView.h"

namespace kit {

namespace vst3 {

// IComponent and IEditController both declare setState(IBStream*) and
// getState(IBStream*) with one signature, so one class deriving from both
// could only override the two pairs together. These adapters give each
// interface's pair its own name.
class ComponentStateSlots : public IComponent {
public:
  // No exception crosses into the host (see Guarded).
  tresult KIT_VST3_CALL setState(IBStream* state) final;
  tresult KIT_VST3_CALL getState(IBStream* state) final;

protected:
  virtual tresult setComponentStream(IBStream* state) = 0;
  virtual tresult getComponentStream(IBStream* state) = 0;
};

class ControllerStateSlots : public IEditController {
public:
  tresult KIT_VST3_CALL setState(IBStream* state) final { return setControllerStream(state); }
  tresult KIT_VST3_CALL getState(IBStream* state) final { return getControllerStream(state); }

protected:
  virtual tresult setControllerStream(IBStream* state) = 0;
  virtual tresult getControllerStream(IBStream* state) = 0;
};

}  // namespace vst3

class IPlugVST3 final : public vst3::ComponentStateSlots,
                        public vst3::IAudioProcessor,
                        public vst3::ControllerStateSlots {
public:
  // Ids of the kit's own parameters behind the plug-in's.
  static constexpr vst3::ParamID kPresetParamId = vst3::FourCC("prst");
  static constexpr vst3::ParamID kBypassParamId = vst3::FourCC("byps");

  // Takes the plug-in object; the new wrapper holds one reference (the
  // caller's). Returns null (and deletes the plug-in) when out of memory.
  static IPlugVST3* Create(std::unique_ptr<IPlugAPIBase> plug);

  IPlugAPIBase& Plug() { return *mPlug; }
  vst3::FUnknown* Unknown() { return static_cast<vst3::IComponent*>(this); }
  vst3::IAudioProcessor* AudioProcessor() { return this; }

  // The host identified from its name at initialize.
  const std::string& HostName() const { return mHostName; }
  bool HostIsWaveLab() const { return mHostIsWaveLab; }

  // The preset a "Preset" value selects: index = value x count, truncated.
  // Values a hair below a whole index (what index / count gives in binary
  // floating point) count as that index.
  static int PresetIndexFromNormalized(double value, int nPresets);

  // --- FUnknown ---
  vst3::tresult KIT_VST3_CALL queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 KIT_VST3_CALL addRef() override;
  vst3::uint32 KIT_VST3_CALL release() override;

  // --- IPluginBase ---
  vst3::tresult KIT_VST3_CALL initialize(vst3::FUnknown* context) override;
  vst3::tresult KIT_VST3_CALL terminate() override;

  // --- IComponent ---
  vst3::tresult KIT_VST3_CALL getControllerClassId(vst3::TUID classId) override;
  vst3::tresult KIT_VST3_CALL setIoMode(vst3::IoMode mode) override;
  vst3::int32 KIT_VST3_CALL getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
  vst3::tresult KIT_VST3_CALL getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                         vst3::BusInfo& bus) override;
  vst3::tresult KIT_VST3_CALL getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
  vst3::tresult KIT_VST3_CALL activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                          vst3::TBool state) override;
  vst3::tresult KIT_VST3_CALL setActive(vst3::TBool state) override;
  // The component's state calls: the VST3 state stream (plug-in state chunk,
  // then the int32 bypass word).
  vst3::tresult setComponentStream(vst3::IBStream* state) override;
  vst3::tresult getComponentStream(vst3::IBStream* state) override;
  // The controller's own state: the component's state carries everything,
  // so these do nothing and succeed (as does setComponentState).
  vst3::tresult setControllerStream(vst3::IBStream*) override { return vst3::kResultOk; }
  vst3::tresult getControllerStream(vst3::IBStream*) override { return vst3::kResultOk; }

  // --- IAudioProcessor ---
  vst3::tresult KIT_VST3_CALL setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                                 vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
  vst3::tresult KIT_VST3_CALL getBusArrangement(vst3::BusDirection dir, vst3::int32 index,
                                                vst3::SpeakerArrangement& arr) override;
  vst3::tresult KIT_VST3_CALL canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
  vst3::uint32 KIT_VST3_CALL getLatencySamples() override;
  vst3::tresult KIT_VST3_CALL setupProcessing(vst3::ProcessSetup& setup) override;
  vst3::tresult KIT_VST3_CALL setProcessing(vst3::TBool state) override;
  vst3::tresult KIT_VST3_CALL process(vst3::ProcessData& data) override;
  vst3::uint32 KIT_VST3_CALL getTailSamples() override;

  // --- IEditController ---
  vst3::tresult KIT_VST3_CALL setComponentState(vst3::IBStream* state) override;
  vst3::int32 KIT_VST3_CALL getParameterCount() override;
  vst3::tresult KIT_VST3_CALL getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info) override;
  vst3::tresult KIT_VST3_CALL getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                    vst3::String128 string) override;
  vst3::tresult KIT_VST3_CALL getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                    vst3::ParamValue& valueNormalized) override;
  vst3::ParamValue KIT_VST3_CALL normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
  vst3::ParamValue KIT_VST3_CALL plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
  vst3::ParamValue KIT_VST3_CALL getParamNormalized(vst3::ParamID id) override;
  vst3::tresult KIT_VST3_CALL setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult KIT_VST3_CALL setComponentHandler(vst3::IComponentHandler* handler) override;
  vst3::IPlugView* KIT_VST3_CALL createView(vst3::FIDString name) override;

private:
  explicit IPlugVST3(std::unique_ptr<IPlugAPIBase> plug);
  ~IPlugVST3();

  // The plug-in's reports to the host, passed on through the component
  // handler. The kit calls them on the UI thread only.
  class HostCallbacks final : public IHostCallbacks {
  public:
    explicit HostCallbacks(IPlugVST3& owner) : mOwner(owner) {}
    void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
    void BeginInformHostOfParamChange(int paramIdx) override;
    void EndInformHostOfParamChange(int paramIdx) override;
    void InformHostOfLatencyChange(int latencySamples) override;
    void InformHostOfPresetChange() override {}
    bool PopupHostContextMenuForParam(int paramIdx, float x, float y) override;

  private:
    IPlugVST3& mOwner;
  };

  bool IsPluginParam(vst3::ParamID id) const { return id < static_cast<vst3::ParamID>(mPlug->NParams()); }
  void ApplyParameterChanges(vst3::IParameterChanges* changes);
  int NChannels(vst3::BusDirection dir) const;

  std::atomic<vst3::uint32> mRefCount{1};
  std::unique_ptr<IPlugAPIBase> mPlug;
  HostCallbacks mCallbacks{*this};
  vst3::IComponentHandler* mHandler = nullptr;
  vst3::IPlugView* mAttachedView = nullptr;  // the editor view while it shows the editor (not counted)
  vst3::FUnknown* mHostContext = nullptr;
  std::string mHostName;
  bool mHostIsWaveLab = false;
  std::atomic<double> mBypassParamValue{0.0};
  int mEditorBaseWidth = 0;  // the editor's size at scale 1
  int mEditorBaseHeight = 0;

  // Channel pointer arrays for the plug-in, sized once (never in process).
  std::vector<float*> mIn32, mOut32;
  std::vector<double*> mIn64, mOut64;

  // The last point of each changed parameter in a block, in the order the
  // host made them (sample offset); room for every parameter reserved once.
  struct BlockChange {
    vst3::ParamID id;
    vst3::int32 offset;
    vst3::ParamValue value;
  };
  std::vector<BlockChange> mBlockChanges;
};

}  // namespace kit
