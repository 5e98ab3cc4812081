/*
 * Checks that a host's reset leaves nothing behind. For each FFT size and each of eight window
 * types, it opens two instances with the same settings and gives one a short noise burst. That
 * instance is then stopped and started again, the same noise is rendered through both, and their
 * stereo outputs must match bit for bit. Windows that differ are listed in the check's message,
 * and a failed setup ends the run.
 */
#include "tools/testhost/ResetCheck.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/testhost/Audio.h"

namespace testhost {

namespace {

constexpr double kRate = 44100.0;
constexpr int kMaxBlock = 512;
constexpr int kBlock = 500;  // no divisor of any hop
constexpr int kFftSizes[] = {512, 1024, 2048, 4096, 8192};
constexpr int kWindows = 8;

Stereo RenderBlocks(HostedPlugin& plugin, const Stereo& in) {
  Stereo out;
  out.left.assign(in.Frames(), 0.0);
  out.right.assign(in.Frames(), 0.0);
  for (size_t start = 0; start < in.Frames(); start += kBlock) {
    const int n = static_cast<int>(std::min<size_t>(kBlock, in.Frames() - start));
    const double* ins[2] = {in.left.data() + start, in.right.data() + start};
    double* outs[2] = {out.left.data() + start, out.right.data() + start};
    plugin.Process(ins, outs, n);
  }
  return out;
}

}  // namespace

void CheckResetRender(const PluginOpener& open, Checks& c) {
  c.Section("a render after a reset is a new instance's render");
  for (int size = 0; size < 5; ++size) {
    const int n = kFftSizes[size];
    // (n + 5) / 6 rounds n / 6 up: N 512 gives 517 / 6 = 86. The loop's size / 4.0 and window /
    // 7.0 spread the indices over 0 to 1.
    const int hop = (n + 5) / 6;
    std::string failed;
    bool ran = true;
    for (int window = 0; window < kWindows && ran; ++window) {
      std::string error;
      auto used = open(error);
      auto fresh = used ? open(error) : nullptr;
      if (!used || !fresh) {
        ran = c.Check(false, "open two instances " + error);
        break;
      }
      for (HostedPlugin* p : {used.get(), fresh.get()}) {
        ran = ran && p->SetParam("FFT Size", size / 4.0) && p->SetParam("Window Type", window / 7.0) &&
              p->Start(kRate, kMaxBlock, true, error);
      }
      if (!ran) {
        c.Check(false, "set up both instances " + error);
        break;
      }
      // Audio that ends inside a hop, then the host's reset.
      RenderBlocks(*used, MakeNoise(static_cast<size_t>(3 * hop + 17 + window), 3));
      used->Stop();
      if (!used->Start(kRate, kMaxBlock, true, error)) {
        ran = c.Check(false, "start again after stopping " + error);
        break;
      }
      // Past the latency and two frames into the wet signal.
      const Stereo in = MakeNoise(static_cast<size_t>(used->Latency() + 2 * n + hop + 5), 11);
      const Stereo a = RenderBlocks(*used, in), b = RenderBlocks(*fresh, in);
      if (a.left != b.left || a.right != b.right) {
        failed += ' ';
        failed += std::to_string(window);
      }
    }
    // A setup failure already recorded a failed check; the remaining sizes are skipped.
    if (!ran) break;
    char what[96];
    std::snprintf(what, sizeof what, "N %d, every window: bit for bit%s%s", n, failed.empty() ? "" : ", not with window",
                  failed.c_str());
    c.Check(failed.empty(), what);
  }
}

}  // namespace testhost
