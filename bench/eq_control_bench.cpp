// The EQ curve control in the headless editor at draw scale 1 and 2, with a
// smoothed curve of 50, 530, 1,000 and 100,000 nodes (the last a dense
// measurement export loaded as a band list; 530 is the most nodes drawn
// from every point and every handle, larger curves are crowded):
// - recording the curve layer (and drawing the control's two layers): what
//   a frame costs after the curve changed;
// - one drag event end to end: the node moves, the curve model recomputes
//   its band gains, they are handed to the audio thread, and the next frame
//   re-records the curve layer and redraws the control's area;
// - loading a band-list file of 100,000 nodes, as the preset bar does (read,
//   parse, validate, compute, store into the slot, hand to the audio thread).
// A drag must stay well inside one 17 ms frame.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "BenchMain.h"
#include "editor/TEQControl.h"
#include "engine/EQCurve.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "plugin/Tarvo.h"

namespace {

constexpr int kDenseNodes = 100000;

// Frequency of node i of count, 10 Hz to 20 kHz, and its gain: a drawn
// curve of 50 nodes zigzags by up to 10 dB from node to node; the larger
// ones are measurements loaded as band lists, a smooth response of +-6 dB
// with 0.3 dB of ripple from node to node.
float NodeFreq(int i, int count) {
  if (i == count - 1) return 20000.0f;
  return static_cast<float>(10.0 * std::pow(2000.0, i / static_cast<double>(count - 1)));
}
float NodeGain(int i, int count) {
  if (count <= 50) return static_cast<float>(10.0 * std::sin(i * 0.7));
  return static_cast<float>(6.0 * std::sin(6.0 * 3.141592653589793 * i / count) + 0.3 * std::sin(i * 0.7));
}

// Opens the editor at the benchmark's scale (its first argument) with a
// smoothed curve of its second argument's node count, drawn once; null, with
// the benchmark marked as skipped, when it cannot.
kit::IGraphicsHeadless* OpenWithCurve(benchmark::State& state, Tarvo& plug) {
  const int scale = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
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
    for (int i = 0; i < count; ++i) {
      const float f = NodeFreq(i, count);
      plug.curve->nodes.Add(new TEQNode{FindBand(f), f, NodeGain(i, count)});
    }
    plug.ComputeCurve();
  }
  plug.SetParameterValue(kParamSplineCurves, 1.0);
  g->DrawAll();
  g->DrawAll();
  return g;
}

void NodeArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scale", "nodes"});
  for (int scale : {1, 2})
    for (int nodes : {50, 530, 1000, kDenseNodes}) b->Args({scale, nodes});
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
  state.counters["curve points"] = 32.0 * static_cast<double>(state.range(1));
  // A crowded curve leaves out handles hidden under later ones.
  int drawn = static_cast<int>(eq.handleRects.size());
  if (state.range(1) > static_cast<int>(eq.plotRect.W())) {
    drawn = 0;
    for (bool v : TEQControl::VisibleHandles(eq.handleRects, g->GetTotalScale(), eq.selected)) drawn += v;
  }
  state.counters["handles drawn"] = drawn;
  plug.CloseWindow();
}
BENCHMARK(BM_EQCurveLayer)->Apply(NodeArgs);

void BM_EQDragEvent(benchmark::State& state) {
  Tarvo plug;
  kit::IGraphicsHeadless* g = OpenWithCurve(state, plug);
  if (!g) return;
  TEQControl& eq = *plug.eqControl;
  const int count = static_cast<int>(state.range(1));
  const kit::IRECT handle = eq.handleRects[static_cast<size_t>(count / 2)];
  const float x = handle.MW(), y = handle.MH();
  g->MouseDown(x, y);
  if (eq.selected < 0) {
    state.SkipWithError("the press did not select a node");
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
BENCHMARK(BM_EQDragEvent)->Apply(NodeArgs);

// A dense measurement export of 100,000 points (some 2.6 MB).
std::string WriteDenseBandList() {
  std::string path = "/tmp/tarvo_bench_bands_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  close(fd);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fputs("// exported response, 100000 points\r\n", f);
  for (int i = 0; i < kDenseNodes; ++i)
    std::fprintf(f, "%.6f\t%.6f\r\n", static_cast<double>(NodeFreq(i, kDenseNodes)), static_cast<double>(NodeGain(i, kDenseNodes)));
  std::fclose(f);
  return path;
}

void BM_BandListLoad(benchmark::State& state) {
  const std::string path = WriteDenseBandList();
  Tarvo plug;
  bool loaded = !path.empty();
  for (auto _ : state) {
    auto lock = plug.LockCurve();
    loaded = loaded && plug.curve->LoadBands(path.c_str());
    plug.PublishBandGains();
  }
  if (!loaded || plug.curve->nodes.Count() != kDenseNodes) state.SkipWithError("the band list did not load");
  if (!path.empty()) std::remove(path.c_str());
}
BENCHMARK(BM_BandListLoad);

const bool kSummary = [] {
  bench::AddSummary([](const bench::Results& r) {
    for (const char* name : {"BM_EQCurveLayer", "BM_EQDragEvent"}) {
      for (int nodes : {50, 530, 1000, kDenseNodes}) {
        const std::string base = std::string(name) + "/scale:";
        const std::string tail = "/nodes:" + std::to_string(nodes);
        const auto one = r.find(base + "1" + tail), two = r.find(base + "2" + tail);
        if (one == r.end() || two == r.end()) continue;
        std::printf("%s, %d nodes: %.3f ms CPU at scale 1, %.3f ms CPU at scale 2 (one frame: 17 ms)\n", name, nodes,
                    one->second.cpuNanoseconds * 1e-6, two->second.cpuNanoseconds * 1e-6);
      }
    }
    if (const auto load = r.find("BM_BandListLoad"); load != r.end())
      std::printf("BM_BandListLoad: a band list of %d nodes loads in %.3f ms CPU\n", kDenseNodes,
                  load->second.cpuNanoseconds * 1e-6);
  });
  return true;
}();

}  // namespace
