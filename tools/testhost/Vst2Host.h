#pragma once
// The VST2 side of the test host: the loaded module, the host callback (which
// records every call the plug-in makes) and one effect driven the way a VST 2.4
// host drives it.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/vst2/Vst2Interface.h"
#include "tools/testhost/HostedPlugin.h"

namespace testhost {

namespace v2 = kit::vst2;

using Vst2EntryProc = v2::AEffect* (*)(v2::HostCallback);

// The module file with its two entry points.
struct Vst2Module {
  HMODULE handle = nullptr;
  Vst2EntryProc pluginMain = nullptr;  // VSTPluginMain
  Vst2EntryProc legacyMain = nullptr;  // main

  Vst2Module() = default;
  Vst2Module(const Vst2Module&) = delete;
  Vst2Module& operator=(const Vst2Module&) = delete;
  ~Vst2Module();
  bool Load(const std::wstring& path, std::string& error);
};

// One call of the plug-in to the host.
struct HostCall {
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
  DWORD threadId;
};

// The host callback. The calls are recorded for every effect (the callback
// has no context of its own); the checks clear the record between steps.
intptr_t Vst2HostCallback(v2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
std::vector<HostCall> TakeHostCalls();
int CountHostCalls(const std::vector<HostCall>& calls, int32_t opcode);

// An effect made by an entry point, closed by the destructor.
class Vst2Effect {
public:
  Vst2Effect() = default;
  explicit Vst2Effect(v2::AEffect* effect) : e(effect) {}
  Vst2Effect(const Vst2Effect&) = delete;
  Vst2Effect& operator=(const Vst2Effect&) = delete;
  ~Vst2Effect() { Close(); }

  bool Create(Vst2EntryProc entry);
  void Close();

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
  // open, sample rate, block size, mains on.
  void Start(double sampleRate, int blockSize);
  void SetParam(int index, float normalized) { e->setParameter(e, index, normalized); }
  float GetParam(int index) { return e->getParameter(e, index); }
  std::string ParamName(int index);
  std::string ParamDisplay(int index);

  std::string ProgramName(int index);  // effGetProgramNameIndexed
  std::string CurrentProgramName();    // effGetProgramName
  std::vector<uint8_t> GetChunk(bool bank);
  intptr_t SetChunk(bool bank, std::vector<uint8_t> bytes);
  // One MIDI event through effProcessEvents.
  intptr_t SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int deltaFrames = 0);

  // Processes a stereo signal in blocks, 32- or 64-bit.
  void Process(const std::vector<double>& inL, const std::vector<double>& inR, std::vector<double>& outL,
               std::vector<double>& outR, int blockSize, bool doublePrecision);

  v2::AEffect* e = nullptr;
};

// The VST2 format behind the format-neutral HostedPlugin (render and demo).
std::unique_ptr<HostedPlugin> OpenVst2Plugin(const std::wstring& path, std::string& error);

}  // namespace testhost
