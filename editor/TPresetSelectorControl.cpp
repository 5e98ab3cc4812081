/*
 * Lays out the eight button rectangles once, turns presses into calls to Select, and draws only
 * the lit button of the shown slot from the bitmap. Select is the one path into the plug-in: it
 * records the shown slot and tells Tarvo which curve slot is current. It reports a host edit only
 * while userPress is true, which is set on each press and cleared on the release.
 */
#include "editor/TPresetSelectorControl.h"

#include "kit/graphics/IGraphics.h"
#include "plugin/Tarvo.h"

#include <cmath>

namespace {

kit::IRECT FrameRect(float x, float y, const kit::IBitmap& bitmap) {
  return kit::IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH()));
}

} // namespace

TPresetSelectorControl::TPresetSelectorControl(float x, float y, const kit::IBitmap& bitmap)
    : kit::IControl(FrameRect(x, y, bitmap), kit::kNoParameter), bitmap(bitmap) {
  for (int i = 0; i < kSlotCount; ++i) {
    // Buttons lie kButtonPitch apart and are inset one pixel, truncated to whole pixels; slot 2,
    // for example, starts at trunc(L + 39).
    const float left = std::trunc(mRECT.L + kButtonPitch * static_cast<float>(i) + 1.f);
    const float top = std::trunc(mRECT.T + 1.f);
    buttons[static_cast<std::size_t>(i)] = kit::IRECT(left, top, left + kButtonWidth, top + kButtonHeight);
  }
}

void TPresetSelectorControl::Select(int i) {
  // Pressing the slot already shown reaches neither the plug-in nor the host.
  if (i == shownSlot)
    return;
  shownSlot = i;
  if (auto* plug = dynamic_cast<Tarvo*>(GetDelegate())) {
    plug->SelectCurveSlot(i);
    // The host edit notice: the project changed.
    if (userPress)
      plug->InformHostOfParamChangeFromUI(kParamInternalChange, 0.0);
  }
  MarkDirty(false);
}

void TPresetSelectorControl::OnMouseDown(float x, float y, const kit::IMouseMod& mod) {
  userPress = true;
  if (mod.L) {
    for (int i = 0; i < kSlotCount; ++i) {
      const kit::IRECT& b = buttons[static_cast<std::size_t>(i)];
      if (!b.AllZero() && b.Contains(x, y)) {
        Select(i);
        return;
      }
    }
  } else if (mod.R) {
    // A right press deselects from anywhere on the control; Draw then shows nothing, since it
    // skips -1.
    Select(-1);
  }
}

void TPresetSelectorControl::OnMouseUp(float, float, const kit::IMouseMod&) { userPress = false; }

void TPresetSelectorControl::Draw(kit::IGraphics& g) {
  if (shownSlot < 0 || shownSlot >= kSlotCount)
    return;
  // The source offset repeats the button's place inside the frame: slot 3 is read from x = 58, y =
  // 1.
  const int srcX = static_cast<int>(kButtonPitch) * shownSlot + 1;
  g.DrawBitmap(bitmap, buttons[static_cast<std::size_t>(shownSlot)], srcX, 1);
}
