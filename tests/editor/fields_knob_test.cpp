// The value fields, the drop-down fields and the dry/wet knob, driven
// through the kit's event dispatch on the headless backend.

#include "editor/TComboControl.h"
#include "editor/TEditControl.h"
#include "editor/TKnobControl.h"
#include "editor_fixture.h"
#include "kit/core/IPlugThreads.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "kit/graphics/ITextEntryControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using editortest::EditorFixture;

class Fields : public EditorFixture {
protected:
  // Presses the field, types the text into the entry that opened and
  // finishes with the key.
  void TypeInto(int paramIdx, const char* text, int finalKey = kit::kVK_RETURN) {
    TEditControl* field = Find<TEditControl>(paramIdx);
    ASSERT_NE(field, nullptr);
    const kit::IRECT r = field->GetRECT();
    ui->Click(r.MW(), r.MH());
    ASSERT_TRUE(ui->TextEntryIsShown());
    ui->TypeText(text);
    ui->KeyDown(kit::IKeyPress("", finalKey));
  }
};

TEST_F(Fields, TextsAndTextRectangles) {
  Open();
  const struct {
    int param;
    double value;
    const char* text;
    kit::IRECT textRect;
  } cases[] = {
      {kParamRangeMax, 15.0, "15.0", {56, 386, 114, 401}},
      {kParamRangeMin, -15.0, "-15.0", {56, 413, 114, 428}},
      {kParamFftSize, 4, "8192", {258, 383, 347, 404}},
      {kParamWindowType, 4, "Blackman", {258, 410, 347, 431}},
  };
  for (const auto& c : cases) {
    auto* field = Find<TEditControl>(c.param);
    ASSERT_NE(field, nullptr) << c.param;
    EXPECT_EQ(field->DisplayText(), c.text) << c.param;
    EXPECT_EQ(field->textRect, c.textRect) << c.param;
    EXPECT_FALSE(field->GetPromptDisabled());
    EXPECT_TRUE(field->GetMouseDblAsSingleClick());
  }
  EXPECT_EQ(dynamic_cast<TComboControl*>(Find<TEditControl>(kParamFftSize)) != nullptr, true);
  EXPECT_EQ(dynamic_cast<TComboControl*>(Find<TEditControl>(kParamRangeMax)), nullptr);
}

TEST_F(Fields, TypedValuesAreReadClampedAndSentAsOneEdit) {
  kit::IGraphicsHeadless& g = Open();
  struct Case {
    int param;
    const char* typed;
    double value;
    const char* shown;
  };
  const std::string huge = "1" + std::string(400, '0'); // beyond a double
  const std::string minusHuge = "-" + huge;
  const Case cases[] = {
      {kParamRangeMax, "20.04", 20.04, "20.0"},
      {kParamRangeMax, "99", 60.0, "60.0"},       // clamped to the range
      {kParamRangeMin, "-200", -150.0, "-150.0"}, // clamped to the range
      {kParamRangeMin, "-7.5.3", -7.5, "-7.5"},   // the rest after the number is ignored
      {kParamRangeMax, "abc12", 12.0, "12.0"},    // letters are never typed
      {kParamRangeMin, "+", 0.0, "0.0"},          // no number reads as 0
      {kParamRangeMax, "1,5", 1.5, "1.5"},        // a decimal comma
      {kParamRangeMin, "-7,5", -7.5, "-7.5"},
      {kParamRangeMax, huge.c_str(), 60.0, "60.0"},        // beyond a double: the range's end
      {kParamRangeMin, minusHuge.c_str(), -150.0, "-150.0"},
  };
  for (const auto& c : cases) {
    Forget();
    TypeInto(c.param, c.typed);
    EXPECT_FALSE(g.TextEntryIsShown());
    EXPECT_NEAR(Value(c.param), c.value, 1e-9) << c.typed;
    EXPECT_EQ(Find<TEditControl>(c.param)->DisplayText(), c.shown) << c.typed;
    char perform[64];
    std::snprintf(perform, sizeof(perform), "perform %d %.4f", c.param, Normalized(c.param, c.value));
    // The press is a gesture of its own; the value comes with the commit.
    const std::vector<std::string> expected = {"begin " + std::to_string(c.param), "end " + std::to_string(c.param),
                                               "begin " + std::to_string(c.param), perform,
                                               "end " + std::to_string(c.param)};
    EXPECT_EQ(host.Take(), expected) << c.typed;
    EXPECT_EQ(plug.hooks, std::vector<int>{c.param}) << c.typed;
  }
}

TEST_F(Fields, DoubleClickSelectsTheWholeTextSoTypingReplacesIt) {
  kit::IGraphicsHeadless& g = Open();
  const struct {
    int param;
    const char* shownBefore;
    const char* typed;
    double value;
  } cases[] = {
      {kParamRangeMax, "15.0", "7", 7.0},
      {kParamRangeMin, "-15.0", "-3", -3.0},
      {kParamRangeMax, "7.0", "22,5", 22.5},
  };
  for (const auto& c : cases) {
    TEditControl* field = Find<TEditControl>(c.param);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->DisplayText(), c.shownBefore);
    const kit::IRECT r = field->GetRECT();
    // A double click: the first press opens the entry, the second lands in it.
    g.Click(r.MW(), r.MH());
    g.DoubleClick(r.MW(), r.MH());
    ASSERT_TRUE(g.TextEntryIsShown());
    const kit::ITextEntryControl& entry = *g.GetTextEntryControl();
    EXPECT_EQ(entry.GetSelectionStart(), 0) << c.typed;
    EXPECT_EQ(entry.GetSelectionEnd(), static_cast<int>(std::strlen(c.shownBefore))) << c.typed;
    g.TypeText(c.typed);
    g.KeyDown(kit::IKeyPress("", kit::kVK_RETURN));
    EXPECT_NEAR(Value(c.param), c.value, 1e-9) << c.typed;
  }
}

TEST_F(Fields, EscapeAndAClosedMenuChangeNothing) {
  kit::IGraphicsHeadless& g = Open();
  Forget();
  TypeInto(kParamRangeMax, "33", kit::kVK_ESCAPE);
  EXPECT_FALSE(g.TextEntryIsShown());
  EXPECT_DOUBLE_EQ(Value(kParamRangeMax), 15.0);

  const kit::IRECT r = Find<TEditControl>(kParamFftSize)->GetRECT();
  g.Click(r.MW(), r.MH());
  ASSERT_TRUE(g.PopupMenuIsShown());
  g.Click(5.f, 440.f); // outside the menu's panel
  EXPECT_FALSE(g.PopupMenuIsShown());
  g.Click(r.MW(), r.MH());
  ASSERT_TRUE(g.PopupMenuIsShown());
  g.KeyDown(kit::IKeyPress("", kit::kVK_ESCAPE));
  EXPECT_FALSE(g.PopupMenuIsShown());

  EXPECT_DOUBLE_EQ(Value(kParamFftSize), 4.0);
  EXPECT_TRUE(plug.hooks.empty());
  for (const std::string& call : host.Take())
    EXPECT_EQ(call.rfind("perform", 0), std::string::npos) << call;
}

TEST_F(Fields, FftSizeMenuListsTheSizesAndSetsThePick) {
  kit::IGraphicsHeadless& g = Open();
  const kit::IRECT r = Find<TEditControl>(kParamFftSize)->GetRECT();
  g.Click(r.MW(), r.MH());
  kit::IPopupMenuControl* menuControl = g.GetPopupMenuControl();
  ASSERT_TRUE(g.PopupMenuIsShown());
  kit::IPopupMenu* menu = menuControl->GetMenu();
  ASSERT_NE(menu, nullptr);
  const char* names[] = {"512", "1024", "2048", "4096", "8192"};
  ASSERT_EQ(menu->NItems(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(menu->GetItemText(i), names[i]);
    EXPECT_EQ(menu->IsItemChecked(i), i == 4) << i;
  }
  Forget();
  const kit::IRECT item = menuControl->GetItemRECT(2);
  g.Click(item.MW(), item.MH());
  EXPECT_FALSE(g.PopupMenuIsShown());
  EXPECT_DOUBLE_EQ(Value(kParamFftSize), 2.0);
  EXPECT_EQ(Find<TEditControl>(kParamFftSize)->DisplayText(), "2048");
  EXPECT_EQ(plug.hooks, std::vector<int>{kParamFftSize});
  char perform[64];
  std::snprintf(perform, sizeof(perform), "perform 2 %.4f", Normalized(kParamFftSize, 2.0));
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"begin 2", perform, "end 2"}));
}

TEST_F(Fields, ARefusedRangeShowsTheRevertedValueAtTheNextIdleTick) {
  kit::IGraphicsHeadless& g = Open();
  TypeInto(kParamRangeMin, "0");
  ASSERT_DOUBLE_EQ(Value(kParamRangeMin), 0.0);
  g.messageBoxAnswers.push_back(kit::kOK);
  TypeInto(kParamRangeMax, "0");
  ASSERT_EQ(g.messageBoxes.size(), 1u);
  EXPECT_EQ(g.messageBoxes[0].text, "Can't set to zero Max value if Min value is zero!");
  EXPECT_DOUBLE_EQ(Value(kParamRangeMax), 15.0);
  // The field shows the value put back (at the latest after the next idle tick).
  g.AdvanceTime(20);
  EXPECT_EQ(Find<TEditControl>(kParamRangeMax)->DisplayText(), "15.0");
  EXPECT_DOUBLE_EQ(Value(kParamRangeMax), 15.0);
}

TEST_F(Fields, RightPressAsksTheHostAndOpensNothing) {
  kit::IGraphicsHeadless& g = Open();
  Forget();
  for (int param : {kParamRangeMax, kParamFftSize, kParamDryWet}) {
    const kit::IControl* c = param == kParamDryWet ? static_cast<kit::IControl*>(Find<TKnobControl>())
                                                   : Find<TEditControl>(param);
    ASSERT_NE(c, nullptr);
    g.Click(c->GetRECT().MW(), c->GetRECT().MH(), kit::IMouseMod(false, true));
    EXPECT_FALSE(g.TextEntryIsShown());
    EXPECT_FALSE(g.PopupMenuIsShown());
    char call[64];
    std::snprintf(call, sizeof(call), "context menu %d at %.0f,%.0f", param, c->GetRECT().MW(), c->GetRECT().MH());
    EXPECT_EQ(host.Take(), std::vector<std::string>{call});
  }
  EXPECT_TRUE(plug.hooks.empty());
}

// --- Knob ------------------------------------------------------------------------------

class Knob : public EditorFixture {
protected:
  TKnobControl& OpenKnob() {
    Open();
    knob = Find<TKnobControl>(kParamDryWet);
    if (!knob)
      throw std::runtime_error("no knob");
    return *knob;
  }
  void SetDryWet(double percent) {
    plug.SetParameterValue(kParamDryWet, Normalized(kParamDryWet, percent));
    knob->SetValue(Normalized(kParamDryWet, percent));
    Forget();
  }
  // Drags from the knob's centre by dy pixels in steps of 4. The pointer
  // stays where it was hidden, so every move starts from there.
  void Drag(float dy, const kit::IMouseMod& keys = kit::IMouseMod()) {
    const float x = knob->GetRECT().MW(), y = knob->GetRECT().MH();
    const float step = dy > 0 ? 4.f : -4.f;
    ui->MouseDown(x, y);
    for (float moved = 0.f; std::fabs(moved) < std::fabs(dy); moved += step)
      ui->MouseMove(x, y + step, keys);
    ui->MouseUp(x, y);
  }
  // Whether the knob, drawn alone onto a cleared frame, shows frame f of its
  // bitmap (frame 1 at the top, 56 pixels each).
  bool DrawsFrame(int f) {
    kit::IGraphicsHeadless& g = *ui;
    const kit::IBitmap& bitmap = knob->GetBitmap();
    g.GetControl(0)->Hide(true);
    g.Draw({knob->GetRECT()});
    g.GetControl(0)->Hide(false);
    const kit::APIBitmap& frame = g.GetFrame();
    const kit::APIBitmap* image = bitmap.GetAPIBitmap();
    if (!image)
      return false;
    for (int y = 0; y < 56; ++y)
      if (std::memcmp(frame.At(623, 381 + y), image->At(0, (f - 1) * 56 + y), 56 * 4) != 0)
        return false;
    return true;
  }
  TKnobControl* knob = nullptr;
};

TEST_F(Knob, SettingsOfTheLayout) {
  TKnobControl& k = OpenKnob();
  EXPECT_EQ(k.GetRECT(), kit::IRECT(623, 381, 679, 437));
  EXPECT_EQ(k.GetDirection(), kit::EDirection::Vertical);
  EXPECT_DOUBLE_EQ(k.GetGearing(), 4.0);
  EXPECT_EQ(k.GetBitmap().N(), 101);
  EXPECT_FALSE(k.GetMouseDblAsSingleClick());
  EXPECT_DOUBLE_EQ(k.GetValue(), 1.0); // 100 % from the editor's opening
}

TEST_F(Knob, DragCoversTheRangeIn224PixelsOr2240WithShiftOrCtrl) {
  OpenKnob();
  const struct {
    double from;
    float dy;
    kit::IMouseMod keys;
    double to;
  } cases[] = {
      {0.0, -224.f, {}, 100.0},
      {0.0, -112.f, {}, 50.0},
      {0.0, -224.f, {false, false, true}, 10.0},  // Shift
      {0.0, -224.f, {false, false, false, true}, 10.0}, // Ctrl
      {100.0, 224.f, {}, 0.0},
      {50.0, -400.f, {}, 100.0}, // held to the range
  };
  for (const auto& c : cases) {
    SetDryWet(c.from);
    Drag(c.dy, c.keys);
    EXPECT_NEAR(Value(kParamDryWet), c.to, 1e-9) << c.from << " " << c.dy;
    // One gesture: begin at the press, values, end at the release.
    const std::vector<std::string> calls = host.Take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "begin 7");
    EXPECT_EQ(calls.back(), "end 7");
    EXPECT_EQ(plug.hooks.size(), calls.size() - 2);
    for (std::size_t i = 1; i + 1 < calls.size(); ++i)
      EXPECT_EQ(calls[i].rfind("perform 7 ", 0), 0u) << calls[i];
  }
}

TEST_F(Knob, WheelNotchesOfOnePercentOrATenthWithCtrl) {
  OpenKnob();
  kit::IGraphicsHeadless& g = *ui;
  const float x = knob->GetRECT().MW(), y = knob->GetRECT().MH();
  const struct {
    double from;
    float notches;
    kit::IMouseMod keys;
    double to;
  } cases[] = {
      {50.0, 1.f, {}, 51.0},
      {50.0, -3.f, {}, 47.0},
      {50.0, 1.f, {false, false, false, true}, 50.1},
      {50.0, 1.f, {false, false, true}, 50.1},
      {99.5, 1.f, {}, 100.0},
      {0.5, -2.f, {}, 0.0},
  };
  for (const auto& c : cases) {
    SetDryWet(c.from);
    g.Wheel(x, y, c.notches, c.keys);
    EXPECT_NEAR(Value(kParamDryWet), c.to, 1e-9) << c.from << " " << c.notches;
    EXPECT_EQ(plug.hooks, std::vector<int>{kParamDryWet});
    const std::vector<std::string> calls = host.Take();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "begin 7");
    EXPECT_EQ(calls.back(), "end 7");
  }
}

TEST_F(Knob, DoubleClickSetsTheDefault) {
  OpenKnob();
  kit::IGraphicsHeadless& g = *ui;
  SetDryWet(25.0);
  g.Click(knob->GetRECT().MW(), knob->GetRECT().MH());
  g.DoubleClick(knob->GetRECT().MW(), knob->GetRECT().MH());
  EXPECT_DOUBLE_EQ(Value(kParamDryWet), 100.0);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0);
}

TEST_F(Knob, HostValuesWaitForTheRelease) {
  OpenKnob();
  kit::IGraphicsHeadless& g = *ui;
  const float x = knob->GetRECT().MW(), y = knob->GetRECT().MH();
  g.MouseDown(x, y);
  plug.SetParameterFromHost(kParamDryWet, 0.3);
  g.AdvanceTime(40);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0);
  g.MouseUp(x, y);
  plug.SetParameterFromHost(kParamDryWet, 0.4);
  g.AdvanceTime(40);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.4);
}

// A host value that reaches the held knob, straight on the UI thread or from
// the audio thread through the idle timer, is not shown during the drag; at
// the release the knob shows the parameter's value. The host hears only the
// drag's own gesture.
TEST_F(Knob, ReleaseShowsTheValueTheHostSetDuringTheDrag) {
  OpenKnob();
  kit::IGraphicsHeadless& g = *ui;
  const float x = knob->GetRECT().MW(), y = knob->GetRECT().MH();
  struct Case {
    const char* how;
    bool fromAudioThread;
    double host;      // the host's value during the drag (normalised), < 0 for none
    int movesAfter;   // drag steps after the host's value
    double shown;     // the knob's value after the release
  };
  // From 50 %, four steps of 4 pixels up give 50 + 100 * 16 / 224 = 57.14 %,
  // each further step 1.79 % more.
  const double dragged = 0.5 + 16.0 / 224.0;
  const Case cases[] = {
      {"UI thread", false, 0.3, 0, 0.3},
      {"audio thread, idle timer", true, 0.25, 0, 0.25},
      {"UI thread, the value the knob had before the press", false, 0.5, 0, 0.5},
      // The drag goes on after the host's value: the knob's own value stands.
      {"audio thread, dragged on", true, 0.9, 1, dragged + 4.0 / 224.0},
      // No host value: the drag's value stays.
      {"none", false, -1.0, 0, dragged},
  };
  for (const Case& c : cases) {
    SetDryWet(50.0);
    g.MouseDown(x, y);
    for (int i = 0; i < 4; ++i)
      g.MouseMove(x, y - 4.f);
    if (c.host >= 0.0) {
      if (c.fromAudioThread) {
        kit::AudioThreadScope audio;
        plug.SetParameterFromHost(kParamDryWet, c.host);
      } else {
        plug.SetParameterFromHost(kParamDryWet, c.host);
      }
      g.AdvanceTime(40); // the idle tick hands a queued value to the held knob
      EXPECT_NEAR(knob->GetValue(), dragged, 1e-9) << c.how;
    }
    for (int i = 0; i < c.movesAfter; ++i)
      g.MouseMove(x, y - 4.f);
    g.MouseUp(x, y);
    g.AdvanceTime(100);
    EXPECT_NEAR(knob->GetValue(), c.shown, 1e-9) << c.how;
    EXPECT_NEAR(plug.GetParam(kParamDryWet)->GetNormalized(), c.shown, 1e-9) << c.how;
    EXPECT_TRUE(DrawsFrame(1 + static_cast<int>(100.0 * c.shown + 0.5))) << c.how;
    // Begin at the press, one value per drag step, end at the release: the
    // knob sent nothing back when it showed the host's value.
    std::vector<std::string> expected = {"begin 7"};
    for (int i = 0; i < 4 + c.movesAfter; ++i)
      expected.push_back("perform 7");
    expected.push_back("end 7");
    std::vector<std::string> calls = host.Take();
    for (std::string& call : calls)
      if (call.rfind("perform 7 ", 0) == 0)
        call = "perform 7";  // the values themselves are the drag's
    EXPECT_EQ(calls, expected) << c.how;
    EXPECT_EQ(plug.hooks.size(), static_cast<std::size_t>(4 + c.movesAfter + (c.host >= 0.0 ? 1 : 0))) << c.how;
  }
}

TEST_F(Knob, PointerHiddenWhileHeldAndBackWhereItWas) {
  OpenKnob();
  kit::IGraphicsHeadless& g = *ui;
  const float x = knob->GetRECT().MW(), y = knob->GetRECT().MH();
  g.MouseDown(x, y);
  EXPECT_TRUE(g.CursorHidden());
  g.MouseMove(x, y - 30.f);
  g.MouseMove(x + 10.f, y - 60.f);
  g.MouseUp(x + 10.f, y - 60.f);
  EXPECT_FALSE(g.CursorHidden());
  EXPECT_FLOAT_EQ(g.PointerX(), x);
  EXPECT_FLOAT_EQ(g.PointerY(), y);
}

// Whatever ends a drag before the knob's own release shows the pointer again
// where it was hidden and ends the drag's edit, once.
TEST_F(Knob, PointerComesBackWhenTheDragEndsWithoutItsRelease) {
  OpenKnob();
  kit::IGraphicsHeadless& g = *ui;
  const float x = knob->GetRECT().MW(), y = knob->GetRECT().MH();
  const struct {
    const char* how;
    void (*end)(kit::IGraphicsHeadless& g, float x, float y);
  } cases[] = {
      // The host's context menu of the knob's parameter takes the mouse.
      {"right press during the drag", [](kit::IGraphicsHeadless& gfx, float px, float py) {
         gfx.MouseDown(px, py, kit::IMouseMod(true, true));
       }},
      // Another window took the capture, or the system cancelled the mode.
      {"capture lost", [](kit::IGraphicsHeadless& gfx, float, float) { gfx.CancelMouseCapture(); }},
  };
  for (const auto& c : cases) {
    Forget();
    g.MouseDown(x, y);
    g.MouseMove(x, y - 20.f);
    g.MouseMove(x + 7.f, y - 40.f);
    ASSERT_TRUE(g.CursorHidden()) << c.how;
    c.end(g, x, y);
    EXPECT_FALSE(g.CursorHidden()) << c.how;
    EXPECT_FLOAT_EQ(g.PointerX(), x) << c.how;
    EXPECT_FLOAT_EQ(g.PointerY(), y) << c.how;
    g.MouseUp(x, y);
    const std::vector<std::string> calls = host.Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin 7"), 1) << c.how;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end 7"), 1) << c.how;
    EXPECT_FALSE(g.CursorHidden()) << c.how;
  }

  // Closing the editor in the middle of a drag ends its edit too.
  Forget();
  g.MouseDown(x, y);
  g.MouseMove(x, y - 20.f);
  plug.CloseWindow();
  ui = nullptr;
  const std::vector<std::string> calls = host.Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "end 7"), 1);
}

TEST_F(Knob, FrameFollowsTheValue) {
  // Frame f = min(101, 1 + int(100 v + 0.5)) of the 101 frames, 56 pixels each:
  // drawn over a transparent background, the knob's pixels are the frame's.
  OpenKnob();
  const struct {
    double value;
    int frame;
  } cases[] = {{0.0, 1}, {0.004, 1}, {0.005, 2}, {0.5, 51}, {0.994, 100}, {0.995, 101}, {1.0, 101}};
  for (const auto& c : cases) {
    knob->SetValue(c.value);
    EXPECT_TRUE(DrawsFrame(c.frame)) << c.value;
  }
}

} // namespace
