/*
 * Gives every dialog a full-editor bitmap control that OnInit hides. Hide starts a fade, and each
 * Draw steps alpha once by fadeStep. IsDirty keeps the kit redrawing while the dialog is shown or
 * fading. When a fade ends, Draw hides the control at zero alpha and dirties the background. A
 * press stores pressedButton through GetButtonAt, and the release hands it to OnButtonUp before
 * clearing it.
 */
#include "editor/DialogBox.h"

#include "kit/graphics/IGraphics.h"

TDialogBox::TDialogBox(const kit::IBitmap& dialogBitmap, const kit::IBitmap& okBitmap_,
                       const kit::IBitmap& cancelBitmap_, const kit::IText& textStyle)
    : kit::IBitmapControl(0.f, 0.f, dialogBitmap, kit::kNoParameter, kit::EBlend::Default),
      okBitmap(okBitmap_),
      cancelBitmap(cancelBitmap_),
      // The node dialog's fields and buttons; the other dialogs set their own.
      buttons{kit::IRECT(336.f, 186.f, 400.f, 207.f), kit::IRECT(336.f, 216.f, 400.f, 237.f),
              kit::IRECT(269.f, 253.f, 344.f, 278.f), kit::IRECT(352.f, 253.f, 427.f, 278.f)} {
  mText = textStyle;
  // Enter and Esc reach a shown dialog wherever the pointer is.
  SetTakesKeysWhileShown(true);
}

int TDialogBox::GetButtonAt(float x, float y) const {
  // buttonCount is capped so that a larger count cannot index past the array; a negative count
  // checks nothing.
  const int n = buttonCount < kMaxButtons ? buttonCount : kMaxButtons;
  for (int i = 0; i < n; ++i) {
    const kit::IRECT& r = buttons[static_cast<std::size_t>(i)];
    // An all-zero slot is unused, and since edges count, the point (0, 0) would otherwise hit it.
    const bool none = r.L == 0.f && r.T == 0.f && r.R == 0.f && r.B == 0.f;
    if (!none && r.Contains(x, y))
      return i;
  }
  return -1;
}

void TDialogBox::OnMouseDown(float x, float y, const kit::IMouseMod&) {
  pressed = true;
  pressedButton = GetButtonAt(x, y);
  // A press off every button reports buttonCount (4 by default), not -1.
  OnButtonDown(pressedButton >= 0 ? pressedButton : buttonCount);
  MarkDirty(false);
}

void TDialogBox::OnMouseUp(float, float, const kit::IMouseMod&) {
  pressed = false;
  MarkDirty(false);
  OnButtonUp();
  pressedButton = -1;
}

bool TDialogBox::OnKeyDown(float, float, const kit::IKeyPress& key) {
  if (key.VK == kVKReturn) {
    OnOK();
    return true;
  }
  if (key.VK == kVKEscape) {
    OnCancel();
    return true;
  }
  return false;
}

void TDialogBox::OnInit() {
  mHide = true;
  MarkDirty(false);
}

void TDialogBox::Hide(bool hide) {
  fading = true;
  fadingOut = hide;
  alpha = hide ? 1.f : 0.f;
  // Hiding leaves mHide false, so the control stays visible until Draw's fade reaches zero.
  if (!hide)
    mHide = false;
  MarkDirty(false);
}

bool TDialogBox::IsDirty() { return !mHide || fading; }

void TDialogBox::Draw(kit::IGraphics& g) {
  // The weight comes from alpha before this frame's step. For example, alpha 0.5 draws at weight
  // 0.25, and a fade-in's first frame draws at weight 0.
  const float weight = alpha * alpha;
  bool ended = false;
  if (fading) {
    if (fadingOut) {
      alpha -= fadeStep;
      if (alpha <= 0.f) {
        alpha = 0.f;
        ended = true;
      }
    } else {
      alpha += fadeStep;
      if (alpha >= 1.f) {
        alpha = 1.f;
        ended = true;
      }
    }
  }
  mBlend = kit::IBlend(kit::EBlend::Default, weight);
  kit::IBitmapControl::Draw(g);
  if (ended) {
    fading = false;
    // The dialog is marked hidden only when a fade-out ends; a finished fade-in leaves it shown.
    mHide = alpha == 0.f;
    // The background covers the whole editor: one repaint of it leaves
    // nothing of the dialog on screen.
    if (kit::IControl* background = g.GetControl(0))
      background->MarkDirty(false);
  }
}
