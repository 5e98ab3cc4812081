#pragma once
// The headless backend: renders into memory, takes synthetic mouse and key
// events, advances time by hand and saves frames as PNG. Message boxes, file
// dialogs and opened addresses are answered from a script and recorded, so
// tests can drive every path of the editor without a window.

#include "kit/graphics/IGraphics.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class IGraphicsHeadless : public IGraphics {
public:
  IGraphicsHeadless(IEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);

  // ----- Platform ----------------------------------------------------------------
  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  void* GetWindow() const override { return mWindowOpen ? const_cast<IGraphicsHeadless*>(this) : nullptr; }
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                               EMsgBoxIcon icon = kMB_NoIcon) override;
  void PromptForFile(std::string& fileName, std::string& path, EFileAction action, const char* filter) override;
  bool OpenURL(const char* url, const char* windowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr) override;

  // Resources are files in these folders, searched in order.
  void AddResourceDirectory(const std::string& dir);

  // ----- Synthetic events (editor units) -------------------------------------------
  void MouseDown(float x, float y, const IMouseMod& mod = IMouseMod(true));
  void MouseUp(float x, float y, const IMouseMod& mod = IMouseMod(true));
  // Moves the pointer: a drag while a button is held, else a mouse-over.
  void MouseMove(float x, float y, const IMouseMod& mod = IMouseMod());
  // A full click: press and release at the point.
  void Click(float x, float y, const IMouseMod& mod = IMouseMod(true));
  // The second press of a double click, then its release.
  void DoubleClick(float x, float y, const IMouseMod& mod = IMouseMod(true));
  void Wheel(float x, float y, float notches, const IMouseMod& mod = IMouseMod());
  // A key at the pointer's last position.
  bool KeyDown(const IKeyPress& key);
  // Types a text key by key.
  void TypeText(const char* utf8);
  void MouseLeave();

  // ----- Time and frames -------------------------------------------------------------
  // Advances the kit's timers by ms milliseconds, drawing a frame at every
  // frame interval (round(1000 / fps) ms), as the window timer would.
  void AdvanceTime(uint32_t ms);
  // Draws what is dirty now; returns the number of areas drawn.
  int RenderFrame();
  int FramesDrawn() const { return mFramesDrawn; }
  bool SavePNG(const char* path) const;

  // ----- Script and record ------------------------------------------------------------
  struct MessageBoxCall {
    std::string text, caption;
    EMsgBoxType type;
    EMsgBoxIcon icon;
  };
  struct FileDialogCall {
    std::string fileName, path, filter;
    EFileAction action;
  };
  // Answers for the next message boxes (kOK, or kNoResult when none is queued).
  std::deque<EMsgBoxResult> messageBoxAnswers;
  // Answers for the next file dialogs: a full path, or nullopt for cancel
  // (also when none is queued).
  std::deque<std::optional<std::string>> fileDialogAnswers;
  bool openURLResult = true;

  std::vector<MessageBoxCall> messageBoxes;
  std::vector<FileDialogCall> fileDialogs;
  std::vector<std::string> openedURLs;

  bool CursorHidden() const { return mCursorHidden; }
  float PointerX() const { return mMouseX; }
  float PointerY() const { return mMouseY; }

private:
  std::vector<std::string> mResourceDirs;
  bool mWindowOpen = false;
  bool mCursorHidden = false;
  bool mCursorLocked = false;
  float mLockX = 0.f, mLockY = 0.f;
  float mMouseX = 0.f, mMouseY = 0.f;
  bool mButtonDown = false;
  IMouseMod mButtonMod;
  uint32_t mSinceFrameMs = 0;
  int mFramesDrawn = 0;
};

} // namespace kit
