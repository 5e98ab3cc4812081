#pragma once
// Analysis windows of the spectral processor.
//
// The processor multiplies each frame by the window before the forward
// transform and each inverse transform by the same window again before
// overlap-adding it. The window lives in one buffer of kWindowBufferSize
// doubles; only the first n entries (n = FFT size) are used and the rest are 0.

constexpr int kWindowBufferSize = 8192;
constexpr int kWindowTypeCount = 8;

// Window index, the value of "Window Type".
enum TWindowType {
  kWindowWelch = 0,
  kWindowBartlett = 1,
  kWindowHamming = 2,
  kWindowHanning = 3,
  kWindowBlackman = 4,
  kWindowNuttall = 5,
  kWindowGaussian = 6,
  kWindowKaiser = 7,
};

// One scale constant c per window index. c is close to 1 / (4 m), m being the
// mean of w^2 over the frame; the processor scales its wet signal by 2c / overlap
// so that with unity band gains the output keeps the input level.
extern const double kWindowConstantTable[kWindowTypeCount];

// Modified Bessel function of the first kind, order 0, by the first ten terms
// of its power series.
double BesselI0(double x);

// Writes the window of the given shape and length n into window, which holds
// kWindowBufferSize doubles: all entries are first set to 0, then entries
// 0 .. n - 1 are filled. A length outside 2 .. kWindowBufferSize or an
// unknown shape leaves the buffer all 0.
void MakeWindow(double* window, int n, int windowType);
