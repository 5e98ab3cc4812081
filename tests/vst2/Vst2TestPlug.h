#pragma once
// A small generic plug-in and a recording host callback for driving the VST2
// wrapper through its effect record, as a host does.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/IPlugAPIBase.h"
#include "kit/vst2/IPlugVST2.h"

namespace vst2test {

// One call the plug-in made to the host.
struct HostCall {
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};

// The host side: a plain function, so the record of calls is global. Tests
// clear it through the fixture.
std::vector<HostCall>& HostCalls();
intptr_t FakeHost(kit::vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
int CountHostCalls(int32_t opcode);

// Three parameters (a real, an enumeration, a non-automatable boolean), four
// presets, a state chunk of an int32 marker followed by the parameter block.
class TestPlug : public kit::IPlugAPIBase {
public:
  static constexpr int kNPresets = 4;
  static constexpr int32_t kMarker = 0x4D4B5254;

  TestPlug();
  ~TestPlug() override;

  void OnParamChange(int paramIdx) override;
  void OnAudioReset() override;
  void OnActiveChange(bool active) override;
  void OnMidiMessage(const kit::IMidiMsg& msg) override;
  bool OnSysexMessage(const kit::ISysEx& msg) override;
  int GetTailSamples() const override { return tailToReport; }
  bool SerializePluginState(kit::IByteChunk& chunk) override;
  int UnserializePluginState(const kit::IByteChunk& chunk, int startPos) override;
  void OnStateRestored() override;
  void OnPresetChange() override;

  // What the hooks saw, in order ("param 0 reset", "reset", "active 1", ...).
  std::vector<std::string> log;
  std::vector<kit::IMidiMsg> midi;
  std::vector<std::vector<uint8_t>> sysex;
  // Latency the reset hook reports (as a plug-in with a fixed latency does).
  int latencyToReport = 0;
  // Tail the plug-in reports (-1: it cannot say).
  int tailToReport = -1;
  bool* destroyed = nullptr;
};

// A wrapper around a new TestPlug, as a module entry makes it.
kit::vst2::AEffect* MakeEffect(TestPlug** plugOut = nullptr);

inline intptr_t Dispatch(kit::vst2::AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                         void* ptr = nullptr, float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

}  // namespace vst2test
