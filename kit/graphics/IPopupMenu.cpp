/*
 * Implements the menu's item list. Items are held as owned pointers in a vector and addressed by
 * index. Methods given an index outside the list append, do nothing or return an empty result;
 * none of them fail.
 */
#include "kit/graphics/IPopupMenu.h"

#include <cstdio>

namespace kit {

IPopupMenu::Item* IPopupMenu::AddItem(Item* pItem, int index) {
  if (!pItem)
    return nullptr;
  // The menu takes ownership here. The returned raw pointer stays valid until the item is removed
  // or Clear runs, because moving the vector does not move the item itself.
  std::unique_ptr<Item> owned(pItem);
  // Any index outside 0..NItems()-1 appends, including the default -1; for example, index 3 in a
  // 3-item menu also appends.
  if (index < 0 || index >= NItems()) {
    mMenuItems.push_back(std::move(owned));
  } else {
    mMenuItems.insert(mMenuItems.begin() + index, std::move(owned));
  }
  return pItem;
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* str, int index, int itemFlags) {
  return AddItem(new Item(str, itemFlags), index);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index) { return AddItem(new Item("", Item::kSeparator, -1), index); }

IPopupMenu::Item* IPopupMenu::GetItem(int index) const {
  if (index < 0 || index >= NItems())
    return nullptr;
  return mMenuItems[static_cast<std::size_t>(index)].get();
}

const char* IPopupMenu::GetItemText(int index) const {
  const Item* pItem = GetItem(index);
  return pItem ? pItem->GetText() : "";
}

void IPopupMenu::RemoveItem(int index) {
  if (index >= 0 && index < NItems())
    mMenuItems.erase(mMenuItems.begin() + index);
}

void IPopupMenu::CheckItem(int index, bool state) {
  if (Item* pItem = GetItem(index))
    pItem->SetChecked(state);
}

// An out-of-range index unchecks every item, which leaves nothing checked.
void IPopupMenu::CheckItemAlone(int index) {
  for (int i = 0; i < NItems(); ++i)
    mMenuItems[static_cast<std::size_t>(i)]->SetChecked(i == index);
}

bool IPopupMenu::IsItemChecked(int index) const {
  const Item* pItem = GetItem(index);
  return pItem && pItem->GetChecked();
}

std::string IPopupMenu::GetDisplayText(int index) const {
  const Item* pItem = GetItem(index);
  if (!pItem)
    return std::string();
  // Separators get no number but still take an index, so with prefix 1 the item after a separator
  // at index 1 shows "3: ".
  if (pItem->GetIsSeparator() || mPrefix == 0)
    return pItem->GetText();
  char prefix[32];
  // Prefix 1 gives "7: ", and any other non-zero prefix pads to three digits, as in "007: ".
  if (mPrefix == 1)
    std::snprintf(prefix, sizeof(prefix), "%d: ", index + 1);
  else
    std::snprintf(prefix, sizeof(prefix), "%03d: ", index + 1);
  return std::string(prefix) + pItem->GetText();
}

} // namespace kit
