#pragma once
// The dry/wet knob: the kit's bitmap knob that hides the mouse pointer while
// it is held and shows it again, at the same place, at the release.

#include "kit/graphics/IControl.h"

class TKnobControl : public kit::IBKnobControl {
public:
  using kit::IBKnobControl::IBKnobControl;

  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const kit::IMouseMod& mod) override;
};
