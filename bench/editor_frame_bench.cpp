// One full frame of the editor in the headless backend, at draw scale 1 and
// 2: the editor is opened with the plug-in's own layout, drawn twice so that
// every layer is recorded and every image resampled for the scale, then the
// whole editor is drawn again per iteration with everything cached.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchMain.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Tarvo.h"

namespace {

void BM_EditorFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Tarvo plug;
  plug.SetEditorSize(700 * scale, 450 * scale);  // the size the editor opens at
  plug.OpenWindow(nullptr);
  kit::IGraphics* g = plug.GetUI();
  if (!g || g->GetDrawScale() != static_cast<float>(scale)) {
    state.SkipWithError("the editor did not open at the scale");
    return;
  }
  g->DrawAll();
  g->DrawAll();
  for (auto _ : state) {
    g->DrawAll();
    benchmark::DoNotOptimize(g->GetFrame().Pixels());
    benchmark::ClobberMemory();
  }
  state.counters["controls"] = g->NControls();
  state.counters["pixels"] = static_cast<double>(g->GetFrame().W()) * g->GetFrame().H();
  plug.CloseWindow();
}
BENCHMARK(BM_EditorFrame)->Arg(1)->Arg(2);

const bool kSummary = [] {
  bench::AddSummary([](const bench::Results& r) {
    const auto one = r.find("BM_EditorFrame/1"), two = r.find("BM_EditorFrame/2");
    if (one == r.end() || two == r.end()) return;
    std::printf("\neditor frame, all layers cached: %.3f ms at scale 1 (target under 2 ms), %.3f ms at scale 2\n",
                one->second.nanoseconds * 1e-6, two->second.nanoseconds * 1e-6);
  });
  return true;
}();

}  // namespace
