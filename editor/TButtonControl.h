#pragma once
// A bitmap push button: the background shows its resting look; while the
// left button is held on it, it draws its pressed look (the bitmap). It
// offers two hooks of its own, at the left press and the left release.

#include "kit/graphics/IControl.h"

class TButtonControl : public kit::IControl {
public:
  // At (x, y), one frame of the bitmap in size; bound to no parameter.
  TButtonControl(float x, float y, const kit::IBitmap& bitmap);

  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const kit::IMouseMod& mod) override;
  void Draw(kit::IGraphics& g) override;

  virtual void OnPress(float x, float y, const kit::IMouseMod& mod);
  virtual void OnRelease(float x, float y, const kit::IMouseMod& mod);

  kit::IBitmap bitmap;
  bool pressed = false;
};
