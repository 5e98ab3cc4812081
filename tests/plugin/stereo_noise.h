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

}  // namespace tarvotest
