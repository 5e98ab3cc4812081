/*
 * Backs Timer::Create with one of two kinds of timer. On Windows it uses a Win32 thread timer, and
 * the callback finds the timer object by its id in a map guarded by a mutex. Elsewhere it uses a
 * ManualTimer, which adds itself to a global list when constructed and removes itself when
 * destroyed. AdvanceAll and FireAll walk a copy of that list and check that each timer is still
 * live before calling it.
 */
#include "kit/core/Timer.h"

#include <algorithm>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <map>
#endif

namespace kit {

namespace {

// Live manual timers. Timers live on the UI thread; the mutex only keeps the
// registry whole should a host create instances from several threads.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::vector<ManualTimer*>& Registry() {
  static std::vector<ManualTimer*> timers;
  return timers;
}

// Copies the registry so that a timer function may create or destroy timers.
std::vector<ManualTimer*> Snapshot() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return Registry();
}

bool IsLive(ManualTimer* timer) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const auto& r = Registry();
  return std::find(r.begin(), r.end(), timer) != r.end();
}

}  // namespace

ManualTimer::ManualTimer(ITimerFunction func, uint32_t intervalMs) : Timer(std::move(func), intervalMs) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().push_back(this);
}

ManualTimer::~ManualTimer() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void ManualTimer::Fire() {
  if (mRunning) Tick();
}

void ManualTimer::AdvanceAll(uint32_t ms) {
  for (ManualTimer* timer : Snapshot()) {
    if (!IsLive(timer) || !timer->mRunning) continue;
    // A zero interval counts as 1 ms, so the division below cannot be by zero.
    const uint32_t interval = std::max<uint32_t>(timer->mIntervalMs, 1);
    // The sum is widened to 64 bits so it cannot overflow. For example, elapsed 30 plus 250 ms
    // with interval 100 gives 280: the timer fires twice and keeps 80.
    const uint64_t total = static_cast<uint64_t>(timer->mElapsedMs) + ms;
    timer->mElapsedMs = static_cast<uint32_t>(total % interval);
    // The function may stop or destroy its own timer: look again before each call.
    for (uint64_t n = total / interval; n > 0; --n) {
      if (!IsLive(timer) || !timer->mRunning) break;
      timer->Tick();
    }
  }
}

void ManualTimer::FireAll() {
  for (ManualTimer* timer : Snapshot())
    if (IsLive(timer)) timer->Fire();
}

int ManualTimer::NumLive() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return static_cast<int>(Registry().size());
}

#ifdef _WIN32

namespace {

class Win32Timer;

std::mutex& Win32Mutex() {
  static std::mutex m;
  return m;
}
std::map<UINT_PTR, Win32Timer*>& Win32Timers() {
  static std::map<UINT_PTR, Win32Timer*> timers;
  return timers;
}

class Win32Timer : public Timer {
public:
  Win32Timer(ITimerFunction func, uint32_t intervalMs) : Timer(std::move(func), intervalMs) {
    // SetTimer returns 0 when it fails; such a timer is never put in the map and reports that it
    // is not running.
    mId = ::SetTimer(nullptr, 0, intervalMs, &Win32Timer::TimerProc);
    if (mId) {
      std::lock_guard<std::mutex> lock(Win32Mutex());
      Win32Timers()[mId] = this;
    }
  }
  ~Win32Timer() override { Stop(); }

  void Stop() override {
    if (!mId) return;
    ::KillTimer(nullptr, mId);
    std::lock_guard<std::mutex> lock(Win32Mutex());
    // Taking the entry out of the map means a WM_TIMER message still queued for this id finds no
    // timer in TimerProc.
    Win32Timers().erase(mId);
    mId = 0;
  }
  bool IsRunning() const override { return mId != 0; }

private:
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    Win32Timer* timer = nullptr;
    {
      std::lock_guard<std::mutex> lock(Win32Mutex());
      auto it = Win32Timers().find(id);
      if (it != Win32Timers().end()) timer = it->second;
    }
    // Tick is called after the lock is released, so the function may stop or destroy timers, which
    // take the same lock, without deadlocking.
    if (timer) timer->Tick();
  }

  UINT_PTR mId = 0;
};

}  // namespace

std::unique_ptr<Timer> Timer::Create(ITimerFunction func, uint32_t intervalMs) {
  return std::make_unique<Win32Timer>(std::move(func), intervalMs);
}

#else

std::unique_ptr<Timer> Timer::Create(ITimerFunction func, uint32_t intervalMs) {
  return std::make_unique<ManualTimer>(std::move(func), intervalMs);
}

#endif

}  // namespace kit
