#pragma once
// The Win32 backend of the graphics object.
//
// The editor is a child window of class "IPlugWndClass" in the host's parent
// window. A window timer at the frame rate (round(1000 / fps) ms) asks the
// controls what is dirty, draws those areas into the software frame and has
// them repainted; painting copies the frame to the window through GDI.
// Mouse, keys, double clicks, the wheel and cursor shapes come from the
// window's messages; text comes from the characters Windows composes
// (WM_CHAR, WM_UNICHAR), so dead keys, AltGr and input methods type what the
// keyboard layout says. Keys and characters no control uses go to the host. Message boxes and the common file dialogs are modal and
// owned by the top-level window that holds the editor. Resources are looked
// up in the module whose handle the plug-in gives (FindResource by name and
// type), falling back to the module that holds this code.
//
// Threading: UI thread only (the thread that opened the window).
//
// Builds with MinGW-w64 only. Sources that include <windows.h> together with
// the kit's headers must #undef LoadBitmap and DrawText after it (Windows
// renames them to LoadBitmapW and DrawTextW).

#include "kit/graphics/IGraphics.h"

#include <string>
#include <vector>

namespace kit {

class IGraphicsWin : public IGraphics {
public:
  IGraphicsWin(IEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  ~IGraphicsWin() override;

  // The module (HINSTANCE) whose resources the editor loads.
  void SetWinModuleHandle(void* instance) { mModule = instance; }
  void* GetWinModuleHandle() const { return mModule; }

  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  void* GetWindow() const override { return mWnd; }

  ECursor SetMouseCursor(ECursor cursor = ECursor::ARROW) override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                               EMsgBoxIcon icon = kMB_NoIcon) override;
  void PromptForFile(std::string& fileName, std::string& path, EFileAction action, const char* filter) override;
  bool OpenURL(const char* url, const char* windowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr) override;
  bool LoadResource(const char* name, const char* type, std::vector<uint8_t>& data) override;

  // The tooltip window (HWND) while the editor is open with tooltips on.
  void* GetTooltipWindow() const { return mTooltipWnd; }

  // Interval of the frame timer in milliseconds.
  unsigned FrameIntervalMs() const;

protected:
  void PlatformResize() override;

private:
  struct Impl;
  friend struct Impl;

  void* mWnd = nullptr;        // HWND
  void* mTooltipWnd = nullptr; // HWND
  void* mModule = nullptr;     // HINSTANCE
  bool mCursorHidden = false;
  bool mCursorLocked = false;
  long mLockX = 0, mLockY = 0;        // screen position of a locked pointer
  float mLastX = 0.f, mLastY = 0.f;   // last pointer position, editor units
  bool mTrackingLeave = false;
  bool mHoldsClass = false;           // counted among the window class's users
  bool mFullRedraw = false;
  bool mTooltipChecked = false;       // the first frame looked at the tooltips switch
  int mWheelRemainder = 0;            // wheel movement short of a whole notch
  bool mKeyUsed = false;              // a control handled the last key pressed
  unsigned long mMenuShownAt = 0;     // tick count when the open menu was first drawn, 0 before
  wchar_t mHighSurrogate = 0;         // first half of a character beyond UTF-16
  std::wstring mTooltipText;
  std::vector<uint8_t> mPresentBuffer; // BGRA copy of the frame for GDI
};

} // namespace kit
