/*
 * Left presses set pressed, call OnPress and redraw; a left release calls OnRelease and redraws,
 * and Draw paints the bitmap over the control only while pressed is set.
 */
#include "editor/TButtonControl.h"

#include "kit/graphics/IGraphics.h"

namespace {

// One bitmap frame in size: a 20 x 21 frame at (5, 7) gives (5, 7, 25, 28).
kit::IRECT FrameRect(float x, float y, const kit::IBitmap& bitmap) {
  return kit::IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH()));
}

} // namespace

TButtonControl::TButtonControl(float x, float y, const kit::IBitmap& bitmap)
    : kit::IControl(FrameRect(x, y, bitmap), kit::kNoParameter), bitmap(bitmap) {}

void TButtonControl::OnMouseDown(float x, float y, const kit::IMouseMod& mod) {
  if (!mod.L)
    return;
  pressed = true;
  OnPress(x, y, mod);
  MarkDirty(false);
}

void TButtonControl::OnMouseUp(float x, float y, const kit::IMouseMod& mod) {
  // Cleared before the button check, so a release of any button clears it.
  pressed = false;
  if (!mod.L)
    return;
  OnRelease(x, y, mod);
  MarkDirty(false);
}

void TButtonControl::Draw(kit::IGraphics& g) {
  if (pressed)
    g.DrawBitmap(bitmap, mRECT, 0, 0);
}

void TButtonControl::OnPress(float, float, const kit::IMouseMod&) {}
void TButtonControl::OnRelease(float, float, const kit::IMouseMod&) {}
