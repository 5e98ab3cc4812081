// A host's state restore (Tarvo's state chunk, with the kit's rollback) on
// arbitrary bytes, from the freshly built plug-in: a refused chunk leaves
// the live state as it was; an accepted one leaves a usable, finite curve,
// finite audio, and writes and reads back to the same bytes.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (64u << 10)) return -1;
  static Tarvo* plug = new Tarvo();
  static fuzz::TarvoFixture fixture(*plug);
  fixture.Reset();
  Tarvo& t = *plug;

  const kit::IByteChunk chunk = fuzz::ToChunk(data, size);
  const fuzz::Everything before = fuzz::Snapshot(t);
  const int pos = t.UnserializePluginStateOrRollBack(chunk, 0);
  if (pos < 0) {
    FUZZ_CHECK(fuzz::Unchanged(before, fuzz::Snapshot(t), kNumTarvoParams));
  } else {
    t.OnStateRestored();
  }
  {
    auto lock = t.LockCurve();
    fuzz::CheckCurve(*t.curve);
  }
  fuzz::CheckAudio(t);

  kit::IByteChunk written;
  FUZZ_CHECK(t.SerializePluginState(written));
  FUZZ_CHECK(t.UnserializePluginState(written, 0) == written.Size());
  kit::IByteChunk again;
  FUZZ_CHECK(t.SerializePluginState(again));
  FUZZ_CHECK(again == written);
  return 0;
}
