// The VST2 format behind the format-neutral HostedPlugin.

#include <vector>

#include "tools/testhost/Vst2Host.h"

namespace testhost {

namespace {

// Adapts one VST2 effect to HostedPlugin. Open must succeed before any other call, because the
// methods use mEffect.e without checking it.
class Vst2Hosted final : public HostedPlugin {
public:
  // Sends effClose while the module is still loaded. mModule is declared first, so it is destroyed
  // after this body runs.
  ~Vst2Hosted() override { mEffect.Close(); }

  bool Open(const std::wstring& path, std::string& error) {
    if (!mModule.Load(path, error)) return false;
    // VSTPluginMain is preferred; main is used only when it is missing.
    if (!mEffect.Create(mModule.pluginMain ? mModule.pluginMain : mModule.legacyMain)) {
      error = "the entry returned no effect";
      return false;
    }
    if (mEffect.e->magic != v2::kEffectMagic) {
      error = "the effect record has no 'VstP' magic";
      return false;
    }
    // effOpen is sent here, so Start only sets rate, block size and mains.
    mEffect.Dispatch(v2::effOpen);
    return true;
  }

  std::string Describe() const override {
    char name[256] = {}, vendor[256] = {};
    mEffect.e->dispatcher(mEffect.e, v2::effGetEffectName, 0, 0, name, 0.0f);
    mEffect.e->dispatcher(mEffect.e, v2::effGetVendorString, 0, 0, vendor, 0.0f);
    return std::string("VST2 \"") + name + "\" by " + vendor;
  }

  bool Start(double sampleRate, int maxBlock, bool doublePrecision, std::string& error) override {
    // Refuses 64-bit processing unless the effect sets the double-replacing flag.
    if (doublePrecision && !(mEffect.e->flags & v2::effFlagsCanDoubleReplacing)) {
      error = "no 64-bit processing";
      return false;
    }
    mDouble = doublePrecision;
    mEffect.Dispatch(v2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    mEffect.Dispatch(v2::effSetBlockSize, 0, maxBlock);
    mEffect.Dispatch(v2::effMainsChanged, 0, 1);
    // The float scratch buffers are sized to maxBlock, so Process must never be given more frames
    // than that.
    mInL.resize(static_cast<size_t>(maxBlock));
    mInR.resize(static_cast<size_t>(maxBlock));
    mOutL.resize(static_cast<size_t>(maxBlock));
    mOutR.resize(static_cast<size_t>(maxBlock));
    return true;
  }

  void Stop() override { mEffect.Dispatch(v2::effMainsChanged, 0, 0); }

  int Latency() override { return mEffect.e->initialDelay; }
  int TailSamples() override { return static_cast<int>(mEffect.Dispatch(v2::effGetTailSize)); }

  std::vector<std::string> PresetNames() override {
    std::vector<std::string> names;
    for (int i = 0; i < mEffect.e->numPrograms; ++i) names.push_back(mEffect.ProgramName(i));
    return names;
  }

  bool SelectPreset(int index) override {
    mEffect.Dispatch(v2::effSetProgram, 0, index);
    // The program is read back, so an index the plug-in ignores or clamps reports false.
    return mEffect.Dispatch(v2::effGetProgram) == index;
  }

  bool SetParam(const std::string& name, double normalized) override {
    // Linear search by name; the first parameter with a matching name is set.
    for (int i = 0; i < mEffect.e->numParams; ++i) {
      if (mEffect.ParamName(i) == name) {
        mEffect.SetParam(i, static_cast<float>(normalized));
        return true;
      }
    }
    return false;
  }

  bool Process(const double* const* in, double* const* out, int frames) override {
    if (mDouble) {
      // 64-bit audio goes straight through the caller's buffers; the casts only satisfy the
      // non-const VST2 signature.
      double* din[2] = {const_cast<double*>(in[0]), const_cast<double*>(in[1])};
      double* dout[2] = {out[0], out[1]};
      mEffect.e->processDoubleReplacing(mEffect.e, din, dout, frames);
      return true;
    }
    for (int i = 0; i < frames; ++i) {
      mInL[static_cast<size_t>(i)] = static_cast<float>(in[0][i]);
      mInR[static_cast<size_t>(i)] = static_cast<float>(in[1][i]);
    }
    float* fin[2] = {mInL.data(), mInR.data()};
    float* fout[2] = {mOutL.data(), mOutR.data()};
    mEffect.e->processReplacing(mEffect.e, fin, fout, frames);
    for (int i = 0; i < frames; ++i) {
      out[0][i] = mOutL[static_cast<size_t>(i)];
      out[1][i] = mOutR[static_cast<size_t>(i)];
    }
    return true;
  }

private:
  Vst2Module mModule;
  mutable Vst2Effect mEffect;
  bool mDouble = false;
  std::vector<float> mInL, mInR, mOutL, mOutR;
};

}  // namespace

std::unique_ptr<HostedPlugin> OpenVst2Plugin(const std::wstring& path, std::string& error) {
  auto plugin = std::make_unique<Vst2Hosted>();
  // On failure the half-opened object is destroyed here, which closes any effect and frees the
  // module.
  if (!plugin->Open(path, error)) return nullptr;
  return plugin;
}

}  // namespace testhost
