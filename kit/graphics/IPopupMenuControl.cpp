/*
 * Lays out, draws and drives a drawn popup menu over the editor. CreatePopupMenu measures the
 * menu's items, sizes and places the panel, stores one rectangle per item and shows the control.
 * The mouse and key handlers then move the highlight or call CloseMenu, which hides the control,
 * records the choice in the menu, runs the menu's function and reports to the graphics object. The
 * menu is only borrowed by pointer, so it has to outlive the time it is open, and mItemRects
 * matches only that menu.
 */
#include "kit/graphics/IPopupMenuControl.h"

#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IPopupMenu.h"

#include <algorithm>

namespace kit {

IPopupMenuControl::IPopupMenuControl(const IText& text, const IRECT& bounds) : IControl(bounds) {
  mText = text;
  mHide = true;
  mDblAsSingleClick = true;
}

void IPopupMenuControl::CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor) {
  mMenu = &menu;
  // Clears any earlier choice, so a menu reused after a previous pick reports -1 until a new
  // choice is made.
  mMenu->SetChosenItemIdx(-1);
  mHighlight = -1;

  // A row is the text size plus padding. The panel is at least 60 units wide, or wider when an
  // item's text plus the check column and right margin needs more. Without a graphics object,
  // widths measure 0 and the minimum applies.
  float rowH = mText.mSize + kItemPadding;
  float width = 60.f;
  int rows = 0, separators = 0;
  for (int i = 0; i < menu.NItems(); ++i) {
    const IPopupMenu::Item* pItem = menu.GetItem(i);
    if (pItem->GetIsSeparator()) {
      ++separators;
      continue;
    }
    ++rows;
    IRECT r;
    const std::string s = menu.GetDisplayText(i);
    const float w = mGraphics ? mGraphics->MeasureText(mText, s.c_str(), r) : 0.f;
    width = std::max(width, w + kCheckColumn + kRightMargin);
  }
  // A menu taller than the editor gets shorter rows (down to the text's own
  // height), so that every item stays inside the editor and can be chosen.
  if (mGraphics && rows > 0) {
    const float room = static_cast<float>(mGraphics->Height()) - 2.f * kPanelPadding - separators * kSeparatorHeight;
    // Example: editor height 200, 1 separator, 20 rows, text size 14 gives room = 200 - 6 - 7 =
    // 187 and 187 / 20 = 9.35, so rowH = max(14, min(20, 9.35)) = 14. Rows never shrink below the
    // text size, so a very long menu can still be taller than the editor.
    rowH = std::max(mText.mSize, std::min(rowH, room / static_cast<float>(rows)));
  }
  const float height = 2.f * kPanelPadding + rows * rowH + separators * kSeparatorHeight;

  // The panel starts below the anchor. If it runs past the right edge it shifts left, but not past
  // 0. If it runs past the bottom it flips above the anchor when there is room; otherwise it is
  // pinned to the bottom, or to the top when it cannot fit at all.
  float l = anchor.L, t = anchor.B;
  if (mGraphics) {
    const float maxW = static_cast<float>(mGraphics->Width());
    const float maxH = static_cast<float>(mGraphics->Height());
    if (l + width > maxW)
      l = std::max(0.f, maxW - width);
    if (t + height > maxH)
      t = (anchor.T - height >= 0.f) ? anchor.T - height : std::max(0.f, maxH - height);
  }

  // Rectangles are stacked in index order, separators included, so entry i of mItemRects is menu
  // item i.
  mItemRects.clear();
  float y = t + kPanelPadding;
  for (int i = 0; i < menu.NItems(); ++i) {
    const float h = menu.GetItem(i)->GetIsSeparator() ? kSeparatorHeight : rowH;
    mItemRects.emplace_back(l, y, l + width, y + h);
    y += h;
  }
  // Mark the old panel's area for a redraw before moving.
  MarkDirty(false);
  SetTargetAndDrawRECTs(IRECT(l, t, l + width, t + height));
  Hide(false);
}

void IPopupMenuControl::CloseMenu(int chosenIdx) {
  IPopupMenu* pMenu = mMenu;
  if (!pMenu)
    return;
  // mMenu is cleared before the menu's function and the graphics callback run, so a callback that
  // opens a menu again starts from a closed control.
  mMenu = nullptr;
  mHighlight = -1;
  Hide(true);
  // An index outside the menu counts as no choice. The function runs only on a real choice, and
  // the graphics object receives nullptr when the menu is cancelled.
  const bool chosen = chosenIdx >= 0 && chosenIdx < pMenu->NItems();
  pMenu->SetChosenItemIdx(chosen ? chosenIdx : -1);
  if (chosen)
    pMenu->ExecFunction();
  if (mGraphics)
    mGraphics->SetControlValueAfterPopupMenu(chosen ? pMenu : nullptr);
}

IRECT IPopupMenuControl::GetItemRECT(int i) const {
  if (i < 0 || i >= static_cast<int>(mItemRects.size()))
    return IRECT();
  return mItemRects[static_cast<std::size_t>(i)];
}

// Separators, titles, disabled items and indices with no item (including -1) are never selectable,
// so they can be neither highlighted nor chosen.
bool IPopupMenuControl::Selectable(int i) const {
  if (!mMenu)
    return false;
  const IPopupMenu::Item* pItem = mMenu->GetItem(i);
  return pItem && !pItem->GetIsSeparator() && !pItem->GetIsTitle() && pItem->GetEnabled();
}

// Half-open tests keep a point on the border between two adjacent rows from hitting both; the
// first match wins.
int IPopupMenuControl::ItemAt(float x, float y) const {
  for (std::size_t i = 0; i < mItemRects.size(); ++i)
    if (mItemRects[i].ContainsHalfOpen(x, y))
      return static_cast<int>(i);
  return -1;
}

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod&) {
  if (!mMenu)
    return;
  // A press outside the panel cancels. A press inside on padding, a separator, a title or a
  // disabled item does nothing, and the menu stays open.
  if (!mRECT.ContainsHalfOpen(x, y)) {
    CloseMenu(-1);
    return;
  }
  const int i = ItemAt(x, y);
  if (Selectable(i))
    CloseMenu(i);
}

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&) {
  const int i = ItemAt(x, y);
  const int h = Selectable(i) ? i : -1;
  if (h != mHighlight) {
    mHighlight = h;
    MarkDirty(false);
  }
}

void IPopupMenuControl::OnMouseOut() {
  if (mHighlight != -1) {
    mHighlight = -1;
    MarkDirty(false);
  }
}

bool IPopupMenuControl::OnKeyDown(float, float, const IKeyPress& key) {
  if (!mMenu)
    return false;
  const int n = mMenu->NItems();
  switch (key.VK) {
  case kVK_ESCAPE: CloseMenu(-1); break;
  case kVK_RETURN:
    if (Selectable(mHighlight))
      CloseMenu(mHighlight);
    break;
  case kVK_UP:
  case kVK_DOWN: {
    const int step = key.VK == kVK_DOWN ? 1 : -1;
    int i = mHighlight;
    for (int k = 0; k < n; ++k) {
      // With 4 items and no highlight, Down starts at 0 and Up at 3. From 3, Down wraps to (3 + 1
      // + 4) % 4 = 0; adding n keeps the step -1 case non-negative. Unselectable items are
      // skipped, and if none is selectable after n tries the highlight is left unchanged.
      i = (i < 0) ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
      if (Selectable(i)) {
        mHighlight = i;
        MarkDirty(false);
        break;
      }
    }
    break;
  }
  default: break;
  }
  return true; // the open menu takes every key
}

void IPopupMenuControl::Draw(IGraphics& g) {
  if (!mMenu)
    return;
  g.FillRect(mText.mTextEntryBGColor, mRECT);
  g.DrawRect(mText.mFGColor.WithOpacity(0.25f), mRECT.GetPadded(-0.5f));
  IText itemText = mText;
  itemText.mAlign = EAlign::Near;
  itemText.mVAlign = EVAlign::Middle;
  for (int i = 0; i < mMenu->NItems(); ++i) {
    const IPopupMenu::Item* pItem = mMenu->GetItem(i);
    // mItemRects was built from this menu in CreatePopupMenu, so it has one entry per item only
    // while the menu is not changed during the time it is open.
    const IRECT& r = mItemRects[static_cast<std::size_t>(i)];
    if (pItem->GetIsSeparator()) {
      g.DrawLine(mText.mFGColor.WithOpacity(0.3f), r.L + 4.f, r.MH(), r.R - 4.f, r.MH());
      continue;
    }
    IColor color = mText.mFGColor;
    if (i == mHighlight) {
      g.FillRect(mText.mTextEntryFGColor, r);
      color = mText.mTextEntryBGColor;
    }
    if (!pItem->GetEnabled())
      color = color.WithOpacity(0.4f);
    itemText.mFGColor = color;
    // The tick sits in the left check column and uses the item's current colour, so it inverts
    // with the highlight and dims when the item is disabled.
    if (pItem->GetChecked()) {
      const float cx = r.L + 6.f, cy = r.MH();
      g.PathMoveTo(cx, cy);
      g.PathLineTo(cx + 3.f, cy + 3.f);
      g.PathLineTo(cx + 9.f, cy - 4.f);
      g.PathStroke(color, 1.5f);
    }
    const std::string s = mMenu->GetDisplayText(i);
    // The text starts after the check column and stops short of the right margin, which matches
    // the width measured in CreatePopupMenu.
    g.DrawText(itemText, s.c_str(), IRECT(r.L + kCheckColumn, r.T, r.R - kRightMargin, r.B));
  }
}

} // namespace kit
