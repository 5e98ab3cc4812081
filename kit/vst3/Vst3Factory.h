#pragma once
// The module's class factory: hands the host the factory information and the
// class records (8-bit and UTF-16) and creates instances of the registered
// classes.

#include <atomic>
#include <vector>

#include "kit/vst3/Vst3Interfaces.h"

namespace kit::vst3 {

// Makes a new object of a class and returns one reference to it, or null.
// Must not throw.
using CreateFunction = FUnknown* (*)(void* context);

class PluginFactory final : public IPluginFactory3 {
public:
  // Starts with one reference, which goes to the caller. While the factory
  // lives, *slot points at it; the destructor clears the slot, so that the
  // module builds a new factory after the host released this one.
  PluginFactory(const PFactoryInfo& info, std::atomic<PluginFactory*>* slot);
  PluginFactory(const PluginFactory&) = delete;
  PluginFactory& operator=(const PluginFactory&) = delete;

  // Adds a class; false when out of memory.
  bool AddClass(const PClassInfo2& info, CreateFunction create, void* context);

  // FUnknown
  tresult KIT_VST3_CALL queryInterface(const TUID iid, void** obj) override;
  uint32 KIT_VST3_CALL addRef() override;
  uint32 KIT_VST3_CALL release() override;

  // IPluginFactory
  tresult KIT_VST3_CALL getFactoryInfo(PFactoryInfo* info) override;
  int32 KIT_VST3_CALL countClasses() override;
  tresult KIT_VST3_CALL getClassInfo(int32 index, PClassInfo* info) override;
  tresult KIT_VST3_CALL createInstance(FIDString cid, FIDString iid, void** obj) override;

  // IPluginFactory2
  tresult KIT_VST3_CALL getClassInfo2(int32 index, PClassInfo2* info) override;

  // IPluginFactory3
  tresult KIT_VST3_CALL getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult KIT_VST3_CALL setHostContext(FUnknown* context) override;

private:
  ~PluginFactory();

  struct ClassEntry {
    PClassInfo2 info;
    CreateFunction create;
    void* context;
  };

  const ClassEntry* Find(int32 index) const;

  std::atomic<uint32> mRefCount{1};
  PFactoryInfo mInfo;
  std::atomic<PluginFactory*>* mSlot;
  std::vector<ClassEntry> mClasses;
};

}  // namespace kit::vst3
