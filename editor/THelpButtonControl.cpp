/*
 * Shows a help menu under the button's bottom-left corner: the constructor fills the menu once,
 * OnPress opens it, and OnMenuChoice acts on the chosen item's tag.
 */
#include "editor/THelpButtonControl.h"

#include "editor/MenuSeparator.h"
#include "kit/core/IPluginBase.h"
#include "kit/graphics/IGraphics.h"
#include "editor/MakerLinks.h"

#include <string>

THelpButtonControl::THelpButtonControl(float x, float y, const kit::IBitmap& bitmap) : TButtonControl(x, y, bitmap) {
  using Item = kit::IPopupMenu::Item;
  menu.AddItem(new Item("Help Manual...", Item::kNoFlags, kHelpManual));
  menu.AddItem(new Item("Orvane Web Site...", Item::kNoFlags, kWebSite));
  AddMenuSeparator(menu);
  menu.AddItem(new Item("About...", Item::kNoFlags, kAbout));
}

void THelpButtonControl::OnPress(float, float, const kit::IMouseMod&) {
  if (kit::IGraphics* g = GetUI())
    g->CreatePopupMenu(*this, menu, kit::IRECT(mRECT.L, mRECT.B, mRECT.L, mRECT.B), 0);
}

void THelpButtonControl::OnMenuChoice(kit::IPopupMenu* pMenu, int) {
  // Released first, so the button redraws unpressed even when the menu closes with nothing chosen.
  pressed = false;
  MarkDirty(false);
  if (!pMenu)
    return;
  const int chosen = pMenu->GetChosenItemIdx();
  if (chosen < 0 || chosen >= pMenu->NItems())
    return;
  const kit::IPopupMenu::Item* pItem = pMenu->GetItem(chosen);
  if (!pItem)
    return;
  // Without a plug-in base behind the delegate, the manual and About items do nothing; the web
  // site needs only the UI.
  auto* plug = dynamic_cast<kit::IPluginBase*>(GetDelegate());
  switch (pItem->GetTag()) {
  case kHelpManual:
    if (plug)
      plug->ShowHelpManual();
    break;
  case kWebSite:
    if (kit::IGraphics* g = GetUI())
      g->OpenURL(kMakerWebSiteURL);
    break;
  case kAbout:
    if (plug)
      plug->ShowAboutBox();
    break;
  default:
    break;
  }
}
