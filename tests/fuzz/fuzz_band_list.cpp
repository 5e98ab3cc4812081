// TEQCurve::LoadBands on arbitrary file content, on a fresh curve that holds
// its own nodes and slots: a refused file changes nothing; a loaded one
// leaves usable, finite lists and finite band gains.
#include <unistd.h>

#include <string>
#include <utility>

#include "tests/fuzz/fuzz_support.h"

namespace {

const char* FilePath() {
  static std::string path = [] {
    // In memory where the system offers it: the file is written for every input.
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm/tarvo_fuzz_bands_XXXXXX" : "/tmp/tarvo_fuzz_bands_XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd >= 0) close(fd);
    return tmpl;
  }();
  return path.c_str();
}

void Customise(TEQCurve& curve) {
  curve.nodes.Empty();
  for (auto [f, g] : {std::pair{10.f, 2.f}, {300.f, -4.f}, {20000.f, 1.f}}) curve.nodes.Add(new TEQNode{FindBand(f), f, g});
  for (TEQNodeList& slot : curve.slots) slot.CopyFrom(curve.nodes);
  curve.currentSlot = 2;
  curve.Compute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (64u << 10)) return -1;
  std::FILE* f = std::fopen(FilePath(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
  std::fclose(f);

  TEQCurve curve(44100.0, 8192);
  Customise(curve);
  kit::IByteChunk before;
  curve.SerializeLive(before);
  const std::vector<double> gains(std::begin(curve.bandGains), std::end(curve.bandGains));
  if (!curve.LoadBands(FilePath())) {
    kit::IByteChunk after;
    curve.SerializeLive(after);
    FUZZ_CHECK(after == before);
    FUZZ_CHECK(std::equal(gains.begin(), gains.end(), std::begin(curve.bandGains)));
  }
  fuzz::CheckCurve(curve);
  return 0;
}
