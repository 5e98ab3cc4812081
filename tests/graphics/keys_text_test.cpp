// Keys and composed characters through the kit's dispatch: what the text
// entry types for each combination of a key, its character and the
// modifiers held, and the popup menu's refusal of a double click's second
// press.

#include "GraphicsTestSupport.h"

#include "kit/graphics/IControl.h"
#include "kit/graphics/IImageCodec.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "kit/graphics/ITextEntryControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;
using namespace gfxtest;

namespace {

const IText kStyle(16.f, IColor(255, 222, 229, 233), "Roboto-Regular");

class Receiver : public IControl {
public:
  explicit Receiver(const IRECT& r) : IControl(r) {}
  void Draw(IGraphics&) override {}
  void OnMenuChoice(IPopupMenu* pMenu, int) override { choices.push_back(pMenu ? pMenu->GetChosenItemIdx() : -1); }
  void OnTextEntered(const char* str, int) override { texts.emplace_back(str); }
  std::vector<int> choices;
  std::vector<std::string> texts;
};

class KeysAndText : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<uint8_t> font;
    ASSERT_TRUE(ReadFileBytes(kRobotoPath, font));
    g.LoadFont("Roboto-Regular", font.data(), static_cast<int>(font.size()));
    g.OpenWindow(nullptr);
    g.AttachBackgroundControl(new IBitmapControl(IRECT(0, 0, 700, 450), IBitmap()));
    g.AttachTextEntryControl();
    g.AttachPopupMenuControl(kStyle, IRECT());
    rx = static_cast<Receiver*>(g.AttachControl(new Receiver(IRECT(100, 100, 300, 130))));
  }

  TestDelegate dlg;
  IGraphicsHeadless g{dlg, 700, 450};
  Receiver* rx = nullptr;
};

// One key event: a key code (0 for a character Windows composed on its own),
// its character, and Shift, Ctrl, Alt.
struct Key {
  int vk;
  const char* ch;
  bool s, c, a;
};

} // namespace

// Text is what the keyboard composes: AltGr (Ctrl+Alt) characters and dead
// key results are typed; Ctrl or Alt alone make a key a command.
TEST_F(KeysAndText, TextEntryTypesComposedCharactersAndKeepsShortcutsAsCommands) {
  const struct {
    const char* what;
    std::vector<Key> keys;
    const char* typed;
  } cases[] = {
      {"plain key with its character", {{'Q', "q", false, false, false}}, "q"},
      {"Shift", {{'Q', "Q", true, false, false}}, "Q"},
      {"AltGr+Q on a German layout", {{'Q', "@", false, true, true}}, "@"},
      {"AltGr+E", {{'E', "\xE2\x82\xAC", false, true, true}}, "\xE2\x82\xAC"},
      {"AltGr+7, 8, ß", {{'7', "{", false, true, true}, {'8', "[", false, true, true}, {0xDB, "\\", false, true, true}},
       "{[\\"},
      // As the Win32 backend sends them: the key without text, then the character.
      {"AltGr+Q, key then character", {{'Q', "", false, true, true}, {0, "@", false, true, true}}, "@"},
      {"dead acute, then e", {{0xDD, "", false, false, false}, {'E', "", false, false, false}, {0, "\xC3\xA9", false, false, false}},
       "\xC3\xA9"},
      {"a character beyond UTF-16", {{0, "\xF0\x9F\x8E\xB5", false, false, false}}, "\xF0\x9F\x8E\xB5"},
      {"Ctrl+S types nothing", {{'S', "", false, true, false}, {0, "\x13", false, true, false}}, ""},
      {"Ctrl with a character", {{'Q', "q", false, true, false}}, ""},
      {"Alt with a character", {{'Q', "q", false, false, true}}, ""},
      {"Delete character", {{0, "\x7F", false, false, false}}, ""},
  };
  for (const auto& c : cases) {
    g.CreateTextEntry(*rx, kStyle, IRECT(100, 100, 300, 130), "");
    for (const Key& k : c.keys)
      EXPECT_TRUE(g.KeyDown(IKeyPress(k.ch, k.vk, k.s, k.c, k.a))) << c.what; // the open entry takes every key
    EXPECT_EQ(g.GetTextEntryControl()->GetTextUTF8(), c.typed) << c.what;
    g.KeyDown(IKeyPress("", kVK_ESCAPE));
  }

  // Ctrl+A still selects everything, and AltGr+A types instead.
  g.CreateTextEntry(*rx, kStyle, IRECT(100, 100, 300, 130), "name");
  g.KeyDown(IKeyPress("", kVK_END));
  g.KeyDown(IKeyPress("", 'A', false, true, false));
  g.KeyDown(IKeyPress("x", 'X'));
  EXPECT_EQ(g.GetTextEntryControl()->GetTextUTF8(), "x");
  g.KeyDown(IKeyPress("\xC4\x85", 'A', false, true, true));
  EXPECT_EQ(g.GetTextEntryControl()->GetTextUTF8(), "x\xC4\x85");
  g.KeyDown(IKeyPress("", kVK_RETURN));
  EXPECT_EQ(rx->texts, (std::vector<std::string>{"x\xC4\x85"}));
}

// A menu opened by the first press of a double click under the pointer takes
// no choice from the second press; a later click picks as always.
TEST_F(KeysAndText, DoubleClicksSecondPressNeitherPicksNorClosesTheMenu) {
  IPopupMenu menu;
  menu.AddItem(new IPopupMenu::Item("First", 0, 10));
  menu.AddItem(new IPopupMenu::Item("Second", 0, 11));
  // The menu opens where the press was, its first item under the pointer.
  const IRECT at(150, 90, 150, 90);
  g.MouseDown(150, 110);
  g.CreatePopupMenu(*rx, menu, at);
  g.MouseUp(150, 110);
  const IRECT first = g.GetPopupMenuControl()->GetItemRECT(0);
  ASSERT_TRUE(first.Contains(first.MW(), first.MH()));
  g.DoubleClick(first.MW(), first.MH());
  EXPECT_TRUE(g.PopupMenuIsShown());
  EXPECT_TRUE(rx->choices.empty());
  // Outside the menu the second press does not close it either.
  g.DoubleClick(600, 400);
  EXPECT_TRUE(g.PopupMenuIsShown());
  EXPECT_TRUE(rx->choices.empty());
  g.Click(first.MW(), first.MH());
  EXPECT_FALSE(g.PopupMenuIsShown());
  EXPECT_EQ(rx->choices, (std::vector<int>{0}));
}
