// The bank file loader on arbitrary file content: a refused file leaves the
// live state, the presets and the current preset as they were.
#include "kit/core/PresetFiles.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return -1;
  Tarvo& t = fuzz::Plugin();
  const kit::IByteChunk file = fuzz::ToChunk(data, size);
  const fuzz::Everything before = fuzz::Snapshot(t);
  if (!kit::LoadBankFileData(t, file)) FUZZ_CHECK(fuzz::Unchanged(before, fuzz::Snapshot(t)));
  FUZZ_CHECK(t.curve->nodes.Count() >= 2);
  return 0;
}
