#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/CurveSmoother.h"
#include "engine/EQCurve.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Node {
  int band;
  float freq;
  float gain;
  bool operator==(const Node& o) const { return band == o.band && Same(freq, o.freq) && Same(gain, o.gain); }
  static bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
};

std::ostream& operator<<(std::ostream& os, const Node& n) {
  return os << "{" << n.band << ", " << n.freq << " Hz, " << n.gain << " dB}";
}

std::vector<Node> Nodes(const TEQNodeList& list) {
  std::vector<Node> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back({list.Get(i)->band, list.Get(i)->freq, list.Get(i)->gain});
  return out;
}

void SetNodes(TEQNodeList& list, const std::vector<Node>& nodes) {
  list.Empty();
  for (const Node& n : nodes) list.Add(new TEQNode{n.band, n.freq, n.gain});
}

// A node at the centre of a band.
Node At(int band, float gain) { return {band, static_cast<float>(kBandTable[band][kBandCentre]), gain}; }

// A node as a band-list file or state chunk would make it.
Node Hz(float freq, float gain = 0.0f) { return {FindBand(freq), freq, gain}; }

const std::vector<Node> kDefault{{0, 10.0f, 0.0f}, {264, 20000.0f, 0.0f}};

// Gain factors by hand: 10^(dB/20).
constexpr double kF2 = 1.2589254117941673;   // 2 dB
constexpr double kF4 = 1.5848931924611136;   // 4 dB
constexpr double kF6 = 1.9952623149688795;   // 6 dB
constexpr double kF8 = 2.5118864315095801;   // 8 dB
constexpr double kF15 = 5.6234132519034912;  // 15 dB
constexpr double kFm15 = 0.17782794100389229;  // -15 dB

// The gain factor of a dB value, formed in double from the float.
double FactorOf(float dB) { return std::sqrt(std::pow(10.0, static_cast<double>(dB) * 0.1)); }
// The gain factor of an amplitude, through its dB value as a float.
double FactorOfAmp(float amp) { return FactorOf(static_cast<float>(20.0 * std::log10(static_cast<double>(amp)))); }

void FillGains(TEQCurve& curve, double value) {
  for (double& g : curve.bandGains) g = value;
}

struct Mode {
  bool logLevel;
  bool splineCurves;
  const char* name;
};
constexpr Mode kModes[] = {
    {true, false, "straight dB"},
    {false, false, "straight amplitude"},
    {true, true, "smoothed dB"},
    {false, true, "smoothed amplitude"},
};

}  // namespace

TEST(EQCurve, StartsWithTheDefaultCurveInEverySlot) {
  TEQCurve curve(48000.0, 4096);
  EXPECT_EQ(Nodes(curve.nodes), kDefault);
  for (const TEQNodeList& slot : curve.slots) EXPECT_EQ(Nodes(slot), kDefault);
  EXPECT_EQ(curve.currentSlot, -1);
  EXPECT_EQ(curve.sampleRate, 48000.0);
  EXPECT_EQ(curve.fftSize, 4096);
  EXPECT_DOUBLE_EQ(curve.binsPerHz, 4096.0 / 48000.0);
  EXPECT_EQ(curve.rangeMaxDB, 15.0f);
  EXPECT_EQ(curve.rangeMinDB, -15.0f);
  EXPECT_NEAR(curve.rangeMaxAmp, kF15, 1e-6);
  EXPECT_NEAR(curve.rangeMinAmp, kFm15, 1e-7);
  EXPECT_TRUE(curve.logLevel);
  EXPECT_FALSE(curve.splineCurves);
  for (double g : curve.bandGains) EXPECT_EQ(g, 1.0);
}

TEST(EQCurve, AmplitudeFormIsZeroAtMinus150AndBelow) {
  EXPECT_EQ(TEQCurve::AmpFromDB(0.0f), 1.0f);
  EXPECT_NEAR(TEQCurve::AmpFromDB(20.0f), 10.0f, 1e-5);
  EXPECT_NEAR(TEQCurve::AmpFromDB(-149.9f), 3.2e-8f, 1e-9);
  EXPECT_EQ(TEQCurve::AmpFromDB(-150.0f), 0.0f);
  EXPECT_EQ(TEQCurve::AmpFromDB(-300.0f), 0.0f);
}

TEST(EQCurveCompute, DefaultCurveIsUnityInEveryMode) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TEQCurve curve(44100.0, 8192);
    FillGains(curve, 7.0);
    curve.logLevel = mode.logLevel;
    curve.splineCurves = mode.splineCurves;
    curve.Compute();
    for (int b = 0; b < kBandCount; ++b) ASSERT_EQ(curve.bandGains[b], 1.0) << b;
  }
}

TEST(EQCurveCompute, StraightDBInterpolatesGainsBetweenNodes) {
  TEQCurve curve(44100.0, 8192);
  SetNodes(curve.nodes, {At(0, 0.0f), At(4, 8.0f), At(264, 0.0f)});
  curve.Compute();
  const double expected[] = {1.0, kF2, kF4, kF6, kF8};
  for (int b = 0; b < 5; ++b) EXPECT_NEAR(curve.bandGains[b], expected[b], 1e-12) << b;
  // Half way down the second segment: 4 dB (steps of -8/260 dB computed in float).
  EXPECT_NEAR(curve.bandGains[134], kF4, 1e-6);
  EXPECT_EQ(curve.bandGains[264], 1.0);
}

TEST(EQCurveCompute, StraightSegmentsInterpolateInSinglePrecision) {
  // The step and each interpolated value are floats; only the factor is
  // formed in double. Steps of a third and a seventh are not exact in float,
  // so interpolating in double would give other factors.
  TEQCurve curve(44100.0, 8192);
  SetNodes(curve.nodes, {At(0, 0.0f), At(3, 1.0f), At(10, -1.0f), At(264, 0.0f)});
  curve.Compute();
  const float third = 1.0f / 3.0f;
  const float seventh = -2.0f / 7.0f;
  for (int m = 0; m < 3; ++m) EXPECT_EQ(curve.bandGains[m], FactorOf(static_cast<float>(m) * third)) << m;
  for (int m = 3; m < 10; ++m) EXPECT_EQ(curve.bandGains[m], FactorOf(static_cast<float>(m - 3) * seventh + 1.0f)) << m;

  curve.logLevel = false;
  SetNodes(curve.nodes, {At(0, -6.0f), At(7, 6.0f), At(264, 0.0f)});
  curve.Compute();
  const float a = TEQCurve::AmpFromDB(-6.0f);
  const float step = (TEQCurve::AmpFromDB(6.0f) - a) / 7.0f;
  for (int m = 0; m < 7; ++m) EXPECT_EQ(curve.bandGains[m], FactorOfAmp(static_cast<float>(m) * step + a)) << m;
}

TEST(EQCurveCompute, GainsAreClampedToTheRange) {
  TEQCurve curve(44100.0, 8192);
  SetNodes(curve.nodes, {At(0, 20.0f), At(100, -100.0f), At(264, -100.0f)});
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    curve.logLevel = mode.logLevel;
    curve.splineCurves = mode.splineCurves;
    curve.Compute();
    EXPECT_NEAR(curve.bandGains[0], kF15, 1e-5);
    EXPECT_NEAR(curve.bandGains[220], kFm15, 1e-6);  // beyond the rounded corner
    for (double g : curve.bandGains) {
      EXPECT_LE(g, kF15 * (1 + 1e-6));
      EXPECT_GE(g, kFm15 * (1 - 1e-6));
    }
    // The last band always goes through the dB range.
    EXPECT_DOUBLE_EQ(curve.bandGains[264], kFm15);
  }
}

TEST(EQCurveCompute, StraightAmplitudeInterpolatesAmplitudes) {
  TEQCurve curve(44100.0, 8192);
  curve.logLevel = false;
  SetNodes(curve.nodes, {At(0, 0.0f), At(4, -150.0f), At(264, 0.0f)});

  // With the range reaching -150 dB the amplitude 0 stays 0.
  curve.rangeMinDB = -150.0f;
  curve.rangeMinAmp = TEQCurve::AmpFromDB(curve.rangeMinDB);
  curve.Compute();
  const double expected[] = {1.0, 0.75, 0.5, 0.25, 0.0};
  for (int b = 0; b < 5; ++b) EXPECT_NEAR(curve.bandGains[b], expected[b], 1e-6) << b;
  EXPECT_EQ(curve.bandGains[4], 0.0);
  EXPECT_NEAR(curve.bandGains[134], 0.5, 1e-6);

  // Otherwise the clamp lifts it to the range minimum.
  curve.rangeMinDB = -15.0f;
  curve.rangeMinAmp = TEQCurve::AmpFromDB(curve.rangeMinDB);
  curve.Compute();
  EXPECT_NEAR(curve.bandGains[3], 0.25, 1e-6);
  EXPECT_NEAR(curve.bandGains[4], kFm15, 1e-6);
}

TEST(EQCurveCompute, PairRulesAndUntouchedRows) {
  // Rising pair, same-band pair (+20 then -20 dB in band 20), falling pair,
  // and nothing after band 20 but the last band.
  const std::vector<Node> list{At(0, 0.0f), At(20, 20.0f), At(20, -20.0f), At(10, 0.0f)};
  for (const bool logLevel : {true, false}) {
    SCOPED_TRACE(logLevel ? "dB" : "amplitude");
    TEQCurve curve(44100.0, 8192);
    curve.logLevel = logLevel;
    // A narrower amplitude range shows which range a row went through.
    curve.rangeMaxAmp = TEQCurve::AmpFromDB(10.0f);
    SetNodes(curve.nodes, list);
    FillGains(curve, 7.0);
    curve.Compute();
    // The same-band pair takes its first node's gain through the dB range,
    // in amplitude mode too.
    EXPECT_DOUBLE_EQ(curve.bandGains[20], kF15);
    // The falling pair (band 20 to band 10) leaves the rising ramp in place.
    EXPECT_GT(curve.bandGains[15], 2.0);
    for (int b = 21; b < 264; ++b) ASSERT_EQ(curve.bandGains[b], 7.0) << b;
    EXPECT_EQ(curve.bandGains[264], 1.0);  // last node: 0 dB
  }
}

TEST(EQCurveCompute, LastBandFollowsTheLastNode) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TEQCurve curve(44100.0, 8192);
    curve.logLevel = mode.logLevel;
    curve.splineCurves = mode.splineCurves;
    SetNodes(curve.nodes, {At(0, 0.0f), At(264, 0.0f), At(264, 6.0f)});
    curve.Compute();
    EXPECT_NEAR(curve.bandGains[264], kF6, 1e-12);
  }
}

TEST(EQCurveCompute, OneNodeChangesNothing) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TEQCurve curve(44100.0, 8192);
    curve.logLevel = mode.logLevel;
    curve.splineCurves = mode.splineCurves;
    SetNodes(curve.nodes, {At(100, 12.0f)});
    FillGains(curve, 7.0);
    curve.Compute();
    for (double g : curve.bandGains) ASSERT_EQ(g, 7.0);
  }
}

TEST(EQCurveCompute, NodesOutsideTheTableNeverWriteOutsideTheGains) {
  // Guards on both sides of the curve catch a write before or after the gains.
  struct Guarded {
    double before[16];
    TEQCurve curve{44100.0, 8192};
    double after[16];
  };
  const std::vector<std::vector<Node>> lists{
      {Hz(10.0f), Hz(kNaN, 6.0f), Hz(20000.0f)},
      {Hz(kNaN, 6.0f), Hz(10.0f), Hz(20000.0f)},
      {Hz(10.0f), Hz(20000.0f), Hz(kNaN, 6.0f)},
      {Hz(kNaN, 6.0f), Hz(kNaN, -6.0f)},
      {Hz(10.0f), {265, 20000.0f, 3.0f}, Hz(20000.0f)},
      {Hz(10.0f), {std::numeric_limits<int>::max(), 20000.0f, 3.0f}, {std::numeric_limits<int>::min(), 5.0f, 3.0f}},
  };
  for (const Mode& mode : kModes) {
    for (const auto& list : lists) {
      SCOPED_TRACE(mode.name);
      auto g = std::make_unique<Guarded>();
      for (double& d : g->before) d = 3.0;
      for (double& d : g->after) d = 3.0;
      g->curve.logLevel = mode.logLevel;
      g->curve.splineCurves = mode.splineCurves;
      SetNodes(g->curve.nodes, list);
      g->curve.Compute();
      for (double d : g->before) ASSERT_EQ(d, 3.0);
      for (double d : g->after) ASSERT_EQ(d, 3.0);
    }
  }
}

TEST(EQCurveCompute, StraightModeSkipsPairsTouchingANodeWithoutBand) {
  TEQCurve curve(44100.0, 8192);
  SetNodes(curve.nodes, {At(0, 6.0f), Hz(kNaN, 6.0f), At(100, 6.0f), At(264, 6.0f)});
  FillGains(curve, 7.0);
  curve.Compute();
  for (int b = 0; b < 100; ++b) ASSERT_EQ(curve.bandGains[b], 7.0) << b;
  for (int b = 100; b < 265; ++b) ASSERT_NEAR(curve.bandGains[b], kF6, 1e-12) << b;
}

TEST(EQCurveCompute, SmoothedLineKeepsConstantsAndCutsCorners) {
  TEQCurve curve(44100.0, 8192);
  curve.splineCurves = true;

  // A flat curve stays flat.
  SetNodes(curve.nodes, {At(0, 6.0f), At(100, 6.0f), At(264, 6.0f)});
  curve.Compute();
  for (double g : curve.bandGains) ASSERT_NEAR(g, kF6, 1e-12);
  curve.logLevel = false;
  curve.Compute();
  for (double g : curve.bandGains) ASSERT_NEAR(g, kF6, 1e-5);

  // A peak of 12 dB at band 132 is rounded off, symmetrically; the straight
  // line reaches it.
  SetNodes(curve.nodes, {At(0, 0.0f), At(132, 12.0f), At(264, 0.0f)});
  curve.logLevel = true;
  curve.splineCurves = false;
  curve.Compute();
  const double peak = curve.bandGains[132];
  EXPECT_NEAR(peak, 3.9810717055349722, 1e-12);
  EXPECT_NEAR(curve.bandGains[66], kF6, 1e-6);

  curve.splineCurves = true;
  curve.Compute();
  EXPECT_LT(curve.bandGains[132], peak * 0.95);
  EXPECT_GT(curve.bandGains[132], kF6);
  EXPECT_NEAR(curve.bandGains[0], 1.0, 0.01);  // the line leaves the first node gently
  EXPECT_EQ(curve.bandGains[264], 1.0);
  for (int b = 1; b <= 132; ++b) {
    ASSERT_GE(curve.bandGains[b], curve.bandGains[b - 1]) << b;
    ASSERT_NEAR(curve.bandGains[132 - b], curve.bandGains[132 + b], 0.02) << b;
  }
}

TEST(EQCurveCompute, SmoothedPairRules) {
  for (const bool logLevel : {true, false}) {
    SCOPED_TRACE(logLevel ? "dB" : "amplitude");
    TEQCurve curve(44100.0, 8192);
    curve.splineCurves = true;
    curve.logLevel = logLevel;

    // Two nodes in one band: every smoothed point lies in that row, which
    // takes the first point of the last pair. Five passes leave that point
    // 1/1024 of the way from the last node back to the first.
    SetNodes(curve.nodes, {At(5, 10.0f), At(5, -10.0f)});
    FillGains(curve, 7.0);
    curve.Compute();
    if (logLevel) {
      EXPECT_DOUBLE_EQ(curve.bandGains[5], FactorOf(-10.0f + 20.0f / 1024.0f));
    } else {
      const double first = TEQCurve::AmpFromDB(10.0f), last = TEQCurve::AmpFromDB(-10.0f);
      EXPECT_NEAR(curve.bandGains[5], FactorOfAmp(static_cast<float>(last + (first - last) / 1024.0)), 1e-6);
    }
    EXPECT_NEAR(curve.bandGains[264], FactorOf(-10.0f), 1e-12);
    for (int b = 0; b < 264; ++b) {
      if (b == 5) continue;
      ASSERT_EQ(curve.bandGains[b], 7.0) << b;
    }

    // A falling line: a pair whose second point lies in a lower row writes
    // nothing, so only the rows where neighbouring points meet (next to the
    // nodes) change, and the rows between keep their values.
    SetNodes(curve.nodes, {At(200, 6.0f), At(10, 6.0f)});
    FillGains(curve, 7.0);
    curve.Compute();
    EXPECT_NEAR(curve.bandGains[200], kF6, 1e-5);
    EXPECT_NEAR(curve.bandGains[10], kF6, 1e-5);
    for (int b = 20; b <= 190; ++b) ASSERT_EQ(curve.bandGains[b], 7.0) << b;
  }
}

TEST(EQCurveCompute, SmoothedStraightLineFollowsTheLine) {
  // Corner cutting leaves a straight line on itself; the rows sampled from it
  // stay within the rounding of the smoothed points to whole bands.
  TEQCurve curve(44100.0, 8192);
  curve.splineCurves = true;
  SetNodes(curve.nodes, {At(0, -13.2f), At(264, 13.2f)});
  curve.Compute();
  for (int b = 0; b < kBandCount; ++b) {
    const double dB = 20.0 * std::log10(curve.bandGains[b]);
    ASSERT_NEAR(dB, -13.2 + 0.1 * b, 0.06) << b;
  }
}

// The smoothed line is traced point by point as it is smoothed, never
// stored. It must give every band exactly what tracing the whole smoothed
// line gives: same value bits, same kind, also for points half way between
// two rows, lines that turn back, and nodes outside the table.
TEST(EQCurveCompute, SmoothedTraceIsTheWholeSmoothedLinesTraceExactly) {
  // Rows by nearest band, halves away from zero, over the stored line.
  const auto reference = [](const TEQNodeList& nodes, bool logLevel, TBandTrace& out) {
    TCurveSmoother smoother(TCurveSmoother::kDefaultSmoothness, TCurveSmoother::kDefaultIterations);
    for (int k = 0; k < nodes.Count(); ++k) {
      const TEQNode& n = *nodes.Get(k);
      smoother.points.Add(new TCurvePoint{static_cast<float>(n.band), logLevel ? n.gain : TEQCurve::AmpFromDB(n.gain)});
    }
    const std::unique_ptr<TPointList> smoothed = smoother.GetSmoothedPoints();
    std::vector<TCurvePoint> line;
    for (int k = 0; k < smoothed->Count(); ++k) line.push_back(*smoothed->Get(k));
    const auto row = [](float x, int& r) {
      if (!(x > -0.5f && x < kLastBand + 0.5f)) return false;
      r = static_cast<int>(std::round(x));
      return true;
    };
    const TBandTrace::EKind kind = logLevel ? TBandTrace::kDB : TBandTrace::kAmp;
    for (size_t k = 1; k < line.size(); ++k) {
      int jp = 0, js = 0;
      if (!row(line[k - 1].x, jp) || !row(line[k].x, js)) continue;
      if (jp == js) {
        out.value[jp] = line[k - 1].y;
        out.kind[jp] = kind;
      } else if (jp < js) {
        const float u = (line[k].y - line[k - 1].y) / static_cast<float>(js - jp);
        for (int m = jp; m < js; ++m) {
          out.value[m] = static_cast<float>(m - jp) * u + line[k - 1].y;
          out.kind[m] = kind;
        }
      }
    }
    out.value[kLastBand] = nodes.Get(nodes.Count() - 1)->gain;
    out.kind[kLastBand] = TBandTrace::kDB;
  };

  std::vector<std::vector<Node>> curves;
  // Dense and rising, many nodes to a band, with ripple.
  std::vector<Node> dense;
  for (int i = 0; i < 3000; ++i) dense.push_back({i * 264 / 2999, 0.f, 6.f * std::sin(i * 0.01f) + 0.3f * std::sin(i * 0.7f)});
  curves.push_back(dense);
  // A line that climbs two bands and turns back turns exactly half way
  // between two rows.
  std::vector<Node> halves;
  for (int b = 0; b + 2 <= 264; b += 4)
    for (const int step : {0, 2, 0}) halves.push_back({b + step, 0.f, step ? 3.f : -5.f - b * 0.01f});
  curves.push_back(halves);
  // Random bands, unordered, some outside the table, gains over the whole range.
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<Node> wild;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t r = next();
    const int band = r % 23 == 0 ? -3 : r % 29 == 0 ? 300 : static_cast<int>(r % 265);
    wild.push_back({band, 0.f, static_cast<float>(next() % 3000) * 0.1f - 150.f});
  }
  curves.push_back(wild);

  for (size_t c = 0; c < curves.size(); ++c)
    for (const bool logLevel : {true, false}) {
      SCOPED_TRACE(testing::Message() << "curve " << c << (logLevel ? " dB" : " amplitude"));
      TEQCurve curve(44100.0, 8192);
      SetNodes(curve.nodes, curves[c]);
      TBandTrace got, want;
      std::fill(std::begin(got.kind), std::end(got.kind), TBandTrace::kUntouched);
      std::fill(std::begin(want.kind), std::end(want.kind), TBandTrace::kUntouched);
      curve.Trace(logLevel, true, got);
      reference(curve.nodes, logLevel, want);
      for (int b = 0; b < kBandCount; ++b) {
        ASSERT_EQ(got.kind[b], want.kind[b]) << b;
        uint32_t gb, wb;
        std::memcpy(&gb, &got.value[b], 4);
        std::memcpy(&wb, &want.value[b], 4);
        ASSERT_EQ(gb, wb) << b << ": " << got.value[b] << " vs " << want.value[b];
      }
    }
}

TEST(EQCurveValidate, NormalisesAndReportsOrder) {
  const struct {
    const char* name;
    std::vector<Node> in;
    std::vector<Node> out;
    bool ok;
  } cases[] = {
      {"missing front", {Hz(20), Hz(20000)}, {Hz(10), Hz(20), Hz(20000)}, true},
      {"missing back", {Hz(10), Hz(1000, 3)}, {Hz(10), Hz(1000, 3), Hz(20000)}, true},
      {"single 10 Hz", {Hz(10, 5)}, {Hz(10, 5), Hz(20000)}, true},
      {"single 20 kHz", {Hz(20000, 5)}, {Hz(10), Hz(20000, 5)}, true},
      {"decreasing", {Hz(100), Hz(50)}, {Hz(10), Hz(100), Hz(50), Hz(20000)}, false},
      {"clamped first", {Hz(5, 70)}, {{0, 10, 60}, Hz(20000)}, true},
      {"negative first", {Hz(-5), Hz(20000)}, {{0, 10, 0}, Hz(20000)}, false},
      {"clamped last", {Hz(10), {-1, 25000, -200}}, {Hz(10), {264, 20000, -150}}, true},
      {"equal freqs", {Hz(10), Hz(1000, 1), Hz(1000, 2), Hz(20000)},
       {Hz(10), Hz(1000, 1), Hz(1000, 2), Hz(20000)}, true},
      {"order from raw freqs", {Hz(10), Hz(30000), Hz(25000)}, {Hz(10), {264, 20000, 0}, {264, 20000, 0}}, false},
      {"band kept unless clamped", {{7, 1000, 0}}, {Hz(10), {7, 1000, 0}, Hz(20000)}, true},
      {"NaN passes", {Hz(10), Hz(kNaN, 4), Hz(20000)}, {Hz(10), {-1, kNaN, 4}, Hz(20000)}, true},
      {"NaN gain passes", {Hz(10, kNaN), Hz(20000)}, {Hz(10, kNaN), Hz(20000)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEQNodeList list;
    SetNodes(list, c.in);
    EXPECT_EQ(TEQCurve::ValidateNodes(list), c.ok);
    EXPECT_EQ(Nodes(list), c.out);
  }
  TEQNodeList empty;
  EXPECT_FALSE(TEQCurve::ValidateNodes(empty));
  EXPECT_EQ(empty.Count(), 0);
}

TEST(EQCurveSlots, StoreToSlotTargetsTheCurrentSlot) {
  const std::vector<Node> custom{Hz(10, 1), Hz(500, 2), Hz(20000, 3)};
  const struct {
    int current;
    int target;  // -1: no slot changes
  } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {7, 7}, {8, -1}, {100, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    TEQCurve curve(44100.0, 8192);
    SetNodes(curve.nodes, custom);
    curve.currentSlot = c.current;
    curve.StoreToSlot();
    EXPECT_EQ(curve.currentSlot, c.current);
    for (int s = 0; s < TEQCurve::kSlotCount; ++s) {
      EXPECT_EQ(Nodes(curve.slots[s]), s == c.target ? custom : kDefault) << s;
    }
    if (c.target >= 0) {
      // The slot holds copies, not the live nodes.
      EXPECT_NE(curve.slots[c.target].Get(1), curve.nodes.Get(1));
      curve.nodes.Get(1)->gain = 9.0f;
      EXPECT_EQ(curve.slots[c.target].Get(1)->gain, 2.0f);
    }
  }
}

TEST(EQCurveSlots, ResetAndResetSlots) {
  TEQCurve curve(44100.0, 8192);
  const std::vector<Node> custom{Hz(10, 1), Hz(500, 2), Hz(20000, 3)};
  for (TEQNodeList& slot : curve.slots) SetNodes(slot, custom);
  SetNodes(curve.nodes, custom);
  curve.currentSlot = 3;
  curve.Compute();

  // Reset restores the curve, its gains and the slot in use only.
  curve.Reset();
  EXPECT_EQ(Nodes(curve.nodes), kDefault);
  for (double g : curve.bandGains) ASSERT_EQ(g, 1.0);
  for (int s = 0; s < TEQCurve::kSlotCount; ++s) EXPECT_EQ(Nodes(curve.slots[s]), s == 3 ? kDefault : custom) << s;
  EXPECT_EQ(curve.currentSlot, 3);

  curve.ResetSlots();
  for (const TEQNodeList& slot : curve.slots) EXPECT_EQ(Nodes(slot), kDefault);
  EXPECT_EQ(curve.currentSlot, 3);
}

TEST(EQCurveSlots, AddNodeAppendsComputesAndStores) {
  TEQCurve curve(44100.0, 8192);
  curve.currentSlot = 2;
  curve.AddNode(1000.0f, 6.0f);  // after 20 kHz: out of order, appended all the same
  const std::vector<Node> expected{Hz(10), Hz(20000), Hz(1000, 6)};
  EXPECT_EQ(Nodes(curve.nodes), expected);
  EXPECT_EQ(Nodes(curve.slots[2]), expected);
  EXPECT_EQ(Nodes(curve.slots[0]), kDefault);
  EXPECT_NEAR(curve.bandGains[264], kF6, 1e-12);  // the last node's gain
}

namespace {

struct Tracked {
  int id;
  std::vector<int>* deleted;
  ~Tracked() {
    if (deleted) deleted->push_back(id);
  }
};

std::vector<int> Ids(const TOwningList<Tracked>& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i)->id);
  return out;
}

}  // namespace

TEST(EQNodeList, InsertRemoveAndEmpty) {
  std::vector<int> deleted;
  {
    TOwningList<Tracked> list;
    for (int id : {1, 2, 3}) list.Add(new Tracked{id, &deleted});
    list.Insert(-5, new Tracked{10, &deleted});
    EXPECT_EQ(Ids(list), (std::vector<int>{10, 1, 2, 3}));
    list.Insert(99, new Tracked{20, &deleted});
    EXPECT_EQ(Ids(list), (std::vector<int>{10, 1, 2, 3, 20}));
    list.Insert(2, new Tracked{30, &deleted});
    EXPECT_EQ(Ids(list), (std::vector<int>{10, 1, 30, 2, 3, 20}));

    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.Get(6), nullptr);
    EXPECT_EQ(list.Remove(6), nullptr);

    // Remove hands the item over without deleting it.
    Tracked* removed = list.Remove(1);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->id, 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{10, 30, 2, 3, 20}));
    EXPECT_TRUE(deleted.empty());
    delete removed;

    deleted.clear();
    list.Empty();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(deleted, (std::vector<int>{20, 3, 2, 30, 10}));  // the last first

    list.Add(new Tracked{7, &deleted});
    deleted.clear();
  }
  EXPECT_EQ(deleted, (std::vector<int>{7}));  // the list deletes what it still owns
}

TEST(EQNodeList, InsertIntoTheCurveNodes) {
  TEQCurve curve(44100.0, 8192);
  TEQNode* node = new TEQNode{FindBand(1000.0f), 1000.0f, 4.0f};
  EXPECT_EQ(curve.nodes.Insert(1, node), node);
  EXPECT_EQ(Nodes(curve.nodes), (std::vector<Node>{Hz(10), Hz(1000, 4), Hz(20000)}));
}
