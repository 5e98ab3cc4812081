#include "tools/testhost/TailCheck.h"

#include <cstdio>
#include <string>

#include "tools/testhost/Audio.h"

namespace testhost {

namespace {

constexpr double kRate = 44100.0;
constexpr int kMaxBlock = 512;
constexpr int kBlock = 500;  // no divisor of any hop
constexpr int kNoise = 44100;
// Silence after the noise: more than the longest tail (two frames of 8192).
constexpr int kSilence = 3 * 8192;

// Samples from `from` to the last sample of either channel that is not
// exactly 0 (0: the sample at `from`); -1 when all of them are 0.
long long LastNonZeroAfter(const Stereo& s, size_t from) {
  for (size_t i = s.Frames(); i-- > from;)
    if (s.left[i] != 0.0 || s.right[i] != 0.0) return static_cast<long long>(i - from);
  return -1;
}

}  // namespace

void CheckTailRender(const PluginOpener& open, Checks& c) {
  c.Section("the tail reported holds the output's end");
  for (const auto& [sizeIndex, n] : {std::pair{0, 512}, std::pair{4, 8192}}) {
    const int hop = (n + 5) / 6;
    std::string error;
    auto plugin = open(error);
    if (!c.Check(plugin != nullptr, "open an instance " + error)) return;
    Stereo scratch;
    const bool ready = plugin->SetParam("FFT Size", sizeIndex / 4.0) && plugin->Start(kRate, kMaxBlock, false, error) &&
                       Render(*plugin, MakeNoise(0, 1), kBlock, kBlock, scratch);
    plugin->Stop();
    if (!c.Check(ready && plugin->Start(kRate, kMaxBlock, false, error), "FFT size " + std::to_string(n) +
                                                                           " set, processing started again " + error))
      return;
    const int latency = plugin->Latency();
    const int tail = plugin->TailSamples();
    Stereo out;
    const bool rendered = Render(*plugin, MakeNoise(kNoise, 7), kBlock, kSilence, out);
    const long long last = LastNonZeroAfter(out, kNoise);
    char what[200];
    std::snprintf(what, sizeof what,
                  "FFT size %d: latency %d, tail %d, last non-zero output sample %lld after the input's end", n,
                  latency, tail, last);
    c.Check(rendered && last >= 0 && last < tail && last >= tail - hop - 1, what);
  }
}

}  // namespace testhost
