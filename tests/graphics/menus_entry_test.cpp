// The drawn popup menu and text entry round trips, what the text entry types
// for each key, character and modifiers, the caption control's prompts, the
// bitmap knob and the editor's open and close.

#include "GraphicsTestSupport.h"

#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphicsEditorDelegate.h"
#include "kit/graphics/IImageCodec.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "kit/graphics/ITextEntryControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kit;
using namespace gfxtest;

namespace {

// Records menu choices and committed texts.
class Receiver : public IControl {
public:
  explicit Receiver(const IRECT& r) : IControl(r) { SetNVals(2); }
  void Draw(IGraphics&) override {}
  void OnMenuChoice(IPopupMenu* pMenu, int valIdx) override {
    choices.emplace_back(pMenu ? pMenu->GetChosenItemIdx() : -100, valIdx);
    if (pMenu && pMenu->GetChosenItem())
      tags.push_back(pMenu->GetChosenItem()->GetTag());
  }
  void OnTextEntered(const char* str, int valIdx) override { texts.emplace_back(str, valIdx); }

  std::vector<std::pair<int, int>> choices;
  std::vector<int> tags;
  std::vector<std::pair<std::string, int>> texts;
};

const IText kMenuStyle(16.f, IColor(255, 222, 229, 233), "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f,
                       IColor(255, 27, 31, 33), IColor(255, 124, 127, 130));

class KitControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<uint8_t> font;
    ASSERT_TRUE(ReadFileBytes(kRobotoPath, font));
    g.LoadFont("Roboto-Regular", font.data(), static_cast<int>(font.size()));
    g.OpenWindow(nullptr);
    g.AttachBackgroundControl(new IBitmapControl(IRECT(0, 0, 700, 450), IBitmap()));
    g.AttachTextEntryControl();
    g.AttachPopupMenuControl(kMenuStyle, IRECT());
    g.EnableMouseOver(true);
    rx = static_cast<Receiver*>(g.AttachControl(new Receiver(IRECT(100, 100, 200, 130))));
    menu.AddItem(new IPopupMenu::Item("First", 0, 10));
    menu.AddItem(new IPopupMenu::Item("Second", IPopupMenu::Item::kChecked, 11));
    menu.AddSeparator();
    menu.AddItem(new IPopupMenu::Item("Third", 0, 12));
  }

  IPopupMenuControl& Popup() { return *g.GetPopupMenuControl(); }
  ITextEntryControl& Entry() { return *g.GetTextEntryControl(); }
  void Key(int vk, const char* ch = "", bool shift = false) { g.KeyDown(IKeyPress(ch, vk, shift)); }

  TestDelegate dlg;
  IGraphicsHeadless g{dlg, 700, 450};
  Receiver* rx = nullptr;
  IPopupMenu menu;
};

} // namespace

TEST(PopupMenuRecord, ItemsFlagsAndSeparators) {
  IPopupMenu m;
  IPopupMenu::Item* sep = m.AddSeparator();
  EXPECT_EQ(m.NItems(), 1);
  EXPECT_STREQ(sep->GetText(), "");
  EXPECT_EQ(sep->GetFlags(), 8);
  EXPECT_EQ(sep->GetTag(), -1);
  m.AddItem(new IPopupMenu::Item("x", 4, 3), 0);
  EXPECT_TRUE(m.IsItemChecked(0));
  EXPECT_EQ(m.GetItem(1), sep);
  m.CheckItemAlone(1);
  EXPECT_FALSE(m.IsItemChecked(0));
  m.SetPrefix(1);
  EXPECT_EQ(m.GetDisplayText(0), "1: x");
  EXPECT_EQ(m.GetChosenItem(), nullptr);
  m.Clear();
  EXPECT_EQ(m.NItems(), 0);
}

TEST_F(KitControlsTest, MenuChoiceOrNoneReachesTheControlWithItsValueIndex) {
  g.CreatePopupMenu(*rx, menu, IRECT(150, 130, 150, 130), 1);
  ASSERT_TRUE(g.PopupMenuIsShown());
  const IRECT panel = Popup().GetRECT();
  EXPECT_FLOAT_EQ(panel.L, 150.f);
  EXPECT_FLOAT_EQ(panel.T, 130.f);

  // While shown the menu takes presses anywhere, and separators cannot be chosen.
  const IRECT sep = Popup().GetItemRECT(2);
  g.Click(sep.MW(), sep.MH());
  EXPECT_TRUE(g.PopupMenuIsShown());
  const IRECT third = Popup().GetItemRECT(3);
  g.MouseMove(third.MW(), third.MH());
  EXPECT_EQ(Popup().GetHighlightedItem(), 3);
  g.DrawAll();
  // The item under the mouse sits on a cell of the third colour.
  EXPECT_EQ(Channel(g, static_cast<int>(third.R) - 3, static_cast<int>(third.MH()), 0), 124);
  EXPECT_EQ(Channel(g, static_cast<int>(panel.R) - 3, static_cast<int>(Popup().GetItemRECT(0).MH()), 0), 27);
  g.Click(third.MW(), third.MH());
  EXPECT_FALSE(g.PopupMenuIsShown());
  EXPECT_EQ(menu.GetChosenItemIdx(), 3);

  g.CreatePopupMenu(*rx, menu, IRECT(150, 130, 150, 130), 2);
  g.Click(10, 10); // outside the panel: no choice
  g.CreatePopupMenu(*rx, menu, IRECT(150, 130, 150, 130), 0);
  Key(kVK_ESCAPE);
  g.CreatePopupMenu(*rx, menu, IRECT(150, 130, 150, 130), 0);
  Key(kVK_DOWN);
  Key(kVK_DOWN);
  Key(kVK_RETURN);
  EXPECT_EQ(rx->choices, (std::vector<std::pair<int, int>>{{3, 1}, {-100, 2}, {-100, 0}, {1, 0}}));
  EXPECT_EQ(rx->tags, (std::vector<int>{12, 11}));
  EXPECT_EQ(menu.GetChosenItemIdx(), 1);

  // Near the editor's edge the panel moves inside it.
  g.CreatePopupMenu(*rx, menu, IRECT(690, 440, 690, 440), 0);
  EXPECT_LE(Popup().GetRECT().R, 700.f);
  EXPECT_LE(Popup().GetRECT().B, 450.f);
  Key(kVK_ESCAPE);
}

TEST_F(KitControlsTest, MenuTallerThanTheEditorKeepsEveryItemInside) {
  // 22 rows of the usual height and two separators would need 500 pixels.
  IPopupMenu tall;
  for (int i = 0; i < 24; ++i) {
    if (i == 5 || i == 15)
      tall.AddSeparator();
    else
      tall.AddItem(new IPopupMenu::Item(("Item " + std::to_string(i)).c_str(), 0, i));
  }
  for (const IRECT& anchor : {IRECT(150, 130, 150, 130), IRECT(300, 27, 300, 27)}) {
    g.CreatePopupMenu(*rx, tall, anchor, 1);
    const IRECT panel = Popup().GetRECT();
    EXPECT_GE(panel.T, 0.f);
    EXPECT_LE(panel.B, 450.f);
    for (int i = 0; i < tall.NItems(); ++i) {
      const IRECT r = Popup().GetItemRECT(i);
      EXPECT_GE(r.T, panel.T) << i;
      EXPECT_LE(r.B, panel.B) << i;
      EXPECT_GE(r.H(), tall.GetItem(i)->GetIsSeparator() ? IPopupMenuControl::kSeparatorHeight : 16.f) << i;
    }
    // The last item is chosen by a click at its place.
    const IRECT last = Popup().GetItemRECT(23);
    g.Click(last.MW(), last.MH());
    EXPECT_FALSE(g.PopupMenuIsShown());
    EXPECT_EQ(tall.GetChosenItemIdx(), 23);
  }
  // A menu that fits keeps its rows.
  g.CreatePopupMenu(*rx, menu, IRECT(150, 130, 150, 130), 1);
  EXPECT_FLOAT_EQ(Popup().GetItemRECT(0).H(), 16.f + IPopupMenuControl::kItemPadding);
  Key(kVK_ESCAPE);
}

TEST_F(KitControlsTest, TextEntryCommitsOnEnterAndCancelsOnEscape) {
  g.CreateTextEntry(*rx, kMenuStyle, IRECT(100, 100, 200, 120), "abc", 1);
  ASSERT_TRUE(g.TextEntryIsShown());
  EXPECT_EQ(Entry().GetSelectionStart(), 0); // opens with everything selected
  EXPECT_EQ(Entry().GetSelectionEnd(), 3);
  g.TypeText("Hi");
  EXPECT_EQ(Entry().GetTextUTF8(), "Hi");
  Key(kVK_LEFT);
  Key(kVK_BACK);
  g.TypeText("e");
  Key(kVK_END);
  g.TypeText(" \xC3\xA9"); // any character for an unbound value
  Key(kVK_HOME, "", true);
  Key(kVK_DELETE);
  EXPECT_EQ(Entry().GetTextUTF8(), "");
  g.TypeText("Name ok");
  // Keys go to the entry wherever the pointer is.
  g.MouseMove(600, 400);
  Key(kVK_RETURN);
  EXPECT_FALSE(g.TextEntryIsShown());
  EXPECT_EQ(rx->texts, (std::vector<std::pair<std::string, int>>{{"Name ok", 1}}));

  g.CreateTextEntry(*rx, kMenuStyle, IRECT(100, 100, 200, 120), "keep", 0);
  g.TypeText("zzz");
  Key(kVK_ESCAPE);
  EXPECT_FALSE(g.TextEntryIsShown());
  EXPECT_EQ(rx->texts.size(), 1u);

  // A press outside the open entry commits it and reaches no control.
  g.CreateTextEntry(*rx, kMenuStyle, IRECT(100, 100, 200, 120), "outside", 0);
  g.Click(150, 125);
  EXPECT_EQ(rx->texts.back(), (std::pair<std::string, int>{"outside", 0}));
}

TEST_F(KitControlsTest, DoubleClickInTheEntrySelectsTheWholeTextSoTypingReplacesIt) {
  const IRECT field(100, 100, 200, 120);
  const struct {
    const char* text;
    const char* typed;
  } cases[] = {{"15.0", "7"}, {"Lumo \xC3\xA9t\xC3\xA9", "New"}, {"", "x"}};
  for (const auto& c : cases) {
    g.CreateTextEntry(*rx, kMenuStyle, field, c.text, 0);
    // The first press of the double click puts the caret where it lands...
    g.Click(150, 110);
    EXPECT_EQ(Entry().GetSelectionStart(), Entry().GetSelectionEnd()) << c.text;
    // ...the second selects everything.
    g.DoubleClick(150, 110);
    ASSERT_TRUE(g.TextEntryIsShown()) << c.text;
    EXPECT_EQ(Entry().GetSelectionStart(), 0) << c.text;
    EXPECT_EQ(Entry().GetSelectionEnd(), static_cast<int>(UTF8ToUTF32(c.text).size())) << c.text;
    g.TypeText(c.typed);
    Key(kVK_RETURN);
    EXPECT_EQ(rx->texts.back(), (std::pair<std::string, int>{c.typed, 0})) << c.text;
  }
  // A double click outside the entry commits it, as a press there does.
  g.CreateTextEntry(*rx, kMenuStyle, field, "kept", 1);
  g.DoubleClick(150, 140);
  EXPECT_FALSE(g.TextEntryIsShown());
  EXPECT_EQ(rx->texts.back(), (std::pair<std::string, int>{"kept", 1}));
}

TEST_F(KitControlsTest, TextEntryDrawsBackgroundTextCaretAndSelection) {
  g.CreateTextEntry(*rx, kMenuStyle, IRECT(100, 100, 200, 120), "", 0);
  g.DrawAll();
  EXPECT_EQ(Channel(g, 105, 110, 0), 27); // background colour
  // The caret of an empty centred entry: one unit wide in the caret colour.
  int caretPixels = 0;
  for (int x = 100; x < 200; ++x)
    caretPixels += Channel(g, x, 110, 0) == 124;
  EXPECT_EQ(caretPixels, 1);
  g.TypeText("WW");
  g.KeyDown(IKeyPress("a", 'A', false, true)); // Ctrl+A selects all
  g.DrawAll();
  // Selection: the caret colour at 20 % over the background.
  EXPECT_NEAR(Channel(g, 150, 102, 0), 27 + (124 - 27) * 0.2, 2);
}

namespace {

class CaptionTest : public KitControlsTest {
protected:
  void SetUp() override {
    KitControlsTest::SetUp();
    gain = static_cast<ICaptionControl*>(g.AttachControl(new ICaptionControl(IRECT(300, 10, 360, 25), 0, kMenuStyle)));
    mode = static_cast<ICaptionControl*>(g.AttachControl(new ICaptionControl(IRECT(300, 40, 360, 60), 1, kMenuStyle)));
    SendValues();
    dlg.log.clear();
  }
  void SendValues() {
    for (int i = 0; i < dlg.NParams(); ++i)
      g.SendParameterValueFromDelegate(i, dlg.GetParam(i)->Value(), false);
  }
  ICaptionControl* gain = nullptr;
  ICaptionControl* mode = nullptr;
};

} // namespace

TEST_F(CaptionTest, RealParametersPromptWithATextEntryOfNumbers) {
  g.Click(330, 17);
  ASSERT_TRUE(g.TextEntryIsShown());
  EXPECT_EQ(Entry().GetTextUTF8(), "0.0");
  g.TypeText("abc5.57x");
  EXPECT_EQ(Entry().GetTextUTF8(), "5.57"); // only digits, signs and decimal separators are typed
  Key(kVK_RETURN);
  EXPECT_NEAR(dlg.GetParam(0)->Value(), 5.57, 1e-9);
  EXPECT_NEAR(gain->GetValue(), 0.7785, 1e-9);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"begin 0", "end 0", "begin 0", "set 0 0.7785", "end 0"}));
  EXPECT_EQ(dlg.hookCalls, (std::vector<int>{0}));

  struct Case {
    const char* typed;
    double value;
  };
  const std::string huge = "1" + std::string(400, '0'); // beyond a double
  const std::string minusHuge = "-" + huge;
  for (const Case& c : {Case{"-99", -10.0}, Case{"", 0.0}, Case{"+3", 3.0}, Case{".", 0.0}, Case{"7-", 7.0},
                        Case{"1,5", 1.5}, Case{"-2,75", -2.75}, Case{",5", 0.5}, Case{huge.c_str(), 10.0},
                        Case{minusHuge.c_str(), -10.0}}) {
    g.Click(330, 17);
    Key(kVK_BACK);
    g.TypeText(c.typed);
    Key(kVK_RETURN);
    EXPECT_NEAR(dlg.GetParam(0)->Value(), c.value, 1e-9) << c.typed;
  }
  const double before = dlg.GetParam(0)->Value();
  g.Click(330, 17);
  g.TypeText("9");
  Key(kVK_ESCAPE);
  EXPECT_DOUBLE_EQ(dlg.GetParam(0)->Value(), before);
}

TEST_F(CaptionTest, AnEntryThatNamesNoFiniteNumberSetsNothing) {
  // "nan" and "inf" cannot be typed into a number entry; when such a text
  // reaches the commit all the same, it is refused as a host's text is.
  dlg.GetParam(0)->Set(2.5);
  SendValues();
  for (const char* text : {"inf", "-inf", "nan", "Infinity"}) {
    g.Click(330, 17);
    ASSERT_TRUE(g.TextEntryIsShown());
    dlg.log.clear();
    const size_t hooks = dlg.hookCalls.size();
    g.SetControlValueAfterTextEdit(text);
    EXPECT_FALSE(g.TextEntryIsShown()) << text;
    EXPECT_DOUBLE_EQ(dlg.GetParam(0)->Value(), 2.5) << text;
    EXPECT_EQ(dlg.log, std::vector<std::string>{}) << text;
    EXPECT_EQ(dlg.hookCalls.size(), hooks) << text;
  }
}

TEST_F(CaptionTest, ListParametersPromptWithAMenuOfTheirNames) {
  dlg.GetParam(1)->Set(1.0);
  SendValues();
  g.Click(330, 50);
  ASSERT_TRUE(g.PopupMenuIsShown());
  IPopupMenu* m = Popup().GetMenu();
  ASSERT_EQ(m->NItems(), 3);
  EXPECT_STREQ(m->GetItemText(0), "A");
  EXPECT_STREQ(m->GetItemText(2), "C");
  EXPECT_TRUE(m->IsItemChecked(1));
  EXPECT_FALSE(m->IsItemChecked(0));
  const IRECT c = Popup().GetItemRECT(2);
  g.Click(c.MW(), c.MH());
  EXPECT_EQ(dlg.GetParam(1)->Int(), 2);
  EXPECT_DOUBLE_EQ(mode->GetValue(), 1.0);
  // Closing without a pick changes nothing.
  g.Click(330, 50);
  Key(kVK_ESCAPE);
  EXPECT_EQ(dlg.GetParam(1)->Int(), 2);
  // Right presses on bound controls never reach them.
  g.Click(330, 50, IMouseMod(false, true));
  EXPECT_FALSE(g.PopupMenuIsShown());
}

TEST_F(KitControlsTest, BitmapKnobDragsWheelsAndResets) {
  auto frames = std::make_unique<APIBitmap>(10, 1010, 1.f, 1.f);
  const IBitmap bmp = g.LoadBitmapFromPixels("knob.png", std::move(frames), 101);
  auto* knob = static_cast<IBKnobControl*>(g.AttachControl(new IBKnobControl(400.f, 200.f, bmp, 0)));
  EXPECT_EQ(knob->GetRECT(), IRECT(400, 200, 410, 210));
  knob->SetRECT(IRECT(400, 200, 456, 256)); // a 56-unit knob
  g.SendParameterValueFromDelegate(0, 0.0, true);

  g.MouseDown(420, 220);
  for (int i = 0; i < 28; ++i)
    g.MouseMove(420, 220 - 8.f * (i + 1)); // 224 units up
  EXPECT_NEAR(knob->GetValue(), 1.0, 1e-9);
  g.SendParameterValueFromDelegate(0, 0.3, true); // ignored while held
  EXPECT_NEAR(knob->GetValue(), 1.0, 1e-9);
  g.MouseMove(420, 220 - 224.f + 112.f, IMouseMod(false, false, true)); // fine: a tenth
  EXPECT_NEAR(knob->GetValue(), 0.95, 1e-9);
  g.MouseUp(420, 0);
  EXPECT_EQ(dlg.log.front(), "begin 0");
  EXPECT_EQ(dlg.log.back(), "end 0");

  dlg.log.clear();
  g.Wheel(420, 220, 1.f);
  EXPECT_NEAR(knob->GetValue(), 0.96, 1e-9);
  g.Wheel(420, 220, -2.f, IMouseMod(false, false, false, true));
  EXPECT_NEAR(knob->GetValue(), 0.958, 1e-9);
  g.Wheel(420, 220, 10.f);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0);
  EXPECT_EQ(dlg.log[0], "begin 0");
  EXPECT_EQ(dlg.log[2], "end 0");

  g.DoubleClick(420, 220);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5); // the default, 0 dB
  EXPECT_DOUBLE_EQ(dlg.GetParam(0)->Value(), 0.0);
}

namespace {

// One key event: a key code (0 for a character Windows composed on its own),
// its character, and Shift, Ctrl, Alt.
struct KeyEvent {
  int vk;
  const char* ch;
  bool s, c, a;
};

} // namespace

// Text is what the keyboard composes: AltGr (Ctrl+Alt) characters and dead
// key results are typed; Ctrl or Alt alone make a key a command.
TEST_F(KitControlsTest, TextEntryTypesComposedCharactersAndKeepsShortcutsAsCommands) {
  const struct {
    const char* what;
    std::vector<KeyEvent> keys;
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
    g.CreateTextEntry(*rx, kMenuStyle, IRECT(100, 100, 200, 130), "");
    for (const KeyEvent& k : c.keys)
      EXPECT_TRUE(g.KeyDown(IKeyPress(k.ch, k.vk, k.s, k.c, k.a))) << c.what; // the open entry takes every key
    EXPECT_EQ(g.GetTextEntryControl()->GetTextUTF8(), c.typed) << c.what;
    g.KeyDown(IKeyPress("", kVK_ESCAPE));
  }

  // Ctrl+A still selects everything, and AltGr+A types instead.
  g.CreateTextEntry(*rx, kMenuStyle, IRECT(100, 100, 200, 130), "name");
  g.KeyDown(IKeyPress("", kVK_END));
  g.KeyDown(IKeyPress("", 'A', false, true, false));
  g.KeyDown(IKeyPress("x", 'X'));
  EXPECT_EQ(g.GetTextEntryControl()->GetTextUTF8(), "x");
  g.KeyDown(IKeyPress("\xC4\x85", 'A', false, true, true));
  EXPECT_EQ(g.GetTextEntryControl()->GetTextUTF8(), "x\xC4\x85");
  g.KeyDown(IKeyPress("", kVK_RETURN));
  EXPECT_EQ(rx->texts, (std::vector<std::pair<std::string, int>>{{"x\xC4\x85", 0}}));
}

// A menu opened by the first press of a double click under the pointer takes
// no choice from the second press; a later click picks as always.
TEST_F(KitControlsTest, DoubleClicksSecondPressNeitherPicksNorClosesTheMenu) {
  // The menu opens where the press was, its first item under the pointer.
  const IRECT at(150, 90, 150, 90);
  g.MouseDown(150, 110);
  g.CreatePopupMenu(*rx, menu, at);
  g.MouseUp(150, 110);
  const IRECT first = g.GetPopupMenuControl()->GetItemRECT(0);
  g.DoubleClick(first.MW(), first.MH());
  EXPECT_TRUE(g.PopupMenuIsShown());
  EXPECT_TRUE(rx->choices.empty());
  // Outside the menu the second press does not close it either.
  g.DoubleClick(600, 400);
  EXPECT_TRUE(g.PopupMenuIsShown());
  EXPECT_TRUE(rx->choices.empty());
  g.Click(first.MW(), first.MH());
  EXPECT_FALSE(g.PopupMenuIsShown());
  EXPECT_EQ(rx->choices, (std::vector<std::pair<int, int>>{{0, 0}}));
}

namespace {

// An editor delegate joined to headless graphics, counting its controls.
int gLiveProbes = 0;
class CountedControl : public IControl {
public:
  explicit CountedControl(const IRECT& r, int paramIdx) : IControl(r, paramIdx) { ++gLiveProbes; }
  ~CountedControl() override { --gLiveProbes; }
  void Draw(IGraphics&) override {}
};

class EditorPlug : public IGraphicsEditorDelegate<TestDelegate> {
public:
  EditorPlug() {
    SetMakeGraphicsFunc([this] {
      ++made;
      return new IGraphicsHeadless(*this, 700, 450);
    });
    SetLayoutFunc([this](IGraphics* pGraphics) {
      layouts.push_back(pGraphics->NControls());
      control = pGraphics->AttachControl(new CountedControl(IRECT(0, 0, 10, 10), 1));
    });
  }
  void OnEditorOpen() override {
    events.push_back("open");
    IGraphicsEditorDelegate<TestDelegate>::OnEditorOpen();
  }
  void OnEditorClose() override {
    events.push_back(std::string("close ") + (control ? "with" : "without"));
    control = nullptr;
  }
  int made = 0;
  std::vector<int> layouts;
  std::vector<std::string> events;
  IControl* control = nullptr;
};

} // namespace

TEST(EditorGlue, EachOpeningBuildsANewControlSet) {
  EditorPlug plug;
  EXPECT_EQ(plug.ShowMessageBox("x", "y", kMB_OK, kMB_IconError), kNoResult); // no editor yet
  plug.GetParam(1)->Set(2.0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(plug.OpenWindow(nullptr), nullptr);
    EXPECT_TRUE(plug.EditorIsOpen());
    ASSERT_NE(plug.control, nullptr);
    EXPECT_DOUBLE_EQ(plug.control->GetValue(), 1.0); // the open sent every value
    EXPECT_EQ(gLiveProbes, 1);
    EXPECT_EQ(plug.ShowMessageBox("text", "caption", kMB_OK, kMB_IconError), kOK);
    auto* headless = static_cast<IGraphicsHeadless*>(plug.GetUI());
    ASSERT_EQ(headless->messageBoxes.size(), 1u);
    EXPECT_EQ(headless->messageBoxes[0].caption, "caption");
    EXPECT_EQ(headless->messageBoxes[0].icon, kMB_IconError);
    plug.CloseWindow();
    EXPECT_FALSE(plug.EditorIsOpen());
    EXPECT_EQ(plug.GetUI(), nullptr);
    EXPECT_EQ(gLiveProbes, 0);
  }
  EXPECT_EQ(plug.made, 2);
  EXPECT_EQ(plug.layouts, (std::vector<int>{0, 0}));
  EXPECT_EQ(plug.events, (std::vector<std::string>{"open", "close with", "open", "close with"}));
  plug.CloseWindow(); // closing twice is harmless
}

TEST(HeadlessPlatform, FileDialogsAndAddressesFollowTheScript) {
  TestDelegate dlg;
  IGraphicsHeadless g(dlg, 700, 450);
  std::string name = "Preset.fxp", folder = "/start/";
  g.fileDialogAnswers.push_back(std::string("/data/banks/My.fxp"));
  g.PromptForFile(name, folder, EFileAction::Save, "VST Preset (*.fxp)|*.fxp");
  EXPECT_TRUE(name.empty()); // no window: cancelled
  EXPECT_EQ(folder, "/start/");
  g.OpenWindow(nullptr);
  name = "Preset.fxp";
  g.fileDialogAnswers.push_back(std::string("/data/banks/My.fxp"));
  g.PromptForFile(name, folder, EFileAction::Save, "VST Preset (*.fxp)|*.fxp");
  EXPECT_EQ(name, "/data/banks/My.fxp");
  EXPECT_EQ(folder, "/data/banks/");
  g.fileDialogAnswers.push_back(std::nullopt);
  g.PromptForFile(name, folder, EFileAction::Open, "");
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(folder, "/data/banks/");
  ASSERT_EQ(g.fileDialogs.size(), 3u);
  EXPECT_EQ(g.fileDialogs[1].fileName, "Preset.fxp");
  EXPECT_EQ(g.fileDialogs[1].filter, "VST Preset (*.fxp)|*.fxp");
  EXPECT_EQ(g.fileDialogs[2].action, EFileAction::Open);

  EXPECT_TRUE(g.OpenURL("http://example.invalid/?lang=en"));
  EXPECT_EQ(g.openedURLs.back(), "http://example.invalid/?lang=en");
  EXPECT_EQ(g.SetMouseCursor(ECursor::HAND), ECursor::ARROW);
  EXPECT_EQ(static_cast<int>(g.GetMouseCursor()), 11);

  g.MouseMove(100, 100);
  g.HideMouseCursor(true, true);
  EXPECT_TRUE(g.CursorHidden());
  g.HideMouseCursor(false, true);
  EXPECT_FALSE(g.CursorHidden());
  EXPECT_FLOAT_EQ(g.PointerX(), 100.f);
}
