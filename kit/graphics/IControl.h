#pragma once
// The control base and the kit's ready-made controls.
//
// A control is drawn and driven by the graphics object that owns it. Its
// values (normalised 0..1) are each bound to a parameter of the editor
// delegate or to none; a value index of kNoValIdx means all values. Controls
// never write a parameter themselves: MarkDirty with the action flag sends
// bound values through the editor-to-parameter path of the delegate
// (SendParameterValueFromUI) and runs the action function.
//
// Threading: UI thread only.

#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IGraphicsStructs.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kit {

class IControl;
class IEditorDelegate;
class IGraphics;
class IParam;
class IPopupMenu;

constexpr int kNoParameter = -1;
constexpr int kNoValIdx = -1;

using IActionFunction = std::function<void(IControl*)>;

class IControl {
public:
  IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction actionFunc = nullptr);
  IControl(const IRECT& bounds, IActionFunction actionFunc);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ----- Hooks, in the order of their slots ------------------------------------
  // A press over the control. The default prompts for a new value on a right
  // press (the graphics object keeps right presses on controls bound to a
  // parameter for the host, so this only reaches unbound ones, where it does
  // nothing).
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  // The release of a press that this control received, wherever it is.
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // The second press of a double click (unless double clicks count as
  // presses). The default sets bound values to their parameters' defaults.
  virtual void OnDoubleClick(float x, float y, const IMouseMod& mod);
  // Wheel over the control; d in whole notches.
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // A key while the pointer is over the control (or, for a control that
  // takes keys while shown, wherever the pointer is); true when handled.
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
  // The pointer moves over the control (while mouse-over events are on).
  // The default sets the mouse-over flag and asks for a redraw when it was clear.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the control: the flag is cleared (redraw when it was set).
  virtual void OnMouseOut();
  // The rectangle was set or changed; also at attachment.
  virtual void OnResize();
  // The draw scale or screen scale changed; also at attachment.
  virtual void OnRescale();
  // First call when the control is attached.
  virtual void OnInit();
  // A popup menu opened for the control closed: the menu with its chosen
  // item, or nullptr; valIdx as given when it was opened. The default sets a
  // bound value from the chosen item's index.
  virtual void OnMenuChoice(IPopupMenu* pMenu, int valIdx);
  // A text entry opened for the control (for a value bound to no parameter)
  // was committed.
  virtual void OnTextEntered(const char* str, int valIdx);
  virtual void Draw(IGraphics& g) = 0;
  // The plug-in side sets a value. The default takes it and asks for a redraw
  // when it differs, except while this control holds the mouse press.
  virtual void OnValueFromDelegate(double value, int valIdx = 0);
  // Hides (true) or shows (false) the control; hidden controls are neither
  // drawn nor hit.
  virtual void Hide(bool hide);
  // Asks for a redraw. With the action flag the values (all, or valIdx) are
  // clamped to 0..1, each bound value is sent to its parameter as an edit
  // from the editor, and the action function runs.
  virtual void MarkDirty(bool triggerAction = false, int valIdx = kNoValIdx);
  // Asked at every frame whether the control must be redrawn.
  virtual bool IsDirty();

  // ----- Values ---------------------------------------------------------------
  int NVals() const { return static_cast<int>(mVals.size()); }
  // Sets the number of values (new ones bound to no parameter, value 0).
  void SetNVals(int n);
  double GetValue(int valIdx = 0) const;
  void SetValue(double value, int valIdx = 0);
  int GetParamIdx(int valIdx = 0) const;
  void SetParamIdx(int paramIdx, int valIdx = 0);
  // The parameter of a value, or nullptr.
  const IParam* GetParam(int valIdx = 0) const;
  // Sets the value as a user edit: begin edit, value, MarkDirty with action, end edit.
  void SetValueFromUserInput(double value, int valIdx = 0);
  // Sets bound values (all, or valIdx) to their parameters' defaults as a user edit.
  void SetValueToDefault(int valIdx = kNoValIdx);
  // Prompts for a value through the graphics object (menu or text entry).
  void PromptUserInput(int valIdx = 0);

  IActionFunction GetActionFunction() const { return mActionFunc; }
  void SetActionFunction(IActionFunction func) { mActionFunc = std::move(func); }

  // ----- Geometry and state ----------------------------------------------------
  const IRECT& GetRECT() const { return mRECT; }
  // Sets the drawing and target rectangles, then OnResize and a redraw.
  void SetRECT(const IRECT& bounds);
  // The area in which the control receives the mouse.
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetRECT(const IRECT& bounds) { mTargetRECT = bounds; }
  void SetTargetAndDrawRECTs(const IRECT& bounds);
  // Whether a point (editor units) hits the control: inside the target
  // rectangle, left and top edges included.
  virtual bool IsHit(float x, float y) const { return mTargetRECT.ContainsHalfOpen(x, y); }

  bool IsHidden() const { return mHide; }
  void SetClean() { mDirty = false; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetMouseDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  // A control that takes keys while shown (a dialog over the editor) is
  // offered every key first, wherever the pointer is; the keys it does not
  // handle go on to the control under the pointer.
  bool GetTakesKeysWhileShown() const { return mTakesKeysWhileShown; }
  void SetTakesKeysWhileShown(bool takes) { mTakesKeysWhileShown = takes; }
  bool GetPromptDisabled() const { return mDisablePrompt; }
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }

  const IText& GetText() const { return mText; }
  void SetText(const IText& text) { mText = text; }
  const char* GetTooltip() const { return mTooltip.c_str(); }
  void SetTooltip(const char* str) { mTooltip = str ? str : ""; }

  int GetTag() const { return mTag; }
  const char* GetGroup() const { return mGroup.c_str(); }

  // The graphics object and delegate given at attachment (nullptr before).
  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const { return mDelegate; }
  void SetGraphics(IGraphics* pGraphics) { mGraphics = pGraphics; }
  void SetDelegate(IEditorDelegate& dlg) { mDelegate = &dlg; }
  void SetTagAndGroup(int tag, const char* group) {
    mTag = tag;
    mGroup = group ? group : "";
  }

protected:
  struct ParamVal {
    int paramIdx = kNoParameter;
    double value = 0.0;
  };

  template <typename F>
  void ForValIdx(int valIdx, F&& func) {
    if (valIdx == kNoValIdx) {
      for (int v = 0; v < NVals(); ++v)
        func(v);
    } else if (valIdx >= 0 && valIdx < NVals()) {
      func(valIdx);
    }
  }

  IRECT mRECT;
  IRECT mTargetRECT;
  std::vector<ParamVal> mVals;
  IActionFunction mActionFunc;
  IGraphics* mGraphics = nullptr;
  IEditorDelegate* mDelegate = nullptr;
  IText mText;
  std::string mTooltip;
  std::string mGroup;
  int mTag = -1;
  bool mHide = false;
  bool mDirty = true;
  bool mMouseIsOver = false;
  bool mIgnoreMouse = false;
  bool mDblAsSingleClick = false;
  bool mTakesKeysWhileShown = false;
  bool mDisablePrompt = true;
};

// The bitmap part of bitmap controls: the image record and the blend.
class IBitmapBase {
public:
  explicit IBitmapBase(const IBitmap& bitmap, EBlend blend = EBlend::Default) : mBitmap(bitmap), mBlend(blend, 1.f) {}
  virtual ~IBitmapBase() = default;

  const IBitmap& GetBitmap() const { return mBitmap; }
  void SetBitmap(const IBitmap& bitmap) { mBitmap = bitmap; }
  IBlend& GetBlend() { return mBlend; }

protected:
  IBitmap mBitmap;
  IBlend mBlend;
};

// A control that draws a frame of its bitmap chosen by its first value
// (frame 1 for 0 up to frame N for 1).
class IBitmapControl : public IControl, public IBitmapBase {
public:
  // At a point: the rectangle is one frame of the bitmap.
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter, EBlend blend = EBlend::Default);
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter,
                 EBlend blend = EBlend::Default);

  void Draw(IGraphics& g) override;
};

// A control that shows a text.
class ITextControl : public IControl {
public:
  ITextControl(const IRECT& bounds, const char* str = "", const IText& text = IText(),
               const IColor& bgColor = COLOR_TRANSPARENT);

  void Draw(IGraphics& g) override;
  void SetStr(const char* str);
  const char* GetStr() const { return mStr.c_str(); }
  void SetBGColor(const IColor& color) { mBGColor = color; }

protected:
  std::string mStr;
  IColor mBGColor;
};

// A text control that shows its parameter's display text and prompts for a
// new value when pressed: a menu of value names for lists, a text entry
// otherwise. Double clicks count as presses.
class ICaptionControl : public ITextControl {
public:
  ICaptionControl(const IRECT& bounds, int paramIdx, const IText& text = IText(),
                  const IColor& bgColor = COLOR_TRANSPARENT, bool showParamLabel = true);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnResize() override;
  void Draw(IGraphics& g) override;

protected:
  bool mShowParamLabel;
};

constexpr double DEFAULT_GEARING = 4.0;

// Knob behaviour: vertical (upward raises) or horizontal drag with a
// gearing (ten times finer with Shift or Ctrl), the wheel in steps of 0.01
// (0.001 fine), and the pressed flag.
class IKnobControlBase : public IControl {
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                   double gearing = DEFAULT_GEARING);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  bool GetMouseDown() const { return mMouseDown; }
  double GetGearing() const { return mGearing; }
  void SetGearing(double gearing) { mGearing = gearing; }
  EDirection GetDirection() const { return mDirection; }

protected:
  EDirection mDirection;
  double mGearing;
  bool mMouseDown = false;
};

// A knob drawn from a bitmap of N frames (frame 1 lowest).
class IBKnobControl : public IKnobControlBase, public IBitmapBase {
public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction = EDirection::Vertical,
                double gearing = DEFAULT_GEARING);
  IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction = EDirection::Vertical,
                double gearing = DEFAULT_GEARING);

  void Draw(IGraphics& g) override;
};

// Style of vector controls. The default shows neither label nor value, so
// the widget takes the whole rectangle.
struct IVStyle {
  bool showLabel = false;
  bool showValue = false;
};

// The mix-in of vector controls: splits a control's rectangle into the
// widget area and the label and value areas of its style.
class IVectorBase {
public:
  explicit IVectorBase(const IVStyle& style = IVStyle()) : mStyle(style) {}
  virtual ~IVectorBase() = default;

  void AttachIControl(IControl* pControl) { mControl = pControl; }
  // Works out the areas for the rectangle; returns the widget area.
  IRECT MakeRects(const IRECT& parent);
  const IRECT& GetWidgetBounds() const { return mWidgetBounds; }
  const IVStyle& GetStyle() const { return mStyle; }

protected:
  IVStyle mStyle;
  IControl* mControl = nullptr;
  IRECT mWidgetBounds;
};

} // namespace kit
