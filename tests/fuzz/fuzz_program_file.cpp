// The program file loader (.fxp, chunk and parameter forms) on arbitrary
// file content: a refused file leaves the live state, the presets and the
// current preset as they were.
#include "kit/core/PresetFiles.h"
#include "tests/fuzz/kit_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (16u << 10)) return -1;
  kittest::StatePlug& p = fuzz::PreparedPlug();
  const kit::IByteChunk file = fuzz::ToChunk(data, size);
  const fuzz::Everything before = fuzz::Snapshot(p);
  if (!kit::LoadProgramFileData(p, file)) FUZZ_CHECK(fuzz::Unchanged(before, fuzz::Snapshot(p), p.NParams()));
  fuzz::CheckReadsBack(p);
  return 0;
}
