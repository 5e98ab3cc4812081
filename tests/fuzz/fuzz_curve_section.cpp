// TEQCurve::Unserialize on arbitrary bytes, on a fresh curve: whatever it
// reads, every list keeps its end nodes and holds finite values only, the
// band gains computed from it are finite, and a section that reads
// completely writes and reads back to the same bytes.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (64u << 10)) return -1;
  const kit::IByteChunk chunk = fuzz::ToChunk(data, size);
  TEQCurve curve(44100.0, 8192);
  curve.splineCurves = size > 0 && (data[0] & 1) != 0;  // both ways of computing
  curve.logLevel = size > 0 && (data[0] & 2) != 0;
  const int pos = curve.Unserialize(chunk, 0);
  FUZZ_CHECK(pos == -1 || (pos >= 4 && pos <= chunk.Size()));
  curve.Compute();
  fuzz::CheckCurve(curve);
  if (pos < 0) return 0;

  kit::IByteChunk written;
  curve.Serialize(written);
  TEQCurve back(44100.0, 8192);
  FUZZ_CHECK(back.Unserialize(written, 0) == written.Size());
  kit::IByteChunk again;
  back.Serialize(again);
  FUZZ_CHECK(again == written);
  return 0;
}
