/*
 * Implements the host-side objects a VST3 plug-in calls into, and the wrapper that loads a module
 * and drives one instance. The recording objects (ComponentHandler, HostContextMenu) append each
 * callback to public vectors that checks inspect afterwards. MemoryStream carries component state
 * and can inject short or failing reads. ParamChanges carries queued parameter points into a
 * single process call and is emptied after it. Vst3Instance needs Create, Initialize and Start
 * before Process32 or Process64, and Release unwinds them in reverse, guided by flags so that a
 * partial set-up also unwinds.
 */
#include "tools/testhost/Vst3Host.h"

#include <algorithm>
#include <cstdio>

namespace testhost {

// The first call passes a null buffer to get the wide-character count, and the second fills a
// string of that size. Empty input returns early without calling the API.
std::wstring Utf8ToWide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Reads exactly 16 bytes. Each byte goes through uint8_t so that values above 0x7F print as two
// digits instead of a sign-extended int. For example, bytes 0x01 then 0xAB start the result "01
// AB", giving 16 pairs with single spaces between them.
std::string UidHex(const char* bytes) {
  std::string s;
  char buf[4];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<uint8_t>(bytes[i])));
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

// The field may lack a terminator. strnlen stops at size, so a full field yields all size bytes.
std::string FieldString(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// ---------------------------------------------------------------------------

v3::tresult HostApplication::getName(v3::String128 name) {
  v3::CopyField(name, 128, mName.c_str());
  return v3::kResultOk;
}

// IComponentHandler3 is answered here because the HostObject base only knows FUnknown and
// IComponentHandler. The cast yields the second base's pointer, and the count it bumps is the same
// one the forwarded addRef and release use.
v3::tresult ComponentHandler::queryInterface(const v3::TUID iid, void** obj) {
  if (v3::IComponentHandler3::iid.Equals(iid)) {
    addRef();
    *obj = static_cast<v3::IComponentHandler3*>(this);
    return v3::kResultOk;
  }
  return HostObject<v3::IComponentHandler>::queryInterface(iid, obj);
}

v3::tresult ComponentHandler::beginEdit(v3::ParamID id) {
  // Every gesture call is recorded twice: in its own list and in gestures, which keeps begin,
  // perform and end interleaved so their order can be checked.
  begins.push_back(id);
  gestures.push_back({'b', id, 0.0});
  return v3::kResultOk;
}

v3::tresult ComponentHandler::performEdit(v3::ParamID id, v3::ParamValue value) {
  edits.emplace_back(id, value);
  gestures.push_back({'p', id, value});
  return v3::kResultOk;
}

v3::tresult ComponentHandler::endEdit(v3::ParamID id) {
  ends.push_back(id);
  gestures.push_back({'e', id, 0.0});
  return v3::kResultOk;
}

v3::IContextMenu* ComponentHandler::createContextMenu(v3::IPlugView* view, const v3::ParamID* paramID) {
  // A null paramID is recorded as forParam false with id 0. Every call hands out the same member
  // menu, so items accumulate across requests.
  contextMenus.push_back({view, paramID != nullptr, paramID ? *paramID : 0});
  menu.addRef();
  return &menu;
}

v3::tresult HostContextMenu::getItem(v3::int32 index, v3::ContextMenuItem& item, v3::IContextMenuTarget** target) {
  // The target is always cleared because addItem does not store targets.
  if (target) *target = nullptr;
  if (index < 0 || index >= static_cast<v3::int32>(items.size())) return v3::kInvalidArgument;
  item = items[static_cast<size_t>(index)];
  return v3::kResultOk;
}

v3::tresult HostContextMenu::addItem(const v3::ContextMenuItem& item, v3::IContextMenuTarget*) {
  items.push_back(item);
  return v3::kResultOk;
}

v3::tresult HostContextMenu::removeItem(const v3::ContextMenuItem& item, v3::IContextMenuTarget*) {
  // Matches on tag alone and removes only the first match; it reports kResultFalse when no item
  // has that tag.
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->tag == item.tag) {
      items.erase(it);
      return v3::kResultOk;
    }
  return v3::kResultFalse;
}

v3::tresult HostContextMenu::popup(v3::UCoord x, v3::UCoord y) {
  popups.push_back(POINT{x, y});
  return v3::kResultOk;
}

v3::tresult ComponentHandler::restartComponent(v3::int32 flags) {
  // The calling thread's id is stored so a check can tell which thread the restart came from.
  restarts.push_back({flags, GetCurrentThreadId()});
  return v3::kResultOk;
}

// ---------------------------------------------------------------------------

v3::tresult MemoryStream::read(void* buffer, v3::int32 numBytes, v3::int32* numBytesRead) {
  // Every call is counted, including rejected ones. The position may lie past the end after a
  // seek, so available is clamped at 0. Example: with size 10, position 8 and a request for 4, n
  // is 2 and position becomes 10; with failShortReads set, the call returns kResultFalse. With
  // maxPiece 1, position 0 and a request for 4, n is 1 but available is 10, so the call still
  // returns kResultOk: a piece limit alone never reports failure.
  ++reads;
  if (numBytesRead) *numBytesRead = 0;
  if (numBytes < 0 || !buffer) return v3::kInvalidArgument;
  const int64_t size = static_cast<int64_t>(bytes.size());
  int64_t available = std::max<int64_t>(0, size - position);
  int64_t n = std::min<int64_t>(available, numBytes);
  if (maxPiece > 0) n = std::min<int64_t>(n, maxPiece);
  if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
  position += n;
  if (numBytesRead) *numBytesRead = static_cast<v3::int32>(n);
  if (failShortReads && n < numBytes && available < numBytes) return v3::kResultFalse;
  return v3::kResultOk;
}

v3::tresult MemoryStream::write(void* buffer, v3::int32 numBytes, v3::int32* numBytesWritten) {
  if (numBytesWritten) *numBytesWritten = 0;
  if (numBytes < 0 || !buffer) return v3::kInvalidArgument;
  // Writing past the end grows the buffer, and resize zero-fills any gap. Example: writing 3 bytes
  // at position 5 of an empty stream leaves 8 bytes, the first 5 of them zero.
  const size_t end = static_cast<size_t>(position) + static_cast<size_t>(numBytes);
  if (bytes.size() < end) bytes.resize(end);
  std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(numBytes));
  position = static_cast<int64_t>(end);
  if (numBytesWritten) *numBytesWritten = numBytes;
  return v3::kResultOk;
}

v3::tresult MemoryStream::seek(v3::int64 pos, v3::int32 mode, v3::int64* result) {
  // Any mode other than current or end is taken as absolute. Targets past the end are allowed; a
  // negative target is rejected and the position does not move.
  int64_t target = pos;
  if (mode == kIBSeekCur) target = position + pos;
  if (mode == kIBSeekEnd) target = static_cast<int64_t>(bytes.size()) + pos;
  if (target < 0) return v3::kInvalidArgument;
  position = target;
  if (result) *result = position;
  return v3::kResultOk;
}

v3::tresult MemoryStream::tell(v3::int64* pos) {
  if (!pos) return v3::kInvalidArgument;
  *pos = position;
  return v3::kResultOk;
}

// ---------------------------------------------------------------------------

v3::tresult ParamQueue::getPoint(v3::int32 index, v3::int32& offset, v3::ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return v3::kInvalidArgument;
  offset = mPoints[static_cast<size_t>(index)].first;
  value = mPoints[static_cast<size_t>(index)].second;
  return v3::kResultOk;
}

v3::tresult ParamQueue::addPoint(v3::int32 offset, v3::ParamValue value, v3::int32& index) {
  // Points are appended as given, without sorting or checking the offset; index receives the new
  // last index.
  mPoints.emplace_back(offset, value);
  index = getPointCount() - 1;
  return v3::kResultOk;
}

v3::IParamValueQueue* ParamChanges::getParameterData(v3::int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return mQueues[static_cast<size_t>(index)].get();
}

v3::IParamValueQueue* ParamChanges::addParameterData(const v3::ParamID& id, v3::int32& index) {
  // The linear search keeps one queue per id: asking again for an id returns its existing queue
  // and index.
  for (size_t i = 0; i < mQueues.size(); ++i) {
    if (mQueues[i]->getParameterId() == id) {
      index = static_cast<v3::int32>(i);
      return mQueues[i].get();
    }
  }
  mQueues.push_back(std::make_unique<ParamQueue>(id));
  index = getParameterCount() - 1;
  return mQueues.back().get();
}

void ParamChanges::Add(v3::ParamID id, int offset, double value) {
  v3::int32 index = 0;
  // index is an output of both calls; after them it holds the point's index and is not used.
  addParameterData(id, index)->addPoint(offset, value, index);
}

// ---------------------------------------------------------------------------

std::wstring Vst3ModuleFile(const std::wstring& path) {
  // Trailing separators are stripped but at least one character is kept. Example: "C:\P\X.vst3\"
  // is a folder named "X.vst3", so the result is "C:\P\X.vst3\Contents\x86_64-win\X.vst3". A
  // missing path or a non-folder returns the original string unchanged.
  std::wstring folder = path;
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
  const size_t slash = folder.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? folder : folder.substr(slash + 1);
  return folder + L"\\Contents\\x86_64-win\\" + name;
}

Vst3Module::~Vst3Module() { Unload(); }

bool Vst3Module::Load(const std::wstring& path, std::string& error) {
  const std::wstring file = Vst3ModuleFile(path);
  // InitDll and ExitDll are optional: they stay null when not exported and are not called here.
  // When GetPluginFactory is missing, the handle stays loaded until Unload or the destructor frees
  // it.
  handle = LoadLibraryW(file.c_str());
  if (!handle) {
    error = "LoadLibraryW failed (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // The detour through void* converts the FARPROC to the wanted function-pointer type.
  initDll = reinterpret_cast<bool (*)()>(reinterpret_cast<void*>(GetProcAddress(handle, "InitDll")));
  exitDll = reinterpret_cast<bool (*)()>(reinterpret_cast<void*>(GetProcAddress(handle, "ExitDll")));
  getPluginFactory = reinterpret_cast<v3::IPluginFactory*(KIT_VST3_CALL*)()>(
      reinterpret_cast<void*>(GetProcAddress(handle, "GetPluginFactory")));
  if (!getPluginFactory) {
    error = "the module exports no GetPluginFactory";
    return false;
  }
  return true;
}

void Vst3Module::Unload() {
  if (handle) FreeLibrary(handle);
  handle = nullptr;
  initDll = exitDll = nullptr;
  getPluginFactory = nullptr;
}

// ---------------------------------------------------------------------------

Vst3Instance::~Vst3Instance() { Release(); }

bool Vst3Instance::Create(v3::IPluginFactory* factory, const v3::TUID cid, std::string& error) {
  void* obj = nullptr;
  // Interfaces obtained before a failure stay stored, so Release still frees them.
  if (factory->createInstance(cid, v3::IComponent::iid.data(), &obj) != v3::kResultOk || !obj) {
    error = "createInstance(IComponent) failed";
    return false;
  }
  component = static_cast<v3::IComponent*>(obj);
  if (component->queryInterface(v3::IAudioProcessor::iid.data(), &obj) != v3::kResultOk || !obj) {
    error = "the component is no IAudioProcessor";
    return false;
  }
  processor = static_cast<v3::IAudioProcessor*>(obj);
  // A single-component effect is its own controller.
  if (component->queryInterface(v3::IEditController::iid.data(), &obj) != v3::kResultOk || !obj) {
    error = "the component is no IEditController";
    return false;
  }
  controller = static_cast<v3::IEditController*>(obj);
  return true;
}

bool Vst3Instance::Initialize(v3::FUnknown* hostContext, std::string& error) {
  if (component->initialize(hostContext) != v3::kResultOk) {
    error = "initialize failed";
    return false;
  }
  // The flag is set before the handler and parameter steps so that Release still calls terminate
  // if parameter enumeration fails later.
  mInitialized = true;
  controller->setComponentHandler(&handler);
  // Cleared so a repeated Initialize does not duplicate entries; pointers that Param returned
  // earlier become invalid.
  params.clear();
  const int n = controller->getParameterCount();
  for (int i = 0; i < n; ++i) {
    v3::ParameterInfo info{};
    if (controller->getParameterInfo(i, info) != v3::kResultOk) {
      error = "getParameterInfo(" + std::to_string(i) + ") failed";
      return false;
    }
    params.push_back({info.id, kit::vst3::FieldToUtf8(info.title, 128), kit::vst3::FieldToUtf8(info.units, 128),
                      info.stepCount, info.defaultNormalizedValue, info.flags});
  }
  return true;
}

bool Vst3Instance::Start(double sampleRate, int maxBlock, int symbolicSampleSize, std::string& error) {
  // The order matters: the arrangement and sample size are settled before setupProcessing, the
  // buses are activated before setActive, and setProcessing comes last. The results of activateBus
  // and setProcessing are ignored. mActive stays false on any earlier failure, so Stop skips
  // setActive(0).
  symbolicSize = symbolicSampleSize;
  v3::SpeakerArrangement in = v3::kStereo, out = v3::kStereo;
  if (processor->setBusArrangements(&in, 1, &out, 1) != v3::kResultOk) {
    error = "setBusArrangements(stereo, stereo) refused";
    return false;
  }
  if (processor->canProcessSampleSize(symbolicSampleSize) != v3::kResultOk) {
    error = "sample size not supported";
    return false;
  }
  v3::ProcessSetup setup{v3::kRealtime, symbolicSampleSize, maxBlock, sampleRate};
  if (processor->setupProcessing(setup) != v3::kResultOk) {
    error = "setupProcessing failed";
    return false;
  }
  component->activateBus(v3::kAudio, v3::kInput, 0, 1);
  component->activateBus(v3::kAudio, v3::kOutput, 0, 1);
  if (component->setActive(1) != v3::kResultOk) {
    error = "setActive(true) failed";
    return false;
  }
  mActive = true;
  processor->setProcessing(1);
  mProcessing = true;
  return true;
}

void Vst3Instance::Stop() {
  // Undoes Start in reverse order; the flags make repeated calls harmless.
  if (mProcessing) processor->setProcessing(0);
  mProcessing = false;
  if (mActive) component->setActive(0);
  mActive = false;
}

void Vst3Instance::Release() {
  // Does nothing when Create never obtained a component. The handler is detached before terminate.
  if (!component) return;
  Stop();
  if (mInitialized) {
    controller->setComponentHandler(nullptr);
    component->terminate();
  }
  mInitialized = false;
  if (controller) controller->release();
  if (processor) processor->release();
  component->release();
  controller = nullptr;
  processor = nullptr;
  component = nullptr;
}

const ParamDesc* Vst3Instance::Param(const std::string& title) const {
  for (const ParamDesc& p : params) {
    // The first exact title match wins.
    if (p.title == title) return &p;
  }
  return nullptr;
}

v3::ParamID Vst3Instance::ParamId(const std::string& title) const {
  const ParamDesc* p = Param(title);
  // Returns 0xFFFFFFFF when no title matches.
  return p ? p->id : 0xFFFFFFFFu;
}

// Drives one realtime block with a single stereo bus in each direction.
bool Vst3Instance::Process(v3::AudioBusBuffers& in, v3::AudioBusBuffers& out, int frames, int symbolic) {
  v3::ProcessData data{};
  data.processMode = v3::kRealtime;
  data.symbolicSampleSize = symbolic;
  data.numSamples = frames;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &in;
  data.outputs = &out;
  data.inputParameterChanges = &mChanges;
  // The caller's input silence flags go in before the call, and the output flags are read back
  // after it even when process fails.
  in.silenceFlags = inputSilenceFlags;
  const bool ok = processor->process(data) == v3::kResultOk;
  outputSilenceFlags = out.silenceFlags;
  // Queued changes are cleared whatever the result, so each change travels with exactly one block.
  mChanges.Clear();
  return ok;
}

bool Vst3Instance::Process32(const float* const* in, float* const* out, int frames) {
  // Both the input and the output must have two channels. const_cast is needed because
  // AudioBusBuffers holds non-const pointers.
  float* inPtrs[2] = {const_cast<float*>(in[0]), const_cast<float*>(in[1])};
  float* outPtrs[2] = {out[0], out[1]};
  v3::AudioBusBuffers inBus{};
  inBus.numChannels = 2;
  inBus.channelBuffers32 = inPtrs;
  v3::AudioBusBuffers outBus{};
  outBus.numChannels = 2;
  outBus.channelBuffers32 = outPtrs;
  return Process(inBus, outBus, frames, v3::kSample32);
}

bool Vst3Instance::Process64(const double* const* in, double* const* out, int frames) {
  double* inPtrs[2] = {const_cast<double*>(in[0]), const_cast<double*>(in[1])};
  double* outPtrs[2] = {out[0], out[1]};
  v3::AudioBusBuffers inBus{};
  inBus.numChannels = 2;
  inBus.channelBuffers64 = inPtrs;
  v3::AudioBusBuffers outBus{};
  outBus.numChannels = 2;
  outBus.channelBuffers64 = outPtrs;
  return Process(inBus, outBus, frames, v3::kSample64);
}

std::vector<uint8_t> Vst3Instance::GetState(v3::tresult* result) {
  MemoryStream s;
  // The bytes are returned even when getState fails, so the caller must check result to know
  // whether they are valid.
  const v3::tresult r = component->getState(&s);
  if (result) *result = r;
  return s.bytes;
}

// The caller's stream is used as it is: its position is not rewound, and its failure settings
// apply.
v3::tresult Vst3Instance::SetState(MemoryStream& stream) { return component->setState(&stream); }

}  // namespace testhost
