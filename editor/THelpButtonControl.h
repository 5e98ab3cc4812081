#pragma once
// The help button: a press opens the help menu ("Help Manual...", the
// maker's web site, "About...").

#include "editor/TButtonControl.h"
#include "kit/graphics/IPopupMenu.h"

class THelpButtonControl : public TButtonControl {
public:
  // Menu item tags.
  enum EHelpItem { kHelpManual = 0, kWebSite = 1, kAbout = 2 };

  THelpButtonControl(float x, float y, const kit::IBitmap& bitmap);

  void OnMenuChoice(kit::IPopupMenu* pMenu, int valIdx) override;
  void OnPress(float x, float y, const kit::IMouseMod& mod) override;

  kit::IPopupMenu menu;
};
