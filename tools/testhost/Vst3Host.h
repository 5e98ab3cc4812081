#pragma once
// The VST3 side of the test host: the host objects a plug-in talks to (host
// application, component handler, memory stream, parameter changes), the
// loaded module and one plug-in instance driven the way a host drives it.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/vst3/Vst3Interfaces.h"

namespace testhost {

namespace v3 = kit::vst3;

// A host object that lives on the host's stack or in its members: the
// reference count is only tracked, never used to delete.
template <typename Interface>
class HostObject : public Interface {
public:
  v3::tresult KIT_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override {
    if (v3::FUnknown::iid.Equals(iid) || Interface::iid.Equals(iid)) {
      addRef();
      *obj = static_cast<Interface*>(this);
      return v3::kResultOk;
    }
    *obj = nullptr;
    return v3::kNoInterface;
  }
  v3::uint32 KIT_VST3_CALL addRef() override { return ++mRefs; }
  v3::uint32 KIT_VST3_CALL release() override { return --mRefs; }
  int Refs() const { return mRefs; }

private:
  std::atomic<int> mRefs{1};
};

class HostApplication : public HostObject<v3::IHostApplication> {
public:
  explicit HostApplication(std::string name) : mName(std::move(name)) {}
  v3::tresult KIT_VST3_CALL getName(v3::String128 name) override;
  v3::tresult KIT_VST3_CALL createInstance(v3::TUID, v3::TUID, void** obj) override {
    *obj = nullptr;
    return v3::kNoInterface;
  }

private:
  std::string mName;
};

// A context menu the host makes for the plug-in: popping it up records
// where (nothing is shown).
class HostContextMenu : public HostObject<v3::IContextMenu> {
public:
  v3::int32 KIT_VST3_CALL getItemCount() override { return static_cast<v3::int32>(items.size()); }
  v3::tresult KIT_VST3_CALL getItem(v3::int32 index, v3::ContextMenuItem& item, v3::IContextMenuTarget** target) override;
  v3::tresult KIT_VST3_CALL addItem(const v3::ContextMenuItem& item, v3::IContextMenuTarget* target) override;
  v3::tresult KIT_VST3_CALL removeItem(const v3::ContextMenuItem& item, v3::IContextMenuTarget* target) override;
  v3::tresult KIT_VST3_CALL popup(v3::UCoord x, v3::UCoord y) override;

  std::vector<v3::ContextMenuItem> items;
  std::vector<POINT> popups;
};

// The component handler: records the edit gestures (begin, perform, end in
// their order), restarts and the context menus the plug-in asks for.
class ComponentHandler : public HostObject<v3::IComponentHandler>, public v3::IComponentHandler3 {
public:
  v3::tresult KIT_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
  v3::uint32 KIT_VST3_CALL addRef() override { return HostObject<v3::IComponentHandler>::addRef(); }
  v3::uint32 KIT_VST3_CALL release() override { return HostObject<v3::IComponentHandler>::release(); }
  v3::tresult KIT_VST3_CALL beginEdit(v3::ParamID id) override;
  v3::tresult KIT_VST3_CALL performEdit(v3::ParamID id, v3::ParamValue value) override;
  v3::tresult KIT_VST3_CALL endEdit(v3::ParamID id) override;
  v3::tresult KIT_VST3_CALL restartComponent(v3::int32 flags) override;
  v3::IContextMenu* KIT_VST3_CALL createContextMenu(v3::IPlugView* view, const v3::ParamID* paramID) override;

  struct Restart {
    v3::int32 flags;
    DWORD threadId;
  };
  // One call of a gesture: 'b' begin, 'p' perform (with the value), 'e' end.
  struct Gesture {
    char kind;
    v3::ParamID id;
    double value;
  };
  struct ContextMenuRequest {
    v3::IPlugView* view;
    bool forParam;
    v3::ParamID id;
  };
  std::vector<Restart> restarts;
  std::vector<std::pair<v3::ParamID, double>> edits;
  // The parameters of every edit gesture's begin and end, in order.
  std::vector<v3::ParamID> begins, ends;
  std::vector<Gesture> gestures;
  std::vector<ContextMenuRequest> contextMenus;
  HostContextMenu menu;  // the one menu handed out (counted, never deleted)
};

// A stream in memory. Failure injection covers what hosts do at the end of
// their data: report an error (failAtEnd) or just deliver fewer bytes, and
// reading in short pieces.
class MemoryStream : public HostObject<v3::IBStream> {
public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> data) : bytes(std::move(data)) {}

  v3::tresult KIT_VST3_CALL read(void* buffer, v3::int32 numBytes, v3::int32* numBytesRead) override;
  v3::tresult KIT_VST3_CALL write(void* buffer, v3::int32 numBytes, v3::int32* numBytesWritten) override;
  v3::tresult KIT_VST3_CALL seek(v3::int64 pos, v3::int32 mode, v3::int64* result) override;
  v3::tresult KIT_VST3_CALL tell(v3::int64* pos) override;

  std::vector<uint8_t> bytes;
  int64_t position = 0;
  // A read that cannot deliver every byte it was asked for reports kResultFalse.
  bool failShortReads = false;
  // Reads deliver at most this many bytes (0: no limit).
  int32_t maxPiece = 0;
  int reads = 0;
};

// Parameter changes for one block: a queue per parameter, points in order.
class ParamQueue : public HostObject<v3::IParamValueQueue> {
public:
  explicit ParamQueue(v3::ParamID id) : mId(id) {}
  v3::ParamID KIT_VST3_CALL getParameterId() override { return mId; }
  v3::int32 KIT_VST3_CALL getPointCount() override { return static_cast<v3::int32>(mPoints.size()); }
  v3::tresult KIT_VST3_CALL getPoint(v3::int32 index, v3::int32& offset, v3::ParamValue& value) override;
  v3::tresult KIT_VST3_CALL addPoint(v3::int32 offset, v3::ParamValue value, v3::int32& index) override;

private:
  v3::ParamID mId;
  std::vector<std::pair<v3::int32, v3::ParamValue>> mPoints;
};

class ParamChanges : public HostObject<v3::IParameterChanges> {
public:
  v3::int32 KIT_VST3_CALL getParameterCount() override { return static_cast<v3::int32>(mQueues.size()); }
  v3::IParamValueQueue* KIT_VST3_CALL getParameterData(v3::int32 index) override;
  v3::IParamValueQueue* KIT_VST3_CALL addParameterData(const v3::ParamID& id, v3::int32& index) override;

  void Add(v3::ParamID id, int offset, double value);
  void Clear() { mQueues.clear(); }

private:
  std::vector<std::unique_ptr<ParamQueue>> mQueues;
};

// The module file a VST3 path names. A bundle folder "X.vst3" holds its
// module at X.vst3/Contents/x86_64-win/X.vst3, which is what hosts load; a
// path that is not a folder names the module itself.
std::wstring Vst3ModuleFile(const std::wstring& path);

// The loaded module file (Load takes the bundle folder or the module).
class Vst3Module {
public:
  ~Vst3Module();
  bool Load(const std::wstring& path, std::string& error);
  void Unload();

  HMODULE handle = nullptr;
  bool (*initDll)() = nullptr;
  bool (*exitDll)() = nullptr;
  v3::IPluginFactory*(KIT_VST3_CALL* getPluginFactory)() = nullptr;
};

struct ParamDesc {
  v3::ParamID id;
  std::string title;
  std::string units;
  int stepCount;
  double defaultValue;
  int flags;
};

// One instance driven as a host would: initialise, set up, activate, blocks
// with parameter changes, state.
class Vst3Instance {
public:
  Vst3Instance() = default;
  ~Vst3Instance();
  Vst3Instance(const Vst3Instance&) = delete;
  Vst3Instance& operator=(const Vst3Instance&) = delete;

  // Creates the class's instance from the factory and asks it for its interfaces.
  bool Create(v3::IPluginFactory* factory, const v3::TUID cid, std::string& error);
  // initialize with the host context, component handler, parameter list.
  bool Initialize(v3::FUnknown* hostContext, std::string& error);
  // Stereo buses, process set-up, activate, start processing.
  bool Start(double sampleRate, int maxBlock, int symbolicSampleSize, std::string& error);
  void Stop();
  void Release();

  const ParamDesc* Param(const std::string& title) const;
  v3::ParamID ParamId(const std::string& title) const;

  // Queues a parameter change for the next block (at sample offset 0).
  void QueueParam(v3::ParamID id, double normalized) { mChanges.Add(id, 0, normalized); }
  // One block; the queued changes travel with it.
  bool Process32(const float* const* in, float* const* out, int frames);
  bool Process64(const double* const* in, double* const* out, int frames);

  std::vector<uint8_t> GetState(v3::tresult* result = nullptr);
  v3::tresult SetState(MemoryStream& stream);

  // The input bus's silence flags for the next blocks, and the output bus's
  // flags after the last one.
  v3::uint64 inputSilenceFlags = 0;
  v3::uint64 outputSilenceFlags = 0;

  v3::IComponent* component = nullptr;
  v3::IAudioProcessor* processor = nullptr;
  v3::IEditController* controller = nullptr;
  ComponentHandler handler;
  std::vector<ParamDesc> params;
  int symbolicSize = v3::kSample32;

private:
  bool Process(v3::AudioBusBuffers& in, v3::AudioBusBuffers& out, int frames, int symbolic);

  ParamChanges mChanges;
  bool mInitialized = false;
  bool mActive = false;
  bool mProcessing = false;
};

// Reads a factory's class records; the test host's "info" command prints them.
struct ClassRecord {
  v3::PClassInfo2 info2{};
  v3::PClassInfoW infoW{};
  bool hasInfo2 = false;
  bool hasInfoW = false;
};

std::string UidHex(const char* bytes);
std::string FieldString(const char* field, size_t size);
std::wstring Utf8ToWide(const std::string& s);

}  // namespace testhost
