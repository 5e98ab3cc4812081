/*
 * Builds a three-parameter plug-in on the kit's base class and a host callback that records each
 * call it receives, so tests can drive the VST2 wrapper from both ends. MakeEffect hands a new
 * TestPlug to the wrapper with FakeHost as its host and returns the effect record. The hooks
 * append to the plug-in's log, which tests read and clear. HostCalls is one process-wide list
 * shared by FakeHost and CountHostCalls, so a test must clear it before it counts.
 */
#include "Vst2TestPlug.h"

#include <cstring>

#include "kit/core/IPlugConstants.h"
#include "kit/core/IPlugThreads.h"

namespace vst2test {

using namespace kit;
using namespace kit::vst2;

std::vector<HostCall>& HostCalls() {
  static std::vector<HostCall> calls;
  return calls;
}

intptr_t FakeHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  HostCalls().push_back({opcode, index, value, opt});
  switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetProductString:
      // Only this request writes through ptr, and only when ptr is non-null; the wrapper's host
      // name reads back as this text.
      if (ptr) std::strcpy(static_cast<char*>(ptr), "Fake Host");
      return 1;
    case audioMasterGetVendorVersion: return 1234;
    default: return 0;
  }
}

int CountHostCalls(int32_t opcode) {
  int n = 0;
  for (const HostCall& c : HostCalls()) n += c.opcode == opcode ? 1 : 0;
  return n;
}

namespace {

Config MakeConfig() {
  Config c;
  c.nParams = 3;
  c.nPresets = TestPlug::kNPresets;
  c.channelIOStr = "2-2";
  c.pluginName = "Test Plug";
  c.productName = "Test Product";
  c.mfrName = "Test Maker";
  c.vendorVersion = 0x00020304;  // 2.3.4
  c.uniqueID = MakeFourCC("TsPg");
  c.mfrID = MakeFourCC("TsMk");
  c.plugDoesChunks = true;
  c.plugHasUI = true;
  c.plugWidth = 300;
  c.plugHeight = 200;
  return c;
}

}  // namespace

TestPlug::TestPlug() : IPlugAPIBase(MakeConfig()) {
  GetParam(0)->InitDouble("Output Gain Level", 0.0, -60.0, 12.0, 0.1, "dB");
  GetParam(1)->InitEnum("Mode", 1, {"Soft", "Hard", "Clip"});
  GetParam(2)->InitBool("Hidden", false, "", IParam::kFlagCannotAutomate);
  MakeDefaultPreset("Init", 1);
  // Each preset takes the values live when it is made, as the tests read them back: preset 0 gain
  // 0 and mode 1, preset 1 gain -6, preset 2 gain -6 and mode 2.
  GetParam(0)->Set(-6.0);
  MakeDefaultPreset("A preset name far longer than a host's buffer", 1);
  GetParam(1)->Set(2.0);
  MakeDefaultPreset("Clipped", 1);
  GetParam(0)->Set(0.0);
  GetParam(1)->Set(1.0);
  // The last record stays uninitialised until an entry fills it.
}

TestPlug::~TestPlug() {
  if (destroyed) *destroyed = true;
}

void TestPlug::OnParamChange(int paramIdx) {
  log.push_back("param " + std::to_string(paramIdx) + " " + ParamSourceName(CurrentParamSource()) +
                (IsAudioThread() ? " audio" : ""));
}

void TestPlug::OnAudioReset() {
  log.push_back("reset");
  // SetLatency runs only when the value differs, so a reset that finds the latency already set
  // changes nothing.
  if (latencyToReport != GetLatency()) SetLatency(latencyToReport);
}

void TestPlug::OnActiveChange(bool active) { log.push_back(active ? "active 1" : "active 0"); }

void TestPlug::OnMidiMessage(const IMidiMsg& msg) {
  midi.push_back(msg);
  if (IsAudioThread()) log.push_back("midi audio");
}

bool TestPlug::OnSysexMessage(const ISysEx& msg) {
  sysex.emplace_back(msg.mData, msg.mData + msg.mSize);
  return true;
}

bool TestPlug::SerializePluginState(IByteChunk& chunk) {
  chunk.Put(kMarker);
  return SerializeParams(chunk);
}

int TestPlug::UnserializePluginState(const IByteChunk& chunk, int startPos) {
  log.push_back("unserialize " + std::to_string(startPos));
  int32_t marker = 0;
  int pos = chunk.Get(&marker, startPos);
  // A failed read leaves pos negative; a read that succeeds but finds another marker is turned
  // into a failure as well.
  if (pos >= 0 && marker != kMarker) pos = -1;
  if (pos < 0) return -1;
  return UnserializeParams(chunk, pos);
}

void TestPlug::OnStateRestored() {
  IPlugAPIBase::OnStateRestored();
  log.push_back("restored");
}

void TestPlug::OnPresetChange() { log.push_back("preset change"); }

AEffect* MakeEffect(TestPlug** plugOut) {
  auto plug = std::make_unique<TestPlug>();
  if (plugOut) *plugOut = plug.get();
  auto* wrapper = new IPlugVST2(std::move(plug), &FakeHost);
  return wrapper->GetAEffect();
}

}  // namespace vst2test
