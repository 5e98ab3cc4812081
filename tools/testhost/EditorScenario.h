#pragma once
// Editor scenarios: one check of the editor in a real window, each in a file
// of its own under scenarios/ (the file name is the scenario's name, and
// CTest runs each for both deliverables as vst3_editor_<name> and
// vst2_editor_<name>).
//
//   editorhost <plugin.vst3|plugin.dll> <artifacts folder> <scenario>
//
// A scenario file defines its body with the macro below; the body gets the
// context (the open editor in the host's window, the check recorder and the
// folder for pictures) and records its checks.

#include <windows.h>

#include <string>

#include "tools/testhost/Checks.h"
#include "tools/testhost/EditorSession.h"

namespace testhost {

struct EditorScenarioContext {
  EditorSession& session;
  HWND host;    // the host's top-level window
  HWND editor;  // the editor's child window, open and drawn once
  std::wstring artifacts;  // folder for the pictures CI keeps
  Checks& checks;

  bool Check(bool ok, const std::string& what) { return checks.Check(ok, what); }
  // "<artifacts>\<name>_<vst3|vst2>.png"
  std::wstring PicturePath(const std::string& name) const;
  // Captures the editor's window and saves it under PicturePath(name).
  bool SaveEditorPicture(const std::string& name);
};

// The EQ curve's colour (58, 205, 253) as a capture of the window shows it.
inline bool IsCurveColour(const uint8_t* p) { return p[2] > 180 && p[0] < 130; }

// Pixels in the curve's colour in a rectangle of a capture.
inline int CurvePixels(const kit::APIBitmap& shot, int l, int t, int r, int bottom) {
  int n = 0;
  for (int y = t; y < bottom; ++y)
    for (int x = l; x < r; ++x) n += IsCurveColour(shot.At(x, y));
  return n;
}

// The curve's edit notices ("Internal Change" reported with 0.0) the host
// saw since the last call.
inline int EditNotices(EditorSession& s) {
  int n = 0;
  for (const std::string& line : s.TakeEditGestures()) n += line == "perform 8 0.000";
  return n;
}

using EditorScenarioBody = void (*)(EditorScenarioContext&);

struct EditorScenarioRegistration {
  EditorScenarioRegistration(const char* name, EditorScenarioBody body);
};

// Opens the plug-in's editor in a host window, runs the named scenario,
// closes the editor. Returns the number of failed checks (1 when nothing
// could be opened, 2 for an unknown name).
int RunEditorScenario(const std::wstring& pluginPath, const std::wstring& artifacts, const std::string& name);

}  // namespace testhost

#define TARVO_EDITOR_SCENARIO(name)                                                       \
  static void EditorScenario_##name(::testhost::EditorScenarioContext& ctx);              \
  static const ::testhost::EditorScenarioRegistration gEditorScenario_##name(#name,       \
                                                                             EditorScenario_##name); \
  static void EditorScenario_##name(::testhost::EditorScenarioContext& ctx)
