#pragma once
// Shared by the fuzz targets: the plug-in each input starts from, snapshots
// of everything a refused load must leave alone, and the invariants checked
// after every input.
//
// Every input starts from the same state, so that a finding reproduces on
// its own: the Tarvo targets put one long-lived plug-in back to its freshly
// built state (its whole live state and every preset record) before each
// input, which is much quicker than building one; the other targets build
// their small objects anew.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/EQCurve.h"
#include "kit/core/IByteChunk.h"
#include "kit/core/IPlugThreads.h"
#include "plugin/Tarvo.h"

// AddressSanitizer keeps freed memory out of use for a while to catch late
// uses; with its default 256 MB every input touches fresh pages, which costs
// more than the input itself. 16 MB still covers every allocation of the
// input being run. Allocation stacks are kept four frames deep: recording
// them in full costs more than the input too, and a finding reproduces
// with full stacks under ASAN_OPTIONS=malloc_context_size=30.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=4"; }

namespace fuzz {

// Stops the run with a crash report: libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                   \
  do {                                                                     \
    if (!(cond)) {                                                         \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                        \
    }                                                                      \
  } while (0)

inline kit::IByteChunk ToChunk(const uint8_t* data, size_t size) {
  kit::IByteChunk c;
  c.PutBytes(data, static_cast<int>(size));
  return c;
}

// Everything a load may change: the live state in full (the curve with all
// eight slots, the parameters), the preset records and the current preset.
struct Everything {
  kit::IByteChunk live;
  kit::IByteChunk presets;  // the preset list
  int current = -1;
};

inline Everything Snapshot(kit::IPluginBase& p) {
  Everything e;
  p.SerializeLiveState(e.live);
  p.SerializePresets(e.presets);
  e.current = p.GetCurrentPresetIdx();
  return e;
}

// A state to put a plug-in back to before every input: its records and its
// whole live state.
struct Fresh {
  explicit Fresh(kit::IPluginBase& p) : store(p.GetPresetStore()) { p.SerializeLiveState(live); }
  void Restore(kit::IPluginBase& p) const {
    p.GetPresetStore() = store;  // the records keep their buffers: no allocation after the first input
    p.UnserializeLiveState(live);
  }
  kit::IPresetStore store;
  kit::IByteChunk live;
};

// Whether a refused load left everything as it was: the presets and the
// current preset identical, the live state byte for byte except that a
// parameter may differ by rounding, because putting a value back runs the
// parameter hook, whose refusal of a range passes the kept value through
// its normalised form. paramBlock is the size of the parameter block at the
// end of the live state.
inline bool Unchanged(const Everything& before, const Everything& after, int nParams) {
  bool same = true;
  auto report = [&](const char* what) {
    std::fprintf(stderr, "refused load changed: %s\n", what);
    same = false;
  };
  if (!(before.presets == after.presets)) report("the presets");
  if (before.current != after.current) report("the current preset");
  const int paramBlock = 8 * nParams;
  const int n = before.live.Size();
  if (n != after.live.Size() || n < paramBlock) {
    report("the size of the live state");
    return false;
  }
  if (std::memcmp(before.live.GetData(), after.live.GetData(), static_cast<size_t>(n - paramBlock)) != 0)
    report("the state before the parameters");
  for (int i = 0; i < nParams; ++i) {
    double a = 0, b = 0;
    before.live.Get(&a, n - paramBlock + 8 * i);
    after.live.Get(&b, n - paramBlock + 8 * i);
    if (!(a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)))) {
      std::fprintf(stderr, "parameter %d: %.17g -> %.17g\n", i, a, b);
      report("a parameter");
    }
  }
  return same;
}

// --- Tarvo ------------------------------------------------------------------------

inline bool Finite(const TEQNodeList& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (!std::isfinite(list.Get(i)->freq) || !std::isfinite(list.Get(i)->gain)) return false;
  return true;
}

inline bool Usable(const TEQNodeList& list) { return list.Count() >= 2 && Finite(list); }

// The curve model: every list usable and finite, every band gain finite.
inline void CheckCurve(const TEQCurve& curve) {
  FUZZ_CHECK(Usable(curve.nodes));
  for (const TEQNodeList& slot : curve.slots) FUZZ_CHECK(Usable(slot));
  for (double g : curve.bandGains) FUZZ_CHECK(std::isfinite(g));
}

// One short block through the plug-in; what comes out and the gain table
// the audio thread used must be finite.
inline void CheckAudio(Tarvo& t) {
  constexpr int kFrames = 64;
  static std::vector<double> in[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  static std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kFrames; ++i) in[c][static_cast<size_t>(i)] = std::sin(0.1 * i + c);
  double* ins[2] = {in[0].data(), in[1].data()};
  double* outs[2] = {out[0].data(), out[1].data()};
  t.ProcessBuffers(ins, outs, kFrames);
  for (const auto& o : out)
    for (double v : o) FUZZ_CHECK(std::isfinite(v));
  const TBandGainTable* table = t.engine->BandGains();
  FUZZ_CHECK(table != nullptr);
  for (double g : table->bandGains) FUZZ_CHECK(std::isfinite(g));
}

// A Tarvo that lives for the whole run, set up for processing, with the
// snapshot of its fresh state that every input starts from.
struct TarvoFixture {
  explicit TarvoFixture(Tarvo& plug) : t(plug) {
    t.SetSampleRate(44100.0);
    t.SetBlockSize(512);
    t.ResetProcessor();
    t.SetActive(true);
  }
  // Back to the fresh state; the idle work the last input left is done first.
  void Reset() {
    t.OnIdle();
    fresh.Restore(t);  // computes the curve
    auto lock = t.LockCurve();
    t.PublishBandGains();
    // (the processor keeps its audio history: it only ever holds the finite
    // test signal, and the gain table it uses is checked directly)
  }
  Tarvo& t;
  Fresh fresh{t};
};

}  // namespace fuzz
