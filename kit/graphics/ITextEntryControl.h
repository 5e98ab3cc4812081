#pragma once
// The kit's drawn one-line text entry, on stb_textedit.
//
// While it is open it is drawn above all controls and takes every mouse
// press and key. Its text style gives the colours: the rectangle is filled
// with the text-entry background colour, the text is drawn in the text
// colour, the caret (one unit wide) and, at 20 % opacity, the selection in
// the text-entry caret colour. It opens with the whole text selected. Enter
// commits the text, Esc closes it without a call, a press outside it commits.
// Editing keys: arrows (with Shift to select, Ctrl for words), Home, End,
// Backspace, Delete, Ctrl+A, Ctrl+Z, Ctrl+Y. A double click in it selects
// the whole text.

#include "kit/graphics/IControl.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class ITextEntryControl : public IControl {
public:
  ITextEntryControl();
  ~ITextEntryControl() override;

  // Opens over bounds with the text. numbersOnly limits typed characters to
  // digits, '+', '-', '.' and ',' (a decimal comma).
  void CreateTextEntry(const IRECT& bounds, const IText& text, const char* str, bool numbersOnly);
  // Closes without any call.
  void DismissEdit();
  // Commits the text to the graphics object.
  void CommitEdit();
  bool EditInProgress() const { return mEditing; }

  std::string GetTextUTF8() const;
  // Selection and caret as code point indexes.
  int GetCursor() const;
  int GetSelectionStart() const;
  int GetSelectionEnd() const;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnDoubleClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void Draw(IGraphics& g) override;
  bool IsHit(float, float) const override { return mEditing; }

  // Used by the editing core.
  float CharWidth(int i) const;
  float TextWidth() const;
  std::u32string& Text() { return mText32; }
  void TextChanged();

private:
  // Left end of the text in editor units for the current scroll.
  float TextOrigin() const;
  void KeepCaretVisible();

  struct Impl;
  std::unique_ptr<Impl> mImpl;
  std::u32string mText32;
  std::vector<float> mPositions;
  float mScroll = 0.f;
  bool mEditing = false;
  bool mNumbersOnly = false;

  static constexpr float kPadding = 2.f;
};

} // namespace kit
