#pragma once
// Shared by the fuzz targets: one plug-in object for the whole run (building
// one per input would dominate the time) and a snapshot of everything a
// refused load must leave alone.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "engine/EQCurve.h"
#include "kit/core/IByteChunk.h"
#include "plugin/Tarvo.h"

namespace fuzz {

inline Tarvo& Plugin() {
  static Tarvo* plug = new Tarvo();  // lives for the process
  return *plug;
}

inline kit::IByteChunk ToChunk(const uint8_t* data, size_t size) {
  kit::IByteChunk c;
  c.PutBytes(data, static_cast<int>(size));
  return c;
}

struct Everything {
  kit::IByteChunk live;
  kit::IByteChunk presets;
  int current = -1;
};

inline Everything Snapshot(Tarvo& t) {
  Everything e;
  t.SerializePluginState(e.live);
  t.SerializePresets(e.presets);
  e.current = t.GetCurrentPresetIdx();
  return e;
}

// The live state's chunk ends with the nine float64 parameter values.
constexpr int kParamBlockSize = 9 * 8;

// Whether a refused load left everything as it was. The curve, the presets
// and the current preset must be identical; a parameter may differ by
// rounding only, because putting a value back runs the parameter hook,
// whose refusal of a range passes the kept value through its normalised
// form.
inline bool Unchanged(const Everything& before, const Everything& after) {
  bool same = true;
  auto report = [&](const char* what) {
    std::fprintf(stderr, "refused load changed: %s\n", what);
    same = false;
  };
  if (before.presets != after.presets) report("the presets");
  if (before.current != after.current) report("the current preset");
  const int n = before.live.Size();
  if (n != after.live.Size() || n < kParamBlockSize) {
    report("the size of the live state");
    return false;
  }
  if (std::memcmp(before.live.GetData(), after.live.GetData(), static_cast<size_t>(n - kParamBlockSize)) != 0)
    report("the curve");
  double rangeMax = 1, rangeMin = 1;
  before.live.Get(&rangeMax, n - kParamBlockSize);
  before.live.Get(&rangeMin, n - kParamBlockSize + 8);
  // A range whose two ends both read 0 dB cannot be applied again: the
  // parameter hook refuses one of them. (The plug-in gets there only when a
  // refusal puts back a minimum a hair below 0 dB through its normalised
  // form, which rounds it to 0.)
  const int firstCompared = (rangeMax == 0.0 && rangeMin == 0.0) ? 2 : 0;
  for (int i = firstCompared; i < 9; ++i) {
    double a = 0, b = 0;
    before.live.Get(&a, n - kParamBlockSize + 8 * i);
    after.live.Get(&b, n - kParamBlockSize + 8 * i);
    if (!(a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)))) {
      std::fprintf(stderr, "parameter %d: %.17g -> %.17g\n", i, a, b);
      report("a parameter");
    }
  }
  return same;
}

// Stops the run with a crash report: libFuzzer keeps the input.
#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) std::abort(); \
  } while (0)

}  // namespace fuzz
