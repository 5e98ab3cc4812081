/*
 * Implements a one-line text entry on stb_textedit. The macros adapt the control's UTF-32 text,
 * character widths and key codes to that library, which lays the whole text out as one row. Edits
 * go through the insert and delete callbacks below; they change mText32 and call TextChanged,
 * which remeasures mPositions (one x per code point, plus the end). Those positions drive
 * CharWidth for the library, TextOrigin and KeepCaretVisible for horizontal scrolling, and Draw
 * for selection and caret. CreateTextEntry must run first: it resets the editor state and sets
 * mEditing, which every handler checks.
 */
#include "kit/graphics/ITextEntryControl.h"

#include "kit/graphics/IFont.h"
#include "kit/graphics/IGraphics.h"

#include <algorithm>

namespace kit {
namespace {

// Keys for the editing core: code points below 0x110000 are characters.
constexpr int kKeyDown = 0x10000000;
// Shift is a separate bit, so it can be ORed onto any editor key. Both bits lie above 0x10FFFF, so
// no key code can equal a character.
constexpr int kKeyShift = 0x20000000;
enum : int {
  // Each editor key carries the kKeyDown bit, which STB_TEXTEDIT_KEYTOTEXT uses to refuse it as
  // text; the keys after this one count up from it.
  kKeyLeft = kKeyDown | 1,
  kKeyRight,
  kKeyUp,
  kKeyDownArrow,
  kKeyPgUp,
  kKeyPgDown,
  kKeyLineStart,
  kKeyLineEnd,
  kKeyTextStart,
  kKeyTextEnd,
  kKeyDelete,
  kKeyBackspace,
  kKeyUndo,
  kKeyRedo,
  kKeyWordLeft,
  kKeyWordRight,
};

} // namespace
} // namespace kit

#define STB_TEXTEDIT_CHARTYPE int
#define STB_TEXTEDIT_STRING kit::ITextEntryControl
#define STB_TEXTEDIT_STRINGLEN(obj) static_cast<int>((obj)->Text().size())
#define STB_TEXTEDIT_GETCHAR(obj, i) static_cast<int>((obj)->Text()[static_cast<std::size_t>(i)])
#define STB_TEXTEDIT_NEWLINE '\n'
// With a single row, row start n plus offset i is the absolute character index.
#define STB_TEXTEDIT_GETWIDTH(obj, n, i) (obj)->CharWidth((n) + (i))
#define STB_TEXTEDIT_LAYOUTROW(r, obj, n) kit_TextEntryLayoutRow((r), (obj), (n))
// Any code with the kKeyDown bit, shifted or not, gives -1, so the library treats it as a command;
// any other code is inserted as that character.
#define STB_TEXTEDIT_KEYTOTEXT(k) (((k) & kit::kKeyDown) ? -1 : (k))
#define STB_TEXTEDIT_DELETECHARS(obj, i, n) kit_TextEntryDelete((obj), (i), (n))
#define STB_TEXTEDIT_INSERTCHARS(obj, i, c, n) kit_TextEntryInsert((obj), (i), (c), (n))
// Word moves (Ctrl+arrows) stop only at spaces and tabs.
#define STB_TEXTEDIT_IS_SPACE(ch) ((ch) == ' ' || (ch) == '\t')
#define STB_TEXTEDIT_K_SHIFT kit::kKeyShift
#define STB_TEXTEDIT_K_LEFT kit::kKeyLeft
#define STB_TEXTEDIT_K_RIGHT kit::kKeyRight
#define STB_TEXTEDIT_K_UP kit::kKeyUp
#define STB_TEXTEDIT_K_DOWN kit::kKeyDownArrow
#define STB_TEXTEDIT_K_PGUP kit::kKeyPgUp
#define STB_TEXTEDIT_K_PGDOWN kit::kKeyPgDown
#define STB_TEXTEDIT_K_LINESTART kit::kKeyLineStart
#define STB_TEXTEDIT_K_LINEEND kit::kKeyLineEnd
#define STB_TEXTEDIT_K_TEXTSTART kit::kKeyTextStart
#define STB_TEXTEDIT_K_TEXTEND kit::kKeyTextEnd
#define STB_TEXTEDIT_K_DELETE kit::kKeyDelete
#define STB_TEXTEDIT_K_BACKSPACE kit::kKeyBackspace
#define STB_TEXTEDIT_K_UNDO kit::kKeyUndo
#define STB_TEXTEDIT_K_REDO kit::kKeyRedo
#define STB_TEXTEDIT_K_WORDLEFT kit::kKeyWordLeft
#define STB_TEXTEDIT_K_WORDRIGHT kit::kKeyWordRight

#include <stb_textedit.h>

// All text from n to the end is one row whose width sums CharWidth. For example, widths 5 and 6
// from n=0 give x1=11 and num_chars=2. Clicks pass y=0, which lies inside the row's 0..1 height.
static void kit_TextEntryLayoutRow(StbTexteditRow* r, kit::ITextEntryControl* obj, int n) {
  const int len = static_cast<int>(obj->Text().size());
  float width = 0.f;
  for (int i = n; i < len; ++i)
    width += obj->CharWidth(i);
  r->x0 = 0.f;
  r->x1 = width;
  r->baseline_y_delta = 1.f;
  r->ymin = 0.f;
  r->ymax = 1.f;
  r->num_chars = len - n;
}

// A negative start, a start at or past the end, or a non-positive count does nothing.
// std::u32string::erase clamps a count that runs past the end to the tail.
static void kit_TextEntryDelete(kit::ITextEntryControl* obj, int i, int n) {
  auto& t = obj->Text();
  if (i < 0 || n <= 0 || static_cast<std::size_t>(i) >= t.size())
    return;
  t.erase(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
  obj->TextChanged();
}

// Returns 0, which the library counts as a failed insert, for an index past the end. Otherwise it
// returns 1; i equal to the size appends.
static int kit_TextEntryInsert(kit::ITextEntryControl* obj, int i, const int* c, int n) {
  auto& t = obj->Text();
  if (i < 0 || static_cast<std::size_t>(i) > t.size())
    return 0;
  std::u32string add;
  for (int k = 0; k < n; ++k)
    add.push_back(static_cast<char32_t>(c[k]));
  t.insert(static_cast<std::size_t>(i), add);
  obj->TextChanged();
  return 1;
}

#define STB_TEXTEDIT_IMPLEMENTATION
#include <stb_textedit.h>

namespace kit {

struct ITextEntryControl::Impl {
  STB_TexteditState state{};
};

ITextEntryControl::ITextEntryControl() : IControl(IRECT()), mImpl(std::make_unique<Impl>()) {
  // Hidden until CreateTextEntry opens it.
  mHide = true;
}

ITextEntryControl::~ITextEntryControl() = default;

void ITextEntryControl::CreateTextEntry(const IRECT& bounds, const IText& text, const char* str, bool numbersOnly) {
  mText = text;
  mNumbersOnly = numbersOnly;
  mText32 = UTF8ToUTF32(str ? str : "");
  mScroll = 0.f;
  // The second argument selects single-line mode.
  stb_textedit_initialize_state(&mImpl->state, 1);
  // Positions are measured for the new text before the selection and caret index into it.
  TextChanged();
  const int len = static_cast<int>(mText32.size());
  mImpl->state.select_start = 0;
  mImpl->state.select_end = len;
  mImpl->state.cursor = len;
  mEditing = true;
  MarkDirty(false);
  // The rectangle must be set before KeepCaretVisible, which reads its width.
  SetTargetAndDrawRECTs(bounds);
  Hide(false);
  KeepCaretVisible();
}

void ITextEntryControl::DismissEdit() {
  if (!mEditing)
    return;
  mEditing = false;
  Hide(true);
}

void ITextEntryControl::CommitEdit() {
  if (!mEditing)
    return;
  // The text is copied before the entry closes; the graphics object gets it after the entry is no
  // longer editing.
  const std::string s = GetTextUTF8();
  DismissEdit();
  if (mGraphics)
    mGraphics->SetControlValueAfterTextEdit(s.c_str());
}

std::string ITextEntryControl::GetTextUTF8() const { return UTF32ToUTF8(mText32); }
int ITextEntryControl::GetCursor() const { return mImpl->state.cursor; }
// After a leftward drag, select_start can exceed select_end; min and max put them in order.
int ITextEntryControl::GetSelectionStart() const {
  return std::min(mImpl->state.select_start, mImpl->state.select_end);
}
int ITextEntryControl::GetSelectionEnd() const { return std::max(mImpl->state.select_start, mImpl->state.select_end); }

void ITextEntryControl::TextChanged() {
  mPositions.clear();
  if (mGraphics)
    mGraphics->MeasureGlyphPositions(mText, UTF32ToUTF8(mText32).c_str(), mPositions);
  // Makes the vector exactly size+1 long. Missing entries repeat the last position (0 when none),
  // so unmeasured characters are zero wide; with no graphics object, every position is 0.
  mPositions.resize(mText32.size() + 1, mPositions.empty() ? 0.f : mPositions.back());
  MarkDirty(false);
}

float ITextEntryControl::CharWidth(int i) const {
  // Index i needs a following entry; anything outside gives width 0.
  if (i < 0 || static_cast<std::size_t>(i + 1) >= mPositions.size())
    return 0.f;
  return mPositions[static_cast<std::size_t>(i) + 1] - mPositions[static_cast<std::size_t>(i)];
}

float ITextEntryControl::TextWidth() const { return mPositions.empty() ? 0.f : mPositions.back(); }

// Text that fits is placed by its alignment and the scroll is ignored. For example, with an
// available width of 56 and centred text 40 wide, the origin is MW()-20. Longer text starts at the
// left padding, shifted by the scroll.
float ITextEntryControl::TextOrigin() const {
  const float avail = mRECT.W() - 2.f * kPadding;
  const float w = TextWidth();
  if (w <= avail) {
    switch (mText.mAlign) {
    case EAlign::Near: return mRECT.L + kPadding;
    case EAlign::Center: return mRECT.MW() - 0.5f * w;
    case EAlign::Far: return mRECT.R - kPadding - w;
    }
  }
  return mRECT.L + kPadding - mScroll;
}

// Example: avail 56, width 100, caret at 80, scroll 0 gives scroll 24; moving the caret to 10 then
// gives scroll 10. The result is clamped to 0..44.
void ITextEntryControl::KeepCaretVisible() {
  const float avail = mRECT.W() - 2.f * kPadding;
  const float w = TextWidth();
  if (w <= avail) {
    mScroll = 0.f;
    return;
  }
  const int cursor = std::clamp(mImpl->state.cursor, 0, static_cast<int>(mText32.size()));
  const float caret = mPositions[static_cast<std::size_t>(cursor)];
  if (caret - mScroll > avail)
    mScroll = caret - avail;
  if (caret - mScroll < 0.f)
    mScroll = caret;
  mScroll = std::clamp(mScroll, 0.f, w - avail);
}

void ITextEntryControl::OnMouseDown(float x, float y, const IMouseMod&) {
  if (!mEditing)
    return;
  // A press outside the rectangle commits the text and closes the entry.
  if (!mRECT.ContainsHalfOpen(x, y)) {
    CommitEdit();
    return;
  }
  // The row starts at x=0, so x is made relative to the text's left end.
  stb_textedit_click(this, &mImpl->state, x - TextOrigin(), 0.f);
  KeepCaretVisible();
  MarkDirty(false);
}

void ITextEntryControl::OnDoubleClick(float x, float y, const IMouseMod& mod) {
  // The second press of a double click: outside the entry it is a press
  // (which commits), inside it selects the whole text, so that typing
  // replaces it.
  if (!mEditing || !mRECT.ContainsHalfOpen(x, y)) {
    OnMouseDown(x, y, mod);
    return;
  }
  const int len = static_cast<int>(mText32.size());
  mImpl->state.select_start = 0;
  mImpl->state.select_end = len;
  mImpl->state.cursor = len;
  KeepCaretVisible();
  MarkDirty(false);
}

void ITextEntryControl::OnMouseDrag(float x, float, float, float, const IMouseMod&) {
  if (!mEditing)
    return;
  stb_textedit_drag(this, &mImpl->state, x - TextOrigin(), 0.f);
  KeepCaretVisible();
  MarkDirty(false);
}

bool ITextEntryControl::OnKeyDown(float, float, const IKeyPress& key) {
  if (!mEditing)
    return false;
  // Shift is added only to movement keys; Backspace and Delete ignore it.
  const int shift = key.S ? kKeyShift : 0;
  int code = 0;
  switch (key.VK) {
  case kVK_RETURN: CommitEdit(); return true;
  case kVK_ESCAPE:
    // With a graphics object, closing goes through it; without one, the entry dismisses itself.
    if (mGraphics)
      mGraphics->ClearInTextEntryControl();
    else
      DismissEdit();
    return true;
  case kVK_LEFT: code = (key.C ? kKeyWordLeft : kKeyLeft) | shift; break;
  case kVK_RIGHT: code = (key.C ? kKeyWordRight : kKeyRight) | shift; break;
  case kVK_HOME: code = kKeyLineStart | shift; break;
  case kVK_END: code = kKeyLineEnd | shift; break;
  case kVK_BACK: code = kKeyBackspace; break;
  case kVK_DELETE: code = kKeyDelete; break;
  default: break;
  }
  // Shortcuts apply only when no named key matched and Alt is not held. Ctrl+A selects the whole
  // text directly and leaves code at 0, so the library is not called.
  if (code == 0 && key.C && !key.A) {
    switch (key.VK) {
    case 'A':
      mImpl->state.select_start = 0;
      mImpl->state.select_end = static_cast<int>(mText32.size());
      mImpl->state.cursor = mImpl->state.select_end;
      break;
    case 'Z': code = kKeyUndo; break;
    case 'Y': code = kKeyRedo; break;
    default: break;
    }
  }
  // Ctrl or Alt alone make a key a command; both together are AltGr, with
  // which many layouts type characters ("@", "{", "\\" on German ones).
  if (code == 0 && key.C == key.A && key.utf8[0]) {
    const std::u32string typed = UTF8ToUTF32(key.utf8);
    const char32_t ch = typed.empty() ? 0 : typed[0];
    // Refuses control characters, DEL and U+FFFD.
    bool accept = ch >= 0x20 && ch != 0x7F && ch != 0xFFFD;
    if (accept && mNumbersOnly)
      accept = (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == ',';
    if (accept)
      code = static_cast<int>(ch);
  }
  if (code != 0)
    stb_textedit_key(this, &mImpl->state, code);
  KeepCaretVisible();
  MarkDirty(false);
  return true; // the open entry takes every key
}

void ITextEntryControl::Draw(IGraphics& g) {
  if (!mEditing)
    return;
  g.FillRect(mText.mTextEntryBGColor, mRECT);
  const float origin = TextOrigin();
  const int selA = GetSelectionStart(), selB = GetSelectionEnd();
  const int n = static_cast<int>(mText32.size());
  if (selA != selB) {
    // Clamped, because mPositions holds only n+1 entries.
    const float xa = origin + mPositions[static_cast<std::size_t>(std::clamp(selA, 0, n))];
    const float xb = origin + mPositions[static_cast<std::size_t>(std::clamp(selB, 0, n))];
    g.FillRect(mText.mTextEntryFGColor.WithOpacity(0.2f), IRECT(xa, mRECT.T + 1.f, xb, mRECT.B - 1.f));
  }
  IText style = mText;
  // Near alignment, because TextOrigin has already placed the text by its real alignment.
  style.mAlign = EAlign::Near;
  const std::string s = GetTextUTF8();
  g.DrawText(style, s.c_str(), IRECT(origin, mRECT.T, origin + TextWidth(), mRECT.B));
  // The caret is one unit wide, inset 2 units from the top and bottom.
  const float cx = origin + mPositions[static_cast<std::size_t>(std::clamp(mImpl->state.cursor, 0, n))];
  g.FillRect(mText.mTextEntryFGColor, IRECT(cx, mRECT.T + 2.f, cx + 1.f, mRECT.B - 2.f));
}

} // namespace kit
