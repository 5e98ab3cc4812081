// The animated switches: the slide on its 20 ms timer, presses, values from
// the plug-in side, and the Bypass switch.

#include "editor/TSwitchControl.h"
#include "editor_fixture.h"

namespace {

using editortest::EditorFixture;

class Switches : public EditorFixture {
protected:
  kit::IGraphicsHeadless& OpenAtRest() {
    kit::IGraphicsHeadless& g = Open();
    g.AdvanceTime(300); // the switches whose parameter is on have slid there
    Forget();
    return g;
  }
  TSwitchControl* Bypass() { return Find<TSwitchControl>(kit::kNoParameter); }
  void Press(kit::IControl* c, const kit::IMouseMod& mod = kit::IMouseMod(true)) {
    ui->Click(c->GetRECT().MW(), c->GetRECT().MH(), mod);
  }
  // Frames seen after each of n ticks, and whether a timer still runs.
  std::vector<std::pair<int, bool>> Ticks(TSwitchControl& s, int n) {
    std::vector<std::pair<int, bool>> seen;
    for (int i = 0; i < n; ++i) {
      kit::ManualTimer::AdvanceAll(TSwitchControl::kAnimationIntervalMs);
      seen.emplace_back(s.frame, s.animationTimer != nullptr);
    }
    return seen;
  }
};

TEST_F(Switches, LayoutPlacesFourSwitchesAtRest) {
  Open();
  const struct {
    int param;
    kit::IRECT rect;
  } cases[] = {{kParamLogLevel, {538, 358, 570, 378}},
               {kParamSplineCurves, {538, 378, 570, 398}},
               {kParamLimiter, {538, 398, 570, 418}},
               {kit::kNoParameter, {538, 418, 570, 438}}};
  for (const auto& c : cases) {
    TSwitchControl* s = Find<TSwitchControl>(c.param);
    ASSERT_NE(s, nullptr) << c.param;
    EXPECT_EQ(s->GetRECT(), c.rect);
    EXPECT_TRUE(s->GetMouseDblAsSingleClick());
    EXPECT_TRUE(s->IsDirty());
  }
  // "Logarithmic Level" and "Limiter" start on: they slide from the opening.
  EXPECT_NE(Find<TSwitchControl>(kParamLogLevel)->animationTimer, nullptr);
  EXPECT_EQ(Find<TSwitchControl>(kParamSplineCurves)->animationTimer, nullptr);
  EXPECT_EQ(Bypass()->animationTimer, nullptr);
  EXPECT_EQ(Bypass()->frame, 1);
}

TEST_F(Switches, SlideShowsOneFramePerTickAndStopsItsTimer) {
  OpenAtRest();
  TSwitchControl& s = *Find<TSwitchControl>(kParamSplineCurves);
  ASSERT_EQ(s.frame, 1);
  const int timersAtRest = kit::ManualTimer::NumLive();
  Press(&s);
  EXPECT_DOUBLE_EQ(Value(kParamSplineCurves), 1.0);
  EXPECT_EQ(kit::ManualTimer::NumLive(), timersAtRest + 1);
  std::vector<std::pair<int, bool>> expected;
  for (int f = 2; f <= 14; ++f)
    expected.emplace_back(f, true); // ticks 1..13
  expected.emplace_back(14, false); // tick 14 stops it
  EXPECT_EQ(Ticks(s, 14), expected);
  EXPECT_EQ(kit::ManualTimer::NumLive(), timersAtRest);

  // And back: frames 13..1, the timer gone at the 14th tick.
  Press(&s);
  EXPECT_DOUBLE_EQ(Value(kParamSplineCurves), 0.0);
  expected.clear();
  for (int f = 13; f >= 1; --f)
    expected.emplace_back(f, true);
  expected.emplace_back(1, false);
  EXPECT_EQ(Ticks(s, 14), expected);
}

TEST_F(Switches, SecondPressWithin100msTurnsTheSlideAroundOnOneTimer) {
  OpenAtRest();
  TSwitchControl& s = *Find<TSwitchControl>(kParamLimiter);
  ASSERT_EQ(s.frame, 14);
  Press(&s);
  Ticks(s, 4); // 80 ms: frames 13, 12, 11, 10
  EXPECT_EQ(s.frame, 10);
  const kit::Timer* timer = s.animationTimer.get();
  Press(&s);
  EXPECT_EQ(s.animationTimer.get(), timer);
  EXPECT_EQ(Ticks(s, 2), (std::vector<std::pair<int, bool>>{{11, true}, {12, true}}));
  EXPECT_EQ(s.animationTimer.get(), timer);
  EXPECT_DOUBLE_EQ(Value(kParamLimiter), 1.0);
}

TEST_F(Switches, DoubleClickTogglesTwice) {
  kit::IGraphicsHeadless& g = OpenAtRest();
  TSwitchControl& s = *Find<TSwitchControl>(kParamSplineCurves);
  g.Click(s.GetRECT().MW(), s.GetRECT().MH());
  g.DoubleClick(s.GetRECT().MW(), s.GetRECT().MH());
  EXPECT_DOUBLE_EQ(Value(kParamSplineCurves), 0.0);
  EXPECT_EQ(plug.hooks, (std::vector<int>{kParamSplineCurves, kParamSplineCurves}));
}

TEST_F(Switches, PressIsOneGestureWithOneValue) {
  OpenAtRest();
  Press(Find<TSwitchControl>(kParamLogLevel));
  char perform[32];
  std::snprintf(perform, sizeof(perform), "perform %d %.4f", kParamLogLevel, 0.0);
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"begin 4", perform, "end 4"}));
  EXPECT_EQ(plug.hooks, std::vector<int>{kParamLogLevel});
  EXPECT_FALSE(plug.logLevel.load());
}

TEST_F(Switches, HostValueSlidesTheSwitchButNotWhileItIsHeld) {
  kit::IGraphicsHeadless& g = OpenAtRest();
  TSwitchControl& s = *Find<TSwitchControl>(kParamSplineCurves);
  plug.SetParameterFromHost(kParamSplineCurves, 1.0);
  g.AdvanceTime(20); // idle tick delivers it
  EXPECT_DOUBLE_EQ(s.GetValue(), 1.0);
  EXPECT_NE(s.animationTimer, nullptr);
  g.AdvanceTime(300);
  EXPECT_EQ(s.frame, 14);
  Forget();

  g.MouseDown(s.GetRECT().MW(), s.GetRECT().MH()); // toggles off, held
  plug.SetParameterFromHost(kParamSplineCurves, 1.0);
  g.AdvanceTime(20);
  EXPECT_DOUBLE_EQ(s.GetValue(), 0.0);
  g.MouseUp(s.GetRECT().MW(), s.GetRECT().MH());
  // Nothing from the host side goes back to the host.
  for (const std::string& call : host.Take())
    EXPECT_NE(call, "perform 5 1.0000");
}

TEST_F(Switches, ReleaseShowsTheValueTheHostSetDuringTheHold) {
  kit::IGraphicsHeadless& g = OpenAtRest();
  // "Limiter" starts on, "Spline Curves" off; the host sets each back to
  // where it was before the press (the press's value is overruled) or leaves it.
  struct Case {
    int param;
    bool hostChanges;  // the host sets the value the switch had before the press
    double shown;      // the switch's value after the release
    int frame;         // where its slide ends
  };
  const Case cases[] = {
      {kParamLimiter, true, 1.0, 14},
      {kParamSplineCurves, true, 0.0, 1},
      {kParamLimiter, false, 0.0, 1},
  };
  for (const Case& c : cases) {
    TSwitchControl& s = *Find<TSwitchControl>(c.param);
    const double before = s.GetValue();
    g.MouseDown(s.GetRECT().MW(), s.GetRECT().MH());
    g.AdvanceTime(40);
    if (c.hostChanges) {
      plug.SetParameterFromHost(c.param, before);
      g.AdvanceTime(40);  // the idle tick hands it to the held switch, which ignores it
      EXPECT_NE(s.GetValue(), before) << c.param;
    }
    Forget();
    g.MouseUp(s.GetRECT().MW(), s.GetRECT().MH());
    EXPECT_DOUBLE_EQ(s.GetValue(), c.shown) << c.param;
    EXPECT_DOUBLE_EQ(plug.GetParam(c.param)->GetNormalized(), c.shown) << c.param;
    g.AdvanceTime(400);
    EXPECT_EQ(s.frame, c.frame) << c.param;
    EXPECT_EQ(s.animationTimer, nullptr) << c.param;
    // Showing the host's value sends nothing back: only the gesture's end.
    EXPECT_EQ(host.Take(), std::vector<std::string>{"end " + std::to_string(c.param)}) << c.param;
    EXPECT_TRUE(plug.hooks.empty()) << c.param;
  }
}

TEST_F(Switches, BypassSwitchRunsTheActionForEitherButton) {
  OpenAtRest();
  TSwitchControl& bypass = *Bypass();
  const struct {
    kit::IMouseMod mod;
    bool bypassed;
  } presses[] = {{kit::IMouseMod(true), true}, {kit::IMouseMod(true), false}, {kit::IMouseMod(false, true), true},
                 {kit::IMouseMod(false, true), false}};
  for (const auto& p : presses) {
    Press(&bypass, p.mod);
    EXPECT_EQ(plug.GetBypassed(), p.bypassed);
  }
  EXPECT_TRUE(host.Take().empty()); // no parameter, nothing told to the host
  EXPECT_TRUE(plug.hooks.empty());
}

TEST_F(Switches, RightPressOnABoundSwitchGoesToTheHost) {
  OpenAtRest();
  TSwitchControl& s = *Find<TSwitchControl>(kParamLimiter);
  Press(&s, kit::IMouseMod(false, true));
  EXPECT_DOUBLE_EQ(Value(kParamLimiter), 1.0);
  EXPECT_EQ(s.animationTimer, nullptr);
  EXPECT_EQ(host.Take(), std::vector<std::string>{"context menu 6 at 554,408"});
}

TEST_F(Switches, ReopenedEditorShowsBypassOffWhileStillBypassed) {
  OpenAtRest();
  Press(Bypass());
  plug.CloseWindow();
  Open();
  EXPECT_DOUBLE_EQ(Bypass()->GetValue(), 0.0);
  EXPECT_EQ(Bypass()->frame, 1);
  EXPECT_TRUE(plug.GetBypassed());
}

TEST_F(Switches, ClosingDuringASlideStopsTheTimer) {
  OpenAtRest();
  const int before = kit::ManualTimer::NumLive();
  Press(Find<TSwitchControl>(kParamSplineCurves));
  Press(Find<TSwitchControl>(kParamLimiter));
  EXPECT_EQ(kit::ManualTimer::NumLive(), before + 2);
  plug.CloseWindow();
  kit::ManualTimer::AdvanceAll(100);
  EXPECT_EQ(kit::ManualTimer::NumLive(), before); // the switches' timers went with them
}

} // namespace
