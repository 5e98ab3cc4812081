#pragma once
// The kit's small test plug-in for the framing targets (preset list, program
// and bank files): a state of a few integers and four parameters. One object
// lives for the run and is put back to the same prepared state before every
// input (building one per input would cost more than the input).
#include "tests/fuzz/fuzz_support.h"
#include "tests/kit/state_test_plug.h"

namespace fuzz {

// A plug-in whose records and live state differ from their defaults.
inline void Prepare(kittest::StatePlug& p) {
  p.values = {3, 1, 4};
  p.MakeDefaultPreset("First", 2);
  p.values = {-2};
  p.SetParams({0.5, 2, 1, -3.3});
  p.MakeDefaultPreset("Second", 1);
  p.values = {9, 9};
  p.SetParams({1.5, 1, 0, 7.7});
  p.GetPresetStore().SetCurrentIdx(1);
}

// The prepared plug-in, back in its prepared state.
inline kittest::StatePlug& PreparedPlug() {
  static kittest::StatePlug* plug = [] {
    auto* p = new kittest::StatePlug();
    Prepare(*p);
    return p;
  }();
  static const Fresh prepared(*plug);
  prepared.Restore(*plug);
  plug->events.clear();
  return *plug;
}

// What a load leaves in the plug-in must be a state it can write and read
// back completely.
inline void CheckReadsBack(kittest::StatePlug& p) {
  for (double v : p.ParamValues()) FUZZ_CHECK(std::isfinite(v));
  kit::IByteChunk written;
  FUZZ_CHECK(p.SerializePluginState(written));
  FUZZ_CHECK(p.UnserializePluginState(written, 0) == written.Size());
}

}  // namespace fuzz
