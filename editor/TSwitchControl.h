#pragma once
// The editor's on/off switch: a strip of frames (frame 1 off ... frame N on)
// that slides one frame every 20 ms towards the end its value names, on a
// timer that exists only while it slides. A press toggles it; a value from
// the plug-in side slides it the same way. Bound to a parameter, or (the
// Bypass switch) to an action function instead.
//
// Threading: UI thread only; the frame timer fires there.

#include "kit/core/Timer.h"
#include "kit/graphics/IControl.h"

#include <memory>

class TSwitchControl : public kit::IControl, public kit::IBitmapBase {
public:
  // At (left, top), one frame of the bitmap in size, bound to the parameter.
  TSwitchControl(float left, float top, const kit::IBitmap& bitmap, int paramIdx);
  // The same, bound to no parameter, running the action function instead.
  TSwitchControl(float left, float top, const kit::IBitmap& bitmap, kit::IActionFunction actionFunc);
  ~TSwitchControl() override;

  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  // Values from the plug-in side are ignored while the switch is held; at the
  // release a bound switch takes its parameter's value, so a host change made
  // during the hold is shown.
  void OnMouseUp(float x, float y, const kit::IMouseMod& mod) override;
  void Draw(kit::IGraphics& g) override;
  void OnValueFromDelegate(double value, int valIdx = 0) override;
  // Redrawn at every frame of the window timer.
  bool IsDirty() override { return true; }

  // Starts the frame timer unless it runs already.
  void StartAnimation();
  // One tick: one frame towards the current state; at the end the timer
  // stops and is deleted.
  void OnAnimationTimer(kit::Timer& timer);

  static constexpr uint32_t kAnimationIntervalMs = 20;

  std::unique_ptr<kit::Timer> animationTimer;  // none while at rest
  int frame = 1;                               // 1 (off) .. the bitmap's frame count (on)

private:
  // Shows a value from the plug-in side: slides there when it differs.
  void TakeValue(double value, int valIdx);
};
