// The preset list reader (with the kit's rollback) on arbitrary bytes: a
// refused list leaves every record, the current preset and the live state
// as they were. Tarvo's own state reader has targets of its own (curve
// section, plug-in state).
#include "tests/fuzz/kit_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (16u << 10)) return -1;
  kittest::StatePlug& p = fuzz::PreparedPlug();
  const kit::IByteChunk chunk = fuzz::ToChunk(data, size);
  const fuzz::Everything before = fuzz::Snapshot(p);
  if (p.UnserializePresetsOrRollBack(chunk, 0) < 0)
    FUZZ_CHECK(fuzz::Unchanged(before, fuzz::Snapshot(p), p.NParams()));
  fuzz::CheckReadsBack(p);
  return 0;
}
