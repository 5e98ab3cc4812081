/*
 * Fills a window buffer with one of eight symmetric shapes, measured over n - 1 intervals so that
 * the first and last entries mirror each other. It also holds the scale constant for each shape.
 * The Kaiser shape is built on BesselI0, a truncated power series.
 */
#include "engine/Windows.h"

#include <algorithm>
#include <cmath>

const double kWindowConstantTable[kWindowTypeCount] = {
    0.4682,  // Welch
    0.7328,  // Bartlett
    0.6288,  // Hamming
    0.6668,  // Hanning
    0.8204,  // Blackman
    0.9772,  // Nuttall
    0.9851,  // Gaussian
    0.858,   // Kaiser
};

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
constexpr double kSixPi = 18.84955592153876;
constexpr double kThreePi = 9.42477796076938;

}  // namespace

double BesselI0(double x) {
  const double h = x * 0.5;
  double sum = 0.0;
  long factorial = 1;
  // Adds the terms (h^k / k!)^2 for k from 1 to 9, and the return adds the k = 0 term, 1. For
  // example, x = 0 gives 1. The largest factorial, 9! = 362880, fits in long.
  for (int k = 1; k <= 9; ++k) {
    factorial *= k;
    sum += std::pow(std::pow(h, k) / static_cast<double>(factorial), 2);
  }
  return sum + 1.0;
}

void MakeWindow(double* window, int n, int windowType) {
  // The buffer is cleared before the length check, so a rejected length leaves it all 0.
  std::fill(window, window + kWindowBufferSize, 0.0);
  if (n < 2 || n > kWindowBufferSize) return;
  const double last = n - 1;  // the windows are symmetric over n - 1 intervals
  switch (windowType) {
    case kWindowWelch:
      // This is 4x(1 - x) with x = i / last, which peaks at 1 in the middle. For example, n = 5
      // and i = 2 give 0.5 × 2 = 1.
      for (int i = 0; i < n; ++i) window[i] = (1.0 - i / last) * (4.0 * i / last);
      break;
    case kWindowBartlett:
      for (int i = 0; i < n / 2; ++i) {
        window[i] = i / (last * 0.5);
        window[n - 1 - i] = window[i];
      }
      break;
    case kWindowHamming:
      for (int i = 0; i < n; ++i) window[i] = 0.54 - 0.46 * std::cos(i * kTwoPi / last);
      break;
    case kWindowHanning:
      for (int i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(i * kTwoPi / last);
      break;
    case kWindowBlackman:
      for (int i = 0; i < n; ++i) {
        const double x = i / last;
        window[i] = 0.42 - 0.5 * std::cos(x * kTwoPi) + 0.08 * std::cos(x * kFourPi);
      }
      break;
    case kWindowNuttall:
      for (int i = 0; i < n; ++i) {
        const double x = i / last;
        window[i] = 0.355768 - 0.487396 * std::cos(x * kTwoPi) + 0.144232 * std::cos(x * kFourPi) -
                    0.012604 * std::cos(x * kSixPi);
      }
      break;
    case kWindowGaussian:
      for (int i = 0; i < n; ++i) {
        const double x = i / last;
        // The exponent is -24.5 (x - 0.5)^2, so the middle entry is 1 and both ends are
        // exp(-6.125).
        window[i] = std::exp(((x * x + 0.25) - x) * -24.5);
      }
      break;
    case kWindowKaiser: {
      // Dividing by I0(3π) makes the middle entry, where y = 0, exactly 1.
      const double scale = 1.0 / BesselI0(kThreePi);
      for (int i = 0; i < n; ++i) {
        const double y = (2.0 * i) / last - 1.0;
        window[i] = BesselI0(kThreePi * std::sqrt(1.0 - y * y)) * scale;
      }
      break;
    }
    default: break;
  }
}
