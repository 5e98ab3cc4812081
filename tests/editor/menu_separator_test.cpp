// The separator item of the editor's popup menus.
#include "editor/MenuSeparator.h"

#include <gtest/gtest.h>

TEST(MenuSeparator, AppendsAnEmptySeparatorItemWithoutTag) {
  kit::IPopupMenu menu;
  menu.AddItem("first");
  kit::IPopupMenu::Item* item = AddMenuSeparator(menu);
  ASSERT_EQ(menu.NItems(), 2);
  // The returned pointer is the item just appended, so it sits at index 1, after "first".
  EXPECT_EQ(menu.GetItem(1), item);
  EXPECT_STREQ(item->GetText(), "");
  // The actions menu's separator items carry the same flag value 8.
  EXPECT_EQ(item->GetFlags(), 8);
  EXPECT_EQ(item->GetTag(), -1);
  EXPECT_EQ(item->GetSubmenu(), nullptr);
}
