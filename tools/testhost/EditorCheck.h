#pragma once
// The editor check of the test host: opens the plug-in's editor in a real
// window of the host (VST3: the editor view attached to it; VST2: the editor
// calls), lets it draw, sends it mouse and key messages, saves a PNG of what
// the window shows, resizes it (VST3), closes and reopens it.

#include <string>

namespace testhost {

// Runs the check for a ".vst3" or ".dll" plug-in and writes the picture of
// the editor's window to pngPath. Returns the number of failed steps (0 when
// all passed), or 1 when the plug-in cannot be loaded.
int EditorCommand(const std::wstring& pluginPath, const std::wstring& pngPath);

}  // namespace testhost
