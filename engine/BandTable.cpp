#include "engine/BandTable.h"

int32_t FindBand(float freq) {
  const double f = freq;
  // The upper edges rise from row to row: the first row whose upper edge
  // lies above f is found by halving. It is the only candidate: an earlier
  // row's upper edge is not above f, and a later row's lower edge is not
  // below this one's lower edge, so when this row does not enclose f no
  // later row does. A NaN finds no row.
  int lo = 0;
  int hi = kBandCount;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (kBandTable[mid][kBandUpper] > f)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo < kBandCount && f > kBandTable[lo][kBandLower] ? lo : -1;
}
