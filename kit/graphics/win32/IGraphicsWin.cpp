#include "kit/graphics/win32/IGraphicsWin.h"

#include "kit/core/FileUTF8.h"
#include "kit/graphics/IControl.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
// <windows.h> renames these to their A/W forms; the kit's methods keep their names.
#undef LoadBitmap
#undef DrawText

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

constexpr wchar_t kWindowClass[] = L"IPlugWndClass";
constexpr UINT_PTR kFrameTimerID = 2;

int gClassUsers = 0; // open editor windows of this module (UI thread)

// The module that holds this code (the plug-in's DLL, or the program).
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

LPCWSTR CursorResource(ECursor cursor) {
  switch (cursor) {
  case ECursor::ARROW: return reinterpret_cast<LPCWSTR>(IDC_ARROW);
  case ECursor::IBEAM: return reinterpret_cast<LPCWSTR>(IDC_IBEAM);
  case ECursor::WAIT: return reinterpret_cast<LPCWSTR>(IDC_WAIT);
  case ECursor::CROSS: return reinterpret_cast<LPCWSTR>(IDC_CROSS);
  case ECursor::UPARROW: return reinterpret_cast<LPCWSTR>(IDC_UPARROW);
  case ECursor::SIZENWSE: return reinterpret_cast<LPCWSTR>(IDC_SIZENWSE);
  case ECursor::SIZENESW: return reinterpret_cast<LPCWSTR>(IDC_SIZENESW);
  case ECursor::SIZEWE: return reinterpret_cast<LPCWSTR>(IDC_SIZEWE);
  case ECursor::SIZENS: return reinterpret_cast<LPCWSTR>(IDC_SIZENS);
  case ECursor::SIZEALL: return reinterpret_cast<LPCWSTR>(IDC_SIZEALL);
  case ECursor::INO: return reinterpret_cast<LPCWSTR>(IDC_NO);
  case ECursor::HAND: return reinterpret_cast<LPCWSTR>(IDC_HAND);
  case ECursor::APPSTARTING: return reinterpret_cast<LPCWSTR>(IDC_APPSTARTING);
  case ECursor::HELP: return reinterpret_cast<LPCWSTR>(IDC_HELP);
  }
  return reinterpret_cast<LPCWSTR>(IDC_ARROW);
}

IMouseMod ModifiersOf(WPARAM wParam) {
  return IMouseMod((wParam & MK_LBUTTON) != 0, (wParam & MK_RBUTTON) != 0, (wParam & MK_SHIFT) != 0,
                   (wParam & MK_CONTROL) != 0, GetKeyState(VK_MENU) < 0);
}

// The top-level window that holds the editor: owner of its modal dialogs.
HWND OwnerOf(void* wnd) { return wnd ? GetAncestor(static_cast<HWND>(wnd), GA_ROOT) : nullptr; }

// "desc|pattern|desc|pattern" as the double-null-terminated list of the
// common dialogs. A lone trailing description gets the pattern "*.*".
std::wstring DialogFilter(const char* filter) {
  std::wstring out;
  if (!filter || !*filter)
    return out;
  std::vector<std::wstring> parts;
  std::string text(filter);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t bar = text.find('|', start);
    parts.push_back(WideFromUTF8(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start).c_str()));
    if (bar == std::string::npos)
      break;
    start = bar + 1;
  }
  if (parts.size() % 2)
    parts.emplace_back(L"*.*");
  for (const std::wstring& p : parts) {
    out += p;
    out.push_back(L'\0');
  }
  out.push_back(L'\0');
  return out;
}

// The extension of the first pattern of a filter ("*.fxp;*.FXP" -> "fxp").
std::wstring DefaultExtension(const char* filter) {
  if (!filter)
    return std::wstring();
  const char* bar = std::strchr(filter, '|');
  if (!bar)
    return std::wstring();
  std::string pattern(bar + 1);
  pattern = pattern.substr(0, pattern.find_first_of("|;"));
  const std::size_t dot = pattern.rfind('.');
  if (dot == std::string::npos)
    return std::wstring();
  const std::string ext = pattern.substr(dot + 1);
  if (ext.empty() || ext.find_first_of("*?") != std::string::npos)
    return std::wstring();
  return WideFromUTF8(ext.c_str());
}

} // namespace

// The window procedure and the helpers that need the Win32 types.
struct IGraphicsWin::Impl {
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

  static HWND Wnd(const IGraphicsWin& g) { return static_cast<HWND>(g.mWnd); }

  static float ToUnits(const IGraphicsWin& g, int pixels) { return static_cast<float>(pixels) / g.GetTotalScale(); }

  // A rectangle in editor units to client pixels, outward.
  static RECT ToPixels(const IGraphicsWin& g, const IRECT& r) {
    const float s = g.GetTotalScale();
    RECT out;
    out.left = static_cast<LONG>(std::floor(r.L * s));
    out.top = static_cast<LONG>(std::floor(r.T * s));
    out.right = static_cast<LONG>(std::ceil(r.R * s));
    out.bottom = static_cast<LONG>(std::ceil(r.B * s));
    return out;
  }

  static void OnFrameTimer(IGraphicsWin& g) {
    HWND hWnd = Wnd(g);
    // The tooltip window comes once the layout has said whether it wants
    // tooltips (the layout runs after the window is made).
    if (!g.mTooltipChecked) {
      g.mTooltipChecked = true;
      if (g.TooltipsEnabled())
        CreateTooltip(g, ThisModule());
    }
    if (g.mFullRedraw) {
      g.mFullRedraw = false;
      g.DrawAll();
      InvalidateRect(hWnd, nullptr, FALSE);
      NoteMenuShown(g);
      return;
    }
    const std::vector<IRECT> drawn = g.DrawDirty();
    for (const IRECT& r : drawn) {
      const RECT px = ToPixels(g, r);
      InvalidateRect(hWnd, &px, FALSE);
    }
    NoteMenuShown(g);
  }

  // When the open menu was first drawn for the screen (0: not yet).
  static void NoteMenuShown(IGraphicsWin& g) {
    if (!g.PopupMenuIsShown())
      g.mMenuShownAt = 0;
    else if (!g.mMenuShownAt)
      g.mMenuShownAt = GetTickCount() | 1u;
  }

  // A press made before the open menu was on the screen (queued while it
  // opened, such as the next click of a quick double click) was not aimed at
  // it: the menu takes no choice from it, nor does anything else.
  static bool PressPredatesMenu(const IGraphicsWin& g) {
    if (!g.PopupMenuIsShown())
      return false;
    if (!g.mMenuShownAt)
      return true;
    return static_cast<LONG>(static_cast<DWORD>(GetMessageTime()) - g.mMenuShownAt) <= 0;
  }

  // Copies the part r of the frame (client pixels) to the device context.
  static void Present(IGraphicsWin& g, HDC dc, RECT r) {
    const APIBitmap& frame = g.GetFrame();
    const int w = frame.W(), h = frame.H();
    r.left = std::clamp<LONG>(r.left, 0, w);
    r.right = std::clamp<LONG>(r.right, 0, w);
    r.top = std::clamp<LONG>(r.top, 0, h);
    r.bottom = std::clamp<LONG>(r.bottom, 0, h);
    if (r.right > r.left && r.bottom > r.top) {
      // The part alone, as a top-down DIB of its own size: a source
      // rectangle inside a larger top-down DIB is not placed alike by every
      // implementation of StretchDIBits (some count its rows from the
      // bottom), the whole of a DIB is. Premultiplied RGBA over black is the
      // colour itself: swap to BGRA.
      const LONG pw = r.right - r.left, ph = r.bottom - r.top;
      const std::size_t needed = static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4u;
      if (g.mPresentBuffer.size() < needed)
        g.mPresentBuffer.resize(needed);
      uint8_t* dst = g.mPresentBuffer.data();
      for (LONG y = r.top; y < r.bottom; ++y) {
        const uint8_t* src = frame.Row(static_cast<int>(y)) + 4 * r.left;
        for (LONG x = r.left; x < r.right; ++x, src += 4, dst += 4) {
          dst[0] = src[2];
          dst[1] = src[1];
          dst[2] = src[0];
          dst[3] = 255;
        }
      }
      BITMAPINFO bmi{};
      bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bmi.bmiHeader.biWidth = pw;
      bmi.bmiHeader.biHeight = -ph; // top-down rows
      bmi.bmiHeader.biPlanes = 1;
      bmi.bmiHeader.biBitCount = 32;
      bmi.bmiHeader.biCompression = BI_RGB;
      StretchDIBits(dc, r.left, r.top, pw, ph, 0, 0, pw, ph, g.mPresentBuffer.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
    }
    // Outside the frame (a host that made the window larger): black.
    RECT client;
    GetClientRect(Wnd(g), &client);
    if (client.right > w) {
      RECT side{w, 0, client.right, client.bottom};
      ::FillRect(dc, &side, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    if (client.bottom > h) {
      RECT below{0, h, std::min<LONG>(client.right, w), client.bottom};
      ::FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
  }

  static void Paint(IGraphicsWin& g) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Wnd(g), &ps);
    Present(g, dc, ps.rcPaint);
    EndPaint(Wnd(g), &ps);
  }

  static void TrackLeave(IGraphicsWin& g) {
    if (g.mTrackingLeave)
      return;
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = Wnd(g);
    g.mTrackingLeave = TrackMouseEvent(&tme) != FALSE;
  }

  static void UpdateTooltip(IGraphicsWin& g) {
    if (!g.mTooltipWnd)
      return;
    const IControl* pOver = g.GetMouseOverControl();
    std::wstring text = pOver ? WideFromUTF8(pOver->GetTooltip()) : std::wstring();
    if (text != g.mTooltipText) {
      g.mTooltipText = std::move(text);
      SendMessageW(static_cast<HWND>(g.mTooltipWnd), TTM_POP, 0, 0);
      SendMessageW(static_cast<HWND>(g.mTooltipWnd), TTM_ACTIVATE, g.mTooltipText.empty() ? FALSE : TRUE, 0);
    }
  }

  static void CreateTooltip(IGraphicsWin& g, HINSTANCE instance) {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Wnd(g), nullptr, instance,
                               nullptr);
    if (!tip)
      return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = Wnd(g);
    ti.uId = reinterpret_cast<UINT_PTR>(Wnd(g));
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 400);
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    g.mTooltipWnd = tip;
    g.mTooltipText.clear();
  }

  // A key as the key it is. Its text, if any, comes as the characters that
  // Windows composes from it (WM_CHAR): asking for the key's character here
  // would use up a dead key before it could combine with the next one.
  static IKeyPress KeyOf(WPARAM vk) {
    return IKeyPress(nullptr, static_cast<int>(vk), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                     GetKeyState(VK_MENU) < 0);
  }

  // The pointer's position in editor units: keys go to the control under it.
  static void PointerUnits(const IGraphicsWin& g, float& x, float& y) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(Wnd(g), &p);
    x = ToUnits(g, p.x);
    y = ToUnits(g, p.y);
  }

  // A composed character (a dead key's result, AltGr's, an input method's)
  // as a key without a code, with the modifiers held: AltGr is Ctrl+Alt, so
  // a character typed with both still is text. Control characters (Ctrl+A
  // gives 1) are not text. True when a control took it.
  static bool TypeCharacter(IGraphicsWin& g, char32_t c) {
    if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    const std::string utf8 = UTF32ToUTF8(std::u32string(1, c));
    const IKeyPress key(utf8.c_str(), 0, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                        GetKeyState(VK_MENU) < 0);
    float x, y;
    PointerUnits(g, x, y);
    return g.OnKeyDown(x, y, key);
  }
};

LRESULT CALLBACK IGraphicsWin::Impl::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcW(hWnd, msg, wParam, lParam);
  }
  auto* pGraphics = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pGraphics || pGraphics->mWnd != hWnd)
    return DefWindowProcW(hWnd, msg, wParam, lParam);
  IGraphicsWin& g = *pGraphics;

  switch (msg) {
  case WM_TIMER:
    if (wParam == kFrameTimerID) {
      OnFrameTimer(g);
      return 0;
    }
    break;

  case WM_ERASEBKGND:
    return 1;

  case WM_PAINT:
    Paint(g);
    return 0;

  case WM_PRINTCLIENT: {
    // A picture of the window for the host (thumbnails, PrintWindow).
    RECT all;
    GetClientRect(hWnd, &all);
    Present(g, reinterpret_cast<HDC>(wParam), all);
    return 0;
  }

  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN: {
    if (PressPredatesMenu(g))
      return 0;
    SetFocus(hWnd);
    SetCapture(hWnd);
    const float x = ToUnits(g, GET_X_LPARAM(lParam)), y = ToUnits(g, GET_Y_LPARAM(lParam));
    g.mLastX = x;
    g.mLastY = y;
    g.OnMouseDown(x, y, ModifiersOf(wParam));
    return 0;
  }

  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  case WM_MBUTTONUP: {
    float x = ToUnits(g, GET_X_LPARAM(lParam)), y = ToUnits(g, GET_Y_LPARAM(lParam));
    if (g.mCursorHidden && g.mCursorLocked) {
      x = g.mLastX;
      y = g.mLastY;
    }
    // The button released is part of the modifiers of its own release.
    IMouseMod mod = ModifiersOf(wParam);
    mod.L = mod.L || msg == WM_LBUTTONUP;
    mod.R = mod.R || msg == WM_RBUTTONUP;
    g.OnMouseUp(x, y, mod);
    // Released after the control's release: losing the capture ends a press.
    if (GetCapture() == hWnd && !(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
      ReleaseCapture();
    return 0;
  }

  case WM_CAPTURECHANGED:
    // Another window took the mouse (a host's menu, a drag of its own) or
    // the capture was released: the press ends without its release.
    if (reinterpret_cast<HWND>(lParam) != hWnd)
      g.CancelMouseCapture();
    return 0;

  case WM_CANCELMODE:
    g.CancelMouseCapture();
    break; // the default releases the capture

  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK: {
    if (PressPredatesMenu(g))
      return 0;
    SetFocus(hWnd);
    SetCapture(hWnd);
    const float x = ToUnits(g, GET_X_LPARAM(lParam)), y = ToUnits(g, GET_Y_LPARAM(lParam));
    g.mLastX = x;
    g.mLastY = y;
    g.OnMouseDblClick(x, y, ModifiersOf(wParam));
    return 0;
  }

  case WM_MOUSEMOVE: {
    const float x = ToUnits(g, GET_X_LPARAM(lParam)), y = ToUnits(g, GET_Y_LPARAM(lParam));
    const IMouseMod mod = ModifiersOf(wParam);
    if ((mod.L || mod.R) && g.GetCapturedControl()) {
      if (g.mCursorHidden && g.mCursorLocked) {
        // The pointer stays where it was hidden; each move counts from there.
        POINT lock{g.mLockX, g.mLockY};
        POINT now{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hWnd, &now);
        const float dX = static_cast<float>(now.x - lock.x) / g.GetTotalScale();
        const float dY = static_cast<float>(now.y - lock.y) / g.GetTotalScale();
        if (dX != 0.f || dY != 0.f) {
          SetCursorPos(lock.x, lock.y);
          g.OnMouseDrag(g.mLastX, g.mLastY, dX, dY, mod);
        }
        return 0;
      }
      const float dX = x - g.mLastX, dY = y - g.mLastY;
      g.mLastX = x;
      g.mLastY = y;
      if (dX != 0.f || dY != 0.f)
        g.OnMouseDrag(x, y, dX, dY, mod);
      return 0;
    }
    g.mLastX = x;
    g.mLastY = y;
    TrackLeave(g);
    g.OnMouseOver(x, y, mod);
    UpdateTooltip(g);
    return 0;
  }

  case WM_MOUSELEAVE:
    g.mTrackingLeave = false;
    g.OnMouseOut();
    UpdateTooltip(g);
    return 0;

  case WM_MOUSEWHEEL: {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hWnd, &p);
    const float x = ToUnits(g, p.x), y = ToUnits(g, p.y);
    // Whole notches; the finer steps of smooth wheels add up until they make one.
    g.mWheelRemainder += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = g.mWheelRemainder / WHEEL_DELTA;
    g.mWheelRemainder -= notches * WHEEL_DELTA;
    if (notches != 0)
      g.OnMouseWheel(x, y, ModifiersOf(GET_KEYSTATE_WPARAM(wParam)), static_cast<float>(notches));
    return 0;
  }

  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT) {
      SetCursor(g.mCursorHidden ? nullptr : LoadCursorW(nullptr, CursorResource(g.GetMouseCursor())));
      return TRUE;
    }
    break;

  case WM_NOTIFY: {
    // The tooltip asks for the text of the control under the pointer.
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && g.mTooltipWnd && hdr->hwndFrom == static_cast<HWND>(g.mTooltipWnd) && hdr->code == TTN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      info->lpszText = const_cast<wchar_t*>(g.mTooltipText.c_str());
      info->hinst = nullptr;
      return 0;
    }
    break;
  }

  case WM_GETDLGCODE:
    return DLGC_WANTALLKEYS;

  case WM_KEYDOWN:
  case WM_SYSKEYDOWN: {
    float x, y;
    PointerUnits(g, x, y);
    g.mKeyUsed = g.OnKeyDown(x, y, KeyOf(wParam));
    if (g.mKeyUsed)
      return 0;
    // Not ours: the host gets it.
    if (HWND parent = GetParent(hWnd))
      return SendMessageW(parent, msg, wParam, lParam);
    break;
  }

  case WM_UNICHAR:
    if (wParam == UNICODE_NOCHAR)
      return TRUE; // characters outside UTF-16 are welcome
    if (TypeCharacter(g, static_cast<char32_t>(wParam)))
      return 0;
    if (HWND parent = GetParent(hWnd))
      return SendMessageW(parent, msg, wParam, lParam);
    return 0;

  case WM_CHAR: {
    // UTF-16: a character beyond it comes in two halves.
    const wchar_t unit = static_cast<wchar_t>(wParam);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      g.mHighSurrogate = unit;
      return 0;
    }
    char32_t c = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF && g.mHighSurrogate)
      c = 0x10000 + ((static_cast<char32_t>(g.mHighSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
    g.mHighSurrogate = 0;
    if (TypeCharacter(g, c))
      return 0;
    // The character of a key the editor used (Enter in a dialog) is used up with it.
    if (g.mKeyUsed)
      return 0;
    if (HWND parent = GetParent(hWnd))
      return SendMessageW(parent, msg, wParam, lParam);
    break;
  }

  case WM_SYSCHAR:
    // Alt with a key is a command, never text: the host's, unless the editor used the key.
    if (g.mKeyUsed)
      return 0;
    if (HWND parent = GetParent(hWnd))
      return SendMessageW(parent, msg, wParam, lParam);
    break;

  case WM_DESTROY:
    // The host destroyed its window (and ours with it) before closing the
    // editor: forget the window so that the close does not touch it.
    KillTimer(hWnd, kFrameTimerID);
    if (GetCapture() == hWnd)
      ReleaseCapture();
    if (g.mTooltipWnd && IsWindow(static_cast<HWND>(g.mTooltipWnd)))
      DestroyWindow(static_cast<HWND>(g.mTooltipWnd));
    g.mTooltipWnd = nullptr;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    g.mWnd = nullptr;
    return 0;

  default:
    break;
  }
  return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------

IGraphicsWin::IGraphicsWin(IEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale) {}

IGraphicsWin::~IGraphicsWin() { CloseWindow(); }

unsigned IGraphicsWin::FrameIntervalMs() const {
  const int fps = std::max(1, FPS());
  return static_cast<unsigned>(std::lround(1000.0 / fps));
}

void* IGraphicsWin::OpenWindow(void* pParent) {
  if (mWnd)
    return mWnd;
  CloseWindow(); // a window the host destroyed behind our back
  HINSTANCE instance = ThisModule();
  if (gClassUsers == 0) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Impl::WndProc;
    wc.hInstance = instance;
    wc.hCursor = nullptr; // set on WM_SETCURSOR
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return nullptr;
  }
  ++gClassUsers;

  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (!pParent)
    style = WS_POPUP | WS_VISIBLE; // no host window (tools): a window of its own
  HWND hWnd = CreateWindowExW(0, kWindowClass, L"", style, 0, 0, PlatformWindowWidth(), PlatformWindowHeight(),
                              static_cast<HWND>(pParent), nullptr, instance, this);
  if (!hWnd) {
    if (--gClassUsers == 0)
      UnregisterClassW(kWindowClass, instance);
    return nullptr;
  }
  mWnd = hWnd;
  mHoldsClass = true;
  mTrackingLeave = false;
  DrawAll();
  InvalidateRect(hWnd, nullptr, FALSE);
  mTooltipChecked = false;
  mWheelRemainder = 0;
  SetTimer(hWnd, kFrameTimerID, FrameIntervalMs(), nullptr);
  return mWnd;
}

void IGraphicsWin::CloseWindow() {
  if (mCursorHidden)
    HideMouseCursor(false, mCursorLocked);
  HWND hWnd = static_cast<HWND>(mWnd);
  if (mTooltipWnd) {
    DestroyWindow(static_cast<HWND>(mTooltipWnd));
    mTooltipWnd = nullptr;
  }
  if (hWnd) {
    KillTimer(hWnd, kFrameTimerID);
    if (GetCapture() == hWnd)
      ReleaseCapture();
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    mWnd = nullptr;
    if (IsWindow(hWnd))
      DestroyWindow(hWnd);
  }
  // The class stays registered while another editor of this module is open.
  if (mHoldsClass) {
    mHoldsClass = false;
    if (--gClassUsers == 0)
      UnregisterClassW(kWindowClass, ThisModule());
  }
  ReleaseMouseCapture();
}

void IGraphicsWin::PlatformResize() {
  HWND hWnd = static_cast<HWND>(mWnd);
  if (!hWnd)
    return;
  SetWindowPos(hWnd, nullptr, 0, 0, PlatformWindowWidth(), PlatformWindowHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  mPresentBuffer.clear();
  mFullRedraw = true;
}

ECursor IGraphicsWin::SetMouseCursor(ECursor cursor) {
  const ECursor previous = IGraphics::SetMouseCursor(cursor);
  HWND hWnd = static_cast<HWND>(mWnd);
  if (hWnd && !mCursorHidden) {
    POINT p;
    GetCursorPos(&p);
    if (WindowFromPoint(p) == hWnd || GetCapture() == hWnd)
      SetCursor(LoadCursorW(nullptr, CursorResource(cursor)));
  }
  return previous;
}

void IGraphicsWin::HideMouseCursor(bool hide, bool lock) {
  if (hide) {
    if (mCursorHidden)
      return;
    POINT p;
    GetCursorPos(&p);
    mLockX = p.x;
    mLockY = p.y;
    mCursorLocked = lock;
    mCursorHidden = true;
    ShowCursor(FALSE);
    SetCursor(nullptr);
  } else {
    if (!mCursorHidden)
      return;
    if (mCursorLocked)
      SetCursorPos(mLockX, mLockY);
    mCursorHidden = false;
    mCursorLocked = false;
    ShowCursor(TRUE);
    SetCursor(LoadCursorW(nullptr, CursorResource(GetMouseCursor())));
  }
}

EMsgBoxResult IGraphicsWin::ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                           EMsgBoxIcon icon) {
  UINT flags = MB_OK;
  switch (type) {
  case kMB_OK: flags = MB_OK; break;
  case kMB_OKCANCEL: flags = MB_OKCANCEL; break;
  case kMB_YESNOCANCEL: flags = MB_YESNOCANCEL; break;
  case kMB_YESNO: flags = MB_YESNO; break;
  case kMB_RETRYCANCEL: flags = MB_RETRYCANCEL; break;
  }
  switch (icon) {
  case kMB_NoIcon: break;
  case kMB_IconError: flags |= MB_ICONERROR; break;
  case kMB_IconQuestion: flags |= MB_ICONQUESTION; break;
  case kMB_IconExclamation: flags |= MB_ICONEXCLAMATION; break;
  case kMB_IconInformation: flags |= MB_ICONINFORMATION; break;
  }
  // A press that opened the box gets no release: end it now.
  if (GetCapture() == mWnd && mWnd)
    ReleaseCapture();
  const std::wstring wText = WideFromUTF8(text), wCaption = WideFromUTF8(caption);
  switch (MessageBoxW(OwnerOf(mWnd), wText.c_str(), wCaption.c_str(), flags)) {
  case IDOK: return kOK;
  case IDCANCEL: return kCANCEL;
  case IDABORT: return kABORT;
  case IDRETRY: return kRETRY;
  case IDIGNORE: return kIGNORE;
  case IDYES: return kYES;
  case IDNO: return kNO;
  default: return kNoResult;
  }
}

void IGraphicsWin::PromptForFile(std::string& fileName, std::string& path, EFileAction action, const char* filter) {
  if (!mWnd) {
    fileName.clear();
    return;
  }
  // Room for long paths; the initial name goes in the buffer.
  std::vector<wchar_t> buffer(32768, L'\0');
  const std::wstring initialName = WideFromUTF8(fileName.c_str());
  std::wcsncpy(buffer.data(), initialName.c_str(), buffer.size() - 1);
  const std::wstring initialDir = WideFromUTF8(path.c_str());
  const std::wstring filterList = DialogFilter(filter);
  const std::wstring defExt = DefaultExtension(filter);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = OwnerOf(mWnd);
  ofn.lpstrFilter = filterList.empty() ? nullptr : filterList.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (GetCapture() == mWnd)
    ReleaseCapture();
  BOOL ok;
  if (action == EFileAction::Save) {
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    ok = GetSaveFileNameW(&ofn);
  } else {
    ofn.Flags |= OFN_FILEMUSTEXIST;
    ok = GetOpenFileNameW(&ofn);
  }
  if (!ok) {
    fileName.clear();
    return;
  }
  fileName = UTF8FromWide(buffer.data());
  // The folder: drive and directory, with its closing separator.
  const std::size_t offset = std::min<std::size_t>(ofn.nFileOffset, std::wcslen(buffer.data()));
  path = UTF8FromWide(std::wstring(buffer.data(), offset).c_str());
}

bool IGraphicsWin::OpenURL(const char* url, const char* windowTitle, const char* confirmMsg,
                           const char* errMsgOnFailure) {
  if (!url || !*url)
    return false;
  if (confirmMsg && *confirmMsg &&
      ShowMessageBox(confirmMsg, windowTitle ? windowTitle : "", kMB_YESNO, kMB_IconQuestion) != kYES)
    return false;
  const std::wstring wUrl = WideFromUTF8(url);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(OwnerOf(mWnd), L"open", wUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  const bool opened = result > 32;
  if (!opened && errMsgOnFailure && *errMsgOnFailure)
    ShowMessageBox(errMsgOnFailure, windowTitle ? windowTitle : "", kMB_OK, kMB_IconError);
  return opened;
}

bool IGraphicsWin::LoadResource(const char* name, const char* type, std::vector<uint8_t>& data) {
  if (!name || !type)
    return false;
  const std::wstring wName = WideFromUTF8(name), wType = WideFromUTF8(type);
  for (HINSTANCE module : {static_cast<HINSTANCE>(mModule), ThisModule()}) {
    if (!module)
      continue;
    HRSRC found = FindResourceW(module, wName.c_str(), wType.c_str());
    if (!found)
      continue;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size < 8)
      return false; // too small to be anything: missing
    const auto* p = static_cast<const uint8_t*>(bytes);
    data.assign(p, p + size);
    return true;
  }
  // Not embedded: whatever loader the plug-in installed.
  return IGraphics::LoadResource(name, type, data);
}

} // namespace kit
