/*
 * Gives the test host a real Win32 window to hold a plug-in's editor, and one session type per
 * plug-in format that opens, sizes, closes and drives it. The host window holds the editor's child
 * window; the input helpers post mouse and key messages straight to that child and then pump the
 * queue, and Capture reads back what it drew. Message boxes and file dialogs the plug-in opens are
 * caught by a thread timer whose callback runs inside their modal loop and fills gBox or
 * gFileDialog for the watcher to return. LoadEditorSession picks Vst3Session or Vst2Session by the
 * file's suffix, and each session must be loaded before Open.
 */
#include "tools/testhost/EditorSession.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/graphics/IImageCodec.h"
#include "tools/testhost/MessagePump.h"

namespace testhost {

namespace {

constexpr wchar_t kHostWindowClass[] = L"TarvoTestHostEditorFrame";
constexpr wchar_t kEditorWindowClass[] = L"IPlugWndClass";

// Keys that reached the host's own window, kept until TakeHostKeys empties the list.
std::vector<HostKey> gHostKeys;

LRESULT CALLBACK HostWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETMINMAXINFO) {
    // Any size the checks ask for, also beyond the screen.
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    // Without this the system would clamp the window to the screen's size; a resize to 1050 x 675
    // must give exactly that client area.
    info->ptMaxTrackSize = POINT{8000, 8000};
    info->ptMinTrackSize = POINT{1, 1};
    return 0;
  }
  // Only key and character messages are recorded; everything else goes on to the default handling.
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_CHAR || msg == WM_SYSCHAR)
    gHostKeys.push_back(HostKey{msg, wParam});
  return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// The host's top-level window with a client area of w x h.
struct TooltipSearch {
  HWND owner;
  bool found;
};

// Runs once for each top-level window of the thread and returns FALSE to stop at the first match.
BOOL CALLBACK FindTooltip(HWND wnd, LPARAM param) {
  auto* search = reinterpret_cast<TooltipSearch*>(param);
  wchar_t cls[64] = {};
  GetClassNameW(wnd, cls, 64);
  // The class name is compared without regard to case, and the owner must be the host window
  // itself.
  if (_wcsicmp(cls, L"tooltips_class32") == 0 && GetWindow(wnd, GW_OWNER) == search->owner) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// The file name box of a common file dialog: the combo box (cmb13) of the
// explorer style, or the edit field (edt1).
HWND FileNameBox(HWND dialog) {
  for (int id : {0x47c, 0x480})
    if (HWND box = GetDlgItem(dialog, id)) return box;
  return nullptr;
}

MessageBoxSeen gBox;

// Appends the text of every Static child to gBox.text, in the order the enumeration gives; each
// text is read up to 511 characters.
BOOL CALLBACK CollectStaticText(HWND wnd, LPARAM) {
  wchar_t cls[32] = {}, text[512] = {};
  GetClassNameW(wnd, cls, 32);
  if (_wcsicmp(cls, L"Static") == 0 && GetWindowTextW(wnd, text, 512) > 0) gBox.text += text;
  return TRUE;
}

BOOL CALLBACK FindMessageBox(HWND wnd, LPARAM) {
  wchar_t cls[32] = {};
  GetClassNameW(wnd, cls, 32);
  // Dialogs but file dialogs (another watcher answers those).
  if (std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(wnd) || FileNameBox(wnd)) return TRUE;
  wchar_t caption[256] = {};
  GetWindowTextW(wnd, caption, 256);
  // Setting seen makes DismissMessageBox stop searching on later ticks of the timer.
  gBox.seen = true;
  gBox.caption = caption;
  gBox.owner = GetWindow(wnd, GW_OWNER);
  EnumChildWindows(wnd, CollectStaticText, 0);
  // Posting, not sending, lets the box's own modal loop handle the OK and return to the plug-in's
  // call.
  PostMessageW(wnd, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK DismissMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  // Searches the current thread's top-level windows for at most one box per watch.
  if (!gBox.seen) EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, 0);
}

FileDialogSeen gFileDialog;
std::wstring gFileDialogAnswer;

BOOL CALLBACK FindFileDialog(HWND wnd, LPARAM) {
  wchar_t cls[32] = {};
  GetClassNameW(wnd, cls, 32);
  if (std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(wnd)) return TRUE;
  HWND box = FileNameBox(wnd);
  if (!box) return TRUE;
  wchar_t caption[256] = {}, name[1024] = {};
  GetWindowTextW(wnd, caption, 256);
  GetWindowTextW(box, name, 1024);
  gFileDialog.seen = true;
  gFileDialog.caption = caption;
  gFileDialog.initialName = name;
  gFileDialog.owner = GetWindow(wnd, GW_OWNER);
  // An empty answer cancels the dialog; otherwise the answer is typed into the file name box and
  // OK is pressed. Both WM_COMMAND messages carry the button's handle, as a real click would.
  if (gFileDialogAnswer.empty()) {
    PostMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(wnd, IDCANCEL)));
  } else {
    SetWindowTextW(box, gFileDialogAnswer.c_str());
    PostMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(wnd, IDOK)));
  }
  return FALSE;
}

void CALLBACK AnswerFileDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (!gFileDialog.seen) EnumThreadWindows(GetCurrentThreadId(), FindFileDialog, 0);
}

}  // namespace

HWND CreateHostWindow(int w, int h) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = kHostWindowClass;
  // A second call with the class already registered fails here, and the class from the first call
  // is used.
  RegisterClassW(&wc);
  RECT r{0, 0, w, h};
  // Turns the wanted client size into the outer size of the framed window, so the client area
  // comes out at exactly w x h.
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND hWnd = CreateWindowExW(0, kHostWindowClass, L"Tarvo editor check", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (hWnd) {
    ShowWindow(hWnd, SW_SHOW);
    UpdateWindow(hWnd);
  }
  return hWnd;
}

void ResizeHostWindow(HWND hWnd, int w, int h) {
  RECT r{0, 0, w, h};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  // Uses the same adjustment as CreateHostWindow and keeps the window's position and z order.
  SetWindowPos(hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

// Searches only the host's direct children and returns the first of the editor's class, or
// nullptr.
HWND EditorWindow(HWND host) { return FindWindowExW(host, nullptr, kEditorWindowClass, nullptr); }

SIZE ClientSize(HWND hWnd) {
  RECT r{};
  GetClientRect(hWnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// What the window shows, read back from its device context (opaque RGBA,
// premultiplied like every picture of the kit).
kit::APIBitmap Capture(HWND hWnd) {
  const SIZE size = ClientSize(hWnd);
  kit::APIBitmap out(size.cx, size.cy, 1.f, 1.f);
  // An empty window gives a bitmap of that size without reading the screen.
  if (size.cx <= 0 || size.cy <= 0) return out;
  HDC windowDC = GetDC(hWnd);
  HDC memDC = CreateCompatibleDC(windowDC);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = size.cx;
  // A negative height makes the DIB top-down, so its first row is the window's top row, matching
  // out.Row(0).
  bmi.bmiHeader.biHeight = -size.cy;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(windowDC, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memDC, dib);
    BitBlt(memDC, 0, 0, size.cx, size.cy, windowDC, 0, 0, SRCCOPY);
    // Ensures the blit has finished before the DIB's bits are read.
    GdiFlush();
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < size.cy; ++y) {
      uint8_t* dst = out.Row(y);
      for (int x = 0; x < size.cx; ++x, src += 4, dst += 4) {
        // The DIB holds bytes in blue, green, red order, which are swapped into red, green, blue;
        // alpha is forced to 255.
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 255;
      }
    }
    SelectObject(memDC, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(memDC);
  ReleaseDC(hWnd, windowDC);
  return out;
}

// An image embedded in the plug-in's module.
kit::APIBitmap EmbeddedImage(HMODULE module, const wchar_t* name) {
  kit::APIBitmap out;
  // Looks up a resource of type "PNG" by name; if finding, loading or locking fails, the
  // default-constructed bitmap is returned.
  HRSRC found = FindResourceW(module, name, L"PNG");
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes) kit::DecodePNG(static_cast<const uint8_t*>(bytes), SizeofResource(module, found), out);
  return out;
}

// Whether the captured window and the image agree inside a rectangle (pixels).
bool SameRegion(const kit::APIBitmap& a, const kit::APIBitmap& b, int l, int t, int r, int bottom) {
  // Only the right and bottom edges are checked against both sizes; l and t must be non-negative.
  if (a.W() < r || b.W() < r || a.H() < bottom || b.H() < bottom) return false;
  for (int y = t; y < bottom; ++y)
    if (std::memcmp(a.At(l, y), b.At(l, y), 4u * static_cast<unsigned>(r - l)) != 0) return false;
  return true;
}

// Two pixels of nearly the same colour (scaled drawing may round differently).
bool Near(const uint8_t* a, const uint8_t* b) {
  // Only red, green and blue are compared, each within 4; alpha is ignored.
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > 4) return false;
  return true;
}

// Mouse and key messages as Windows sends them to the window under the pointer.
void Click(HWND wnd, int x, int y, bool right) {
  const LPARAM at = MAKELPARAM(x, y);
  // The move comes first so the editor knows where the pointer is before the button goes down.
  PostMessageW(wnd, WM_MOUSEMOVE, 0, at);
  PostMessageW(wnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
  PostMessageW(wnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
  PumpMessages(60);
}

void DoubleClick(HWND wnd, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(wnd, WM_LBUTTONUP, 0, at);
  // Matches the order Windows uses for a double click, where the second press arrives as
  // WM_LBUTTONDBLCLK.
  PostMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(wnd, WM_LBUTTONUP, 0, at);
  PumpMessages(60);
}

void Drag(HWND wnd, int x, int y, int toX, int toY) {
  PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  // Eight moves with the button held, each a truncating integer step. Example: from y 409 to 380
  // the first step gives 409 + (-29 * 1) / 8 = 406, and the eighth lands exactly on 380.
  for (int i = 1; i <= 8; ++i)
    PostMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + (toX - x) * i / 8, y + (toY - y) * i / 8));
  PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(toX, toY));
  PumpMessages(60);
}

void Key(HWND wnd, WPARAM vk, int x, int y) {
  // Only when both coordinates are non-negative is the real cursor moved to that point of the
  // window, given in screen coordinates.
  if (x >= 0 && y >= 0) {
    POINT screen{x, y};
    ClientToScreen(wnd, &screen);
    SetCursorPos(screen.x, screen.y);
  }
  PostMessageW(wnd, WM_KEYDOWN, vk, 1);
  PostMessageW(wnd, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  PumpMessages(40);
}

void TypeKeys(HWND wnd, const char* text) {
  for (const char* c = text; c && *c; ++c) {
    // A character with no key on the current layout gives -1 and is skipped; only the low byte,
    // the virtual key, is used.
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    if (scan == -1) continue;
    const UINT vk = LOBYTE(scan);
    // The scan code goes into bits 16 and up of lParam.
    const LPARAM code = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(wnd, WM_KEYDOWN, vk, code | 1);
    PostMessageW(wnd, WM_KEYUP, vk, code | static_cast<LPARAM>(0xC0000001u));
  }
  PumpMessages(40);
}

// The tooltip window the editor made: a tooltip window owned by the
// top-level window that holds the editor (Windows gives a pop-up the
// top-level ancestor of its parent as owner).
void Wheel(HWND wnd, int x, int y, int delta, WPARAM keys) {
  // Windows gives the wheel's position in screen coordinates.
  POINT screen{x, y};
  // The wheel's lParam needs screen coordinates, while the preceding move uses client coordinates.
  ClientToScreen(wnd, &screen);
  PostMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  // The high word of wParam carries the wheel delta, the low word the held keys.
  PostMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(screen.x, screen.y));
  PumpMessages(40);
}

// Returns the keys collected since the last call and leaves the list empty.
std::vector<HostKey> TakeHostKeys() { return std::exchange(gHostKeys, {}); }

bool HostGotKey(const std::vector<HostKey>& keys, UINT msg, WPARAM code) {
  return std::any_of(keys.begin(), keys.end(), [&](const HostKey& k) { return k.msg == msg && k.code == code; });
}

bool HasTooltipWindow(HWND host) {
  TooltipSearch search{host, false};
  EnumThreadWindows(GetCurrentThreadId(), FindTooltip, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A message box the plug-in shows: seen, read and dismissed from a timer
// that runs inside the box's own modal loop.
MessageBoxSeen WatchMessageBox(const std::function<void()>& action) {
  gBox = MessageBoxSeen{};
  // A thread timer with no window: its callback runs from whatever message loop is dispatching,
  // including the modal loop of a box the action opens.
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, DismissMessageBox);
  action();
  // The timer lives only while the action runs; if no box appeared, the result has seen false.
  KillTimer(nullptr, timer);
  return gBox;
}

// A file dialog the plug-in shows: seen, read and answered from a timer that
// runs inside the dialog's own modal loop.
FileDialogSeen WatchFileDialog(const std::function<void()>& action, const std::wstring& answer) {
  gFileDialog = FileDialogSeen{};
  // Read by FindFileDialog when it answers the dialog.
  gFileDialogAnswer = answer;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerFileDialog);
  action();
  KillTimer(nullptr, timer);
  return gFileDialog;
}

bool SavePicture(const kit::APIBitmap& picture, const std::wstring& path) {
  std::vector<uint8_t> png;
  // The path is narrowed to ASCII first; writing happens only if encoding succeeded.
  return kit::EncodePNG(picture, png) && kit::WriteFileBytes(Narrow(path).c_str(), png);
}

// --- The two formats --------------------------------------------------------------------

v3::tresult HostFrame::resizeView(kit::vst3::IPlugView* view, kit::vst3::ViewRect* r) {
  if (!view || !r) return v3::kInvalidArgument;
  // Every request is kept in order, and the host window is resized before the view is told its new
  // size.
  requests.push_back(*r);
  ResizeHostWindow(mHost, r->getWidth(), r->getHeight());
  return view->onSize(r);
}

Vst3Session::~Vst3Session() {
  // Tears down in reverse order of Load and Open: view, instance, factory, then the module's exit
  // function.
  Close();
  mInstance.Release();
  if (mFactory) mFactory->release();
  if (mModule.exitDll) mModule.exitDll();
}

bool Vst3Session::Load(const std::wstring& path, std::string& error) {
  if (!mModule.Load(path, error)) return false;
  module = mModule.handle;
  if (mModule.initDll) mModule.initDll();
  mFactory = mModule.getPluginFactory();
  if (!mFactory) {
    error = "no factory";
    return false;
  }
  v3::PClassInfo ci{};
  // The first class whose category is "Audio Module Class" is created and initialised; later
  // classes are not looked at.
  for (int i = 0; i < mFactory->countClasses(); ++i)
    if (mFactory->getClassInfo(i, &ci) == v3::kResultOk &&
        FieldString(ci.category, sizeof ci.category) == "Audio Module Class")
      return mInstance.Create(mFactory, ci.cid, error) && mInstance.Initialize(&mHostApp, error);
  error = "no audio module class";
  return false;
}

bool Vst3Session::Open(HWND host) {
  mView = mInstance.controller->createView(kit::vst3::kViewTypeEditor);
  if (!mView) return false;
  mFrame = std::make_unique<HostFrame>(host);
  // The frame is set before the platform check, so resize requests from the view reach the host
  // from the start.
  mView->setFrame(mFrame.get());
  if (mView->isPlatformTypeSupported(kit::vst3::kPlatformTypeHWND) != v3::kResultTrue) return false;
  kit::vst3::ViewRect r;
  mView->getSize(&r);
  // The host window takes the view's own size before the view is attached to it.
  ResizeHostWindow(host, r.getWidth(), r.getHeight());
  return mView->attached(host, kit::vst3::kPlatformTypeHWND) == v3::kResultOk;
}

void Vst3Session::Close() {
  if (!mView) return;
  // The view is detached first, then loses its frame, then is released; mView is cleared so a
  // second Close does nothing.
  mView->removed();
  mView->setFrame(nullptr);
  mView->release();
  mView = nullptr;
}

SIZE Vst3Session::Size() {
  kit::vst3::ViewRect r;
  if (!mView || mView->getSize(&r) != v3::kResultOk) return SIZE{0, 0};
  return SIZE{r.getWidth(), r.getHeight()};
}

bool Vst3Session::Resize(HWND host, int w, int h, bool askConstraint) {
  if (!mView || mView->canResize() != v3::kResultTrue) return false;
  kit::vst3::ViewRect r{0, 0, w, h};
  // The constraint check may change r, and the host window takes whatever size r then holds.
  if (askConstraint) mView->checkSizeConstraint(&r);
  ResizeHostWindow(host, r.getWidth(), r.getHeight());
  return mView->onSize(&r) == v3::kResultOk;
}

bool Vst3Session::SetContentScale(float factor) {
  if (!mView) return false;
  kit::vst3::IPlugViewContentScaleSupport* scaling = nullptr;
  // The interface is asked for at run time; a view without content-scale support yields false.
  if (mView->queryInterface(kit::vst3::IPlugViewContentScaleSupport::iid.data(),
                            reinterpret_cast<void**>(&scaling)) != v3::kResultOk ||
      !scaling)
    return false;
  const bool ok = scaling->setContentScaleFactor(factor) == v3::kResultOk;
  scaling->release();
  return ok;
}

double Vst3Session::ParamValue(int index) {
  // The index is used directly as the parameter ID.
  return mInstance.controller->getParamNormalized(static_cast<v3::ParamID>(index));
}

bool Vst3Session::SetParamFromHost(int index, double normalized) {
  const auto id = static_cast<v3::ParamID>(index);
  // The value is queued for the processor and delivered by processing 512 silent samples; only
  // after that does the controller get it, and a failed processing call skips the controller.
  mInstance.QueueParam(id, normalized);
  std::vector<double> silence(512, 0.0), out;
  if (!ProcessAudio(silence, out)) return false;
  return mInstance.controller->setParamNormalized(id, normalized) == v3::kResultOk;
}

std::vector<std::string> Vst3Session::TakeEditGestures() {
  std::vector<std::string> lines;
  const auto& gestures = mInstance.handler.gestures;
  // mGesturesTaken marks how far the handler's list has been read, so each call returns only
  // gestures recorded since the previous one.
  for (; mGesturesTaken < gestures.size(); ++mGesturesTaken) {
    const ComponentHandler::Gesture& g = gestures[mGesturesTaken];
    char line[64];
    // 'p' is a perform with its value to three decimals; 'b' is a begin, and any other kind is
    // written as an end.
    if (g.kind == 'p')
      std::snprintf(line, sizeof line, "perform %u %.3f", g.id, g.value);
    else
      std::snprintf(line, sizeof line, "%s %u", g.kind == 'b' ? "begin" : "end", g.id);
    lines.emplace_back(line);
  }
  return lines;
}

int Vst3Session::Latency() { return static_cast<int>(mInstance.processor->getLatencySamples()); }

bool Vst3Session::SelectPreset(int index) {
  const ParamDesc* preset = mInstance.Param("Preset");
  if (!preset || preset->stepCount <= 0) return false;
  // The preset index becomes a normalised value. Example: with a stepCount of 9, index 3 gives 3 /
  // 9 = 0.333.
  return mInstance.controller->setParamNormalized(preset->id, static_cast<double>(index) / preset->stepCount) ==
         v3::kResultOk;
}

int Vst3Session::CurrentProgram() {
  const ParamDesc* preset = mInstance.Param("Preset");
  if (!preset || preset->stepCount <= 0) return -1;
  // The reverse of SelectPreset, rounded: 0.333 * 9 = 2.997 rounds to 3.
  return static_cast<int>(std::lround(mInstance.controller->getParamNormalized(preset->id) * preset->stepCount));
}

std::vector<uint8_t> Vst3Session::SavedState() { return mInstance.GetState(); }

bool Vst3Session::RestoreState(const std::vector<uint8_t>& state) {
  MemoryStream stream(state);
  return mInstance.SetState(stream) == v3::kResultOk;
}

bool Vst3Session::Render(const std::vector<double>& inL, const std::vector<double>& inR, std::vector<double>& outL,
                         std::vector<double>& outR) {
  constexpr int kBlock = 512;
  // Processing starts once, on the first call, at 44100 Hz with blocks of 512 64-bit samples, and
  // stays started.
  if (!mProcessing) {
    std::string error;
    if (!mInstance.Start(44100.0, kBlock, v3::kSample64, error)) return false;
    mProcessing = true;
  }
  // The shorter input sets the length. Example: 1200 samples are processed as blocks of 512, 512
  // and 176.
  const size_t n = std::min(inL.size(), inR.size());
  outL.assign(n, 0.0);
  outR.assign(n, 0.0);
  for (size_t done = 0; done < n;) {
    const int frames = static_cast<int>(std::min<size_t>(n - done, kBlock));
    const double* ins[2] = {inL.data() + done, inR.data() + done};
    // The output pointers are offset into the result vectors, so each block is written in place.
    double* outs[2] = {outL.data() + done, outR.data() + done};
    if (!mInstance.Process64(ins, outs, frames)) return false;
    done += static_cast<size_t>(frames);
  }
  return true;
}

Vst2Session::~Vst2Session() { Close(); }

bool Vst3Session::ProcessAudio(const std::vector<double>& in, std::vector<double>& out) {
  constexpr int kBlock = 512;
  if (!mProcessing) {
    std::string error;
    if (!mInstance.Start(44100.0, kBlock, v3::kSample64, error)) return false;
    mProcessing = true;
  }
  out.assign(in.size(), 0.0);
  // Scratch buffers of one block: the mono input is copied into both channels, and the right
  // output is written to outR and not returned.
  std::vector<double> inL(kBlock), inR(kBlock), outR(kBlock);
  for (size_t done = 0; done < in.size();) {
    const int frames = static_cast<int>(std::min<size_t>(in.size() - done, kBlock));
    std::copy_n(in.begin() + static_cast<ptrdiff_t>(done), frames, inL.begin());
    std::copy_n(inL.begin(), frames, inR.begin());
    const double* ins[2] = {inL.data(), inR.data()};
    // The left output goes straight into out at the current offset.
    double* outs[2] = {out.data() + done, outR.data()};
    if (!mInstance.Process64(ins, outs, frames)) return false;
    done += static_cast<size_t>(frames);
  }
  return true;
}

bool Vst2Session::ProcessAudio(const std::vector<double>& in, std::vector<double>& out) {
  std::vector<double> outR;
  // The same mono signal is given to both inputs, and only the left output is returned.
  mEffect.Process(in, in, out, outR, 512, true);
  return true;
}

double Vst2Session::ParamValue(int index) { return mEffect.GetParam(index); }

bool Vst2Session::SetParamFromHost(int index, double normalized) {
  mEffect.SetParam(index, static_cast<float>(normalized));
  return true;
}

std::vector<std::string> Vst2Session::TakeEditGestures() {
  std::vector<std::string> lines;
  // Only automate, begin-edit and end-edit calls are turned into lines; every other host call is
  // skipped.
  for (const HostCall& call : TakeHostCalls()) {
    char line[64];
    if (call.opcode == v2::audioMasterAutomate)
      std::snprintf(line, sizeof line, "perform %d %.3f", call.index, static_cast<double>(call.opt));
    else if (call.opcode == v2::audioMasterBeginEdit)
      std::snprintf(line, sizeof line, "begin %d", call.index);
    else if (call.opcode == v2::audioMasterEndEdit)
      std::snprintf(line, sizeof line, "end %d", call.index);
    else
      continue;
    lines.emplace_back(line);
  }
  return lines;
}

int Vst2Session::Latency() { return mEffect.e->initialDelay; }

bool Vst2Session::SelectPreset(int index) {
  mEffect.Dispatch(v2::effSetProgram, 0, index);
  // Success means the effect reports the program that was just set.
  return mEffect.Dispatch(v2::effGetProgram) == index;
}

int Vst2Session::CurrentProgram() { return static_cast<int>(mEffect.Dispatch(v2::effGetProgram)); }

std::vector<uint8_t> Vst2Session::SavedState() { return mEffect.GetChunk(false); }

bool Vst2Session::RestoreState(const std::vector<uint8_t>& state) { return mEffect.SetChunk(false, state) != 0; }

bool Vst2Session::Render(const std::vector<double>& inL, const std::vector<double>& inR, std::vector<double>& outL,
                         std::vector<double>& outR) {
  mEffect.Process(inL, inR, outL, outR, 512, false);
  return outL.size() == inL.size();
}

bool Vst2Session::Load(const std::wstring& path, std::string& error) {
  if (!mModule.Load(path, error)) return false;
  module = mModule.handle;
  // Creates the effect through the module's VSTPluginMain and starts it at 44100 Hz with blocks of
  // 512.
  if (!mEffect.Create(mModule.pluginMain)) {
    error = "VSTPluginMain made no effect";
    return false;
  }
  mEffect.Start(44100.0, 512);
  return true;
}

bool Vst2Session::Open(HWND host) {
  // Opening needs the effect's editor flag; the host window takes the editor's rectangle before
  // effEditOpen gets the host's handle.
  if (!(mEffect.e->flags & v2::effFlagsHasEditor)) return false;
  const SIZE s = Size();
  ResizeHostWindow(host, s.cx, s.cy);
  // mOpen is kept so Close sends effEditClose only after a successful open, and only once.
  mOpen = mEffect.Dispatch(v2::effEditOpen, 0, 0, host) != 0;
  return mOpen;
}

void Vst2Session::Close() {
  if (mOpen) mEffect.Dispatch(v2::effEditClose);
  mOpen = false;
}

bool Vst2Session::RefuseRange() {
  mEffect.SetParam(1, 1.0f);  // "Range Min" 0 dB (the top of -150..0)
  mEffect.SetParam(0, 0.0f);  // "Range Max" 0 dB: refused
  return true;
}

SIZE Vst2Session::Size() {
  v2::ERect* r = nullptr;
  // A zero result or a null rectangle gives 0 x 0.
  if (!mEffect.Dispatch(v2::effEditGetRect, 0, 0, &r) || !r) return SIZE{0, 0};
  return SIZE{r->right - r->left, r->bottom - r->top};
}

std::unique_ptr<EditorSession> LoadEditorSession(const std::wstring& pluginPath, std::string& error) {
  // The suffix is compared without regard to case; anything that is not ".vst3" is loaded as VST2.
  if (EndsWith(pluginPath, L".vst3")) {
    auto s = std::make_unique<Vst3Session>();
    if (s->Load(pluginPath, error)) return s;
  } else {
    auto s = std::make_unique<Vst2Session>();
    if (s->Load(pluginPath, error)) return s;
  }
  // A session that failed to load is destroyed here, and error holds what its Load wrote.
  return nullptr;
}

bool EndsWith(const std::wstring& s, const wchar_t* suffix) {
  const size_t n = std::wcslen(suffix);
  // A suffix longer than the string gives false.
  return s.size() >= n && _wcsicmp(s.c_str() + s.size() - n, suffix) == 0;
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  // Every character at or above 128 becomes '?', so only ASCII text comes through unchanged.
  for (wchar_t c : w) s.push_back(c < 128 ? static_cast<char>(c) : '?');
  return s;
}

}  // namespace testhost
