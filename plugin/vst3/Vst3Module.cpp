// The VST3 module entry: the exported functions a host calls, the DLL entry
// point that records the module handle, and the factory with the one class.

#include "plugin/vst3/Vst3Module.h"

#include <windows.h>

#include <atomic>
#include <new>

#include "kit/core/IPlugModule.h"
#include "kit/vst3/Vst3Factory.h"

using namespace kit::vst3;

namespace {

HINSTANCE gModuleHandle = nullptr;
std::atomic<PluginFactory*> gFactory{nullptr};

// The four words of the class identifier: two fixed words, then the maker
// identifier and the unique identifier of the plug-in.
constexpr Uid kTarvoClassId = Uid::FromWords(0xF2AEE70D, 0x00DE4F4E, FourCC("Rkmq"), FourCC("KPZW"));

}  // namespace

const PFactoryInfo& TarvoFactoryInfo() {
  static const PFactoryInfo info = [] {
    PFactoryInfo i{};
    CopyField(i.vendor, "Orvane");
    CopyField(i.url, "https://www.orvane.com");
    CopyField(i.email, "mailto:info@orvane.com");
    i.flags = PFactoryInfo::kUnicode;
    return i;
  }();
  return info;
}

const PClassInfo2& TarvoClassRecord() {
  static const PClassInfo2 record = [] {
    PClassInfo2 c{};
    kTarvoClassId.CopyTo(c.cid);
    c.cardinality = PClassInfo::kManyInstances;
    CopyField(c.category, "Audio Module Class");
    CopyField(c.name, "Lumo Zaverarev");
    c.classFlags = kSimpleModeSupported;
    CopyField(c.subCategories, "Fx");
    CopyField(c.vendor, "");
    CopyField(c.version, "1.0.0");
    CopyField(c.sdkVersion, "VST 3.6.13");
    return c;
  }();
  return record;
}

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModuleHandle = instance;
  return TRUE;
}

__declspec(dllexport) bool InitDll() {
  kit::SetModuleHandle(gModuleHandle);
  return true;
}

__declspec(dllexport) bool ExitDll() { return true; }

__declspec(dllexport) IPluginFactory* KIT_VST3_CALL GetPluginFactory() {
  if (PluginFactory* f = gFactory.load()) {
    f->addRef();
    return f;
  }
  auto* f = new (std::nothrow) PluginFactory(TarvoFactoryInfo(), &gFactory);
  if (!f) return nullptr;
  f->AddClass(TarvoClassRecord(), &CreatePluginInstance, nullptr);
  return f;
}

}  // extern "C"
