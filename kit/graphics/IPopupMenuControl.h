#pragma once
// The kit's drawn popup menu: a panel listing a menu's items, drawn above all
// controls while it is shown and taking every mouse press and key.
//
// Colours come from its text style: the panel in the text-entry background
// colour, item texts in the text colour, the item under the mouse on a cell
// of the text-entry caret colour with its text in the panel colour. Checked
// items carry a check mark, separators a thin line; disabled items are dimmed
// and cannot be chosen. A press on an item chooses it; a press outside the
// panel or Esc closes the menu with no choice; Up, Down and Enter work too.

#include "kit/graphics/IControl.h"

#include <vector>

namespace kit {

class IPopupMenuControl : public IControl {
public:
  explicit IPopupMenuControl(const IText& text = IText(), const IRECT& bounds = IRECT());

  // Opens the menu with its panel's top-left corner at the anchor's
  // bottom-left (moved to stay inside the editor).
  void CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor);
  bool GetExpanded() const { return mMenu != nullptr; }
  IPopupMenu* GetMenu() const { return mMenu; }
  // Closes the menu; a chosen index of -1 means no choice.
  void CloseMenu(int chosenIdx);
  // The area of item i (editor units).
  IRECT GetItemRECT(int i) const;
  int GetHighlightedItem() const { return mHighlight; }

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void Draw(IGraphics& g) override;
  bool IsHit(float, float) const override { return GetExpanded(); }

  static constexpr float kItemPadding = 6.f;
  static constexpr float kSeparatorHeight = 7.f;
  static constexpr float kCheckColumn = 20.f;
  static constexpr float kRightMargin = 14.f;
  static constexpr float kPanelPadding = 3.f;

private:
  int ItemAt(float x, float y) const;
  bool Selectable(int i) const;

  IPopupMenu* mMenu = nullptr;
  std::vector<IRECT> mItemRects;
  int mHighlight = -1;
};

} // namespace kit
