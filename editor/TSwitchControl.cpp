/*
 * Builds the switch at one frame's size and runs its slide. A press, or a changed value from the
 * plug-in side, sets the value and starts the frame timer. Each tick steps frame towards 1 or the
 * bitmap's last frame, and the timer stops once frame reaches the end. Delegate values are dropped
 * while the switch is captured; OnMouseUp reads each bound parameter again, so the shown value
 * catches up.
 */
#include "editor/TSwitchControl.h"

#include "kit/core/IParam.h"
#include "kit/graphics/IGraphics.h"

namespace {

kit::IRECT FrameRect(float left, float top, const kit::IBitmap& bitmap) {
  return kit::IRECT(left, top, left + static_cast<float>(bitmap.FW()), top + static_cast<float>(bitmap.FH()));
}

} // namespace

TSwitchControl::TSwitchControl(float left, float top, const kit::IBitmap& bitmap, int paramIdx)
    : kit::IControl(FrameRect(left, top, bitmap), paramIdx), kit::IBitmapBase(bitmap) {
  // A double click is taken as a plain click, so quick presses each toggle.
  mDblAsSingleClick = true;
}

TSwitchControl::TSwitchControl(float left, float top, const kit::IBitmap& bitmap, kit::IActionFunction actionFunc)
    : kit::IControl(FrameRect(left, top, bitmap), std::move(actionFunc)), kit::IBitmapBase(bitmap) {
  mDblAsSingleClick = true;
}

TSwitchControl::~TSwitchControl() {
  // The timer's callback holds this, so it is stopped before the control goes.
  if (animationTimer)
    animationTimer->Stop();
}

void TSwitchControl::OnMouseDown(float, float, const kit::IMouseMod&) {
  // Zero becomes 1, and any other value becomes 0, NaN included.
  SetValue(GetValue() == 0.0 ? 1.0 : 0.0);
  StartAnimation();
  MarkDirty(true, kit::kNoValIdx);
}

void TSwitchControl::OnMouseUp(float, float, const kit::IMouseMod&) {
  for (int i = 0; i < NVals(); ++i)
    if (const kit::IParam* param = GetParam(i))
      TakeValue(param->GetNormalized(), i);
}

void TSwitchControl::Draw(kit::IGraphics& g) { g.DrawBitmap(mBitmap, mRECT, frame, &mBlend); }

void TSwitchControl::OnValueFromDelegate(double value, int valIdx) {
  if (mGraphics && mGraphics->ControlIsCaptured(this))
    return;
  TakeValue(value, valIdx);
}

void TSwitchControl::TakeValue(double value, int valIdx) {
  // Out-of-range indices and unchanged values return early, so an unchanged value does not start a
  // slide.
  if (valIdx < 0 || valIdx >= NVals() || GetValue(valIdx) == value)
    return;
  SetValue(value, valIdx);
  StartAnimation();
  MarkDirty(false);
}

void TSwitchControl::StartAnimation() {
  if (animationTimer)
    return;
  animationTimer = kit::Timer::Create([this](kit::Timer& timer) { OnAnimationTimer(timer); }, kAnimationIntervalMs);
}

void TSwitchControl::OnAnimationTimer(kit::Timer& timer) {
  // A value that is not a number counts as on.
  const int step = GetValue() != 0.0 ? 1 : -1;
  frame += step;
  const int last = mBitmap.N();
  // With a 10-frame strip, a slide from off steps through frames 2 to 10 and stops on the tenth
  // tick, when frame would be 11: 200 ms.
  if (frame >= 1 && frame <= last)
    return;
  frame = frame < 1 ? 1 : last;
  timer.Stop();
  // The timer goes with this call; nothing touches it afterwards.
  if (animationTimer.get() == &timer)
    animationTimer.reset();
}
