// FftInit under contention: many threads call it at the same moment; each
// must come back only when every table is complete. Run under
// ThreadSanitizer, a second build or an early return shows up as a race.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/FFT.h"

namespace {

// Checks what a caller relies on right after FftInit returns.
bool TablesComplete() {
  for (int d = 2; d <= kFftMaxSize; d *= 2) {
    const int32_t* t = FftOrderTable(d);
    int64_t sum = 0;
    for (int k = 0; k < d; ++k) sum += t[k];
    if (t[0] != 0 || sum != static_cast<int64_t>(d) * (d - 1) / 2) return false;
  }
  for (int m = 16; m <= kFftMaxSize; m *= 2) {
    const double* t = FftTwiddleTable(m);
    const int last = m <= 512 ? m / 4 - 1 : m / 8 - 1;
    const double angle = 2.0 * std::numbers::pi * last / m;
    if (std::abs(t[2 * last - 2] - std::cos(angle)) > 1e-15 || std::abs(t[2 * last - 1] - std::sin(angle)) > 1e-15)
      return false;
  }
  // A transform that uses the largest tables must round-trip.
  std::vector<double> x(kFftMaxSize);
  for (int i = 0; i < kFftMaxSize; ++i) x[i] = std::sin(0.001 * i * i);
  std::vector<double> y = x;
  FftReal(y.data(), kFftMaxSize, 0);
  FftReal(y.data(), kFftMaxSize, 1);
  for (int i = 0; i < kFftMaxSize; ++i)
    if (std::abs(y[i] / (2.0 * kFftMaxSize) - x[i]) > 1e-12) return false;
  return true;
}

TEST(FftInitThreads, ConcurrentCallersAllSeeCompleteTables) {
  constexpr int kThreads = 16;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<int> ok(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      FftInit();
      ok[i] = TablesComplete() ? 1 : 0;
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();
  go.store(true, std::memory_order_release);
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(ok[i], 1) << "thread " << i;
}

TEST(FftInitThreads, TransformsRunInParallelOnSeparateBuffers) {
  FftInit();
  constexpr int kThreads = 8;
  std::vector<int> ok(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      const int n = 512 << (i % 5);
      std::vector<double> x(n), y(n);
      for (int k = 0; k < n; ++k) x[k] = std::cos(0.01 * k * (i + 1));
      bool good = true;
      for (int rep = 0; rep < 20 && good; ++rep) {
        y = x;
        FftReal(y.data(), n, 0);
        FftReal(y.data(), n, 1);
        for (int k = 0; k < n; ++k) good = good && std::abs(y[k] / (2.0 * n) - x[k]) < 1e-12;
      }
      ok[i] = good ? 1 : 0;
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(ok[i], 1) << "thread " << i;
}

}  // namespace
