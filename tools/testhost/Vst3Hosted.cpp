// The VST3 format behind the format-neutral HostedPlugin.

#include <vector>

#include "tools/testhost/HostedPlugin.h"
#include "tools/testhost/Vst3Host.h"

namespace testhost {

namespace {

// Adapts a VST3 module to the format-neutral HostedPlugin interface. The module, factory, instance
// and host context are held together so they can be released in a fixed order. Open has to succeed
// before any other call is made, and the float scratch buffers are only sized by Start.
class Vst3Hosted final : public HostedPlugin {
public:
  // Teardown runs in the reverse order of Open. The instance goes first, then the factory
  // reference, and ExitDll runs last, so the module's code is still loaded while its objects
  // release themselves.
  ~Vst3Hosted() override {
    mInstance.Release();
    if (mFactory) mFactory->release();
    if (mModule.exitDll) mModule.exitDll();
  }

  // Each step runs only if the one before it succeeded. The first failure returns false, and
  // `error` says which step stopped the load.
  bool Open(const std::wstring& path, std::string& error) {
    if (!mModule.Load(path, error)) return false;
    if (mModule.initDll && !mModule.initDll()) {
      error = "InitDll failed";
      return false;
    }
    mFactory = mModule.getPluginFactory();
    if (!mFactory) {
      error = "GetPluginFactory returned none";
      return false;
    }
    v3::PFactoryInfo fi{};
    mFactory->getFactoryInfo(&fi);
    mVendor = FieldString(fi.vendor, sizeof fi.vendor);
    v3::PClassInfo ci{};
    bool found = false;
    // Takes the first class whose category is "Audio Module Class". The `!found` test ends the
    // loop right away, so `ci` still holds that class's info when the loop exits.
    for (int i = 0; i < mFactory->countClasses() && !found; ++i) {
      if (mFactory->getClassInfo(i, &ci) == v3::kResultOk &&
          FieldString(ci.category, sizeof ci.category) == "Audio Module Class") {
        found = true;
      }
    }
    if (!found) {
      error = "the factory has no audio module class";
      return false;
    }
    mName = FieldString(ci.name, sizeof ci.name);
    if (!mInstance.Create(mFactory, ci.cid, error)) return false;
    if (!mInstance.Initialize(&mHostApp, error)) return false;
    // If several parameters carry the program-change flag, the last one wins. The stored pointer
    // points into `mInstance.params`, so it stays valid only while that vector is not resized.
    for (const ParamDesc& p : mInstance.params) {
      if (p.flags & v3::ParameterInfo::kIsProgramChange) mProgramParam = &p;
    }
    return true;
  }

  std::string Describe() const override { return "VST3 \"" + mName + "\" by " + mVendor; }

  // The float buffers get `maxBlock` frames here. In 32-bit mode, Process relies on this size, so
  // `frames` must not exceed `maxBlock`.
  bool Start(double sampleRate, int maxBlock, bool doublePrecision, std::string& error) override {
    mDouble = doublePrecision;
    if (!mInstance.Start(sampleRate, maxBlock, doublePrecision ? v3::kSample64 : v3::kSample32, error)) return false;
    mInL.resize(static_cast<size_t>(maxBlock));
    mInR.resize(static_cast<size_t>(maxBlock));
    mOutL.resize(static_cast<size_t>(maxBlock));
    mOutR.resize(static_cast<size_t>(maxBlock));
    return true;
  }

  void Stop() override { mInstance.Stop(); }

  int Latency() override { return static_cast<int>(mInstance.processor->getLatencySamples()); }
  int TailSamples() override { return static_cast<int>(mInstance.processor->getTailSamples()); }

  std::vector<std::string> PresetNames() override {
    std::vector<std::string> names;
    // A step count of 0 marks a continuous parameter, which offers no discrete programs to name.
    if (!mProgramParam || mProgramParam->stepCount <= 0) return names;
    // A parameter with `stepCount` steps has `stepCount + 1` values, from 0 to `stepCount`.
    // Listing stops at the first value the controller cannot name, or names with an empty string.
    for (int k = 0; k <= mProgramParam->stepCount; ++k) {
      v3::String128 text{};
      if (mInstance.controller->getParamStringByValue(mProgramParam->id, ProgramValue(k), text) != v3::kResultOk) break;
      const std::string name = kit::vst3::FieldToUtf8(text, 128);
      if (name.empty()) break;
      names.push_back(name);
    }
    return names;
  }

  bool SelectPreset(int index) override {
    if (!mProgramParam) return false;
    return mInstance.controller->setParamNormalized(mProgramParam->id, ProgramValue(index)) == v3::kResultOk;
  }

  bool SetParam(const std::string& name, double normalized) override {
    const ParamDesc* p = mInstance.Param(name);
    if (!p) return false;
    // As hosts do: the controller learns the value now, the processor with the next block.
    mInstance.controller->setParamNormalized(p->id, normalized);
    mInstance.QueueParam(p->id, normalized);
    return true;
  }

  // In double precision the buffers go straight to the plug-in. Otherwise the two channels are
  // narrowed into the float buffers, processed, and widened back into `out`.
  bool Process(const double* const* in, double* const* out, int frames) override {
    if (mDouble) return mInstance.Process64(in, out, frames);
    for (int i = 0; i < frames; ++i) {
      mInL[static_cast<size_t>(i)] = static_cast<float>(in[0][i]);
      mInR[static_cast<size_t>(i)] = static_cast<float>(in[1][i]);
    }
    const float* fin[2] = {mInL.data(), mInR.data()};
    float* fout[2] = {mOutL.data(), mOutR.data()};
    if (!mInstance.Process32(fin, fout, frames)) return false;
    for (int i = 0; i < frames; ++i) {
      out[0][i] = mOutL[static_cast<size_t>(i)];
      out[1][i] = mOutR[static_cast<size_t>(i)];
    }
    return true;
  }

private:
  // Maps a program index to its normalized value. For example, with `stepCount` 4, index 2 gives
  // 0.5. Only valid once `mProgramParam` is set.
  double ProgramValue(int k) const { return static_cast<double>(k) / mProgramParam->stepCount; }

  Vst3Module mModule;
  v3::IPluginFactory* mFactory = nullptr;
  HostApplication mHostApp{"Tarvo Test Host"};
  Vst3Instance mInstance;
  const ParamDesc* mProgramParam = nullptr;
  std::string mName, mVendor;
  bool mDouble = false;
  std::vector<float> mInL, mInR, mOutL, mOutR;
};

}  // namespace

// On failure this returns null with `error` filled in, and the partly opened object is destroyed
// when `plugin` goes out of scope.
std::unique_ptr<HostedPlugin> OpenVst3Plugin(const std::wstring& path, std::string& error) {
  auto plugin = std::make_unique<Vst3Hosted>();
  if (!plugin->Open(path, error)) return nullptr;
  return plugin;
}

}  // namespace testhost
