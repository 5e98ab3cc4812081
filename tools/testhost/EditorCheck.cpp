#include "tools/testhost/EditorCheck.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/IImageCodec.h"
#include "kit/vst3/Vst3PlugView.h"
#include "tools/testhost/Checks.h"
#include "tools/testhost/MessagePump.h"
#include "tools/testhost/Vst2Host.h"
#include "tools/testhost/Vst3Host.h"

namespace testhost {

namespace {

constexpr wchar_t kHostWindowClass[] = L"TarvoTestHostEditorFrame";
constexpr wchar_t kEditorWindowClass[] = L"IPlugWndClass";

Checks gChecks;

void Check(bool ok, const std::string& what) { gChecks.Check(ok, what); }

LRESULT CALLBACK HostWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// The host's top-level window with a client area of w x h.
HWND CreateHostWindow(int w, int h) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = kHostWindowClass;
  RegisterClassW(&wc);
  RECT r{0, 0, w, h};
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
  SetWindowPos(hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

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
  if (size.cx <= 0 || size.cy <= 0) return out;
  HDC windowDC = GetDC(hWnd);
  HDC memDC = CreateCompatibleDC(windowDC);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = size.cx;
  bmi.bmiHeader.biHeight = -size.cy;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(windowDC, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memDC, dib);
    BitBlt(memDC, 0, 0, size.cx, size.cy, windowDC, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < size.cy; ++y) {
      uint8_t* dst = out.Row(y);
      for (int x = 0; x < size.cx; ++x, src += 4, dst += 4) {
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
  HRSRC found = FindResourceW(module, name, L"PNG");
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes) kit::DecodePNG(static_cast<const uint8_t*>(bytes), SizeofResource(module, found), out);
  return out;
}

// Whether the captured window and the image agree inside a rectangle (pixels).
bool SameRegion(const kit::APIBitmap& a, const kit::APIBitmap& b, int l, int t, int r, int bottom) {
  if (a.W() < r || b.W() < r || a.H() < bottom || b.H() < bottom) return false;
  for (int y = t; y < bottom; ++y)
    if (std::memcmp(a.At(l, y), b.At(l, y), 4u * static_cast<unsigned>(r - l)) != 0) return false;
  return true;
}

// Two pixels of nearly the same colour (scaled drawing may round differently).
bool Near(const uint8_t* a, const uint8_t* b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > 4) return false;
  return true;
}

// Mouse and key messages as Windows sends them to the window under the pointer.
void Click(HWND wnd, int x, int y, bool right = false) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(wnd, WM_MOUSEMOVE, 0, at);
  PostMessageW(wnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
  PostMessageW(wnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
  PumpMessages(60);
}

void DoubleClick(HWND wnd, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(wnd, WM_LBUTTONUP, 0, at);
  PostMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(wnd, WM_LBUTTONUP, 0, at);
  PumpMessages(60);
}

void Drag(HWND wnd, int x, int y, int toX, int toY) {
  PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  for (int i = 1; i <= 8; ++i)
    PostMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + (toX - x) * i / 8, y + (toY - y) * i / 8));
  PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(toX, toY));
  PumpMessages(60);
}

void Key(HWND wnd, WPARAM vk) {
  PostMessageW(wnd, WM_KEYDOWN, vk, 1);
  PostMessageW(wnd, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  PumpMessages(40);
}

// The points the check presses: places of the editor's controls (curve-slot
// selector, preset bar arrows, help button, curve display, a switch, the
// knob, a field, a drop-down, the meter).
void Interact(HWND editor) {
  Click(editor, 298, 16);    // slot C
  Click(editor, 434, 16);    // previous preset
  Click(editor, 630, 16);    // next preset
  Click(editor, 300, 200);   // curve display
  DoubleClick(editor, 300, 200);
  Click(editor, 300, 200, true);
  Key(editor, VK_ESCAPE);
  Click(editor, 554, 368);   // "Logarithmic Level" switch
  Drag(editor, 651, 409, 651, 380);  // knob
  PostMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(651 + 40, 409 + 40));
  Click(editor, 85, 393);    // "Range Max" field
  Key(editor, VK_ESCAPE);
  Click(editor, 300, 393);   // "FFT Size" drop-down
  Key(editor, VK_ESCAPE);
  Click(editor, 650, 200);   // meter
  PostMessageW(editor, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  PumpMessages(100);
}

// The tooltip window the editor made: a tooltip window owned by the
// top-level window that holds the editor (Windows gives a pop-up the
// top-level ancestor of its parent as owner).
struct TooltipSearch {
  HWND owner;
  bool found;
};

BOOL CALLBACK FindTooltip(HWND wnd, LPARAM param) {
  auto* search = reinterpret_cast<TooltipSearch*>(param);
  wchar_t cls[64] = {};
  GetClassNameW(wnd, cls, 64);
  if (_wcsicmp(cls, L"tooltips_class32") == 0 && GetWindow(wnd, GW_OWNER) == search->owner) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

bool HasTooltipWindow(HWND host) {
  TooltipSearch search{host, false};
  EnumThreadWindows(GetCurrentThreadId(), FindTooltip, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A message box the plug-in shows: seen, read and dismissed from a timer
// that runs inside the box's own modal loop.
struct MessageBoxSeen {
  bool seen = false;
  std::wstring caption, text;
  HWND owner = nullptr;
};
MessageBoxSeen gBox;

BOOL CALLBACK CollectStaticText(HWND wnd, LPARAM) {
  wchar_t cls[32] = {}, text[512] = {};
  GetClassNameW(wnd, cls, 32);
  if (_wcsicmp(cls, L"Static") == 0 && GetWindowTextW(wnd, text, 512) > 0) gBox.text += text;
  return TRUE;
}

BOOL CALLBACK FindMessageBox(HWND wnd, LPARAM) {
  wchar_t cls[32] = {};
  GetClassNameW(wnd, cls, 32);
  if (std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(wnd)) return TRUE;
  wchar_t caption[256] = {};
  GetWindowTextW(wnd, caption, 256);
  gBox.seen = true;
  gBox.caption = caption;
  gBox.owner = GetWindow(wnd, GW_OWNER);
  EnumChildWindows(wnd, CollectStaticText, 0);
  PostMessageW(wnd, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK DismissMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  if (!gBox.seen) EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, 0);
}

// --- The two formats --------------------------------------------------------------------

class HostFrame : public HostObject<kit::vst3::IPlugFrame> {
public:
  explicit HostFrame(HWND host) : mHost(host) {}
  v3::tresult KIT_VST3_CALL resizeView(kit::vst3::IPlugView* view, kit::vst3::ViewRect* r) override {
    if (!view || !r) return v3::kInvalidArgument;
    ResizeHostWindow(mHost, r->getWidth(), r->getHeight());
    return view->onSize(r);
  }

private:
  HWND mHost;
};

// One opening of the editor in the host window; the format's own calls.
struct EditorSession {
  virtual ~EditorSession() = default;
  virtual bool Open(HWND host) = 0;
  virtual void Close() = 0;
  virtual SIZE Size() = 0;
  // Resizes an open editor (false where the format cannot).
  virtual bool Resize(HWND, int, int) { return false; }
  // Sets "Range Min" and then "Range Max" to 0 dB from the UI thread, which
  // the plug-in refuses with a message box (false where the format delivers
  // host parameter changes only with audio blocks).
  virtual bool RefuseRange() { return false; }
  HMODULE module = nullptr;
};

class Vst3Session final : public EditorSession {
public:
  ~Vst3Session() override {
    Close();
    mInstance.Release();
    if (mFactory) mFactory->release();
    if (mModule.exitDll) mModule.exitDll();
  }

  bool Load(const std::wstring& path, std::string& error) {
    if (!mModule.Load(path, error)) return false;
    module = mModule.handle;
    if (mModule.initDll) mModule.initDll();
    mFactory = mModule.getPluginFactory();
    if (!mFactory) {
      error = "no factory";
      return false;
    }
    v3::PClassInfo ci{};
    for (int i = 0; i < mFactory->countClasses(); ++i)
      if (mFactory->getClassInfo(i, &ci) == v3::kResultOk &&
          FieldString(ci.category, sizeof ci.category) == "Audio Module Class")
        return mInstance.Create(mFactory, ci.cid, error) && mInstance.Initialize(&mHostApp, error);
    error = "no audio module class";
    return false;
  }

  bool Open(HWND host) override {
    mView = mInstance.controller->createView(kit::vst3::kViewTypeEditor);
    if (!mView) return false;
    mFrame = std::make_unique<HostFrame>(host);
    mView->setFrame(mFrame.get());
    if (mView->isPlatformTypeSupported(kit::vst3::kPlatformTypeHWND) != v3::kResultTrue) return false;
    kit::vst3::ViewRect r;
    mView->getSize(&r);
    ResizeHostWindow(host, r.getWidth(), r.getHeight());
    return mView->attached(host, kit::vst3::kPlatformTypeHWND) == v3::kResultOk;
  }

  void Close() override {
    if (!mView) return;
    mView->removed();
    mView->setFrame(nullptr);
    mView->release();
    mView = nullptr;
  }

  SIZE Size() override {
    kit::vst3::ViewRect r;
    if (!mView || mView->getSize(&r) != v3::kResultOk) return SIZE{0, 0};
    return SIZE{r.getWidth(), r.getHeight()};
  }

  bool Resize(HWND host, int w, int h) override {
    if (!mView || mView->canResize() != v3::kResultTrue) return false;
    kit::vst3::ViewRect r{0, 0, w, h};
    mView->checkSizeConstraint(&r);
    ResizeHostWindow(host, r.getWidth(), r.getHeight());
    return mView->onSize(&r) == v3::kResultOk;
  }

private:
  Vst3Module mModule;
  v3::IPluginFactory* mFactory = nullptr;
  HostApplication mHostApp{"Tarvo Test Host"};
  Vst3Instance mInstance;
  kit::vst3::IPlugView* mView = nullptr;
  std::unique_ptr<HostFrame> mFrame;
};

class Vst2Session final : public EditorSession {
public:
  ~Vst2Session() override { Close(); }

  bool Load(const std::wstring& path, std::string& error) {
    if (!mModule.Load(path, error)) return false;
    module = mModule.handle;
    if (!mEffect.Create(mModule.pluginMain)) {
      error = "VSTPluginMain made no effect";
      return false;
    }
    mEffect.Start(44100.0, 512);
    return true;
  }

  bool Open(HWND host) override {
    if (!(mEffect.e->flags & v2::effFlagsHasEditor)) return false;
    const SIZE s = Size();
    ResizeHostWindow(host, s.cx, s.cy);
    mOpen = mEffect.Dispatch(v2::effEditOpen, 0, 0, host) != 0;
    return mOpen;
  }

  void Close() override {
    if (mOpen) mEffect.Dispatch(v2::effEditClose);
    mOpen = false;
  }

  bool RefuseRange() override {
    mEffect.SetParam(1, 1.0f);  // "Range Min" 0 dB (the top of -150..0)
    mEffect.SetParam(0, 0.0f);  // "Range Max" 0 dB: refused
    return true;
  }

  SIZE Size() override {
    v2::ERect* r = nullptr;
    if (!mEffect.Dispatch(v2::effEditGetRect, 0, 0, &r) || !r) return SIZE{0, 0};
    return SIZE{r->right - r->left, r->bottom - r->top};
  }

private:
  Vst2Module mModule;
  Vst2Effect mEffect;
  bool mOpen = false;
};

bool EndsWith(const std::wstring& s, const wchar_t* suffix) {
  const size_t n = std::wcslen(suffix);
  return s.size() >= n && _wcsicmp(s.c_str() + s.size() - n, suffix) == 0;
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s.push_back(c < 128 ? static_cast<char>(c) : '?');
  return s;
}

}  // namespace

int EditorCommand(const std::wstring& pluginPath, const std::wstring& pngPath) {
  gChecks = Checks{};
  std::unique_ptr<EditorSession> session;
  std::string error;
  if (EndsWith(pluginPath, L".vst3")) {
    auto s = std::make_unique<Vst3Session>();
    if (s->Load(pluginPath, error)) session = std::move(s);
  } else {
    auto s = std::make_unique<Vst2Session>();
    if (s->Load(pluginPath, error)) session = std::move(s);
  }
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
  std::vector<uint8_t> png;
  const bool saved = kit::EncodePNG(shot, png) && kit::WriteFileBytes(Narrow(pngPath).c_str(), png);
  Check(saved, "the picture of the editor is saved");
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
  gBox = MessageBoxSeen{};
  const UINT_PTR boxTimer = SetTimer(nullptr, 0, 100, DismissMessageBox);
  if (session->RefuseRange()) {
    Check(gBox.seen, "refusing a range shows a message box");
    Check(gBox.caption == L"Lumo Zaverarev", "captioned with the product name");
    Check(gBox.text.find(L"Can't set to zero Max value if Min value is zero!") != std::wstring::npos,
          "with the refusal's text");
    Check(gBox.owner == host, "owned by the window that holds the editor");
  }
  KillTimer(nullptr, boxTimer);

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
