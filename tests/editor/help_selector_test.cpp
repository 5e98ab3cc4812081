// The help button with its menu, and the curve-slot selector.

#include "editor/MakerLinks.h"
#include "editor/THelpButtonControl.h"
#include "editor/TPresetSelectorControl.h"
#include "editor_fixture.h"
#include "engine/EQCurve.h"
#include "kit/core/IPlugThreads.h"
#include "kit/graphics/IPopupMenuControl.h"

#include <cstring>
#include <thread>

namespace {

using editortest::EditorFixture;

// --- Help button -------------------------------------------------------------------------

class HelpButton : public EditorFixture {
protected:
  // Opens the editor, finds the help button and keeps it in `button` so a test can still check its
  // state after menu choices; it throws rather than returning null, so callers may dereference the
  // result.
  THelpButtonControl& OpenButton() {
    Open();
    button = Find<THelpButtonControl>();
    if (!button)
      throw std::runtime_error("no help button");
    return *button;
  }
  // Opens the menu with a left press and picks the item at index.
  void Choose(int index) {
    // (682, 16) lies inside the button's rectangle (671, 6, 693, 27), so this press and release
    // open the button's menu.
    ui->MouseDown(682.f, 16.f);
    ui->MouseUp(682.f, 16.f);
    // A failed ASSERT here only leaves Choose; the calling test carries on, and its later checks
    // report what went wrong.
    ASSERT_TRUE(ui->PopupMenuIsShown());
    const kit::IRECT r = ui->GetPopupMenuControl()->GetItemRECT(index);
    // The click lands on the middle of the item's rectangle, so it hits that item and no
    // neighbour.
    ui->Click(r.MW(), r.MH());
  }
  // Null until OpenButton runs.
  THelpButtonControl* button = nullptr;
};

TEST_F(HelpButton, MenuItemsInOrder) {
  THelpButtonControl& b = OpenButton();
  EXPECT_EQ(b.GetRECT(), kit::IRECT(671, 6, 693, 27));
  // The expected menu: the separator is the entry with empty text, flags 8 and tag -1, and the
  // three real items carry tags 0, 1 and 2.
  const struct {
    const char* text;
    int flags, tag;
  } items[] = {{"Help Manual...", 0, 0}, {"Orvane Web Site...", 0, 1}, {"", 8, -1}, {"About...", 0, 2}};
  // The count is asserted first so that GetItem(i) exists for each index the loop reads.
  ASSERT_EQ(b.menu.NItems(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(b.menu.GetItem(i)->GetText(), items[i].text);
    EXPECT_EQ(b.menu.GetItem(i)->GetFlags(), items[i].flags);
    EXPECT_EQ(b.menu.GetItem(i)->GetTag(), items[i].tag);
  }
}

TEST_F(HelpButton, LeftPressShowsThePressedLookAndTheMenuBelowTheButton) {
  kit::IGraphicsHeadless& g = Open();
  THelpButtonControl& b = *Find<THelpButtonControl>();
  g.MouseDown(682.f, 16.f);
  EXPECT_TRUE(b.pressed);
  ASSERT_TRUE(g.PopupMenuIsShown());
  // The menu shown is the button's own menu object, so the check compares addresses.
  EXPECT_EQ(g.GetPopupMenuControl()->GetMenu(), &b.menu);
  // The panel hangs from the button's bottom-left corner (671, 27), kept inside the editor.
  const kit::IRECT first = g.GetPopupMenuControl()->GetItemRECT(0);
  // 27 is the button's bottom edge and 700 the editor's width.
  EXPECT_GE(first.T, 27.f);
  EXPECT_LE(first.R, 700.f);
  g.MouseUp(682.f, 16.f);
  EXPECT_FALSE(b.pressed);
  // A click far from the menu dismisses it, and the button stays unpressed.
  g.Click(10.f, 440.f); // dismissed
  EXPECT_FALSE(g.PopupMenuIsShown());
  EXPECT_FALSE(b.pressed);
}

TEST_F(HelpButton, RightPressDoesNothing) {
  kit::IGraphicsHeadless& g = Open();
  THelpButtonControl& b = *Find<THelpButtonControl>();
  // The mouse modifier with its second flag set is the right press this test is named for.
  g.MouseDown(682.f, 16.f, kit::IMouseMod(false, true));
  EXPECT_FALSE(b.pressed);
  EXPECT_FALSE(g.PopupMenuIsShown());
  g.MouseUp(682.f, 16.f, kit::IMouseMod(false, true));
}

// Each real item acts through its tag: tag 0 calls the plug-in's help-manual hook, tag 1 opens
// kMakerWebSiteURL and tag 2 shows the about box.
TEST_F(HelpButton, ChoicesGoByTag) {
  OpenButton();
  Choose(0);
  EXPECT_EQ(plug.helpManualCalls, 1);
  Choose(1);
  EXPECT_EQ(ui->openedURLs, std::vector<std::string>{kMakerWebSiteURL});
  Choose(2); // the separator cannot be chosen: the menu stays open
  // The separator left the menu open, so Escape closes it; otherwise the next Choose would press
  // into an open menu instead of on the button.
  ui->KeyDown(kit::IKeyPress("", kit::kVK_ESCAPE));
  Choose(3);
  EXPECT_EQ(plug.aboutBoxCalls, 1);
  // The counts are unchanged after the later choices: each choice acted once and the separator did
  // nothing.
  EXPECT_EQ(plug.helpManualCalls, 1);
  EXPECT_EQ(ui->openedURLs.size(), 1u);
  EXPECT_FALSE(button->pressed);
}

// --- Curve-slot selector -------------------------------------------------------------------

class SlotSelector : public EditorFixture {
protected:
  // Forget runs after the opening, so the later Notices calls count only what the test itself
  // causes.
  TPresetSelectorControl& OpenSelector() {
    Open();
    if (!plug.slotSelector)
      throw std::runtime_error("no selector");
    Forget();
    return *plug.slotSelector;
  }
  // The curve is shared with the audio thread (see the MIDI test), so even a read takes the curve
  // lock.
  int CurrentSlot() {
    auto lock = plug.LockCurve();
    return plug.curve->currentSlot;
  }
  // Counts the recorded host calls "perform 8 0.0000", the form the slot-change notice takes; a
  // second call sees 0 for calls already counted, as the later tests rely on.
  int Notices() {
    int n = 0;
    for (const std::string& call : host.Take())
      n += call == "perform 8 0.0000";
    return n;
  }
};

TEST_F(SlotSelector, ButtonsAndHits) {
  kit::IGraphicsHeadless& g = Open();
  TPresetSelectorControl& s = *plug.slotSelector;
  // The selector must be the last control attached.
  EXPECT_EQ(g.GetControlIdx(&s), g.NControls() - 1); // attached last
  EXPECT_EQ(s.GetRECT(), kit::IRECT(260, 6, 413, 27));
  // Buttons are 17 by 18 pixels and start every 19 pixels, leaving a 2-pixel gap; button 7 spans
  // 394..411.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(s.buttons[static_cast<std::size_t>(i)],
              kit::IRECT(261.f + 19.f * static_cast<float>(i), 7.f, 278.f + 19.f * static_cast<float>(i), 25.f));
  const struct {
    float x, y;
    int slot; // -1: no button
  } hits[] = {{261, 7, 0}, {278, 25, 0}, {279, 16, -1}, {280, 16, 1}, {270, 26, -1}, {270, 6.5f, -1},
              {299, 16, 2}, {394, 16, 7}, {411, 25, 7}, {412, 16, -1}};
  for (const auto& h : hits) {
    // Both the shown slot and the curve's slot are reset before each click, so a miss reads as -1
    // and not as the previous hit.
    s.shownSlot = -1;
    {
      auto lock = plug.LockCurve();
      plug.curve->currentSlot = -1;
    }
    g.Click(h.x, h.y);
    EXPECT_EQ(s.shownSlot, h.slot) << h.x << "," << h.y;
    EXPECT_EQ(CurrentSlot(), h.slot) << h.x << "," << h.y;
    EXPECT_FALSE(s.userPress);
  }
}

TEST_F(SlotSelector, LeftClickSelectsAndNotifiesOnceRightClickDeselects) {
  TPresetSelectorControl& s = OpenSelector();
  kit::IGraphicsHeadless& g = *ui;
  // 270 lies in A (261..278) and 308 lies in C (299..316).
  g.Click(270.f, 16.f); // A
  ASSERT_EQ(s.shownSlot, 0);
  EXPECT_EQ(Notices(), 1);
  {
    // A curve stored in slot C.
    auto lock = plug.LockCurve();
    plug.curve->slots[2].Empty();
    plug.curve->slots[2].Add(new TEQNode{-1, 100.f, 6.f});
    plug.curve->slots[2].Add(new TEQNode{-1, 1000.f, -6.f});
  }
  g.Click(308.f, 16.f); // C
  EXPECT_EQ(s.shownSlot, 2);
  EXPECT_EQ(CurrentSlot(), 2);
  // A change of slot gives exactly one notice, and selecting C loads C's two stored nodes into the
  // current curve.
  EXPECT_EQ(Notices(), 1);
  {
    auto lock = plug.LockCurve();
    ASSERT_EQ(plug.curve->nodes.Count(), 2);
  }
  // Clicking the slot that is already lit gives no notice.
  g.Click(308.f, 16.f); // C again: nothing
  EXPECT_EQ(Notices(), 0);

  // A right press clears the selection wherever it lands, even in the gap below the buttons.
  g.Click(279.5f, 26.f, kit::IMouseMod(false, true)); // right, between buttons
  EXPECT_EQ(s.shownSlot, -1);
  EXPECT_EQ(CurrentSlot(), -1);
  EXPECT_EQ(Notices(), 1);
  {
    auto lock = plug.LockCurve();
    // Deselecting leaves the current nodes as they are.
    EXPECT_EQ(plug.curve->nodes.Count(), 2); // the nodes stay
  }
  g.Click(308.f, 16.f, kit::IMouseMod(false, true)); // nothing lit already
  EXPECT_EQ(Notices(), 0);
  // The notice goes to the host without changing any parameter.
  EXPECT_TRUE(plug.hooks.empty()); // the notice sets no parameter
}

TEST_F(SlotSelector, LitButtonIsDrawnFromTheBitmap) {
  TPresetSelectorControl& s = OpenSelector();
  s.Select(3);
  // Hiding control 0, the background, makes the frame cleared beneath the selector.
  ui->GetControl(0)->Hide(true); // on a cleared frame
  ui->DrawAll();
  const kit::APIBitmap* image = s.bitmap.GetAPIBitmap();
  ASSERT_NE(image, nullptr);
  // D's button at x 318..335, y 7..25 shows the bitmap's part at (58, 1).
  for (int y = 0; y < 18; ++y)
    ASSERT_EQ(std::memcmp(ui->GetFrame().At(318, 7 + y), image->At(58, 1 + y), 17 * 4), 0) << y;
}

TEST_F(SlotSelector, OpeningAndPresetsLightTheCurrentSlotSilently) {
  {
    auto lock = plug.LockCurve();
    // Set before opening, so the selector picks up slot 5 while being built, without a notice.
    plug.curve->currentSlot = 5;
  }
  TPresetSelectorControl& s = OpenSelector();
  EXPECT_EQ(s.shownSlot, 5);

  // A preset whose state holds slot 4.
  {
    auto lock = plug.LockCurve();
    plug.curve->currentSlot = 4;
  }
  // The preset stores slot 4; the slot is then moved to 1 so the restore has something to change.
  plug.ModifyCurrentPreset("slot E");
  {
    auto lock = plug.LockCurve();
    plug.curve->currentSlot = 1;
  }
  s.Select(1);
  Forget();
  ASSERT_TRUE(plug.RestorePreset(plug.GetCurrentPresetIdx()));
  EXPECT_EQ(s.shownSlot, 4);
  EXPECT_EQ(CurrentSlot(), 4);
  // A preset restore lights the restored slot without sending a notice.
  EXPECT_EQ(Notices(), 0);

  plug.CloseWindow();
  {
    auto lock = plug.LockCurve();
    plug.curve->currentSlot = -1;
  }
  Open();
  EXPECT_EQ(plug.slotSelector->shownSlot, -1);
}

// A controller message on the audio thread changes the slot, but the selector updates only on the
// UI thread.
TEST(SlotSelectorThreads, MidiSlotChangeReachesTheSelectorOnTheUIThread) {
  editortest::RecordingTarvo plug;
  plug.OpenWindow(nullptr);
  ASSERT_NE(plug.slotSelector, nullptr);
  // Control change 16 on the audio thread: value 50 picks slot D.
  std::thread audio([&] {
    kit::AudioThreadScope scope;
    // 0xB0 is a MIDI control change on channel 1; controller 16 with value 50 is expected to pick
    // slot 3 (D).
    const kit::IMidiMsg msg(0, 0xB0, 16, 50);
    plug.ProcessMidiMsgFromHost(msg);
  });
  audio.join();
  // After the audio thread finishes the selector still shows nothing; OnIdleTimer applies the
  // change.
  EXPECT_EQ(plug.slotSelector->shownSlot, -1); // not yet: the UI thread carries it out
  plug.OnIdleTimer();
  EXPECT_EQ(plug.slotSelector->shownSlot, 3);
  {
    auto lock = plug.LockCurve();
    EXPECT_EQ(plug.curve->currentSlot, 3);
  }
  plug.CloseWindow();
}

} // namespace
