// Tarvo::UnserializePluginState on arbitrary bytes: whatever it reads, the
// plug-in must be left with a curve it can write, and what it writes must read
// back completely to the same bytes.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return -1;
  Tarvo& t = fuzz::Plugin();
  const kit::IByteChunk chunk = fuzz::ToChunk(data, size);
  if (t.UnserializePluginState(chunk, 0) > 0) t.OnStateRestored();
  FUZZ_CHECK(t.curve->nodes.Count() >= 2);

  kit::IByteChunk written;
  FUZZ_CHECK(t.SerializePluginState(written));
  FUZZ_CHECK(t.UnserializePluginState(written, 0) == written.Size());
  kit::IByteChunk again;
  FUZZ_CHECK(t.SerializePluginState(again));
  FUZZ_CHECK(again == written);
  return 0;
}
