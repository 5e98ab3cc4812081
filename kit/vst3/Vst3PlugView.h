#pragma once
// Our declarations of the VST3 plug-in view interfaces: the editor's view
// that the host embeds in a window of its own (IPlugView), the host's frame
// that the view may ask for a new size (IPlugFrame), the rectangle both
// pass, and the view's optional interface through which a host tells the
// scale of the screen (IPlugViewContentScaleSupport).

#include "kit/vst3/Vst3Interfaces.h"

namespace kit::vst3 {

// The platform type of a Win32 parent window.
inline constexpr const char8* kPlatformTypeHWND = "HWND";
// The name of the editor view (IEditController::createView).
inline constexpr const char8* kViewTypeEditor = "editor";

struct ViewRect {
  int32 left = 0;
  int32 top = 0;
  int32 right = 0;
  int32 bottom = 0;

  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};
static_assert(sizeof(ViewRect) == 16);

class IPlugFrame : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

  virtual tresult KIT_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

class IPlugView : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

  virtual tresult KIT_VST3_CALL isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult KIT_VST3_CALL attached(void* parent, FIDString type) = 0;
  virtual tresult KIT_VST3_CALL removed() = 0;
  virtual tresult KIT_VST3_CALL onWheel(float distance) = 0;
  virtual tresult KIT_VST3_CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult KIT_VST3_CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult KIT_VST3_CALL getSize(ViewRect* size) = 0;
  virtual tresult KIT_VST3_CALL onSize(ViewRect* newSize) = 0;
  virtual tresult KIT_VST3_CALL onFocus(TBool state) = 0;
  virtual tresult KIT_VST3_CALL setFrame(IPlugFrame* frame) = 0;
  virtual tresult KIT_VST3_CALL canResize() = 0;
  virtual tresult KIT_VST3_CALL checkSizeConstraint(ViewRect* rect) = 0;
};

// A view that takes the host's content scale factor: the pixels of the
// screen per logical pixel (Windows hosts send their display scaling, e.g.
// 1.5 at 150 %). View sizes are in pixels of the screen.
class IPlugViewContentScaleSupport : public FUnknown {
public:
  using ScaleFactor = float;
  static constexpr Uid iid = Uid::FromWords(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

  virtual tresult KIT_VST3_CALL setContentScaleFactor(ScaleFactor factor) = 0;
};

}  // namespace kit::vst3
