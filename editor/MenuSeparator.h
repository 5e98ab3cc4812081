#pragma once
// The separator line of the editor's popup menus.

#include "kit/graphics/IPopupMenu.h"

// Appends a separator item (empty text, separator flag, tag -1) to the menu,
// which owns it, and returns it.
kit::IPopupMenu::Item* AddMenuSeparator(kit::IPopupMenu& menu);
