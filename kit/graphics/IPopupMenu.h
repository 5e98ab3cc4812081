#pragma once
// A popup menu: a list of owned items {text, submenu, flags, tag}, a
// numbering prefix, a multiple-check flag and, once it has closed, the index
// of the chosen item (-1 for none).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class IPopupMenu {
public:
  class Item {
  public:
    enum Flags { kNoFlags = 0, kDisabled = 1 << 0, kTitle = 1 << 1, kChecked = 1 << 2, kSeparator = 1 << 3 };

    Item(const char* str, int flags = kNoFlags, int tag = -1) : mText(str ? str : ""), mFlags(flags), mTag(tag) {}
    // An item holding a submenu, which it then owns.
    Item(const char* str, IPopupMenu* pSubMenu, int flags = kNoFlags, int tag = -1)
        : mText(str ? str : ""), mSubmenu(pSubMenu), mFlags(flags), mTag(tag) {}

    const char* GetText() const { return mText.c_str(); }
    void SetText(const char* str) { mText = str ? str : ""; }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }
    int GetFlags() const { return mFlags; }
    void SetFlags(int flags) { mFlags = flags; }
    int GetTag() const { return mTag; }
    void SetTag(int tag) { mTag = tag; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    bool GetIsTitle() const { return (mFlags & kTitle) != 0; }
    bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
    void SetChecked(bool checked) { mFlags = checked ? (mFlags | kChecked) : (mFlags & ~kChecked); }
    void SetEnabled(bool enabled) { mFlags = enabled ? (mFlags & ~kDisabled) : (mFlags | kDisabled); }

  private:
    std::string mText;
    std::unique_ptr<IPopupMenu> mSubmenu;
    int mFlags;
    int mTag;
  };

  using IPopupFunction = std::function<void(IPopupMenu* pMenu)>;

  IPopupMenu() = default;
  explicit IPopupMenu(const char* rootTitle, int prefix = 0, bool multicheck = false)
      : mRootTitle(rootTitle ? rootTitle : ""), mPrefix(prefix), mCanMultiCheck(multicheck) {}
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // Appends (index -1) or inserts an item, which the menu then owns.
  Item* AddItem(Item* pItem, int index = -1);
  Item* AddItem(const char* str, int index = -1, int itemFlags = Item::kNoFlags);
  // A separator: empty text, flags kSeparator, tag -1.
  Item* AddSeparator(int index = -1);

  int NItems() const { return static_cast<int>(mMenuItems.size()); }
  Item* GetItem(int index) const;
  const char* GetItemText(int index) const;
  // Deletes all items.
  void Clear() { mMenuItems.clear(); }
  // Removes and deletes the item at index.
  void RemoveItem(int index);

  void CheckItem(int index, bool state);
  // Checks the item and unchecks every other.
  void CheckItemAlone(int index);
  bool IsItemChecked(int index) const;

  // 0: none, 1: "1: ", 2: "001: " before each item's text.
  void SetPrefix(int prefix) { mPrefix = prefix; }
  int GetPrefix() const { return mPrefix; }
  void SetMultiCheck(bool multicheck) { mCanMultiCheck = multicheck; }
  bool GetCanMultiCheck() const { return mCanMultiCheck; }
  // The text shown for an item, prefix included.
  std::string GetDisplayText(int index) const;

  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  // The chosen item, or nullptr.
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

  const char* GetRootTitle() const { return mRootTitle.c_str(); }
  void SetRootTitle(const char* title) { mRootTitle = title ? title : ""; }

  // A function run when an item of this menu is chosen (none by default).
  void SetFunction(IPopupFunction func) { mPopupFunc = std::move(func); }
  IPopupFunction GetFunction() const { return mPopupFunc; }
  void ExecFunction() {
    if (mPopupFunc)
      mPopupFunc(this);
  }

private:
  std::string mRootTitle;
  int mPrefix = 0;
  bool mCanMultiCheck = false;
  int mChosenItemIdx = -1;
  std::vector<std::unique_ptr<Item>> mMenuItems;
  IPopupFunction mPopupFunc;
};

} // namespace kit
