#pragma once
// The dry/wet knob: the kit's bitmap knob that hides the mouse pointer while
// it is held and shows it again, at the same place, at the release.
//
// Values from the plug-in side are ignored while the knob is held; at the
// release it takes its parameter's value when that is no longer the one its
// own value stands for, so a host change made during the drag is shown.

#include "kit/graphics/IControl.h"

class TKnobControl : public kit::IBKnobControl {
public:
  using kit::IBKnobControl::IBKnobControl;

  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const kit::IMouseMod& mod) override;
};
