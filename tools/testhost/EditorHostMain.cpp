// The editor host: opens a deliverable's editor in a real window under Wine
// (with a virtual X display), drives it with window messages and saves a
// picture of it.
//
//   editorhost <plugin.vst3|plugin.dll> <picture.png>
//   editorhost <plugin.vst3|plugin.dll> <artifacts folder> <scenario>
//
// The first form runs the general check of the editor window; the second
// runs one scenario of scenarios/. The exit code is the number of failed steps.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/testhost/EditorCheck.h"
#include "tools/testhost/EditorScenario.h"

namespace {

std::wstring WinPath(std::wstring p) {
  for (wchar_t& ch : p)
    if (ch == L'/') ch = L'\\';
  return p;
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args(wargv, wargv + argc);
  LocalFree(wargv);
  if (args.size() == 4) {
    std::string scenario;
    for (wchar_t c : args[3]) scenario.push_back(static_cast<char>(c));
    return testhost::RunEditorScenario(WinPath(args[1]), WinPath(args[2]), scenario);
  }
  if (args.size() != 3) {
    std::fprintf(stderr,
                 "usage: editorhost <plugin.vst3|plugin.dll> <picture.png>\n"
                 "       editorhost <plugin.vst3|plugin.dll> <artifacts folder> <scenario>\n");
    return 2;
  }
  return testhost::EditorCommand(WinPath(args[1]), WinPath(args[2]));
}
