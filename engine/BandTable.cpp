#include "engine/BandTable.h"

int32_t FindBand(float freq) {
  const double f = freq;
  for (int i = 0; i < kBandCount; ++i) {
    if (kBandTable[i][kBandUpper] > f && f > kBandTable[i][kBandLower]) return i;
  }
  return -1;
}
