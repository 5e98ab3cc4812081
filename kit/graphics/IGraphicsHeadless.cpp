/*
 * Stands in for a platform window. Opening only marks the window open, after which GetWindow
 * returns this object. Pointer, button and cursor-lock state live in members, so synthetic events
 * turn into the IGraphics On... calls with drag deltas and the held modifiers. Message boxes and
 * file dialogs take their answers from the public queues in order, and opened addresses answer
 * with openURLResult; each call is logged. AdvanceTime steps manual timers one millisecond at a
 * time and draws a frame each time a frame interval has passed.
 */
#include "kit/graphics/IGraphicsHeadless.h"

#include "kit/core/Timer.h"
#include "kit/graphics/IFont.h"
#include "kit/graphics/IImageCodec.h"

#include <cmath>

namespace kit {

IGraphicsHeadless::IGraphicsHeadless(IEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale) {}

void* IGraphicsHeadless::OpenWindow(void*) {
  mWindowOpen = true;
  SetAllControlsDirty();
  return GetWindow();
}

void IGraphicsHeadless::CloseWindow() {
  mWindowOpen = false;
  // Closing brings a hidden cursor back, and a locked one returns to where it was hidden.
  if (mCursorHidden)
    HideMouseCursor(false, mCursorLocked);
}

void IGraphicsHeadless::HideMouseCursor(bool hide, bool lock) {
  if (hide) {
    // Only the first hide with lock records the lock point; hiding again keeps the original point.
    if (!mCursorHidden && lock) {
      mLockX = mMouseX;
      mLockY = mMouseY;
    }
    mCursorHidden = true;
    mCursorLocked = lock;
  } else {
    if (mCursorHidden && mCursorLocked) {
      mMouseX = mLockX;
      mMouseY = mLockY;
    }
    mCursorHidden = false;
    mCursorLocked = false;
  }
}

EMsgBoxResult IGraphicsHeadless::ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                                EMsgBoxIcon icon) {
  messageBoxes.push_back(MessageBoxCall{text ? text : "", caption ? caption : "", type, icon});
  if (messageBoxAnswers.empty())
    return type == kMB_OK ? kOK : kNoResult;
  const EMsgBoxResult r = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return r;
}

void IGraphicsHeadless::PromptForFile(std::string& fileName, std::string& path, EFileAction action,
                                      const char* filter) {
  fileDialogs.push_back(FileDialogCall{fileName, path, filter ? filter : "", action});
  std::optional<std::string> answer;
  if (!fileDialogAnswers.empty()) {
    answer = fileDialogAnswers.front();
    fileDialogAnswers.pop_front();
  }
  // The queued answer is used up even when the window is closed. A cancel clears fileName and
  // leaves path as it was.
  if (!mWindowOpen || !answer || answer->empty()) {
    fileName.clear();
    return;
  }
  fileName = *answer;
  // path gets the folder with its trailing separator: "/a/b/c.png" gives "/a/b/", and a bare name
  // gives an empty path.
  const auto sep = fileName.find_last_of("/\\");
  path = sep == std::string::npos ? std::string() : fileName.substr(0, sep + 1);
}

bool IGraphicsHeadless::OpenURL(const char* url, const char*, const char*, const char*) {
  openedURLs.push_back(url ? url : "");
  return openURLResult;
}

void IGraphicsHeadless::AddResourceDirectory(const std::string& dir) {
  mResourceDirs.push_back(dir);
  // The loader reads mResourceDirs when it is called, so folders added later are searched too; the
  // first folder whose file can be read wins.
  SetResourceLoader([this](const char* name, const char*, std::vector<uint8_t>& data) {
    for (const std::string& d : mResourceDirs) {
      std::string path = d;
      // A separator is added only where one is missing; an empty folder leaves the name as given.
      if (!path.empty() && path.back() != '/')
        path += '/';
      path += name;
      if (ReadFileBytes(path.c_str(), data))
        return true;
    }
    return false;
  });
}

void IGraphicsHeadless::MouseDown(float x, float y, const IMouseMod& mod) {
  mMouseX = x;
  mMouseY = y;
  mButtonDown = true;
  mButtonMod = mod;
  OnMouseDown(x, y, mod);
}

void IGraphicsHeadless::MouseUp(float x, float y, const IMouseMod& mod) {
  mMouseX = x;
  mMouseY = y;
  mButtonDown = false;
  OnMouseUp(x, y, mod);
}

void IGraphicsHeadless::MouseMove(float x, float y, const IMouseMod& mod) {
  // Deltas are measured from the last recorded position, which stays at the lock point while the
  // cursor is locked, so moving again to the same point keeps reporting the same movement.
  const float dX = x - mMouseX, dY = y - mMouseY;
  if (mButtonDown) {
    // A drag keeps the button fields of the press and takes the other three modifier fields from
    // this move.
    IMouseMod m = mButtonMod;
    m.S = mod.S;
    m.C = mod.C;
    m.A = mod.A;
    // A locked, hidden pointer stays where it was hidden; the movement still counts.
    if (!(mCursorHidden && mCursorLocked)) {
      mMouseX = x;
      mMouseY = y;
    }
    OnMouseDrag(x, y, dX, dY, m);
    return;
  }
  mMouseX = x;
  mMouseY = y;
  OnMouseOver(x, y, mod);
}

void IGraphicsHeadless::Click(float x, float y, const IMouseMod& mod) {
  MouseDown(x, y, mod);
  MouseUp(x, y, mod);
}

void IGraphicsHeadless::DoubleClick(float x, float y, const IMouseMod& mod) {
  mMouseX = x;
  // The press is recorded without OnMouseDown; OnMouseDblClick alone stands for it.
  mMouseY = y;
  mButtonDown = true;
  mButtonMod = mod;
  OnMouseDblClick(x, y, mod);
  MouseUp(x, y, mod);
}

void IGraphicsHeadless::Wheel(float x, float y, float notches, const IMouseMod& mod) {
  mMouseX = x;
  mMouseY = y;
  OnMouseWheel(x, y, mod, notches);
}

bool IGraphicsHeadless::KeyDown(const IKeyPress& key) { return OnKeyDown(mMouseX, mMouseY, key); }

void IGraphicsHeadless::TypeText(const char* utf8) {
  for (char32_t c : UTF8ToUTF32(utf8 ? utf8 : "")) {
    const std::string one = UTF32ToUTF8(std::u32string(1, c));
    int vk = 0;
    // Lower-case letters map to the upper-case code, capitals, digits and space to their own code,
    // and anything else to 0 with the character only. The shift flag is set for capitals, so 'a'
    // gives 65 unshifted and 'A' gives 65 shifted.
    if (c >= 'a' && c <= 'z')
      vk = static_cast<int>(c - 'a' + 'A');
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
      vk = static_cast<int>(c);
    KeyDown(IKeyPress(one.c_str(), vk, c >= 'A' && c <= 'Z'));
  }
}

void IGraphicsHeadless::MouseLeave() { OnMouseOut(); }

void IGraphicsHeadless::AdvanceTime(uint32_t ms) {
  // At 60 fps the interval is round(16.67) = 17 ms; a rate of zero or below is treated as 60.
  const uint32_t frameMs = static_cast<uint32_t>(std::lround(1000.0 / (FPS() > 0 ? FPS() : 60)));
  for (uint32_t i = 0; i < ms; ++i) {
    ManualTimer::AdvanceAll(1);
    // The count carries over between calls, so two AdvanceTime(10) calls at 60 fps draw one frame,
    // at the 17th millisecond.
    if (++mSinceFrameMs >= frameMs) {
      mSinceFrameMs = 0;
      RenderFrame();
    }
  }
}

int IGraphicsHeadless::RenderFrame() {
  ++mFramesDrawn;
  return static_cast<int>(DrawDirty().size());
}

bool IGraphicsHeadless::SavePNG(const char* path) const { return WritePNGFile(GetFrame(), path); }

} // namespace kit
