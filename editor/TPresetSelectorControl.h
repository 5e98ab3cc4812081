#pragma once
// The curve-slot selector: eight buttons A to H. A left press on a button
// makes that slot current, a right press anywhere deselects; the slot shown
// is drawn lit. Slot changes from elsewhere (editor opening, preset change,
// MIDI carried over to the UI thread) arrive through Select.
//
// Threading: UI thread only.

#include "kit/graphics/IControl.h"

#include <array>

class TPresetSelectorControl : public kit::IControl {
public:
  static constexpr int kSlotCount = 8;
  static constexpr float kButtonPitch = 19.f;
  static constexpr float kButtonWidth = 17.f;
  static constexpr float kButtonHeight = 18.f;

  // At (x, y), one frame of the bitmap (the eight lit buttons) in size.
  TPresetSelectorControl(float x, float y, const kit::IBitmap& bitmap);
  ~TPresetSelectorControl() override = default;

  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const kit::IMouseMod& mod) override;
  void Draw(kit::IGraphics& g) override;

  // Shows slot i (-1 none) and makes it the curve's current slot. Nothing
  // happens when i is shown already; the host hears of it only while the
  // user's own press is in progress.
  void Select(int i);

  kit::IBitmap bitmap;
  std::array<kit::IRECT, kSlotCount> buttons;
  bool userPress = false;
  int shownSlot = -1;
};
