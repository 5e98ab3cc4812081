// The plug-in class on the VST2 wrapper: which of its hooks the host's calls
// reach, in which order, and what the VST2 boundary adds (fixed latency,
// chunk framing).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vst2TestPlug.h"
#include "kit/vst2/IPlugVST2.h"
#include "plugin/Tarvo.h"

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

TEST_F(TarvoVst2, FreshPlugInChunkIsHeaderAndDefaultState) {
  void* data = nullptr;
  EXPECT_EQ(Dispatch(effect, effGetChunk, 1, 0, &data), 104);
  char name[64];
  for (int i = 0; i < 22; ++i) {
    Dispatch(effect, effGetProgramNameIndexed, i, 0, name);
    EXPECT_STRNE(name, "Empty");
  }
}

}  // namespace
