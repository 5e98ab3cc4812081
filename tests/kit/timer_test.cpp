// The hand-driven idle timer used by native builds.
#include <gtest/gtest.h>

#include <memory>

#include "kit/core/Timer.h"

TEST(ManualTimer, FiresOncePerElapsedIntervalUntilStopped) {
  int calls = 0;
  auto timer = kit::Timer::Create([&](kit::Timer&) { ++calls; }, 20);
  kit::ManualTimer::AdvanceAll(19);
  EXPECT_EQ(calls, 0);
  kit::ManualTimer::AdvanceAll(1);
  EXPECT_EQ(calls, 1);
  kit::ManualTimer::AdvanceAll(65);  // 3 more intervals, 5 ms left over
  EXPECT_EQ(calls, 4);
  kit::ManualTimer::AdvanceAll(15);
  EXPECT_EQ(calls, 5);
  timer->Stop();
  kit::ManualTimer::AdvanceAll(100);
  EXPECT_EQ(calls, 5);
  EXPECT_FALSE(timer->IsRunning());
}

TEST(ManualTimer, ATimerMayStopOrDestroyItselfInItsFunction) {
  const int before = kit::ManualTimer::NumLive();
  std::unique_ptr<kit::Timer> self;
  int calls = 0;
  self = kit::Timer::Create(
      [&](kit::Timer&) {
        ++calls;
        self.reset();  // destroyed inside its own call
      },
      10);
  EXPECT_EQ(kit::ManualTimer::NumLive(), before + 1);
  kit::ManualTimer::AdvanceAll(50);  // five intervals, but the first call destroys it
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(kit::ManualTimer::NumLive(), before);

  int stopCalls = 0;
  auto stopper = kit::Timer::Create([&](kit::Timer& t) { ++stopCalls; t.Stop(); }, 10);
  kit::ManualTimer::AdvanceAll(50);
  EXPECT_EQ(stopCalls, 1);
}
