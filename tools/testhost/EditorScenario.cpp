/*
 * Looks up scenarios by name in a registry that each scenario's static registration object fills,
 * then runs the chosen one against a freshly opened editor. RunEditorScenario loads the plug-in,
 * opens its editor in a host window, hands the body an EditorScenarioContext and then closes and
 * destroys everything whatever the body did.
 */
#include "tools/testhost/EditorScenario.h"

#include <cstdio>
#include <map>
#include <memory>

#include "tools/testhost/MessagePump.h"

namespace testhost {

namespace {

// A function-local static is built on first use, so registration objects in other translation
// units can fill it during static initialisation whatever order those units start in.
std::map<std::string, EditorScenarioBody>& Registry() {
  static std::map<std::string, EditorScenarioBody> registry;
  return registry;
}

}  // namespace

EditorScenarioRegistration::EditorScenarioRegistration(const char* name, EditorScenarioBody body) {
  // A second registration under the same name replaces the first.
  Registry()[name] = body;
}

std::wstring EditorScenarioContext::PicturePath(const std::string& name) const {
  std::wstring path = artifacts;
  // A separator is added only when the folder has none at its end; with an empty folder the result
  // is the bare file name. Example: "out" and "curve" for VST3 give "out\curve_vst3.png".
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  // Each byte of the name is widened on its own, so only ASCII names come through unchanged.
  for (char c : name) path += static_cast<wchar_t>(c);
  path += session.IsVst3() ? L"_vst3.png" : L"_vst2.png";
  return path;
}

bool EditorScenarioContext::SaveEditorPicture(const std::string& name) {
  const std::wstring path = PicturePath(name);
  const bool ok = SavePicture(Capture(editor), path);
  checks.Check(ok, "picture saved: " + Narrow(path));
  return ok;
}

int RunEditorScenario(const std::wstring& pluginPath, const std::wstring& artifacts, const std::string& name) {
  const auto found = Registry().find(name);
  if (found == Registry().end()) {
    std::fprintf(stderr, "unknown scenario \"%s\"; known:", name.c_str());
    // The registry is a std::map, so the known names are listed in sorted order.
    for (const auto& entry : Registry()) std::fprintf(stderr, " %s", entry.first.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::string error;
  std::unique_ptr<EditorSession> session = LoadEditorSession(pluginPath, error);
  if (!session) {
    std::fprintf(stderr, "cannot load %s: %s\n", Narrow(pluginPath).c_str(), error.c_str());
    return 1;
  }
  Checks checks;
  checks.Section("scenario " + name + (session->IsVst3() ? " (VST3)" : " (VST2)"));
  HWND host = CreateHostWindow(700, 450);
  HWND editor = nullptr;
  // Open is called only when the host window exists; both failures record this one check.
  if (checks.Check(host && session->Open(host), "the editor opens in the host window")) {
    editor = EditorWindow(host);
    checks.Check(editor != nullptr, "the editor's window exists");
  }
  if (editor) {
    PumpMessages(300);  // the frame timer draws
    EditorScenarioContext ctx{*session, host, editor, artifacts, checks};
    found->second(ctx);
  }
  // Cleanup runs even when opening failed; both sessions' Close do nothing when no editor is open.
  session->Close();
  PumpMessages(50);
  session.reset();
  if (host) DestroyWindow(host);
  PumpMessages(20);
  std::printf("%d of %d checks failed\n", checks.Failures(), checks.Count());
  return checks.Failures();
}

}  // namespace testhost
