#include "editor/ModifyerPreset.h"

#include "editor/PresetControl.h"

#include "kit/graphics/IGraphics.h"
#include "plugin/Tarvo.h"

TModifyerPreset::TModifyerPreset(const kit::IBitmap& dialogBitmap, const kit::IBitmap& okBitmap_,
                                 const kit::IBitmap& cancelBitmap_, const kit::IText& textStyle)
    : TDialogBox(dialogBitmap, okBitmap_, cancelBitmap_, textStyle) {
  // Name field, OK, Cancel; the fourth rectangle is never hit-tested.
  buttonCount = 3;
  buttons[0] = kit::IRECT(250.f, 217.f, 446.f, 238.f);
  buttons[1] = kit::IRECT(269.f, 253.f, 344.f, 278.f);
  buttons[2] = kit::IRECT(352.f, 253.f, 427.f, 278.f);
}

void TModifyerPreset::OnButtonDown(int) {
  if (pressedButton == 0 && GetUI())
    GetUI()->CreateTextEntry(*this, mText, buttons[0].GetPadded(-3.f), name.c_str(), 0);
}

void TModifyerPreset::OnButtonUp() {
  if (pressedButton == 1)
    OnOK();
  else if (pressedButton == 2)
    Hide(true);
}

void TModifyerPreset::OnTextEntered(const char* str, int) {
  name = str ? str : "";
  MarkDirty(false);
}

void TModifyerPreset::OnOK() {
  if (auto* plug = dynamic_cast<Tarvo*>(GetDelegate())) {
    plug->presetName = name;
    plug->ModifyCurrentPreset(name.empty() ? nullptr : name.c_str());
    if (plug->presetBar) plug->presetBar->MarkDirty(false);  // the new name
  }
  Hide(true);
}

void TModifyerPreset::Draw(kit::IGraphics& g) {
  TDialogBox::Draw(g);
  // While the field's text entry is open it shows the name; its fill is
  // smaller than the field, so a name drawn under it would show around it.
  const bool editing = g.GetControlInTextEntry() == this;
  if (!name.empty() && !editing)
    g.DrawTextClipped(mText, name.c_str(), buttons[0], &mBlend);
  if (pressed && pressedButton == 1)
    g.DrawBitmap(okBitmap, buttons[1], 0, 0, &mBlend);
  if (pressed && pressedButton == 2)
    g.DrawBitmap(cancelBitmap, buttons[2], 0, 0, &mBlend);
}
