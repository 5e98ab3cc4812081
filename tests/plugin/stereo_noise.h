#pragma once
// Stereo test signals for renders through the wrappers.

#include <array>
#include <random>
#include <vector>

namespace tarvotest {

using StereoSignal = std::array<std::vector<double>, 2>;

// Uniform noise of amplitude 0.7 on both channels, the same for a seed.
inline StereoSignal StereoNoise(int length, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-0.7, 0.7);
  StereoSignal s;
  for (auto& c : s) {
    c.resize(static_cast<size_t>(length));
    for (double& x : c) x = dist(rng);
  }
  return s;
}

// Samples from index `from` to the last sample of either channel that is not
// exactly 0, counted from `from` (0: the sample at `from`); -1 when every
// sample from there on is 0.
inline int LastNonZeroAfter(const StereoSignal& s, int from) {
  int last = -1;
  for (const auto& c : s)
    for (int i = static_cast<int>(c.size()) - 1; i >= from && i - from > last; --i)
      if (c[static_cast<size_t>(i)] != 0.0) {
        last = i - from;
        break;
      }
  return last;
}

}  // namespace tarvotest
