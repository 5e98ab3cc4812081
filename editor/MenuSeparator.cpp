/*
 * Appends a separator item to a popup menu through the kit's AddItem and returns it.
 */
#include "editor/MenuSeparator.h"

kit::IPopupMenu::Item* AddMenuSeparator(kit::IPopupMenu& menu) {
  return menu.AddItem(new kit::IPopupMenu::Item("", kit::IPopupMenu::Item::kSeparator, -1));
}
