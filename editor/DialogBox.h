#pragma once
// The base of the editor's dialogs: a bitmap control over the whole editor
// (a veil with a panel) that starts hidden, fades in and out over 20 drawn
// frames, hit-tests up to four rectangular buttons on its panel and turns
// presses, releases, Enter and Esc into button events, OK and Cancel.
//
// Opening is Hide(false), closing Hide(true). A release acts on the button
// under the press (pressedButton), wherever the pointer is then. A shown
// dialog gets every key first, wherever the pointer is (unless the kit's text
// entry or a menu is open); the keys it does not use, all but Enter and Esc,
// go on to the control under the pointer.
//
// Threading: UI thread only.

#include "kit/graphics/IControl.h"

#include <array>

class TDialogBox : public kit::IBitmapControl {
public:
  static constexpr int kMaxButtons = 4;
  static constexpr int kVKReturn = 13;
  static constexpr int kVKEscape = 27;

  // The dialog's image at (0, 0), the pressed looks of OK and Cancel, and the
  // text style the dialog draws its texts and opens its text entries with.
  TDialogBox(const kit::IBitmap& dialogBitmap, const kit::IBitmap& okBitmap_, const kit::IBitmap& cancelBitmap_,
             const kit::IText& textStyle);

  // Kit hooks.
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const kit::IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const kit::IKeyPress& key) override;
  void OnInit() override;
  // Draws the image at the fade's weight (alpha squared, taken before this
  // frame's step) and steps the fade; the subclasses draw over it with the
  // same blend (GetBlend()).
  void Draw(kit::IGraphics& g) override;
  // Starts a fade: towards hidden (true) from full opacity, towards shown
  // (false) from nothing. Showing makes the dialog visible at once.
  void Hide(bool hide) override;
  // True while shown or fading.
  bool IsDirty() override;

  // Dialog events; the base does nothing.
  virtual void OnOK() {}
  virtual void OnCancel() {}
  // After every press on the dialog, with the button hit or buttonCount when
  // none was (the subclasses read pressedButton).
  virtual void OnButtonDown(int index) { (void)index; }
  // On the release that ends a press on the dialog, before pressedButton is cleared.
  virtual void OnButtonUp() {}
  // The first of the first buttonCount rectangles that is not all zero and
  // holds the point, edges included; -1 when none does.
  virtual int GetButtonAt(float x, float y) const;

  kit::IBitmap okBitmap;
  kit::IBitmap cancelBitmap;
  std::array<kit::IRECT, kMaxButtons> buttons;
  int buttonCount = 4;
  int pressedButton = -1;
  bool pressed = false;
  bool fading = false;
  bool fadingOut = true;
  float alpha = 0.f;
  float fadeStep = 0.05f;
};
