#pragma once
// The plug-in in the kit's VST3 wrapper, driven as a VST3 host does:
// initialised, set up and activated, blocks with parameter changes and
// silence flags.

#include <memory>
#include <vector>

#include "kit/vst3/IPlugVST3.h"
#include "plugin/Tarvo.h"
#include "vst3/Vst3TestHost.h"

namespace tarvotest {

namespace v3 = kit::vst3;

struct WrappedTarvo {
  explicit WrappedTarvo(int symbolic = v3::kSample32, int maxBlock = 128, double rate = 44100.0) {
    auto owned = std::make_unique<Tarvo>();
    plug = owned.get();
    fx = kit::IPlugVST3::Create(std::move(owned));
    fx->initialize(&app);
    fx->setComponentHandler(&handler);
    v3::ProcessSetup setup{v3::kRealtime, symbolic, maxBlock, rate};
    fx->setupProcessing(setup);
    fx->setActive(1);
    fx->setProcessing(1);
  }
  ~WrappedTarvo() {
    fx->setProcessing(0);
    fx->setActive(0);
    fx->terminate();
    fx->release();
  }
  WrappedTarvo(const WrappedTarvo&) = delete;
  WrappedTarvo& operator=(const WrappedTarvo&) = delete;

  // One block of 128 silent 32-bit samples carrying the changes.
  void Process(vst3test::Changes* changes) {
    std::vector<float> l(128, 0.0f), r(128, 0.0f), ol(128), orr(128);
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), orr.data()};
    Process(ins, outs, 128, changes);
  }

  // One block of 64-bit samples (the set-up must have asked for them). With
  // inputSilent the input bus is flagged silent. Returns the output bus's
  // silence flags.
  v3::uint64 Process64(const double* const* in, double* const* out, int frames, bool inputSilent = false,
                       vst3test::Changes* changes = nullptr) {
    double* ins[2] = {const_cast<double*>(in[0]), const_cast<double*>(in[1])};
    double* outs[2] = {out[0], out[1]};
    return Process(ins, outs, frames, changes, inputSilent ? 3 : 0);
  }

  // A host's reset: processing switched off and on again.
  void Reset() {
    fx->setProcessing(0);
    fx->setActive(0);
    fx->setActive(1);
    fx->setProcessing(1);
  }

  vst3test::HostApp app{"Test Host"};
  vst3test::Handler handler;
  Tarvo* plug = nullptr;
  kit::IPlugVST3* fx = nullptr;

private:
  template <typename T>
  v3::uint64 Process(T** ins, T** outs, int frames, vst3test::Changes* changes, v3::uint64 inFlags = 0) {
    v3::uint64 outFlags = 0;
    vst3test::ProcessStereo(fx, ins, outs, frames, changes, inFlags, &outFlags);
    return outFlags;
  }
};

}  // namespace tarvotest
