#include "editor/TKnobControl.h"

#include "kit/core/IParam.h"
#include "kit/graphics/IGraphics.h"

void TKnobControl::OnMouseDown(float x, float y, const kit::IMouseMod& mod) {
  kit::IBKnobControl::OnMouseDown(x, y, mod);
  if (kit::IGraphics* g = GetUI())
    g->HideMouseCursor(true, true);
}

void TKnobControl::OnMouseUp(float x, float y, const kit::IMouseMod& mod) {
  if (kit::IGraphics* g = GetUI())
    g->HideMouseCursor(false, true);
  kit::IBKnobControl::OnMouseUp(x, y, mod);
  // The knob's value stands for what it last sent, which the parameter may
  // hold constrained; only a value the parameter took from elsewhere during
  // the hold replaces it. Nothing goes back to the parameter.
  for (int i = 0; i < NVals(); ++i) {
    const kit::IParam* param = GetParam(i);
    if (!param)
      continue;
    const double current = param->GetNormalized();
    if (param->ToNormalized(param->FromNormalized(GetValue(i))) != current) {
      SetValue(current, i);
      MarkDirty(false);
    }
  }
}
