// The Win32 backend of the graphics kit under real window messages: a
// graphics object with one probe control opened in a host window, driven by
// the messages Windows sends (mouse, double click, wheel, keys, leave,
// cursor), rescaled, and asked for its resources, a message box and the
// common file dialogs (answered from timers inside their modal loops).
//
//   editor_backend_check <scratch folder>
//
// Prints one line per step; the exit code is the number of failed steps.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// <windows.h> renames these to their A/W forms; the kit's methods keep their names.
#undef LoadBitmap
#undef DrawText

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/core/IEditorDelegate.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/win32/IGraphicsWin.h"
#include "tools/testhost/Checks.h"
#include "tools/testhost/MessagePump.h"

namespace {

using testhost::Checks;
using testhost::PumpMessages;

Checks gChecks;

void Check(bool ok, const std::string& what) { gChecks.Check(ok, what); }

// The host window: records the keys the editor passes on.
std::vector<WPARAM> gHostKeys;

LRESULT CALLBACK HostProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) gHostKeys.push_back(wParam);
  return DefWindowProcW(hWnd, msg, wParam, lParam);
}

HWND MakeHost() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TarvoBackendCheckHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, wc.lpszClassName, L"backend check", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 600,
                              400, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(host, SW_SHOW);
  return host;
}

// A control that writes down every hook the kit calls, in editor units.
class ProbeControl : public kit::IControl {
public:
  explicit ProbeControl(const kit::IRECT& r) : IControl(r) {}

  void OnMouseDown(float x, float y, const kit::IMouseMod& m) override { Log("down", x, y, m); }
  void OnMouseUp(float x, float y, const kit::IMouseMod& m) override { Log("up", x, y, m); }
  void OnMouseDrag(float x, float y, float dX, float dY, const kit::IMouseMod& m) override {
    Log("drag", x, y, m);
    lastDX = dX;
    lastDY = dY;
  }
  void OnDoubleClick(float x, float y, const kit::IMouseMod& m) override { Log("dbl", x, y, m); }
  void OnMouseWheel(float x, float y, const kit::IMouseMod& m, float d) override {
    Log("wheel", x, y, m);
    wheel += d;
  }
  bool OnKeyDown(float, float, const kit::IKeyPress& key) override {
    keys.push_back(key);
    return key.VK != VK_F5;  // F5 is not ours
  }
  void OnMouseOver(float x, float y, const kit::IMouseMod& m) override {
    Log("over", x, y, m);
    IControl::OnMouseOver(x, y, m);
  }
  void OnMouseOut() override {
    events.push_back("out");
    IControl::OnMouseOut();
  }
  void Draw(kit::IGraphics& g) override { g.FillRect(kit::IColor(255, 200, 40, 10), GetRECT()); }

  std::string Last() const { return events.empty() ? std::string() : events.back(); }

  std::vector<std::string> events;
  std::vector<kit::IKeyPress> keys;
  float wheel = 0.f;
  float lastDX = 0.f, lastDY = 0.f;

private:
  void Log(const char* what, float x, float y, const kit::IMouseMod& m) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %g,%g%s%s%s%s", what, x, y, m.L ? " L" : "", m.R ? " R" : "", m.S ? " S" : "",
                  m.C ? " C" : "");
    events.emplace_back(buf);
  }
};

// --- Modal dialogs, answered from a timer that runs in their modal loop ----------------

struct DialogSeen {
  bool seen = false;
  std::wstring caption, text;
  HWND owner = nullptr;
};
DialogSeen gDialog;

// What the timer does with each dialog it finds in turn: a file name to
// type first (file dialogs), then the button to press.
struct DialogStep {
  std::wstring typeName;
  int button;
};
std::vector<DialogStep> gScript;
size_t gStep = 0;
HWND gLastAnswered = nullptr;

BOOL CALLBACK CollectText(HWND wnd, LPARAM) {
  wchar_t cls[32] = {}, text[512] = {};
  GetClassNameW(wnd, cls, 32);
  if (_wcsicmp(cls, L"Static") == 0 && GetWindowTextW(wnd, text, 512) > 0) gDialog.text += text;
  return TRUE;
}

// The file name field of a common file dialog.
HWND FileNameField(HWND dlg) {
  for (int id : {0x047c /* cmb13 */, 0x0480 /* edt1 */}) {
    HWND item = GetDlgItem(dlg, id);
    if (item && IsWindowVisible(item)) return item;
  }
  return GetFocus();
}

// Each tick answers the dialog on top (the active window of this thread),
// unless it is the one the last tick answered and it has not gone yet.
void CALLBACK DialogTimer(HWND, UINT, UINT_PTR, DWORD) {
  HWND dlg = GetActiveWindow();
  wchar_t cls[32] = {};
  if (!dlg || !GetClassNameW(dlg, cls, 32) || std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(dlg)) return;
  if (dlg == gLastAnswered || gStep >= gScript.size()) return;
  if (gStep == 0) {
    wchar_t caption[256] = {};
    GetWindowTextW(dlg, caption, 256);
    gDialog.seen = true;
    gDialog.caption = caption;
    gDialog.owner = GetWindow(dlg, GW_OWNER);
    EnumChildWindows(dlg, CollectText, 0);
  }
  const DialogStep& step = gScript[gStep++];
  if (!step.typeName.empty()) SetWindowTextW(FileNameField(dlg), step.typeName.c_str());
  gLastAnswered = dlg;
  PostMessageW(dlg, WM_COMMAND, step.button, 0);
}

// Runs f with the dialog timer armed and the answers given.
template <typename F>
void WithDialogAnswers(std::vector<DialogStep> script, F&& f) {
  gDialog = DialogSeen{};
  gScript = std::move(script);
  gStep = 0;
  gLastAnswered = nullptr;
  const UINT_PTR timer = SetTimer(nullptr, 0, 150, DialogTimer);
  f();
  KillTimer(nullptr, timer);
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 2) {
    std::fprintf(stderr, "usage: editor_backend_check <scratch folder>\n");
    return 2;
  }
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(argv[1], MAX_PATH, full, nullptr);
  LocalFree(argv);
  std::wstring scratchW = full;
  if (!scratchW.empty() && scratchW.back() != L'\\') scratchW += L'\\';
  CreateDirectoryW(scratchW.c_str(), nullptr);
  std::string scratch;
  for (wchar_t c : scratchW) scratch.push_back(static_cast<char>(c));

  HWND host = MakeHost();
  kit::IEditorDelegate delegate(0);
  kit::IGraphicsWin g(delegate, 200, 100, 60, 1.f);
  g.SetWinModuleHandle(GetModuleHandleW(nullptr));
  g.EnableMouseOver(true);
  g.EnableTooltips(true);
  // A background (which never gets mouse-over events) and the probe over it.
  g.AttachBackgroundControl(new kit::IBitmapControl(kit::IRECT(0.f, 0.f, 200.f, 100.f), kit::IBitmap()));
  auto* probe = new ProbeControl(kit::IRECT(0.f, 0.f, 200.f, 100.f));
  probe->SetTooltip("Probe tip");
  g.AttachControl(probe);

  HWND wnd = static_cast<HWND>(g.OpenWindow(host));
  Check(wnd != nullptr, "the window opens");
  if (!wnd) return gChecks.Failures();
  wchar_t cls[64] = {};
  GetClassNameW(wnd, cls, 64);
  Check(std::wcscmp(cls, L"IPlugWndClass") == 0, "of class IPlugWndClass");
  Check(GetParent(wnd) == host && (GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD), "a child of the host window");
  RECT rc;
  GetClientRect(wnd, &rc);
  Check(rc.right == 200 && rc.bottom == 100, "of the editor's size");
  Check(g.FrameIntervalMs() == 17, "its frame timer runs every 17 ms");
  PumpMessages(100);
  Check(g.GetTooltipWindow() != nullptr, "the tooltip window exists after the first frame");

  // Mouse.
  SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 40));
  Check(probe->Last() == "over 50,40", "a move is a mouse-over: " + probe->Last());
  if (g.GetTooltipWindow()) {
    wchar_t tip[64] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = wnd;
    ti.uId = reinterpret_cast<UINT_PTR>(wnd);
    ti.lpszText = tip;
    SendMessageW(static_cast<HWND>(g.GetTooltipWindow()), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
    Check(std::wcscmp(tip, L"Probe tip") == 0, "the tooltip shows the control's text");
  }
  SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20));
  Check(probe->Last() == "down 10,20 L S", "a left press with Shift: " + probe->Last());
  Check(GetCapture() == wnd, "the press captures the mouse");
  SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 26));
  Check(probe->Last() == "drag 15,26 L" && probe->lastDX == 5.f && probe->lastDY == 6.f,
        "a move with the button held drags by the movement: " + probe->Last());
  SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(15, 26));
  Check(probe->events.size() >= 2 && probe->events[probe->events.size() - 2] == "up 15,26 L" &&
            GetCapture() != wnd,
        "the release ends the capture (then the pointer is over the probe again)");
  SendMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(30, 30));
  Check(probe->Last() == "dbl 30,30 L", "a double click reaches OnDoubleClick: " + probe->Last());
  SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
  probe->SetMouseDblAsSingleClick(true);
  SendMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(31, 31));
  Check(probe->Last() == "down 31,31 L", "or OnMouseDown when double clicks count as clicks");
  SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(31, 31));
  SendMessageW(wnd, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(5, 6));
  Check(probe->Last() == "down 5,6 R C", "a right press with Ctrl: " + probe->Last());
  SendMessageW(wnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
  POINT screen{60, 50};
  ClientToScreen(wnd, &screen);
  SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), MAKELPARAM(screen.x, screen.y));
  Check(probe->wheel == 0.f, "half a wheel notch does nothing yet");
  SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), MAKELPARAM(screen.x, screen.y));
  Check(probe->wheel == 1.f && probe->Last() == "wheel 60,50", "two halves make one notch at the pointer");
  SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
  Check(probe->Last() == "out", "leaving the window is a mouse-out");

  // Keys go to the control under the pointer as keys; their text comes
  // from the characters Windows composes (WM_CHAR), with the modifiers held.
  POINT over{100, 50};
  ClientToScreen(wnd, &over);
  SetCursorPos(over.x, over.y);
  const LPARAM aScan = (0x1E << 16) | 1;
  SendMessageW(wnd, WM_KEYDOWN, 'A', aScan);
  Check(!probe->keys.empty() && probe->keys.back().VK == 'A' && probe->keys.back().utf8[0] == 0,
        "a key comes with its virtual-key code and no text");
  SendMessageW(wnd, WM_CHAR, L'a', aScan);
  Check(!probe->keys.empty() && probe->keys.back().VK == 0 && std::strcmp(probe->keys.back().utf8, "a") == 0,
        "its character comes as composed");
  SendMessageW(wnd, WM_KEYDOWN, VK_RETURN, (0x1C << 16) | 1);
  Check(!probe->keys.empty() && probe->keys.back().VK == VK_RETURN && probe->keys.back().utf8[0] == 0,
        "Enter carries no character");
  const std::size_t before = probe->keys.size();
  SendMessageW(wnd, WM_CHAR, L'\r', (0x1C << 16) | 1);
  SendMessageW(wnd, WM_CHAR, 0x13, (0x1F << 16) | 1);  // Ctrl+S
  Check(probe->keys.size() == before, "control characters are not text");
  {
    // AltGr is Ctrl+Alt: the character it composes keeps both modifiers.
    BYTE state[256] = {};
    state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_RMENU] = 0x80;
    SetKeyboardState(state);
    SendMessageW(wnd, WM_CHAR, L'@', (0x10 << 16) | 1);
    const kit::IKeyPress k = probe->keys.back();
    Check(k.VK == 0 && std::strcmp(k.utf8, "@") == 0 && k.C && k.A, "AltGr's character comes with Ctrl and Alt held");
    BYTE none[256] = {};
    SetKeyboardState(none);
  }
  // A character beyond UTF-16 comes in two halves, or whole with WM_UNICHAR.
  SendMessageW(wnd, WM_CHAR, 0xD83C, 1);
  SendMessageW(wnd, WM_CHAR, 0xDFB5, 1);
  Check(std::strcmp(probe->keys.back().utf8, "\xF0\x9F\x8E\xB5") == 0, "a surrogate pair makes one character");
  Check(SendMessageW(wnd, WM_UNICHAR, UNICODE_NOCHAR, 0) == TRUE, "WM_UNICHAR is understood");
  SendMessageW(wnd, WM_UNICHAR, 0x1F3B6, 1);
  Check(std::strcmp(probe->keys.back().utf8, "\xF0\x9F\x8E\xB6") == 0, "WM_UNICHAR types its character");
  gHostKeys.clear();
  SendMessageW(wnd, WM_KEYDOWN, VK_F5, (0x3F << 16) | 1);
  Check(gHostKeys.size() == 1 && gHostKeys[0] == VK_F5, "a key the editor does not take goes to the host");
  Check(SendMessageW(wnd, WM_GETDLGCODE, 0, 0) == DLGC_WANTALLKEYS, "the editor wants all keys");

  // Cursor shapes and the hidden, locked pointer.
  SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 40));
  g.SetMouseCursor(kit::ECursor::HAND);
  SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Check(GetCursor() == LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)), "the hand cursor");
  g.SetMouseCursor(kit::ECursor::SIZENS);
  SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Check(GetCursor() == LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZENS)), "the north-south cursor");
  POINT start{0, 0};
  ClientToScreen(wnd, &start);
  SetCursorPos(start.x + 40, start.y + 40);
  g.HideMouseCursor(true, true);
  SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Check(GetCursor() == nullptr, "a hidden pointer shows no cursor");
  SetCursorPos(start.x + 90, start.y + 70);
  g.HideMouseCursor(false);
  POINT now;
  GetCursorPos(&now);
  Check(now.x == start.x + 40 && now.y == start.y + 40, "a locked pointer comes back where it was hidden");

  // A knob's drag: the pointer hidden and locked where the press was; each
  // move counts from there and the pointer is put back.
  SetCursorPos(over.x, over.y);
  SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50));
  g.HideMouseCursor(true, true);
  SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 40));
  Check(probe->Last() == "drag 100,50 L" && probe->lastDX == 0.f && probe->lastDY == -10.f,
        "a locked drag reports the movement from the lock: " + probe->Last());
  GetCursorPos(&now);
  Check(now.x == over.x && now.y == over.y, "and puts the pointer back");
  SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(103, 30));
  Check(probe->lastDX == 3.f && probe->lastDY == -20.f, "the next move counts from the lock again");
  SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(103, 30));
  Check(probe->Last() == "up 100,50 L" || probe->events[probe->events.size() - 2] == "up 100,50 L",
        "the release comes where the pointer stayed");
  g.HideMouseCursor(false);
  PumpMessages(30);

  // Scale: the window and the coordinates follow.
  g.SetDrawScale(2.f);
  GetClientRect(wnd, &rc);
  Check(rc.right == 400 && rc.bottom == 200, "at scale 2 the window is twice the size");
  SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 60));
  Check(probe->Last() == "down 50,30 L", "and window pixels become editor units: " + probe->Last());
  SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 60));
  PumpMessages(60);
  g.SetDrawScale(1.f);

  // Resources of the module: by name and type; fewer than 8 bytes is none.
  Check(g.LoadBitmap("probe.png").W() == 75, "an embedded PNG loads by its name");
  Check(g.LoadBitmap("PROBE.PNG").IsValid(), "names are found whatever their case");
  Check(!g.LoadBitmap("tiny.png").IsValid(), "a resource of fewer than 8 bytes counts as missing");
  Check(!g.LoadBitmap("missing.png").IsValid(), "a missing resource gives an empty record");

  // Message box: modal, owned by the top-level window, texts in UTF-8.
  kit::EMsgBoxResult answer = kit::kNoResult;
  WithDialogAnswers({{L"", IDNO}}, [&] {
    answer = g.ShowMessageBox("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93", "Caption \xC3\xA4", kit::kMB_YESNO,
                              kit::kMB_IconQuestion);
  });
  Check(gDialog.seen && gDialog.owner == host, "the message box is owned by the host window");
  Check(gDialog.caption == L"Caption \u00e4", "its caption arrives whole");
  Check(gDialog.text.find(L"Gr\u00fc\u00dfe \u2713") != std::wstring::npos, "its text arrives whole");
  Check(answer == kit::kNO, "the button pressed comes back");

  // File dialogs: the chosen path and its folder come back, the default
  // extension is added, existing files need confirmation, cancel changes nothing.
  std::string fileName = "first.fxp", folder = scratch;
  WithDialogAnswers({{L"saved", IDOK}},
                    [&] { g.PromptForFile(fileName, folder, kit::EFileAction::Save, "Preset|*.fxp"); });
  Check(gDialog.seen && gDialog.owner == host, "the save dialog is owned by the host window");
  Check(fileName == scratch + "saved.fxp", "save gives the full path with the extension: " + fileName);
  Check(folder == scratch, "and the folder with its separator: " + folder);

  HANDLE f = CreateFileW((scratchW + L"existing.fxp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(f);
  fileName = "";
  WithDialogAnswers({{L"existing.fxp", IDOK}, {L"", IDYES}},
                    [&] { g.PromptForFile(fileName, folder, kit::EFileAction::Save, "Preset|*.fxp"); });
  Check(gStep == 2 && fileName == scratch + "existing.fxp", "saving over an existing file asks first: " + fileName);
  fileName = "";
  // Declining the overwrite returns to the file dialog, which is then cancelled.
  WithDialogAnswers({{L"existing.fxp", IDOK}, {L"", IDNO}, {L"", IDCANCEL}},
                    [&] { g.PromptForFile(fileName, folder, kit::EFileAction::Save, "Preset|*.fxp"); });
  Check(gStep == 3 && fileName.empty(), "declining the overwrite leaves no file chosen");

  fileName = "";
  WithDialogAnswers({{L"existing.fxp", IDOK}}, [&] {
    g.PromptForFile(fileName, folder, kit::EFileAction::Open, "Preset|*.fxp|All files|*.*");
  });
  Check(fileName == scratch + "existing.fxp", "open gives the chosen file: " + fileName);
  fileName = "keep.fxp";
  folder = scratch;
  WithDialogAnswers({{L"", IDCANCEL}},
                    [&] { g.PromptForFile(fileName, folder, kit::EFileAction::Open, "Preset|*.fxp"); });
  Check(gDialog.seen && fileName.empty() && folder == scratch, "cancel: no file, the folder as it was");

  // Close: the window and the tooltip go.
  g.CloseWindow();
  Check(!IsWindow(wnd) && g.GetWindow() == nullptr, "closing destroys the window");
  Check(g.GetTooltipWindow() == nullptr, "and the tooltip window");
  // A host that destroys its window first: the editor lets go of its own.
  Check(g.OpenWindow(host) != nullptr, "opens again");
  DestroyWindow(host);
  Check(g.GetWindow() == nullptr, "the host destroying its window closes ours");
  g.CloseWindow();
  std::printf("%d failed\n", gChecks.Failures());
  return gChecks.Failures();
}
