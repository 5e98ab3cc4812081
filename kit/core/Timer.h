#pragma once
// A repeating timer on the UI thread.
//
// Threading: create, stop and destroy a timer on the UI thread; its function
// runs on that thread. On Windows the timer is a Win32 thread timer and fires
// from the message loop of the thread that created it (hosts run one on
// their UI thread). Elsewhere (native builds and tests) there is no clock:
// timers are driven by hand with ManualTimer::AdvanceAll or Fire.

#include <cstdint>
#include <functional>
#include <memory>

namespace kit {

class Timer {
public:
  using ITimerFunction = std::function<void(Timer& timer)>;

  // A running timer that calls func every intervalMs milliseconds until it is
  // stopped or destroyed.
  static std::unique_ptr<Timer> Create(ITimerFunction func, uint32_t intervalMs);

  virtual ~Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Stops the timer; its function is not called again. Safe to call from the
  // timer's own function and more than once.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  uint32_t IntervalMs() const { return mIntervalMs; }

protected:
  Timer(ITimerFunction func, uint32_t intervalMs) : mFunc(std::move(func)), mIntervalMs(intervalMs) {}
  void Tick() {
    if (mFunc) mFunc(*this);
  }

  ITimerFunction mFunc;
  uint32_t mIntervalMs;
};

// The hand-driven timer (the backend of Timer::Create where the platform has
// no timer of its own). Every live ManualTimer is registered, so a test can
// advance the time of all of them at once.
class ManualTimer : public Timer {
public:
  ManualTimer(ITimerFunction func, uint32_t intervalMs);
  ~ManualTimer() override;

  void Stop() override { mRunning = false; }
  bool IsRunning() const override { return mRunning; }

  // Calls the function once now (when running).
  void Fire();

  // Advances every live manual timer by ms milliseconds; each fires once for
  // every whole interval that elapsed. Call on the thread that owns them.
  static void AdvanceAll(uint32_t ms);
  // Fires every live manual timer once.
  static void FireAll();
  static int NumLive();

private:
  bool mRunning = true;
  uint32_t mElapsedMs = 0;
};

}  // namespace kit
