// Process allocates nothing. This program replaces the global allocation
// functions with counting ones (forwarding to malloc and free) and counts
// only while Process runs; it is a program of its own so that no other test
// depends on these replacements.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "engine/FFT.h"
#include "engine/SpectralProcessor.h"
#include "engine/Windows.h"

namespace {
// Counting is gated by this flag, so only the probe and the calls made between setting and
// clearing it add to gAllocations.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-size request asks malloc for 1 byte, because malloc(0) may return null and that would
  // be turned into a bad_alloc throw.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up. For
  // example, 100 bytes at alignment 64 becomes 128.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms turn the bad_alloc from Allocate into a null return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// Every delete form calls free, which releases blocks from both malloc and aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

TEST(SpectralProcessorAllocation, LongRunAllocatesNothing) {
  FftInit();
  // The counter works: an allocation while counting is seen.
  gCounting = true;
  double* probe = new double[4];
  gCounting = false;
  delete[] probe;
  ASSERT_EQ(gAllocations.load(), 1);
  gAllocations = 0;

  const double sr = 48000.0;
  // The mix includes single-sample, odd and large block sizes, so calls land at many different
  // points within a hop.
  const int blocks[] = {1, 64, 512, 4096, 333};
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> dist(-1.2, 1.2);
  for (bool padded : {false, true}) {
    TSpectralProcessor p(padded);
    std::vector<double> window(kWindowBufferSize);
    // Two tables handed over in turn while audio runs: the per-bin gains are
    // worked out again on the audio thread, into storage made beforehand.
    TBandGainTable table, other;
    for (int b = 0; b < TBandGainTable::kBandCount; ++b) {
      table.bandGains[b] = 0.5 + (b % 7) * 0.3;
      other.bandGains[b] = 1.5 - (b % 5) * 0.2;
    }
    p.SetBandGains(&table);
    std::vector<double> in0(4096), in1(4096), out0(4096), out1(4096);
    const double* in[2] = {in0.data(), in1.data()};
    double* out[2] = {out0.data(), out1.data()};
    // Resizing and reconfiguring happen outside the counted region. Only SetBandGains and Process
    // are counted.
    for (int n : {8192, 512, 2048}) {
      MakeWindow(window.data(), n, kWindowKaiser);
      ConfigureProcessor(p, {2, sr, 6, n, kWindowKaiser});
      table.binsPerHz = n / sr;
      other.binsPerHz = n / sr;
      p.dryGain = 0.3;
      p.wetGain = 0.95;
      p.limiterOn = true;
      long samples = 0;
      // Each window size runs for at least ten seconds of samples.
      for (int round = 0; samples < 10 * static_cast<long>(sr); ++round) {
        const int frames = blocks[round % 5];
        for (int i = 0; i < frames; ++i) {
          in0[i] = dist(rng);
          in1[i] = dist(rng);
        }
        gCounting = true;
        // Starting at round 3, every seventh round hands over a table, alternating between other
        // (round % 14 == 3) and table (round % 14 == 10).
        if (round % 7 == 3) p.SetBandGains(round % 14 == 3 ? &other : &table);
        // The last flag is set on one round in eleven, so both of its settings run while counting
        // is on.
        p.Process(in, out, window.data(), frames, round % 11 == 10);
        gCounting = false;
        samples += frames;
      }
      // gAllocations is never reset between sizes or padding modes, so 0 here covers every counted
      // call made so far.
      EXPECT_EQ(gAllocations.load(), 0) << "N " << n << (padded ? " padded" : "");
      EXPECT_TRUE(std::isfinite(out0[0]));
    }
  }
}

}  // namespace
