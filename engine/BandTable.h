#pragma once
// The 265 equalizer bands: a logarithmic grid of 80 bands per decade from
// 10 Hz (row 0) to about 20 kHz (row 264). The filter and the curve display
// both work on this grid.

#include <cstdint>

inline constexpr int kBandCount = 265;
inline constexpr int kLastBand = kBandCount - 1;

// Column indices of a band-table row.
inline constexpr int kBandCentre = 0;
inline constexpr int kBandUpper = 1;
inline constexpr int kBandLower = 2;

// Row i: {centre, upper edge, lower edge} in Hz, centre = 10 * 10^(i/80),
// edges = centre * 10^(+-1/160), each stored to 15 significant digits.
// The upper edge of a row is the lower edge of the next row.
extern const double kBandTable[kBandCount][3];

// The first row whose edges strictly enclose freq (compared as doubles),
// or -1 when none does (also for NaN and infinities).
int32_t FindBand(float freq);
