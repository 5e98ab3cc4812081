// The EQ curve control in the headless editor at draw scale 1 and 2:
// - recording the curve layer of a 50-node smoothed curve (and drawing the
//   control's two layers);
// - one drag event end to end: the node moves, the curve model recomputes
//   its band gains, they are handed to the audio thread, and the next frame
//   re-records the curve layer and redraws the control's area.
// A drag must stay well inside one 17 ms frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "BenchMain.h"
#include "editor/TEQControl.h"
#include "engine/EQCurve.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "plugin/Tarvo.h"

namespace {

constexpr int kNodes = 50;

// Opens the editor at the benchmark's scale (its argument) with a 50-node
// smoothed curve drawn once; null, with the benchmark marked as skipped, when
// it cannot.
kit::IGraphicsHeadless* OpenWithCurve(benchmark::State& state, Tarvo& plug) {
  const int scale = static_cast<int>(state.range(0));
  plug.SetEditorSize(700 * scale, 450 * scale);
  plug.OpenWindow(nullptr);
  auto* g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
  if (!g || g->GetDrawScale() != static_cast<float>(scale) || !plug.eqControl) {
    state.SkipWithError("the editor did not open at the scale");
    return nullptr;
  }
  {
    auto lock = plug.LockCurve();
    plug.curve->nodes.Empty();
    for (int i = 0; i < kNodes; ++i) {
      const float f = static_cast<float>(10.0 * std::pow(2000.0, i / static_cast<double>(kNodes - 1)));
      const float gain = static_cast<float>(10.0 * std::sin(i * 0.7));
      plug.curve->nodes.Add(new TEQNode{FindBand(f), f, gain});
    }
    plug.ComputeCurve();
  }
  plug.SetParameterValue(kParamSplineCurves, 1.0);
  g->DrawAll();
  g->DrawAll();
  return g;
}

void BM_EQCurveLayer(benchmark::State& state) {
  Tarvo plug;
  kit::IGraphicsHeadless* g = OpenWithCurve(state, plug);
  if (!g) return;
  TEQControl& eq = *plug.eqControl;
  const int before = eq.curveRecordings;
  for (auto _ : state) {
    eq.InvalidateCurveLayer();
    eq.Draw(*g);
    benchmark::DoNotOptimize(g->GetFrame().Pixels());
  }
  if (eq.curveRecordings - before != static_cast<int>(state.iterations()))
    state.SkipWithError("the curve layer was not recorded at every iteration");
  state.counters["curve points"] = 32.0 * kNodes;
  plug.CloseWindow();
}
BENCHMARK(BM_EQCurveLayer)->Arg(1)->Arg(2);

void BM_EQDragEvent(benchmark::State& state) {
  Tarvo plug;
  kit::IGraphicsHeadless* g = OpenWithCurve(state, plug);
  if (!g) return;
  TEQControl& eq = *plug.eqControl;
  const kit::IRECT handle = eq.handleRects[kNodes / 2];
  const float x = handle.MW(), y = handle.MH();
  g->MouseDown(x, y);
  if (eq.selected != kNodes / 2) {
    state.SkipWithError("the press did not select the node");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    // Up and down by 10 units: every event changes the node.
    g->MouseMove(x, y + ((++step & 1) ? 10.f : 0.f), kit::IMouseMod(true));
    g->RenderFrame();
    benchmark::DoNotOptimize(plug.curve->bandGains);
  }
  g->MouseUp(x, y);
  plug.CloseWindow();
}
BENCHMARK(BM_EQDragEvent)->Arg(1)->Arg(2);

const bool kSummary = [] {
  bench::AddSummary([](const bench::Results& r) {
    for (const char* name : {"BM_EQCurveLayer", "BM_EQDragEvent"}) {
      const auto one = r.find(std::string(name) + "/1"), two = r.find(std::string(name) + "/2");
      if (one == r.end() || two == r.end()) continue;
      std::printf("%s: %.3f ms CPU at scale 1, %.3f ms CPU at scale 2 (one frame: 17 ms)\n", name,
                  one->second.cpuNanoseconds * 1e-6, two->second.cpuNanoseconds * 1e-6);
    }
  });
  return true;
}();

}  // namespace
