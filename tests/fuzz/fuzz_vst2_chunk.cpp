// The VST2 set-chunk call (program and bank chunks) on arbitrary bytes,
// through the wrapper around Tarvo, from the freshly built plug-in. The
// first byte chooses the kind (bit 0: program), the rest is the chunk. A
// refused chunk (0) leaves the live state, every record and the current
// preset as they were; an accepted one leaves a usable, finite curve and
// finite audio.
#include "kit/vst2/IPlugVST2.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

intptr_t Host(kit::vst2::AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (64u << 10)) return -1;
  static Tarvo* plug = new Tarvo(true);
  static kit::vst2::AEffect* effect = [] {
    auto* wrapper = new kit::IPlugVST2(std::unique_ptr<kit::IPlugAPIBase>(plug), &Host);
    kit::vst2::AEffect* e = wrapper->GetAEffect();
    e->dispatcher(e, kit::vst2::effOpen, 0, 0, nullptr, 0.f);
    return e;
  }();
  static fuzz::TarvoFixture fixture(*plug);
  fixture.Reset();

  const int kind = data[0] & 1;
  std::vector<uint8_t> bytes(data + 1, data + size);
  const fuzz::Everything before = fuzz::Snapshot(*plug);
  const intptr_t r = effect->dispatcher(effect, kit::vst2::effSetChunk, kind, static_cast<intptr_t>(bytes.size()),
                                        bytes.data(), 0.f);
  FUZZ_CHECK(r == 0 || r == 1);
  if (r == 0) FUZZ_CHECK(fuzz::Unchanged(before, fuzz::Snapshot(*plug), kNumTarvoParams));
  {
    auto lock = plug->LockCurve();
    fuzz::CheckCurve(*plug->curve);
  }
  fuzz::CheckAudio(*plug);
  return 0;
}
