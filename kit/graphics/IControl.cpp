/*
 * Implements the control base and the kit's stock controls. Each control keeps a list of value
 * slots, each a number paired with a parameter index. Edits from the mouse, the wheel, menus or
 * defaults go through SetValue and then MarkDirty(true). That call clamps to 0..1, sends each
 * bound value to the delegate and runs the action function. SetValueFromUserInput and
 * SetValueToDefault wrap this in begin and end calls so the host sees one gesture, while values
 * from the delegate arrive through OnValueFromDelegate and only ask for a redraw.
 */
#include "kit/graphics/IControl.h"

#include "kit/core/IEditorDelegate.h"
#include "kit/core/IParam.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IPopupMenu.h"

#include <algorithm>
#include <cmath>

namespace kit {

// ---------------------------------------------------------------------------
// IControl

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc)) {
  // A control keeps at least one value slot, so index 0 is valid for GetValue and the other
  // accessors even with no parameter.
  mVals.push_back(ParamVal{paramIdx, 0.0});
}

IControl::IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc)) {
  for (int p : params)
    mVals.push_back(ParamVal{p, 0.0});
  // An empty list still yields one unbound slot, keeping the at-least-one-slot rule that the
  // index-0 defaults rely on.
  if (mVals.empty())
    mVals.push_back(ParamVal{});
}

// Delegates with kNoParameter, giving one unbound value.
IControl::IControl(const IRECT& bounds, IActionFunction actionFunc)
    : IControl(bounds, kNoParameter, std::move(actionFunc)) {}

void IControl::OnMouseDown(float, float, const IMouseMod& mod) {
  // PromptUserInput returns at once while prompts are disabled (the default) or value 0 is
  // unbound, so this acts only on controls that enable prompts.
  if (mod.R)
    PromptUserInput(0);
}

void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}

// kNoValIdx resets every bound value at once; unbound values are left as they are.
void IControl::OnDoubleClick(float, float, const IMouseMod&) { SetValueToDefault(kNoValIdx); }

void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}
bool IControl::OnKeyDown(float, float, const IKeyPress&) { return false; }

void IControl::OnMouseOver(float, float, const IMouseMod&) {
  const bool prev = mMouseIsOver;
  mMouseIsOver = true;
  // Redraws only on the change into hover, not on every move event.
  if (!prev)
    MarkDirty(false);
}

void IControl::OnMouseOut() {
  const bool prev = mMouseIsOver;
  mMouseIsOver = false;
  if (prev)
    MarkDirty(false);
}

void IControl::OnResize() {}
void IControl::OnRescale() {}
void IControl::OnInit() {}

void IControl::OnMenuChoice(IPopupMenu* pMenu, int valIdx) {
  // Disabled prompts also discard the menu result, and an out-of-range index is dropped before
  // GetParam.
  if (!pMenu || mDisablePrompt || valIdx < 0 || valIdx >= NVals())
    return;
  const IParam* pParam = GetParam(valIdx);
  const int chosen = pMenu->GetChosenItemIdx();
  if (!pParam || chosen < 0)
    return;
  // The chosen item's index is taken as the parameter's plain value and then normalised, so item
  // order must match the parameter's plain values.
  SetValueFromUserInput(pParam->ToNormalized(static_cast<double>(chosen)), valIdx);
}

void IControl::OnTextEntered(const char*, int) {}

void IControl::OnValueFromDelegate(double value, int valIdx) {
  // While the graphics object reports this control as captured, incoming values are ignored so
  // they do not overwrite a value being dragged.
  if (mGraphics && mGraphics->ControlIsCaptured(this))
    return;
  if (valIdx < 0 || valIdx >= NVals())
    return;
  // Exact comparison: only a changed value is stored and redrawn, and no action runs.
  if (GetValue(valIdx) != value) {
    SetValue(value, valIdx);
    MarkDirty(false);
  }
}

void IControl::Hide(bool hide) {
  mHide = hide;
  MarkDirty(false);
}

void IControl::MarkDirty(bool triggerAction, int valIdx) {
  mDirty = true;
  if (!triggerAction)
    return;
  ForValIdx(valIdx, [&](int v) {
    // Clamping happens only on the action path, so SetValue may hold out-of-range numbers until
    // here, and nothing outside 0..1 is sent.
    mVals[static_cast<std::size_t>(v)].value = std::clamp(mVals[static_cast<std::size_t>(v)].value, 0.0, 1.0);
    const int paramIdx = GetParamIdx(v);
    // Any negative index counts as unbound.
    if (paramIdx > kNoParameter && mDelegate)
      mDelegate->SendParameterValueFromUI(paramIdx, GetValue(v));
  });
  // The action runs once per call, after every selected value was sent, even when none is bound.
  if (mActionFunc)
    mActionFunc(this);
}

bool IControl::IsDirty() { return mDirty; }

void IControl::SetNVals(int n) {
  // At least one slot is kept; growing appends unbound zero values, shrinking drops the last ones.
  n = std::max(1, n);
  mVals.resize(static_cast<std::size_t>(n));
}

double IControl::GetValue(int valIdx) const {
  // Out-of-range indices read as 0.0 instead of failing.
  if (valIdx < 0 || valIdx >= NVals())
    return 0.0;
  return mVals[static_cast<std::size_t>(valIdx)].value;
}

void IControl::SetValue(double value, int valIdx) {
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<std::size_t>(valIdx)].value = value;
}

int IControl::GetParamIdx(int valIdx) const {
  if (valIdx < 0 || valIdx >= NVals())
    return kNoParameter;
  return mVals[static_cast<std::size_t>(valIdx)].paramIdx;
}

void IControl::SetParamIdx(int paramIdx, int valIdx) {
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<std::size_t>(valIdx)].paramIdx = paramIdx;
}

const IParam* IControl::GetParam(int valIdx) const {
  const int paramIdx = GetParamIdx(valIdx);
  if (paramIdx <= kNoParameter || !mDelegate)
    return nullptr;
  return mDelegate->GetParam(paramIdx);
}

void IControl::SetValueFromUserInput(double value, int valIdx) {
  if (valIdx < 0 || valIdx >= NVals())
    return;
  const int paramIdx = GetParamIdx(valIdx);
  // Begin and end go out only for a bound value with a delegate; an unbound value is just set and
  // runs the action.
  const bool bound = paramIdx > kNoParameter && mDelegate;
  if (bound)
    mDelegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  SetValue(value, valIdx);
  // MarkDirty must sit between begin and end so the send falls inside the edit gesture.
  MarkDirty(true, valIdx);
  if (bound)
    mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
}

void IControl::SetValueToDefault(int valIdx) {
  // Collects the slots that were reset so that begin and end are sent for exactly those.
  std::vector<int> bound;
  ForValIdx(valIdx, [&](int v) {
    // GetParam is null for unbound values or without a delegate, so those slots are skipped.
    if (const IParam* pParam = GetParam(v)) {
      SetValue(pParam->GetDefault(true), v);
      bound.push_back(v);
    }
  });
  // Unbound values have no default; nothing is sent and no action runs.
  if (bound.empty())
    return;
  // All begins come before the single MarkDirty, so with kNoValIdx every send lands inside its own
  // gesture.
  for (int v : bound)
    mDelegate->BeginInformHostOfParamChangeFromUI(GetParamIdx(v));
  MarkDirty(true, valIdx);
  for (int v : bound)
    mDelegate->EndInformHostOfParamChangeFromUI(GetParamIdx(v));
}

void IControl::PromptUserInput(int valIdx) {
  // Needs prompts enabled, an attached graphics object and a bound value; the prompt is placed
  // over mRECT.
  if (mDisablePrompt || !mGraphics || GetParamIdx(valIdx) <= kNoParameter)
    return;
  mGraphics->PromptUserInput(*this, mRECT, valIdx);
}

void IControl::SetRECT(const IRECT& bounds) {
  // Both rectangles are replaced together, so a separate target rectangle set earlier is lost.
  mRECT = bounds;
  mTargetRECT = bounds;
  OnResize();
  MarkDirty(false);
}

void IControl::SetTargetAndDrawRECTs(const IRECT& bounds) { SetRECT(bounds); }

// ---------------------------------------------------------------------------
// IBitmapControl

namespace {

// Sized by one frame: with FW() 48 and FH() 32 at (10, 20), this gives left 10, top 20, right 58,
// bottom 52.
IRECT FrameRect(float x, float y, const IBitmap& bitmap) {
  return IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH()));
}

} // namespace

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(FrameRect(x, y, bitmap), paramIdx), IBitmapBase(bitmap, blend) {}

IBitmapControl::IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(bounds, paramIdx), IBitmapBase(bitmap, blend) {}

void IBitmapControl::Draw(IGraphics& g) {
  // Frames count from 1; with N() at most 1, the first frame is used.
  int frame = 1;
  if (mBitmap.N() > 1) {
    // Rounds value × (N−1) to the nearest integer and adds one: with N() 5 and value 0.6, 0.5 +
    // 2.4 truncates to 2, giving frame 3.
    frame = 1 + static_cast<int>(0.5 + GetValue() * static_cast<double>(mBitmap.N() - 1));
    // Keeps values outside 0..1, possible before MarkDirty clamps, within frames 1..N.
    frame = std::clamp(frame, 1, mBitmap.N());
  }
  g.DrawBitmap(mBitmap, mRECT, frame, &mBlend);
}

// ---------------------------------------------------------------------------
// ITextControl and ICaptionControl

ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& text, const IColor& bgColor)
    : IControl(bounds), mStr(str ? str : ""), mBGColor(bgColor) {
  // mText belongs to the base class, so it is set in the body rather than the initializer list.
  mText = text;
  // Marked to ignore the mouse; ICaptionControl clears this again.
  mIgnoreMouse = true;
}

void ITextControl::Draw(IGraphics& g) {
  // A fully transparent background (alpha 0) skips the fill.
  if (mBGColor.A > 0)
    g.FillRect(mBGColor, mRECT);
  if (!mStr.empty())
    g.DrawText(mText, mStr.c_str(), mRECT);
}

void ITextControl::SetStr(const char* str) {
  const std::string s = str ? str : "";
  // A null pointer counts as empty, and a redraw is asked for only when the text really changes.
  if (s != mStr) {
    mStr = s;
    MarkDirty(false);
  }
}

ICaptionControl::ICaptionControl(const IRECT& bounds, int paramIdx, const IText& text, const IColor& bgColor,
                                 bool showParamLabel)
    : ITextControl(bounds, "", text, bgColor), mShowParamLabel(showParamLabel) {
  // ITextControl built the base unbound, so value 0 is bound here.
  SetParamIdx(paramIdx);
  mDblAsSingleClick = true;
  // Enables prompts, because PromptUserInput refuses while mDisablePrompt is set, which is the
  // base default.
  mDisablePrompt = false;
  mIgnoreMouse = false;
}

void ICaptionControl::OnMouseDown(float, float, const IMouseMod& mod) {
  // Unlike the base, the left button prompts as well.
  if (mod.L || mod.R)
    PromptUserInput(0);
}

void ICaptionControl::OnResize() {}

void ICaptionControl::Draw(IGraphics& g) {
  if (const IParam* pParam = GetParam()) {
    // The text is rebuilt from the parameter at every draw, so it follows the value without
    // SetStr; when unbound, the last mStr stays.
    mStr = pParam->GetDisplayFor(pParam->FromNormalized(GetValue()));
    // An empty label adds no trailing space.
    if (mShowParamLabel && pParam->GetLabel()[0]) {
      mStr += " ";
      mStr += pParam->GetLabel();
    }
  }
  ITextControl::Draw(g);
}

// ---------------------------------------------------------------------------
// Knobs

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&) { mMouseDown = true; }

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&) {
  mMouseDown = false;
  // Redraws on release so drawing that depends on GetMouseDown updates.
  MarkDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod) {
  // Shift or Ctrl multiply the gearing by 10, making drags ten times finer.
  const double gearing = (mod.S || mod.C) ? mGearing * 10.0 : mGearing;
  // Zero gearing turns drags off and avoids dividing by zero.
  if (gearing == 0.0)
    return;
  double v = GetValue();
  if (mDirection == EDirection::Vertical) {
    // Top minus bottom is negative when T is numerically above B, so upward drags raise the value:
    // with height 100, gearing 4 and dY −20, −20 / −100 / 4 adds 0.05.
    const double span = static_cast<double>(mRECT.T) - mRECT.B;
    if (span != 0.0)
      v += dY / span / gearing;
  } else {
    // Rightward drags raise the value: with width 200, gearing 4 and dX 40, the value rises by
    // 0.05.
    const double span = static_cast<double>(mRECT.R) - mRECT.L;
    if (span != 0.0)
      v += dX / span / gearing;
  }
  // Clamped before MarkDirty so the stored value stays within 0..1 throughout the drag.
  SetValue(std::clamp(v, 0.0, 1.0));
  MarkDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d) {
  // Each notch moves 0.01, or 0.001 with Shift or Ctrl; d may be fractional or negative.
  const double step = (mod.S || mod.C) ? 0.001 : 0.01;
  SetValue(std::clamp(GetValue() + step * d, 0.0, 1.0));
  MarkDirty(true);
}

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(FrameRect(x, y, bitmap), paramIdx, direction, gearing), IBitmapBase(bitmap) {}

IBKnobControl::IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(bounds, paramIdx, direction, gearing), IBitmapBase(bitmap) {}

void IBKnobControl::Draw(IGraphics& g) {
  const int n = mBitmap.N();
  // Same rounding as IBitmapControl: with n 1 the product is 0 and frame 1 results.
  int frame = 1 + static_cast<int>(0.5 + GetValue() * static_cast<double>(n - 1));
  frame = std::clamp(frame, 1, n);
  g.DrawBitmap(mBitmap, mRECT, frame, &mBlend);
}

// ---------------------------------------------------------------------------
// IVectorBase

IRECT IVectorBase::MakeRects(const IRECT& parent) {
  // Without label or value the widget takes the whole rectangle.
  mWidgetBounds = parent;
  return mWidgetBounds;
}

} // namespace kit
