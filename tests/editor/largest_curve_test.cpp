// The largest curve the editor lets a user make, saved and loaded back
// through every way the plug-in's state leaves it: the VST3 state stream,
// the VST2 program and bank chunks, and .fxp and .fxb files.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/TEQControl.h"
#include "engine/EQCurve.h"
#include "kit/core/PresetFiles.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "kit/vst2/IPlugVST2.h"
#include "kit/vst3/IPlugVST3.h"
#include "plugin/Tarvo.h"
#include "vst3/Vst3TestHost.h"

namespace {

namespace v2 = kit::vst2;
namespace v3 = kit::vst3;

intptr_t SilentHost(v2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == v2::audioMasterVersion ? 2400 : 0;
}

intptr_t Dispatch(v2::AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
  return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
}

using Nodes = std::vector<std::pair<float, float>>;

Nodes NodesOf(const TEQNodeList& list) {
  Nodes out;
  out.reserve(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Get(i)->freq, list.Get(i)->gain);
  return out;
}

// Both deliverables' wrappers around one plug-in object each.
struct Vst3Plug {
  Vst3Plug() {
    auto owned = std::make_unique<Tarvo>();
    plug = owned.get();
    fx = kit::IPlugVST3::Create(std::move(owned));
  }
  ~Vst3Plug() { fx->release(); }
  Tarvo* plug = nullptr;
  kit::IPlugVST3* fx = nullptr;
};

struct Vst2Plug {
  Vst2Plug() {
    auto owned = std::make_unique<Tarvo>(true);
    plug = owned.get();
    effect = (new kit::IPlugVST2(std::move(owned), &SilentHost))->GetAEffect();
  }
  ~Vst2Plug() { Dispatch(effect, v2::effClose); }
  Tarvo* plug = nullptr;
  v2::AEffect* effect = nullptr;
};

std::string TempPath(const char* suffix) {
  return "/tmp/tarvo-largest-" + std::to_string(::getpid()) + suffix;
}

// In the editor, on slot C: a curve one node below the limit, then a press
// on an empty spot adds the last node the curve may hold, and a second
// press adds nothing. The nodes rise from 10 Hz to 20 kHz with small gains;
// the presses are far above them.
void MakeLargestCurve(Tarvo& plug) {
  plug.SelectCurveSlot(2);
  const int n = TEQCurve::kMaxNodeCount - 1;
  {
    auto lock = plug.LockCurve();
    TEQNodeList& nodes = plug.curve->nodes;
    nodes.Empty();
    for (int i = 0; i < n; ++i) {
      const float f = i == n - 1 ? 20000.f : static_cast<float>(10.0 * std::pow(2000.0, i / static_cast<double>(n - 1)));
      nodes.Add(new TEQNode{FindBand(f), f, static_cast<float>(std::sin(i * 0.01))});
    }
    plug.ComputeCurve();
  }
  plug.OpenWindow(nullptr);
  auto* g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
  ASSERT_NE(g, nullptr);
  g->MouseDown(345.f, 80.f);
  g->MouseUp(345.f, 80.f);
  g->MouseDown(400.f, 80.f);
  g->MouseUp(400.f, 80.f);
  plug.CloseWindow();
  ASSERT_EQ(plug.curve->nodes.Count(), TEQCurve::kMaxNodeCount);
  ASSERT_EQ(plug.curve->slots[2].Count(), TEQCurve::kMaxNodeCount);
}

class LargestCurve : public ::testing::Test {
protected:
  void TearDown() override { std::remove(path.c_str()); }

  // The target holds the source's curve: current slot, nodes and slot lists.
  static void ExpectSameCurve(Tarvo& target, Tarvo& source) {
    EXPECT_EQ(target.curve->currentSlot, source.curve->currentSlot);
    EXPECT_EQ(target.curve->nodes.Count(), source.curve->nodes.Count());
    EXPECT_TRUE(NodesOf(target.curve->nodes) == NodesOf(source.curve->nodes));
    for (int s = 0; s < TEQCurve::kSlotCount; ++s)
      EXPECT_TRUE(NodesOf(target.curve->slots[s]) == NodesOf(source.curve->slots[s])) << "slot " << s;
  }

  std::string path;
};

TEST_F(LargestCurve, RoundTripsThroughTheVst3StateStream) {
  Vst3Plug source, target;
  MakeLargestCurve(*source.plug);
  vst3test::Stream stream;
  ASSERT_EQ(static_cast<v3::IComponent*>(source.fx)->getState(&stream), v3::kResultOk);
  stream.position = 0;
  EXPECT_EQ(static_cast<v3::IComponent*>(target.fx)->setState(&stream), v3::kResultOk);
  ExpectSameCurve(*target.plug, *source.plug);
}

TEST_F(LargestCurve, RoundTripsThroughTheVst2ProgramAndBankChunks) {
  for (int kind : {1, 0}) {  // program, bank
    SCOPED_TRACE(kind == 1 ? "program chunk" : "bank chunk");
    Vst2Plug source, target;
    MakeLargestCurve(*source.plug);
    void* data = nullptr;
    const intptr_t size = Dispatch(source.effect, v2::effGetChunk, kind, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    EXPECT_EQ(Dispatch(target.effect, v2::effSetChunk, kind, static_cast<intptr_t>(bytes.size()),
                       const_cast<uint8_t*>(bytes.data())),
              1);
    ExpectSameCurve(*target.plug, *source.plug);
  }
}

TEST_F(LargestCurve, RoundTripsThroughProgramAndBankFiles) {
  const struct {
    const char* name;
    std::function<bool(Tarvo&, const char*)> save, load;
  } cases[] = {
      {".fxp", [](Tarvo& p, const char* f) { return kit::SaveProgramFile(p, f); },
       [](Tarvo& p, const char* f) { return kit::LoadProgramFile(p, f); }},
      // The bank holds the presets as stored: the curve is stored first.
      {".fxb",
       [](Tarvo& p, const char* f) {
         p.ModifyCurrentPreset(nullptr);
         return kit::SaveBankFile(p, f);
       },
       [](Tarvo& p, const char* f) { return kit::LoadBankFile(p, f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    path = TempPath(c.name);
    Tarvo source, target;
    MakeLargestCurve(source);
    ASSERT_TRUE(c.save(source, path.c_str()));
    EXPECT_TRUE(c.load(target, path.c_str()));
    ExpectSameCurve(target, source);
  }
}

}  // namespace
