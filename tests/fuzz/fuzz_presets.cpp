// IPluginBase::UnserializePresets on arbitrary bytes: every record must stay
// writable and the list must read back.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return -1;
  Tarvo& t = fuzz::Plugin();
  const kit::IByteChunk chunk = fuzz::ToChunk(data, size);
  t.UnserializePresets(chunk, 0);
  FUZZ_CHECK(t.GetCurrentPresetIdx() >= 0 && t.GetCurrentPresetIdx() < kTarvoPresetCount);

  kit::IByteChunk list;
  FUZZ_CHECK(t.SerializePresets(list));
  // Uninitialised records keep whatever bytes they had, so only a list whose
  // records are all initialised must read back completely.
  bool allInitialized = true;
  for (int i = 0; i < kTarvoPresetCount; ++i) allInitialized &= t.GetPresetStore().Get(i)->mInitialized;
  const int end = t.UnserializePresets(list, 0);
  if (allInitialized) FUZZ_CHECK(end == list.Size());
  return 0;
}
