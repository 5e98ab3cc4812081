// The dialog base through the kit's real dispatch on the headless backend:
// the fade frame by frame, the button hit test, presses and releases, and
// which keys and presses reach a dialog given the attach order of the
// editor (stand-ins take the place of the controls above and below).

#include "editor/DialogBox.h"
#include "graphics/GraphicsTestSupport.h"
#include "kit/graphics/IGraphicsHeadless.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records every event the base turns presses, releases and keys into.
class RecordingDialog : public TDialogBox {
public:
  RecordingDialog(const kit::IBitmap& image, std::vector<std::string>& log, std::string name)
      : TDialogBox(image, kit::IBitmap(), kit::IBitmap(), kit::IText()), mLog(log), mName(std::move(name)) {}
  void OnOK() override { mLog.push_back(mName + " ok"); }
  void OnCancel() override { mLog.push_back(mName + " cancel"); }
  void OnButtonDown(int index) override { mLog.push_back(mName + " down " + std::to_string(index)); }
  void OnButtonUp() override { mLog.push_back(mName + " up " + std::to_string(pressedButton)); }

private:
  std::vector<std::string>& mLog;
  std::string mName;
};

// A control that records presses and keys.
class StandIn : public kit::IControl {
public:
  StandIn(const kit::IRECT& r, std::vector<std::string>& log, std::string name)
      : IControl(r), mLog(log), mName(std::move(name)) {}
  void Draw(kit::IGraphics&) override {}
  void OnMouseDown(float, float, const kit::IMouseMod&) override { mLog.push_back(mName + " press"); }
  bool OnKeyDown(float, float, const kit::IKeyPress& key) override {
    mLog.push_back(mName + " key " + std::to_string(key.VK));
    return true;
  }

private:
  std::vector<std::string>& mLog;
  std::string mName;
};

// The editor's order with stand-ins: background, EQ display, the two edit
// dialogs, a field, the preset bar, the help button, the about box, the
// slot selector.
class DialogBoxTest : public ::testing::Test {
protected:
  DialogBoxTest() : g(dlg, 700, 450) {
    const kit::IBitmap veil = g.LoadBitmapFromPixels("veil.png", std::make_unique<kit::APIBitmap>(700, 450, 1.f, 1.f));
    g.AttachBackgroundControl(new StandIn(kit::IRECT(0, 0, 700, 450), log, "background"));
    g.AttachControl(new StandIn(kit::IRECT(10, 40, 601, 348), log, "eq"));
    preset = static_cast<RecordingDialog*>(g.AttachControl(new RecordingDialog(veil, log, "preset")));
    node = static_cast<RecordingDialog*>(g.AttachControl(new RecordingDialog(veil, log, "node")));
    g.AttachControl(new StandIn(kit::IRECT(56, 386, 114, 401), log, "field"));
    g.AttachControl(new StandIn(kit::IRECT(424, 6, 660, 27), log, "presetbar"));
    g.AttachControl(new StandIn(kit::IRECT(671, 6, 693, 27), log, "help"));
    about = static_cast<RecordingDialog*>(g.AttachControl(new RecordingDialog(veil, log, "about")));
    g.AttachControl(new StandIn(kit::IRECT(260, 6, 413, 27), log, "slots"));
    g.OpenWindow(nullptr);
  }

  // Draws frames until the dialog's fade ends (at most 100).
  void FinishFade(TDialogBox& d) {
    for (int i = 0; i < 100 && d.fading; ++i)
      g.RenderFrame();
  }

  void Show(TDialogBox& d) {
    d.Hide(false);
    FinishFade(d);
    log.clear();
  }

  gfxtest::TestDelegate dlg;
  kit::IGraphicsHeadless g;
  std::vector<std::string> log;
  RecordingDialog* preset = nullptr;
  RecordingDialog* node = nullptr;
  RecordingDialog* about = nullptr;
};

TEST_F(DialogBoxTest, StartsHiddenNotDrawnNotHitNotDirty) {
  for (TDialogBox* d : {preset, node, about}) {
    EXPECT_TRUE(d->IsHidden());
    EXPECT_FALSE(d->IsDirty());
    EXPECT_FALSE(d->fading);
    EXPECT_EQ(d->alpha, 0.f);
    EXPECT_EQ(d->pressedButton, -1);
    EXPECT_EQ(d->buttonCount, 4);
    EXPECT_EQ(d->GetRECT(), kit::IRECT(0, 0, 700, 450));
  }
  g.Click(300, 200);
  EXPECT_EQ(log, (std::vector<std::string>{"eq press"}));
}

TEST_F(DialogBoxTest, ButtonHitTest) {
  TDialogBox& d = *node;
  d.buttons[3] = kit::IRECT(); // all zero: never a button
  struct Case {
    float x, y;
    int button;
  };
  const Case cases[] = {
      {336, 186, 0},   {400, 207, 0},   {368, 196, 0}, // edges included
      {335.9f, 190, -1}, {400.1f, 190, -1},
      {336, 216, 1},   {400, 237, 1},   {344, 278, 2}, {269, 253, 2},
      {0, 0, -1},                                      // the empty rectangle holds not even (0, 0)
      {390, 265, -1},                                  // where button 3 was
  };
  for (const Case& c : cases)
    EXPECT_EQ(d.GetButtonAt(c.x, c.y), c.button) << c.x << ", " << c.y;
  // Only the first buttonCount rectangles count; the first match wins.
  d.buttons[1] = d.buttons[0];
  EXPECT_EQ(d.GetButtonAt(368, 196), 0);
  d.buttonCount = 2;
  EXPECT_EQ(d.GetButtonAt(300, 265), -1);
}

// Blend weights drawn in each frame of a fade-in and a fade-out.
TEST_F(DialogBoxTest, FadeTakesTwentyFramesEachWay) {
  TDialogBox& d = *node;
  kit::IControl& background = *g.GetControl(0);
  g.RenderFrame();

  d.Hide(false);
  EXPECT_FALSE(d.IsHidden()); // shown at once
  EXPECT_TRUE(d.IsDirty());
  for (int frame = 0; frame < 20; ++frame) {
    g.RenderFrame();
    const float expected = (0.05f * frame) * (0.05f * frame);
    EXPECT_NEAR(d.GetBlend().mWeight, expected, 1e-5) << "fade-in frame " << frame + 1;
    EXPECT_EQ(d.fading, frame < 19) << frame + 1;
    // The background is asked for one repaint, when the fade ends.
    EXPECT_EQ(background.IsDirty(), frame == 19) << frame + 1;
  }
  EXPECT_FALSE(d.IsHidden());
  EXPECT_EQ(d.alpha, 1.f);
  g.RenderFrame();
  EXPECT_EQ(d.GetBlend().mWeight, 1.f);
  EXPECT_TRUE(d.IsDirty()); // a shown dialog is redrawn at every frame

  d.Hide(true);
  for (int frame = 0; frame < 20; ++frame) {
    g.RenderFrame();
    const float a = 1.f - 0.05f * frame;
    EXPECT_NEAR(d.GetBlend().mWeight, a * a, 1e-5) << "fade-out frame " << frame + 1;
    EXPECT_EQ(d.IsHidden(), frame == 19) << frame + 1;
    EXPECT_EQ(background.IsDirty(), frame == 19) << frame + 1;
  }
  EXPECT_FALSE(d.fading);
  EXPECT_EQ(d.alpha, 0.f);
  EXPECT_FALSE(d.IsDirty());
  g.RenderFrame(); // the repaint of the background
  EXPECT_FALSE(background.IsDirty());
  g.Click(300, 200);
  EXPECT_EQ(log.back(), "eq press"); // hidden: no longer hit
}

TEST_F(DialogBoxTest, NewFadeStartsFromTheEndItLeaves) {
  TDialogBox& d = *node;
  Show(d);
  // Showing a shown dialog blinks it out and fades it in again.
  d.Hide(false);
  EXPECT_EQ(d.alpha, 0.f);
  g.RenderFrame();
  EXPECT_EQ(d.GetBlend().mWeight, 0.f);

  // Hiding during a fade-in jumps to full opacity.
  for (int i = 0; i < 5; ++i)
    g.RenderFrame();
  d.Hide(true);
  EXPECT_TRUE(d.fadingOut);
  EXPECT_EQ(d.alpha, 1.f);
  g.RenderFrame();
  EXPECT_EQ(d.GetBlend().mWeight, 1.f);
  int frames = 1;
  while (d.fading && frames < 100) {
    g.RenderFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  EXPECT_TRUE(d.IsHidden());
}

TEST_F(DialogBoxTest, PressesAndReleases) {
  Show(*node);
  // Outside every button: the button count, and nothing reaches the EQ display below.
  g.MouseDown(100, 100);
  EXPECT_TRUE(node->pressed);
  EXPECT_EQ(node->pressedButton, -1);
  g.MouseUp(100, 100);
  EXPECT_FALSE(node->pressed);
  EXPECT_EQ(log, (std::vector<std::string>{"node down 4", "node up -1"}));
  EXPECT_EQ(node->pressedButton, -1);

  // Pressed on OK, released elsewhere (even over the field above): still OK's release.
  log.clear();
  g.MouseDown(300, 265);
  g.MouseMove(80, 390);
  g.MouseUp(80, 390);
  EXPECT_EQ(log, (std::vector<std::string>{"node down 2", "node up 2"}));

  // A right press reaches the dialog too.
  log.clear();
  g.MouseDown(360, 196, kit::IMouseMod(false, true));
  g.MouseUp(360, 196, kit::IMouseMod(false, true));
  EXPECT_EQ(log, (std::vector<std::string>{"node down 0", "node up 0"}));

  // During the fade-out input is still taken.
  node->Hide(true);
  g.RenderFrame();
  log.clear();
  g.Click(390, 265);
  EXPECT_EQ(log, (std::vector<std::string>{"node down 3", "node up 3"}));
}

// While a dialog is shown, Enter and Esc reach it wherever the pointer is;
// other keys go to the top-most shown control under the pointer.
TEST_F(DialogBoxTest, EnterAndEscReachTheShownDialogWhereverThePointerIs) {
  struct Case {
    const char* shown;
    float x, y;
    int vk;
    const char* expected;
  };
  const Case cases[] = {
      {"node", 300, 200, 13, "node ok"},
      {"node", 300, 200, 27, "node cancel"},
      {"node", 80, 390, 13, "node ok"},          // over a field, which lies above the edit dialogs,
      {"node", 500, 15, 27, "node cancel"},      // the preset bar,
      {"node", 680, 15, 13, "node ok"},          // the help button
      {"node", 300, 15, 13, "node ok"},          // and the slot selector
      {"node", 80, 390, 65, "field key 65"},     // a key the dialog does not use goes to the field
      {"preset", 300, 200, 13, "preset ok"},
      {"preset", 80, 390, 27, "preset cancel"},
      {"preset", 500, 15, 13, "preset ok"},
      {"preset", 300, 15, 65, "slots key 65"},
      {"about", 80, 390, 13, "about ok"},
      {"about", 500, 15, 27, "about cancel"},
      {"about", 680, 15, 27, "about cancel"},
      {"about", 300, 15, 13, "about ok"},        // also over the slot selector, which lies above it
      {"about", 300, 200, 65, ""},               // other keys are not taken
  };
  for (const Case& c : cases) {
    RecordingDialog* d = std::string(c.shown) == "node" ? node : std::string(c.shown) == "preset" ? preset : about;
    Show(*d);
    g.MouseMove(c.x, c.y);
    const bool handled = g.KeyDown(kit::IKeyPress("", c.vk));
    EXPECT_EQ(handled, *c.expected != 0) << c.shown << " " << c.x << "," << c.y;
    const std::string got = log.empty() ? "" : log.back();
    EXPECT_EQ(got, c.expected) << c.shown << " " << c.x << "," << c.y << " key " << c.vk;
    d->Hide(true);
    FinishFade(*d);
  }
  // Hidden dialogs take no keys: they reach the EQ display.
  log.clear();
  g.MouseMove(300, 200);
  g.KeyDown(kit::IKeyPress("", 13));
  EXPECT_EQ(log, (std::vector<std::string>{"eq key 13"}));
}

TEST_F(DialogBoxTest, PressesFollowTheAttachOrder) {
  Show(*node);
  g.Click(80, 390);
  g.Click(300, 15);
  g.Click(300, 200);
  EXPECT_EQ(log, (std::vector<std::string>{"field press", "slots press", "node down 4", "node up -1"}));
  node->Hide(true);
  FinishFade(*node);
  Show(*about);
  g.Click(680, 15);
  g.Click(300, 15);
  EXPECT_EQ(log, (std::vector<std::string>{"about down 4", "about up -1", "slots press"}));
}

} // namespace
