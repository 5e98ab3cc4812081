// The control machinery: attachment, draw and hit order, mouse and key
// routing, values and the editor-to-parameter path, frames.

#include "GraphicsTestSupport.h"

#include "kit/core/Timer.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "kit/graphics/ITextEntryControl.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace gfxtest;

namespace {

// A control that fills its rectangle with its colour and records its hooks.
class ProbeControl : public IControl {
public:
  // The log pointer may be null, in which case Note records nothing; paramIdx left at kNoParameter
  // makes the probe an unbound control.
  ProbeControl(const IRECT& r, const IColor& c, std::vector<std::string>* log, const char* name,
               int paramIdx = kNoParameter)
      : IControl(r, paramIdx), mColor(c), mLog(log), mName(name) {}

  void OnInit() override { Note("init"); }
  void OnResize() override { Note("resize"); }
  void OnRescale() override { Note("rescale"); }
  // A right press is logged as "downR" so the tests can tell which presses reached the control and
  // which went to the host instead.
  void OnMouseDown(float, float, const IMouseMod& mod) override { Note(mod.R ? "downR" : "down"); }
  void OnMouseUp(float, float, const IMouseMod&) override { Note("up"); }
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override { Note("drag"); }
  void OnDoubleClick(float, float, const IMouseMod&) override { Note("dbl"); }
  // The return value tells KeyDown whether the key was taken, so setting handlesKeys flips the
  // result the key test reads from g.KeyDown.
  bool OnKeyDown(float, float, const IKeyPress& key) override {
    Note("key" + std::to_string(key.VK));
    return handlesKeys;
  }
  // Passes on to IControl's own handling after logging, which keeps GetMouseIsOver in step with
  // the pointer for the mouse-over test.
  void OnMouseOver(float x, float y, const IMouseMod& mod) override {
    Note("over");
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override {
    Note("out");
    IControl::OnMouseOut();
  }
  // A null menu is logged as -100 so it stays distinct from any chosen item index.
  void OnMenuChoice(IPopupMenu* pMenu, int valIdx) override {
    Note("menu " + std::to_string(pMenu ? pMenu->GetChosenItemIdx() : -100) + " v" + std::to_string(valIdx));
  }
  void OnTextEntered(const char* str, int valIdx) override { Note(std::string("text '") + str + "' v" + std::to_string(valIdx)); }
  // Counts every draw so the frame test can see which controls a dirty area repainted; the
  // redrawFromDraw flag asks once for a redraw from inside drawing and clears itself so it cannot
  // loop.
  void Draw(IGraphics& g) override {
    ++draws;
    g.FillRect(mColor, mRECT);
    if (redrawFromDraw) {
      redrawFromDraw = false;
      MarkDirty(false);
    }
  }

  void Note(const std::string& what) {
    if (mLog)
      mLog->push_back(mName + ":" + what);
  }

  bool handlesKeys = false;
  bool redrawFromDraw = false;
  int draws = 0;

private:
  IColor mColor;
  std::vector<std::string>* mLog;
  std::string mName;
};

class ControlsTest : public ::testing::Test {
protected:
  // The background is attached last yet ends up at index 0, below a and b; the log is cleared
  // because attaching already logged each control's init, resize and rescale.
  void SetUp() override {
    g.OpenWindow(nullptr);
    // a spans 100..300 and b spans 200..400, so they overlap in the square 200..300; the pixel
    // checks read 10 in channel 0 for bg, 200 in channel 0 for a and 200 in channel 1 for b.
    bg = new ProbeControl(IRECT(0, 0, 700, 450), IColor(255, 10, 10, 10), &log, "bg");
    a = new ProbeControl(IRECT(100, 100, 300, 300), IColor(255, 200, 0, 0), &log, "a");
    b = new ProbeControl(IRECT(200, 200, 400, 400), IColor(255, 0, 200, 0), &log, "b");
    g.AttachControl(a);
    g.AttachControl(b, 22);
    g.AttachBackgroundControl(bg);
    g.EnableMouseOver(true);
    log.clear();
  }

  // Declared before g so it is built first: members are constructed in declaration order and g is
  // given dlg when it is built.
  TestDelegate dlg;
  IGraphicsHeadless g{dlg, 700, 450};
  std::vector<std::string> log;
  ProbeControl* bg = nullptr;
  ProbeControl* a = nullptr;
  ProbeControl* b = nullptr;
};

} // namespace

TEST_F(ControlsTest, AttachingInitialisesAndOrdersTheList) {
  std::vector<std::string> order;
  auto* c = new ProbeControl(IRECT(0, 0, 1, 1), COLOR_WHITE, &order, "c");
  EXPECT_EQ(g.AttachControl(c, 7, "grp"), c);
  EXPECT_EQ(order, (std::vector<std::string>{"c:init", "c:resize", "c:rescale"}));
  EXPECT_EQ(c->GetUI(), &g);
  EXPECT_EQ(c->GetDelegate(), &dlg);
  EXPECT_STREQ(c->GetGroup(), "grp");

  // Four controls: bg, a, b and the newly attached c, in that order.
  ASSERT_EQ(g.NControls(), 4);
  EXPECT_EQ(g.GetControl(0), bg); // the background went to the front
  EXPECT_EQ(g.GetControl(1), a);
  EXPECT_EQ(g.GetControl(3), c);
  EXPECT_EQ(g.GetControlWithTag(22), b);
  EXPECT_EQ(g.GetControlWithTag(5), nullptr);
  EXPECT_EQ(g.GetControlWithTag(kNoTag), nullptr); // untagged controls are not found by "no tag"
}

TEST_F(ControlsTest, LaterControlsAreDrawnAboveAndHitFirst) {
  g.DrawAll();
  EXPECT_EQ(Channel(g, 250, 250, 1), 200); // b above a where they overlap
  EXPECT_EQ(Channel(g, 150, 150, 0), 200);
  EXPECT_EQ(Channel(g, 50, 50, 0), 10);
  EXPECT_EQ(g.GetMouseControl(250, 250), b);
  EXPECT_EQ(g.GetMouseControl(150, 150), a);
  EXPECT_EQ(g.GetMouseControl(50, 50), bg);
  // With the mouse-over flag the lookup skips the background, so a point over only bg finds
  // nothing.
  EXPECT_EQ(g.GetMouseControl(50, 50, true), nullptr); // mouse-over never reaches the background

  b->Hide(true);
  g.DrawDirty();
  EXPECT_EQ(Channel(g, 250, 250, 0), 200); // a shows where the hidden b was
  EXPECT_EQ(Channel(g, 350, 350, 0), 10);  // and the background around it
  EXPECT_EQ(g.GetMouseControl(250, 250), a);
  EXPECT_EQ(g.GetMouseControl(350, 350), bg);
  // Shown again but ignoring the mouse, b no longer takes hits, and a is found where they overlap.
  b->SetIgnoreMouse(true);
  b->Hide(false);
  EXPECT_EQ(g.GetMouseControl(250, 250), a);
}

TEST_F(ControlsTest, PressDragAndReleaseStayWithThePressedControl) {
  // The drag and release land far outside b, yet both still go to b because it holds the press
  // until release.
  g.MouseDown(250, 250);
  g.MouseMove(600, 10);
  g.MouseUp(600, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"b:down", "b:drag", "b:up"}));
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(ControlsTest, DoubleClicksGoToTheHookOrCountAsPresses) {
  g.EnableMouseOver(false);
  // Here a receives the double click through its own hook, while b below is set to treat one as an
  // ordinary press, giving down and up.
  g.DoubleClick(150, 150);
  b->SetMouseDblAsSingleClick(true);
  g.DoubleClick(250, 250);
  // The release of a double click reaches the control that took it.
  EXPECT_EQ(log, (std::vector<std::string>{"a:dbl", "a:up", "b:down", "b:up"}));
}

TEST_F(ControlsTest, KeysGoToTheTopmostShownControlUnderThePointer) {
  g.MouseMove(250, 250);
  log.clear();
  // The logged numbers are the VK codes of Return, Escape and Delete; once b is hidden, the key
  // goes to a, which lies beneath the pointer.
  EXPECT_FALSE(g.KeyDown(IKeyPress("", kVK_RETURN)));
  b->handlesKeys = true;
  EXPECT_TRUE(g.KeyDown(IKeyPress("", kVK_ESCAPE)));
  b->Hide(true);
  g.KeyDown(IKeyPress("", kVK_DELETE));
  EXPECT_EQ(log, (std::vector<std::string>{"b:key13", "b:key27", "a:key46"}));
}

TEST_F(ControlsTest, MouseOverFollowsThePointerAndCanBeSwitchedOff) {
  // A second move inside a logs another over; moving onto the background logs a's out with no over
  // for bg.
  g.MouseMove(150, 150);
  g.MouseMove(160, 150);
  g.MouseMove(250, 250);
  g.MouseMove(50, 50); // only the background here
  g.MouseMove(150, 150);
  g.MouseLeave();
  EXPECT_EQ(log, (std::vector<std::string>{"a:over", "a:over", "a:out", "b:over", "b:out", "a:over", "a:out"}));
  EXPECT_FALSE(a->GetMouseIsOver());
  log.clear();
  g.EnableMouseOver(false);
  g.MouseMove(150, 150);
  EXPECT_TRUE(log.empty());
}

TEST_F(ControlsTest, MarkDirtyWithTheActionFlagSendsValuesAndRunsTheAction) {
  // Bound to parameter 0, the Gain range -10..10 dB.
  auto* knob = new ProbeControl(IRECT(500, 0, 520, 20), COLOR_WHITE, nullptr, "k", 0);
  int actions = 0;
  knob->SetActionFunction([&](IControl*) { ++actions; });
  g.AttachControl(knob);
  // 1.5 lies above the normalised range; MarkDirty(false) keeps it unchanged and sends nothing.
  knob->SetValue(1.5);
  knob->MarkDirty(false);
  EXPECT_TRUE(dlg.log.empty());
  EXPECT_EQ(actions, 0);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.5);
  // With the action flag the value is clamped to 1.0, sent through SendParameterValueFromUI, which
  // also calls the delegate's OnParamChange hook, and the action runs once.
  knob->MarkDirty(true);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"set 0 1.0000"}));
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0); // clamped
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(dlg.hookCalls, (std::vector<int>{0}));

  // An unbound control runs only its action.
  int unboundActions = 0;
  a->SetActionFunction([&](IControl* c) { unboundActions += c == a; });
  a->SetValue(1.0);
  a->MarkDirty(true);
  EXPECT_EQ(unboundActions, 1);
  EXPECT_EQ(dlg.log.size(), 1u);
}

TEST_F(ControlsTest, PressesOnBoundControlsAreEditGesturesAndRightPressesGoToTheHost) {
  auto* bound = new ProbeControl(IRECT(500, 0, 520, 20), COLOR_WHITE, &log, "p", 2);
  g.AttachControl(bound);
  g.EnableMouseOver(false);
  log.clear();
  std::vector<int> hostMenus;
  g.SetHostContextMenuFunc([&](int paramIdx, float, float) { hostMenus.push_back(paramIdx); });
  // The left click on the bound control is wrapped in begin/end gesture calls; the right click on
  // it goes to the host menu function and never reaches the control, while the one on unbound a
  // does.
  g.Click(510, 10);
  g.Click(510, 10, IMouseMod(false, true));
  g.Click(150, 150, IMouseMod(false, true)); // unbound: the control gets it
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"begin 2", "end 2"}));
  EXPECT_EQ(hostMenus, (std::vector<int>{2}));
  EXPECT_EQ(log, (std::vector<std::string>{"p:down", "p:up", "a:downR", "a:up"}));
}

TEST_F(ControlsTest, ValuesFromTheDelegateSkipTheControlHoldingThePress) {
  auto* bound = new ProbeControl(IRECT(500, 0, 520, 20), COLOR_WHITE, nullptr, "p", 0);
  auto* twin = new ProbeControl(IRECT(600, 0, 620, 20), COLOR_WHITE, nullptr, "q", 0);
  g.AttachControl(bound);
  g.AttachControl(twin);
  // With the flag false the value is in real units, so 5 dB on -10..10 gives (5 + 10) / 20 = 0.75;
  // with true the value is already normalised.
  g.SendParameterValueFromDelegate(0, 5.0, false); // real units: 5 dB -> 0.75
  EXPECT_DOUBLE_EQ(bound->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(twin->GetValue(), 0.75);
  g.MouseDown(510, 10);
  // While bound holds the press it keeps 0.75 and only the twin follows; after the release it
  // follows as well.
  g.SendParameterValueFromDelegate(0, 0.25, true);
  EXPECT_DOUBLE_EQ(bound->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(twin->GetValue(), 0.25);
  g.MouseUp(510, 10);
  g.SendParameterValueFromDelegate(0, 0.25, true);
  EXPECT_DOUBLE_EQ(bound->GetValue(), 0.25);
}

TEST_F(ControlsTest, FramesRedrawOnlyDirtyAreas) {
  g.DrawAll();
  std::vector<IRECT> rects;
  EXPECT_FALSE(g.IsDirty(rects));
  a->draws = b->draws = bg->draws = 0;

  a->MarkDirty(false);
  auto drawn = g.DrawDirty();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(a->draws, 1);
  // b overlaps the dirty area of a, and bg lies beneath it, so each is drawn once.
  EXPECT_EQ(b->draws, 1); // b overlaps a's area and is drawn over it
  EXPECT_EQ(bg->draws, 1);
  EXPECT_EQ(Channel(g, 250, 250, 1), 200);

  // A redraw asked for while drawing is kept for the next frame.
  a->redrawFromDraw = true;
  a->MarkDirty(false);
  g.DrawDirty();
  // The redraw requested during the first DrawDirty comes out as one area in the next frame, and
  // the frame after that has none.
  EXPECT_EQ(g.DrawDirty().size(), 1u);
  EXPECT_TRUE(g.DrawDirty().empty());

  // Controls are clipped to their rectangles.
  auto* wild = new ProbeControl(IRECT(0, 420, 10, 430), COLOR_WHITE, nullptr, "w");
  g.AttachControl(wild);
  g.DrawDirty();
  // The white fill shows inside wild's rectangle (y 420..430), while y 435 just below it keeps the
  // background.
  EXPECT_EQ(Channel(g, 5, 425, 0), 255);
  EXPECT_EQ(Channel(g, 5, 435, 0), 10);
}

TEST_F(ControlsTest, TimersRunOnTheHandDrivenClockAndFramesFollowTheWindowTimer) {
  int ticks = 0;
  auto timer = Timer::Create([&](Timer&) { ++ticks; }, 20);
  const int framesBefore = g.FramesDrawn();
  // 100 ms at a 20 ms period gives 5 ticks; at 17 ms per frame, 100 / 17 yields 5 whole frames.
  g.AdvanceTime(100);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(g.FramesDrawn() - framesBefore, 5); // round(1000 / 60) = 17 ms per frame
  // Once the timer has been destroyed, further time no longer calls its function.
  timer.reset();
  g.AdvanceTime(40);
  EXPECT_EQ(ticks, 5);
}
