/*
 * Loads a VST2 module, answers and records the plug-in's calls to the host, and wraps one AEffect
 * in Vst2Effect. Vst2Module::Load finds the entry points. Vst2Effect::Create passes
 * Vst2HostCallback to one of them and keeps the effect it returns. The plug-in's callbacks land in
 * a process-wide record that TakeHostCalls empties. Dispatch and the helpers built on it assume an
 * effect exists, so Create must succeed first; Close sends effClose, and the destructor calls
 * Close.
 */
#include "tools/testhost/Vst2Host.h"

#include <algorithm>
#include <cstring>

namespace testhost {

namespace {

// Guards gCalls, because the plug-in may call the host from its own threads while a check reads
// the record.
std::mutex gCallsMutex;
std::vector<HostCall> gCalls;

}  // namespace

Vst2Module::~Vst2Module() {
  if (handle) FreeLibrary(handle);
}

// Succeeds when at least one of the two entry points is exported, and the caller picks which one
// to use. When neither is found, the handle is still set and the destructor frees it.
bool Vst2Module::Load(const std::wstring& path, std::string& error) {
  handle = LoadLibraryW(path.c_str());
  if (!handle) {
    error = "LoadLibraryW failed (" + std::to_string(GetLastError()) + ")";
    return false;
  }
  pluginMain = reinterpret_cast<Vst2EntryProc>(reinterpret_cast<void*>(GetProcAddress(handle, "VSTPluginMain")));
  legacyMain = reinterpret_cast<Vst2EntryProc>(reinterpret_cast<void*>(GetProcAddress(handle, "main")));
  if (!pluginMain && !legacyMain) {
    error = "neither VSTPluginMain nor main is exported";
    return false;
  }
  return true;
}

intptr_t Vst2HostCallback(v2::AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  {
    std::lock_guard<std::mutex> lock(gCallsMutex);
    // The call is recorded before it is answered, so every opcode shows in the record with the
    // calling thread's id, including those that get 0.
    gCalls.push_back({opcode, index, value, opt, GetCurrentThreadId()});
  }
  switch (opcode) {
    case v2::audioMasterVersion:
      return v2::kVstVersion;
    case v2::audioMasterGetProductString:
      // The string is copied only when the plug-in passes a buffer; 1 tells the plug-in the call
      // was handled.
      if (ptr) std::strcpy(static_cast<char*>(ptr), "Tarvo Test Host");
      return 1;
    case v2::audioMasterGetVendorString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "Orvane Test");
      return 1;
    case v2::audioMasterGetVendorVersion:
      return 1;
    // Any other request gets 0, the reply for an unsupported call.
    default:
      return 0;
  }
}

std::vector<HostCall> TakeHostCalls() {
  std::lock_guard<std::mutex> lock(gCallsMutex);
  std::vector<HostCall> calls;
  // Swapping under the lock hands over the whole record and empties it in one step, so no call is
  // lost or counted twice between checks.
  calls.swap(gCalls);
  return calls;
}

int CountHostCalls(const std::vector<HostCall>& calls, int32_t opcode) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const HostCall& c) { return c.opcode == opcode; }));
}

// ---------------------------------------------------------------------------

bool Vst2Effect::Create(Vst2EntryProc entry) {
  // Closes any effect already held, so creating again never leaves one open. A null entry leaves e
  // null and returns false.
  Close();
  e = entry ? entry(&Vst2HostCallback) : nullptr;
  return e != nullptr;
}

void Vst2Effect::Close() {
  if (e) e->dispatcher(e, v2::effClose, 0, 0, nullptr, 0.0f);
  e = nullptr;
}

intptr_t Vst2Effect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // Calls straight into the plug-in without checking e, so the effect must exist.
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

void Vst2Effect::Start(double sampleRate, int blockSize) {
  // Open comes first, then rate and block size, and mains on last, so the plug-in knows both
  // values before processing is switched on.
  Dispatch(v2::effOpen);
  Dispatch(v2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  Dispatch(v2::effSetBlockSize, 0, blockSize);
  Dispatch(v2::effMainsChanged, 0, 1);
}

std::string Vst2Effect::ParamName(int index) {
  // The buffer is zeroed, so a plug-in that writes nothing yields an empty string; the other name
  // getters follow the same 256-byte pattern.
  char buf[256] = {};
  Dispatch(v2::effGetParamName, index, 0, buf);
  return buf;
}

std::string Vst2Effect::ParamDisplay(int index) {
  char buf[256] = {};
  Dispatch(v2::effGetParamDisplay, index, 0, buf);
  return buf;
}

std::string Vst2Effect::ProgramName(int index) {
  char buf[256] = {};
  Dispatch(v2::effGetProgramNameIndexed, index, 0, buf);
  return buf;
}

std::string Vst2Effect::CurrentProgramName() {
  char buf[256] = {};
  Dispatch(v2::effGetProgramName, 0, 0, buf);
  return buf;
}

std::vector<uint8_t> Vst2Effect::GetChunk(bool bank) {
  void* data = nullptr;
  // Index 0 asks for the bank and 1 for the current program. The plug-in returns the size and
  // points data at memory it owns, which is copied out before any later call can change it.
  const intptr_t size = Dispatch(v2::effGetChunk, bank ? 0 : 1, 0, &data);
  if (size <= 0 || !data) return {};
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

intptr_t Vst2Effect::SetChunk(bool bank, std::vector<uint8_t> bytes) {
  // A host keeps its own copy; the plug-in must not rely on it afterwards.
  return Dispatch(v2::effSetChunk, bank ? 0 : 1, static_cast<intptr_t>(bytes.size()), bytes.data());
}

intptr_t Vst2Effect::SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int deltaFrames) {
  // The event and its one-entry list live on the stack, so they are valid only during this
  // dispatch.
  v2::VstMidiEvent ev{};
  ev.type = v2::kVstMidiType;
  ev.byteSize = sizeof ev;
  ev.deltaFrames = deltaFrames;
  ev.midiData[0] = static_cast<char>(status);
  ev.midiData[1] = static_cast<char>(data1);
  ev.midiData[2] = static_cast<char>(data2);
  v2::VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<v2::VstEvent*>(&ev);
  return Dispatch(v2::effProcessEvents, 0, 0, &list);
}

void Vst2Effect::Process(const std::vector<double>& inL, const std::vector<double>& inR, std::vector<double>& outL,
                         std::vector<double>& outR, int blockSize, bool doublePrecision) {
  // The output takes the left input's length. The right input is read at the same indices, so it
  // must be at least as long.
  const size_t n = inL.size();
  outL.assign(n, 0.0);
  outR.assign(n, 0.0);
  std::vector<float> fInL(static_cast<size_t>(blockSize)), fInR(fInL.size()), fOutL(fInL.size()), fOutR(fInL.size());
  std::vector<double> dInL(fInL.size()), dInR(fInL.size());
  for (size_t done = 0; done < n;) {
    // Blocks of blockSize frames, with a shorter last one: 1000 frames at a block size of 512 give
    // 512, then 488.
    const size_t frames = std::min(n - done, static_cast<size_t>(blockSize));
    if (doublePrecision) {
      // Input is copied into scratch buffers because the plug-in gets non-const pointers. Output
      // is written straight into outL and outR at the block's offset.
      std::copy_n(inL.begin() + static_cast<ptrdiff_t>(done), frames, dInL.begin());
      std::copy_n(inR.begin() + static_cast<ptrdiff_t>(done), frames, dInR.begin());
      double* in[2] = {dInL.data(), dInR.data()};
      double* out[2] = {outL.data() + done, outR.data() + done};
      e->processDoubleReplacing(e, in, out, static_cast<int32_t>(frames));
    } else {
      // The 32-bit path rounds each sample to float and widens the result back, so its output
      // carries float precision.
      for (size_t i = 0; i < frames; ++i) {
        fInL[i] = static_cast<float>(inL[done + i]);
        fInR[i] = static_cast<float>(inR[done + i]);
      }
      float* in[2] = {fInL.data(), fInR.data()};
      float* out[2] = {fOutL.data(), fOutR.data()};
      e->processReplacing(e, in, out, static_cast<int32_t>(frames));
      for (size_t i = 0; i < frames; ++i) {
        outL[done + i] = fOutL[i];
        outR[done + i] = fOutR[i];
      }
    }
    done += frames;
  }
}

}  // namespace testhost
