// The VST3 set-state call on arbitrary streams, through the wrapper around
// Tarvo, from the freshly built plug-in. The first byte chooses how the
// host's stream behaves (reads that report errors when short or empty,
// seeks that fail), the rest is the stream: a state chunk and the bypass
// word, or less. A refused stream leaves the live state, every record and
// the current preset as they were; an accepted one leaves a usable, finite
// curve and finite audio.
#include "kit/vst3/IPlugVST3.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/vst3/Vst3TestHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (64u << 10)) return -1;
  static Tarvo* plug = new Tarvo();
  static kit::IPlugVST3* fx = [] {
    kit::IPlugVST3* w = kit::IPlugVST3::Create(std::unique_ptr<kit::IPlugAPIBase>(plug));
    w->initialize(nullptr);
    return w;
  }();
  static fuzz::TarvoFixture fixture(*plug);
  fixture.Reset();

  using Failure = vst3test::Stream::Failure;
  const Failure modes[] = {Failure::kNone, Failure::kShortReads, Failure::kEmptyReads, Failure::kSeeks};
  vst3test::Stream stream(std::vector<uint8_t>(data + 1, data + size), modes[data[0] % 4]);
  const fuzz::Everything before = fuzz::Snapshot(*plug);
  const kit::vst3::tresult r = static_cast<kit::vst3::IComponent*>(fx)->setState(&stream);
  FUZZ_CHECK(r == kit::vst3::kResultOk || r == kit::vst3::kResultFalse);
  if (r != kit::vst3::kResultOk) FUZZ_CHECK(fuzz::Unchanged(before, fuzz::Snapshot(*plug), kNumTarvoParams));
  {
    auto lock = plug->LockCurve();
    fuzz::CheckCurve(*plug->curve);
  }
  fuzz::CheckAudio(*plug);
  return 0;
}
