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
