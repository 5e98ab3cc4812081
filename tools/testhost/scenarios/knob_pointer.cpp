// The dry/wet knob hides the mouse pointer while it is dragged. Whatever ends
// the drag before the knob's own release must show the pointer again where
// the press was: a right press during the drag (the VST3 host's context menu
// then takes the mouse), another window taking the capture, WM_CANCELMODE.
// Checked on the host's side with GetCursorInfo and GetCursorPos.

#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kKnobX = 651, kKnobY = 409;

bool PointerShown() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING) != 0;
}

bool PointerAt(POINT where) {
  POINT now{};
  GetCursorPos(&now);
  return now.x == where.x && now.y == where.y;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line ? 1 : 0;
  return n;
}

}  // namespace

TARVO_EDITOR_SCENARIO(knob_pointer) {
  EditorSession& s = ctx.session;
  const HWND ed = ctx.editor;
  POINT knob{kKnobX, kKnobY};
  ClientToScreen(ed, &knob);
  const LPARAM at = MAKELPARAM(kKnobX, kKnobY);

  const struct {
    const char* how;
    void (*end)(HWND host, HWND editor, LPARAM at);
  } endings[] = {
      {"a right press during the drag", [](HWND host, HWND editor, LPARAM where) {
         PostMessageW(editor, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, where);
         PumpMessages(40);
         // A host's context menu takes the mouse (the test host's menu only
         // records the request, so the host's window takes it here).
         SetCapture(host);
         PumpMessages(20);
       }},
      {"another window taking the capture", [](HWND host, HWND, LPARAM) {
         SetCapture(host);
         PumpMessages(40);
       }},
      {"WM_CANCELMODE", [](HWND, HWND editor, LPARAM) {
         PostMessageW(editor, WM_CANCELMODE, 0, 0);
         PumpMessages(40);
       }},
  };
  for (const auto& e : endings) {
    s.TakeEditGestures();
    SetCursorPos(knob.x, knob.y);
    PostMessageW(ed, WM_MOUSEMOVE, 0, at);
    PostMessageW(ed, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PumpMessages(40);
    ctx.Check(!PointerShown(), std::string("the press on the knob hides the pointer (") + e.how + ")");
    for (int i = 0; i < 3; ++i) {
      PostMessageW(ed, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kKnobX + 3, kKnobY - 12));
      PumpMessages(15);
    }
    ctx.Check(!PointerShown(), "it stays hidden while the knob is dragged");
    e.end(ctx.host, ed, at);
    ctx.Check(PointerShown(), std::string("the pointer shows again after ") + e.how);
    ctx.Check(PointerAt(knob), "where the press was");
    const std::vector<std::string> gestures = s.TakeEditGestures();
    ctx.Check(Count(gestures, "begin 7") == 1 && Count(gestures, "end 7") == 1,
              "the drag's edit of \"Dry/Wet Ratio\" has ended");
    // The buttons come up wherever the mouse went.
    if (GetCapture()) ReleaseCapture();
    PostMessageW(ed, WM_RBUTTONUP, MK_LBUTTON, at);
    PostMessageW(ed, WM_LBUTTONUP, 0, at);
    PumpMessages(40);
    ctx.Check(PointerShown() && s.TakeEditGestures().empty(), "the late releases change nothing");
  }
  if (s.IsVst3()) {
    const auto& menus = static_cast<Vst3Session&>(s).Instance().handler.contextMenus;
    ctx.Check(menus.size() == 1 && menus[0].forParam && menus[0].id == 7,
              "the right press asked the host for the knob's context menu");
  }

  // The knob's own release still shows it, where the press was.
  SetCursorPos(knob.x, knob.y);
  PostMessageW(ed, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(ed, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kKnobX, kKnobY + 20));
  PumpMessages(40);
  ctx.Check(!PointerShown(), "a new press hides it again");
  PostMessageW(ed, WM_LBUTTONUP, 0, at);
  PumpMessages(40);
  ctx.Check(PointerShown() && PointerAt(knob), "its release shows it where the press was");
  ctx.SaveEditorPicture("knob_pointer");
}
