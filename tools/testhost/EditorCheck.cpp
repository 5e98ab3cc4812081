#include "tools/testhost/EditorCheck.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tools/testhost/Checks.h"
#include "tools/testhost/EditorSession.h"
#include "tools/testhost/MessagePump.h"

namespace testhost {

namespace {

Checks gChecks;

void Check(bool ok, const std::string& what) { gChecks.Check(ok, what); }

// The points the check presses: places of the editor's controls (curve-slot
// selector, preset bar arrows, help button, curve display, a switch, the
// knob, a field, a drop-down, the meter).
void Interact(HWND editor) {
  Click(editor, 298, 16);    // slot C
  Click(editor, 434, 16);    // previous preset
  Click(editor, 630, 16);    // next preset
  Click(editor, 300, 200);   // curve display
  DoubleClick(editor, 300, 200);
  Key(editor, VK_ESCAPE, 300, 200);  // closes the node dialog the double click opened
  Click(editor, 300, 200, true);
  Key(editor, VK_ESCAPE);
  Click(editor, 554, 368);   // "Logarithmic Level" switch
  Drag(editor, 651, 409, 651, 380);  // knob
  Wheel(editor, 651, 409, WHEEL_DELTA);
  Click(editor, 85, 393);    // "Range Max" field
  Key(editor, VK_ESCAPE);
  Click(editor, 300, 393);   // "FFT Size" drop-down
  Key(editor, VK_ESCAPE);
  Click(editor, 650, 200);   // meter
  PostMessageW(editor, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  PumpMessages(100);
}

}  // namespace

int EditorCommand(const std::wstring& pluginPath, const std::wstring& pngPath) {
  gChecks = Checks{};
  std::string error;
  std::unique_ptr<EditorSession> session = LoadEditorSession(pluginPath, error);
  if (!session) {
    std::fprintf(stderr, "cannot load %s: %s\n", Narrow(pluginPath).c_str(), error.c_str());
    return 1;
  }

  HWND host = CreateHostWindow(700, 450);
  Check(host != nullptr, "the host window exists");
  if (!host) return gChecks.Failures();

  // Open: a child window of the editor's class in the host's window.
  Check(session->Open(host), "the editor opens in the host window");
  const SIZE reported = session->Size();
  Check(reported.cx == 700 && reported.cy == 450, "the editor reports 700 x 450");
  HWND editor = EditorWindow(host);
  Check(editor != nullptr, "a child window of class \"IPlugWndClass\" is in the host window");
  if (!editor) return gChecks.Failures();
  const SIZE size = ClientSize(editor);
  Check(size.cx == 700 && size.cy == 450, "the editor window is 700 x 450");
  Check((GetWindowLongW(editor, GWL_STYLE) & WS_CHILD) != 0 && IsWindowVisible(editor), "it is a visible child");
  PumpMessages(300);  // the frame timer draws

  // What the window shows: the embedded background, where no control covers it.
  const kit::APIBitmap background = EmbeddedImage(session->module, L"background.png");
  Check(background.W() == 700 && background.H() == 450, "background.png is embedded in the module");
  kit::APIBitmap shot = Capture(editor);
  Check(SameRegion(shot, background, 0, 0, 255, 34), "the window shows the background's title strip");

  Check(HasTooltipWindow(host), "the editor made its tooltip window");

  // Mouse and keys through real window messages; the editor stays alive.
  Interact(editor);
  Check(IsWindow(editor) && EditorWindow(host) == editor, "the editor survives clicks, drags, wheel and keys");
  PumpMessages(200);
  shot = Capture(editor);
  Check(SameRegion(shot, background, 0, 0, 255, 34), "the title strip is intact after the input");
  Check(SavePicture(shot, pngPath), "the picture of the editor is saved");
  std::printf("     picture: %s\n", Narrow(pngPath).c_str());

  // Resize (VST3 only): the window and the drawing follow the scale.
  if (session->Resize(host, 1050, 675)) {
    PumpMessages(200);
    const SIZE big = ClientSize(editor);
    Check(big.cx == 1050 && big.cy == 675, "after a resize to 1.5x the editor window is 1050 x 675");
    Check(session->Size().cx == 1050, "the view reports the new size");
    const kit::APIBitmap scaled = Capture(editor);
    // The corners show the background at 1.5 times its size.
    Check(scaled.W() == 1050 && Near(scaled.At(3, 3), background.At(2, 2)) &&
              Near(scaled.At(1046, 671), background.At(697, 447)),
          "the scaled editor is drawn over the whole window");
    session->Resize(host, 700, 450);
    PumpMessages(100);
    Check(ClientSize(editor).cx == 700, "and back to 700 x 450");
  }

  // A message box of the plug-in: modal, owned by the host's window, its
  // texts whole (UTF-8 to UTF-16).
  bool refused = false;
  const MessageBoxSeen box = WatchMessageBox([&] { refused = session->RefuseRange(); });
  if (refused) {
    Check(box.seen, "refusing a range shows a message box");
    Check(box.caption == L"Lumo Zaverarev", "captioned with the product name");
    Check(box.text.find(L"Can't set to zero Max value if Min value is zero!") != std::wstring::npos,
          "with the refusal's text");
    Check(box.owner == host, "owned by the window that holds the editor");
  }

  // Close and reopen: a new window each time.
  session->Close();
  PumpMessages(50);
  Check(!IsWindow(editor) && EditorWindow(host) == nullptr, "closing removes the editor window");
  Check(!HasTooltipWindow(host), "and its tooltip window");
  Check(session->Open(host), "the editor opens again");
  HWND again = EditorWindow(host);
  Check(again != nullptr && ClientSize(again).cx == 700, "a new editor window of 700 x 450");
  PumpMessages(200);
  if (again) Check(SameRegion(Capture(again), background, 0, 0, 255, 34), "the reopened editor draws");
  session->Close();
  PumpMessages(50);
  Check(EditorWindow(host) == nullptr, "closed again");
  session.reset();
  DestroyWindow(host);
  PumpMessages(20);
  std::printf("%d failed\n", gChecks.Failures());
  return gChecks.Failures();
}

}  // namespace testhost
