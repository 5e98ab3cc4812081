// The VST2 module's entry points: the DLL entry point records the module
// handle; VSTPluginMain (exported a second time under the legacy name "main",
// see Tarvo.def) builds one plug-in object on the kit's VST2 wrapper and hands
// its effect record to the host.

#include <windows.h>

#include <algorithm>
#include <memory>

#include "kit/core/IPlugModule.h"
#include "kit/vst2/IPlugVST2.h"
#include "plugin/Tarvo.h"

// Runs under the loader lock for every notification: it only stores the
// handle from which the editor loads its images and font.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reason;
  (void)reserved;
  kit::SetModuleHandle(module);
  return TRUE;
}

// No lock: the one-time build of the transform tables inside the constructor
// is itself once-only, and every other caller waits for it to complete.
extern "C" __declspec(dllexport) kit::vst2::AEffect* VSTPluginMain(kit::vst2::HostCallback hostCallback) {
  kit::IPlugVST2* wrapper = nullptr;
  try {
    // The VST2 host cannot follow latency changes: the plug-in reports 8192
    // samples once and pads smaller transform sizes.
    auto plug = std::make_unique<Tarvo>(true);
    wrapper = new kit::IPlugVST2(std::move(plug), hostCallback);
  } catch (...) {
    // Out of memory during construction: what was built is gone again, and
    // the host hears of no effect.
    return nullptr;
  }
  kit::IPlugAPIBase& plug = wrapper->GetPlug();
  plug.MakeDefaultPreset("Empty", plug.NPresets());
  kit::vst2::AEffect* effect = wrapper->GetAEffect();
  effect->numPrograms = std::max(effect->numPrograms, 1);
  return effect;
}
