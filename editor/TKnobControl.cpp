#include "editor/TKnobControl.h"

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
}
