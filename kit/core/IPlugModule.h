#pragma once
// The module (shared library) the plug-in was loaded from. The module's entry
// code records its handle once (VST3: InitDll; VST2: the DLL entry point);
// the editor's window layer loads the embedded images and font from it.
// Threading: set once while the module loads, read on the UI thread.

namespace kit {

void SetModuleHandle(void* module);
// The recorded handle (an HINSTANCE on Windows), or null before it was set.
void* ModuleHandle();

}  // namespace kit
