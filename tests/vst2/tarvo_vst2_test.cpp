// The plug-in class on the VST2 wrapper: which of its hooks the host's calls
// reach, in which order, and what the VST2 boundary adds (fixed latency,
// chunk framing).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Vst2TestPlug.h"
#include "kit/vst2/IPlugVST2.h"
#include "engine/EQCurve.h"
#include "plugin/Tarvo.h"
#include "plugin/stereo_noise.h"

using namespace kit;
using namespace kit::vst2;
using namespace vst2test;

namespace {

// Tarvo as the VST2 entry builds it, with its hooks observed.
class ObservedTarvo : public Tarvo {
public:
  ObservedTarvo() : Tarvo(true) {}
  void OnParamChange(int paramIdx) override {
    log.push_back("param " + std::to_string(paramIdx) + " " + ParamSourceName(CurrentParamSource()));
    Tarvo::OnParamChange(paramIdx);
  }
  void OnAudioReset() override {
    log.push_back("reset");
    Tarvo::OnAudioReset();
  }
  void OnActiveChange(bool active) override {
    log.push_back(active ? "active 1" : "active 0");
    Tarvo::OnActiveChange(active);
  }
  void OnStateRestored() override {
    log.push_back("restored");
    Tarvo::OnStateRestored();
  }
  std::vector<std::string> log;
};

std::vector<std::string> AllParams(const char* source) {
  std::vector<std::string> v;
  for (int i = 0; i < kNumTarvoParams; ++i) v.push_back("param " + std::to_string(i) + " " + source);
  return v;
}

class TarvoVst2 : public ::testing::Test {
protected:
  void SetUp() override {
    HostCalls().clear();
    auto p = std::make_unique<ObservedTarvo>();
    plug = p.get();
    effect = (new IPlugVST2(std::move(p), &FakeHost))->GetAEffect();
  }
  void TearDown() override { Dispatch(effect, effClose); }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> l;
    l.swap(plug->log);
    return l;
  }
  // The bytes of a program get-chunk call: the header and the live state.
  std::vector<uint8_t> ProgramChunk() {
    void* data = nullptr;
    const intptr_t size = Dispatch(effect, effGetChunk, 1, 0, &data);
    if (size <= 0 || !data) return {};
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
  }

  // Everything a refused chunk must leave alone: the live state in full
  // (all eight slots too), every preset record and the current preset.
  struct Everything {
    kit::IByteChunk live, presets;
    int current = -1;
    bool operator==(const Everything&) const = default;
  };
  Everything Snapshot() {
    Everything e;
    plug->SerializeLiveState(e.live);
    plug->SerializePresets(e.presets);
    e.current = plug->GetCurrentPresetIdx();
    return e;
  }

  AEffect* effect = nullptr;
  ObservedTarvo* plug = nullptr;
};

TEST_F(TarvoVst2, OpenRunsTheNineParameterHooksWithTheResetSource) {
  Dispatch(effect, effOpen);
  EXPECT_EQ(TakeLog(), AllParams("Reset"));
}

TEST_F(TarvoVst2, SetUpCallsReachTheResetAndActivationHooksInOrder) {
  Dispatch(effect, effOpen);
  TakeLog();
  Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"reset"});
  Dispatch(effect, effSetBlockSize, 0, 1024);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"reset"});
  Dispatch(effect, effMainsChanged, 0, 1);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"active 1"});
  Dispatch(effect, effMainsChanged, 0, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"active 0", "reset"}));
}

TEST_F(TarvoVst2, LatencyIsAlways8192ThroughTheInitialDelay) {
  Dispatch(effect, effOpen);
  effect->setParameter(effect, kParamFftSize, 0.0f);  // 512 points before the first reset
  Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  EXPECT_EQ(effect->initialDelay, 8192);
  effect->setParameter(effect, kParamFftSize, 0.5f);
  Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  EXPECT_EQ(effect->initialDelay, 8192);
  EXPECT_EQ(CountHostCalls(audioMasterIOChanged), 1);
}

TEST_F(TarvoVst2, ProgramAndChunkCallsRestoreThroughTheHooks) {
  Dispatch(effect, effOpen);
  TakeLog();
  Dispatch(effect, effSetProgram, 0, 8);
  std::vector<std::string> expected = AllParams("Recall");
  expected.push_back("restored");
  EXPECT_EQ(TakeLog(), expected);

  void* data = nullptr;
  const intptr_t size = Dispatch(effect, effGetChunk, 1, 0, &data);
  ASSERT_GT(size, 8);
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  TakeLog();
  EXPECT_EQ(Dispatch(effect, effSetChunk, 1, size, copy.data()), 1);
  EXPECT_EQ(TakeLog(), expected);
}

TEST_F(TarvoVst2, ARefusedChunkLeavesTheLiveStateAsItWas) {
  Dispatch(effect, effOpen);
  // A damaged chunk: another program's state chunk (header, curve, then the
  // parameter block), cut at several points.
  Dispatch(effect, effSetProgram, 0, 3);
  const std::vector<uint8_t> other = ProgramChunk();
  ASSERT_GT(other.size(), 100u);
  const size_t params = 8 * kNumTarvoParams;
  void* data = nullptr;
  const intptr_t bankSize = Dispatch(effect, effGetChunk, 0, 0, &data);
  ASSERT_GT(bankSize, 1000);
  const std::vector<uint8_t> bank(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bankSize);
  // Where the eighth record's state chunk starts in the bank.
  size_t eighth = 8;
  for (int i = 0; i < 8; ++i) {
    eighth += 4 + std::strlen(plug->GetPresetName(i)) + 1;
    if (i < 7) eighth += static_cast<size_t>(plug->GetPresetStore().Get(i)->mChunk.Size());
  }
  struct Case {
    const char* what;
    int kind;  // 1 = program chunk, 0 = bank
    std::vector<uint8_t> bytes;
  };
  const auto cut = [](const std::vector<uint8_t>& v, size_t n) {
    return std::vector<uint8_t>(v.begin(), v.begin() + static_cast<long>(n));
  };
  const auto withNaN = [](std::vector<uint8_t> v, size_t at) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&v[at], &nan, 4);
    return v;
  };
  const Case cases[] = {
      {"the header alone", 1, cut(other, 8)},
      {"the node count alone", 1, cut(other, 12)},
      {"inside the nodes", 1, cut(other, 21)},
      {"no parameter block", 1, cut(other, other.size() - params)},
      {"inside the parameter block", 1, cut(other, other.size() - params / 2 - 3)},
      {"one byte short", 1, cut(other, other.size() - 1)},
      {"the tag but fewer than eight bytes", 1, cut(other, 6)},
      {"fewer than four bytes", 1, {1, 2, 3}},
      {"a node gain that is not a number", 1, withNaN(other, 16)},
      {"a node frequency that is not a number", 1, withNaN(other, 20)},
      {"a bank of fewer than four bytes", 0, {1, 2}},
      {"a bank cut inside the eighth record", 0, cut(bank, eighth + 10)},
      {"a bank one byte short", 0, cut(bank, bank.size() - 1)},
      {"a bank whose eighth record holds a gain that is not a number", 0, withNaN(bank, eighth + 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A live state unlike the defaults and unlike the other program, with
    // slot B edited and then no slot selected (the slots are in no chunk).
    Dispatch(effect, effSetProgram, 0, 8);
    effect->setParameter(effect, kParamRangeMax, 0.75f);
    effect->setParameter(effect, kParamFftSize, 0.25f);
    plug->SelectCurveSlot(1);
    {
      auto lock = plug->LockCurve();
      plug->curve->AddNode(2000.f, -7.f);
    }
    plug->SelectCurveSlot(-1);
    const std::vector<uint8_t> before = ProgramChunk();
    const Everything all = Snapshot();
    ASSERT_NE(before, other);
    TakeLog();
    std::vector<uint8_t> bytes = c.bytes;
    EXPECT_EQ(Dispatch(effect, effSetChunk, c.kind, static_cast<intptr_t>(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(ProgramChunk(), before);
    EXPECT_TRUE(Snapshot() == all) << "the slots, the presets or the current preset changed";
    // (A refused bank tells the editor of the records put back.)
    const auto log = TakeLog();
    if (c.kind == 1) {
      EXPECT_EQ(std::count(log.begin(), log.end(), "restored"), 0);
    }
  }
}

TEST_F(TarvoVst2, SetChunkTakesBackThePointerGetChunkGave) {
  Dispatch(effect, effOpen);
  for (const int kind : {1, 0}) {
    SCOPED_TRACE(kind == 0 ? "bank" : "program");
    Dispatch(effect, effSetProgram, 0, 8);
    effect->setParameter(effect, kParamRangeMax, 0.75f);
    const std::vector<uint8_t> before = ProgramChunk();
    const std::string name = plug->GetPresetName(8);
    void* data = nullptr;
    const intptr_t size = Dispatch(effect, effGetChunk, kind, 0, &data);
    ASSERT_GT(size, 8);
    const std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);

    // The host's own pointer back: the same as handing back a copy.
    EXPECT_EQ(Dispatch(effect, effSetChunk, kind, size, data), 1);
    EXPECT_EQ(ProgramChunk(), before);
    EXPECT_EQ(plug->GetPresetName(8), name);
    const Everything fromOwnPointer = Snapshot();
    std::vector<uint8_t> bytes = copy;
    EXPECT_EQ(Dispatch(effect, effSetChunk, kind, size, bytes.data()), 1);
    EXPECT_TRUE(Snapshot() == fromOwnPointer);
  }
}

TEST_F(TarvoVst2, FreshPlugInChunkIsHeaderAndDefaultState) {
  void* data = nullptr;
  EXPECT_EQ(Dispatch(effect, effGetChunk, 1, 0, &data), 104);
  char name[64];
  for (int i = 0; i < 22; ++i) {
    Dispatch(effect, effGetProgramNameIndexed, i, 0, name);
    EXPECT_STRNE(name, "Empty");
  }
}

TEST_F(TarvoVst2, HostTextSetsTheRangeAsTheValueFieldsWould) {
  // "Range Max" (0 .. 60 dB) and "Range Min" (-150 .. 0 dB) from text, each
  // from its default: beyond the range gives the range's end, a comma is a
  // decimal point, text naming no finite number keeps the default.
  Dispatch(effect, effOpen);
  struct Case {
    int param;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {kParamRangeMax, "1e999", 60.0},  {kParamRangeMin, "-1e999", -150.0}, {kParamRangeMax, "7,5", 7.5},
      {kParamRangeMin, "-7,5 dB", -7.5}, {kParamRangeMax, "inf", 15.0},     {kParamRangeMin, "nan", -15.0},
  };
  for (const Case& c : cases) {
    plug->GetParam(kParamRangeMax)->Set(15.0);
    plug->GetParam(kParamRangeMin)->Set(-15.0);
    plug->OnParamChange(kParamRangeMax);
    plug->OnParamChange(kParamRangeMin);
    std::string text = c.text;
    Dispatch(effect, effString2Parameter, c.param, 0, text.data());
    EXPECT_DOUBLE_EQ(plug->GetParam(c.param)->Value(), c.value) << c.text;
    EXPECT_DOUBLE_EQ(c.param == kParamRangeMax ? plug->rangeMax.load() : plug->rangeMin.load(), c.value) << c.text;
  }
}

// A VST2 host sets parameters on a thread of its own, or on its process
// thread between blocks: each range change is judged against the range in
// force when it comes, in the order the host made it.
TEST_F(TarvoVst2, RangeChangesOnHostThreadsAreJudgedInTheirOrder) {
  Dispatch(effect, effOpen);
  Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Dispatch(effect, effSetBlockSize, 0, 64);
  Dispatch(effect, effMainsChanged, 0, 1);
  const struct {
    int first, second;  // both set to 0 dB, in this order
    float max, min;     // what getParameter reads afterwards
  } cases[] = {
      {kParamRangeMin, kParamRangeMax, 0.25f, 1.0f},  // the maximum is refused: 15 dB
      {kParamRangeMax, kParamRangeMin, 0.0f, 0.9f},   // the minimum is refused: -15 dB
  };
  for (const bool processThread : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(processThread ? "process thread, " : "host thread, ") + "first " +
                   std::to_string(c.first));
      // Back to the default range.
      effect->setParameter(effect, kParamRangeMin, 0.9f);
      effect->setParameter(effect, kParamRangeMax, 0.25f);
      ASSERT_NEAR(plug->rangeMax.load(), 15.0, 1e-4);
      ASSERT_NEAR(plug->rangeMin.load(), -15.0, 1e-4);
      std::thread host([&] {
        if (processThread) {
          std::vector<float> l(64, 0.0f), r(64, 0.0f);
          float* io[] = {l.data(), r.data()};
          effect->processReplacing(effect, io, io, 64);
        }
        effect->setParameter(effect, c.first, c.first == kParamRangeMax ? 0.0f : 1.0f);
        effect->setParameter(effect, c.second, c.second == kParamRangeMax ? 0.0f : 1.0f);
      });
      host.join();
      EXPECT_FLOAT_EQ(effect->getParameter(effect, kParamRangeMax), c.max);
      EXPECT_FLOAT_EQ(effect->getParameter(effect, kParamRangeMin), c.min);
      EXPECT_NEAR(plug->rangeMax.load(), c.max * 60.0, 1e-4);
      EXPECT_NEAR(plug->rangeMin.load(), -150.0 + c.min * 150.0, 1e-4);
    }
  }
  Dispatch(effect, effMainsChanged, 0, 0);
}

}  // namespace

namespace {

using tarvotest::StereoNoise;
using tarvotest::StereoSignal;

// The plug-in as the VST2 entry makes it, opened, set up and resumed.
struct HostedTarvo {
  HostedTarvo() {
    auto p = std::make_unique<Tarvo>(true);
    plug = p.get();
    effect = (new IPlugVST2(std::move(p), &FakeHost))->GetAEffect();
    Dispatch(effect, effOpen);
    Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(effect, effSetBlockSize, 0, 512);
    Dispatch(effect, effMainsChanged, 0, 1);
  }
  ~HostedTarvo() {
    Dispatch(effect, effMainsChanged, 0, 0);
    Dispatch(effect, effClose);
  }
  HostedTarvo(const HostedTarvo&) = delete;
  HostedTarvo& operator=(const HostedTarvo&) = delete;

  void Set(int idx, int index) {
    effect->setParameter(effect, idx, static_cast<float>(plug->GetParam(idx)->ToNormalized(index)));
  }
  // The host's reset: suspend, then resume.
  void Reset() {
    Dispatch(effect, effMainsChanged, 0, 0);
    Dispatch(effect, effMainsChanged, 0, 1);
  }
  StereoSignal Render(const StereoSignal& in, int block) {
    const int length = static_cast<int>(in[0].size());
    StereoSignal out{std::vector<double>(in[0].size()), std::vector<double>(in[0].size())};
    for (int start = 0; start < length; start += block) {
      const int n = std::min(block, length - start);
      double* ins[2] = {const_cast<double*>(in[0].data()) + start, const_cast<double*>(in[1].data()) + start};
      double* outs[2] = {out[0].data() + start, out[1].data() + start};
      effect->processDoubleReplacing(effect, ins, outs, n);
    }
    return out;
  }

  Tarvo* plug = nullptr;
  AEffect* effect = nullptr;
};

}  // namespace

TEST(TarvoVst2Render, AfterSuspendAndResumeTheSameInputGivesANewInstancesOutput) {
  const int sizes[] = {512, 1024, 2048, 4096, 8192};
  for (int size = 0; size < 5; ++size) {
    for (int window = 0; window < 8; ++window) {
      const int n = sizes[size];
      SCOPED_TRACE(testing::Message() << "N " << n << ", window " << window);
      HostedTarvo used, fresh;
      for (HostedTarvo* h : {&used, &fresh}) {
        h->Set(kParamFftSize, size);
        h->Set(kParamWindowType, window);
      }
      // Audio that ends inside a hop, then the host's reset.
      const int hop = (n + 5) / 6;
      used.Render(StereoNoise(3 * hop + 17 + window, 3), 500);
      ASSERT_EQ(used.plug->engine->fftSize, n);
      used.Reset();
      // Beyond the fixed latency of 8192, and two frames into the wet signal.
      const StereoSignal in = StereoNoise(8192 + 2 * n + hop + 5, 11);
      EXPECT_TRUE(used.Render(in, 500) == fresh.Render(in, 500));
    }
  }
}

// The tail a VST2 host reads: the pad, the delay of N and one frame of N
// (8192 + N, the latency of 8192 included), for the size taken at resume.
// After a second of noise the output stops being exactly 0 within it, and
// not long before: the last frame that holds input comes out whole (see the
// VST3 case), from 8192 + N - hop - 1 to 8192 + N - 2 samples after the
// input's end.
TEST(TarvoVst2Render, TailSizeFollowsTheFftSizeAtResumeAndTheOutputEndsWithinIt) {
  const int sizes[] = {512, 1024, 2048, 4096, 8192};
  constexpr int kSecond = 44100;
  for (int size = 0; size < 5; ++size) {
    const int n = sizes[size];
    const int hop = (n + 5) / 6;
    HostedTarvo h;
    EXPECT_EQ(Dispatch(h.effect, effGetTailSize), 16384);
    h.Set(kParamFftSize, size);
    h.Reset();
    const int tail = static_cast<int>(Dispatch(h.effect, effGetTailSize));
    StereoSignal in = StereoNoise(kSecond, 7);
    for (auto& c : in) c.resize(static_cast<size_t>(kSecond + 3 * 8192), 0.0);  // silence beyond any tail
    const int last = tarvotest::LastNonZeroAfter(h.Render(in, 500), kSecond);
    SCOPED_TRACE(testing::Message() << "N " << n << ": latency " << h.effect->initialDelay << ", tail " << tail
                                    << ", last non-zero sample " << last << " after the input's end");
    EXPECT_EQ(h.effect->initialDelay, 8192);
    EXPECT_EQ(tail, 8192 + n);
    EXPECT_LT(last, tail);
    EXPECT_GE(last, tail - hop - 1);
  }
}
