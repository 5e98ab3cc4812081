#include "engine/EQCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/CurveSmoother.h"

namespace {

// Linear gain factor of a dB value.
double Factor(float dB) { return std::sqrt(std::pow(10.0, static_cast<double>(dB) * 0.1)); }

// Gain factor of an amplitude; 0 gives 0.
double FactorFromAmp(float amp) {
  return Factor(static_cast<float>(20.0 * std::log10(static_cast<double>(amp))));
}

// Clamp to [lo, hi]; NaN passes unchanged.
float Clamp(float v, float lo, float hi) {
  if (lo > v) v = lo;
  if (v > hi) v = hi;
  return v;
}

bool IsBand(int32_t band) { return band >= 0 && band < kBandCount; }

// The band row nearest to x (halves away from zero); false outside the table.
// Runs for every point of a smoothed line: truncation and one exact
// subtraction instead of a call to round.
bool RowOf(float x, int& row) {
  if (!(x > -0.5f && x < static_cast<float>(kLastBand) + 0.5f)) return false;
  const int whole = static_cast<int>(x);  // towards zero: -0.4 gives 0
  // x - whole is exact: both lie within one binade of each other or whole is 0.
  row = x - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole;
  return true;
}

// Hands each segment of a smoothed line whose two ends lie in the table to
// segment(p, s, jp, js), with the rows of its ends.
template <class Point, class Segment>
void WalkSmoothedLine(const std::vector<Point>& control, Segment&& segment) {
  // The point before the run being walked; none before the first point.
  Point last{};
  int lastRow = 0;
  bool lastInTable = false;
  TCurveSmoother::SmoothEach(control.data(), control.size(), TCurveSmoother::kDefaultSmoothness,
                             TCurveSmoother::kDefaultIterations, [&](const Point* points, size_t n) {
                               // The point before, in locals while a run goes through.
                               Point p = last;
                               int jp = lastRow;
                               bool pInTable = lastInTable;
                               for (size_t i = 0; i < n; ++i) {
                                 const Point& s = points[i];
                                 int js = 0;
                                 const bool sInTable = RowOf(s.x, js);
                                 if (pInTable && sInTable) segment(p, s, jp, js);
                                 p = s;
                                 jp = js;
                                 pInTable = sInTable;
                               }
                               last = p;
                               lastRow = jp;
                               lastInTable = pInTable;
                             });
}

// One segment of a smoothed line into a trace: its first row takes its
// first point when both ends share a row; a rising segment fills the rows
// from its first up to (not into) its last; a falling one writes nothing.
inline void TraceSegment(TBandTrace& out, int jp, int js, float py, float sy, TBandTrace::EKind kind) {
  if (jp == js) {
    out.value[jp] = py;
    out.kind[jp] = kind;
  } else if (jp < js) {
    const float u = (sy - py) / static_cast<float>(js - jp);
    for (int m = jp; m < js; ++m) {
      out.value[m] = static_cast<float>(m - jp) * u + py;
      out.kind[m] = kind;
    }
  }
}

}  // namespace

TEQCurve::TEQCurve(double sampleRate_, int32_t fftSize_)
    : sampleRate(sampleRate_),
      binsPerHz(static_cast<double>(fftSize_) / sampleRate_),
      rangeMaxAmp(AmpFromDB(rangeMaxDB)),
      rangeMinAmp(AmpFromDB(rangeMinDB)),
      fftSize(fftSize_) {
  Reset();
  ResetSlots();
}

float TEQCurve::AmpFromDB(float dB) {
  if (dB > kMinGainDB) return static_cast<float>(std::exp(static_cast<double>(dB) * 0.115129254));
  return 0.0f;
}

void TEQCurve::Reset() {
  for (double& g : bandGains) g = 1.0;
  nodes.Empty();
  AddNode(kMinFreq, 0.0f);
  AddNode(kMaxFreq, 0.0f);
  Compute();
}

void TEQCurve::ResetSlots() {
  for (TEQNodeList& slot : slots) {
    slot.Empty();
    slot.Add(new TEQNode{0, kMinFreq, 0.0f});
    slot.Add(new TEQNode{kLastBand, kMaxFreq, 0.0f});
  }
}

void TEQCurve::StoreToSlot() {
  if (currentSlot >= kSlotCount) return;
  slots[currentSlot < 0 ? 0 : currentSlot].CopyFrom(nodes);
}

void TEQCurve::AddNode(float freq, float gain) {
  nodes.Add(new TEQNode{FindBand(freq), freq, gain});
  Compute();
  StoreToSlot();
}

bool TEQCurve::ValidateNodes(TEQNodeList& list) {
  if (list.Count() == 0) return false;

  bool ordered = true;
  float previous = 0.0f;  // frequency of the previous node before clamping
  for (int i = 0; i < list.Count(); ++i) {
    TEQNode& node = *list.Get(i);
    if (previous > node.freq) ordered = false;
    previous = node.freq;

    if (node.freq < kMinFreq) {
      node.freq = kMinFreq;
      node.band = FindBand(kMinFreq);
    }
    if (node.freq > kMaxFreq) {
      node.freq = kMaxFreq;
      node.band = FindBand(kMaxFreq);
    }
    if (node.gain < kMinGainDB) node.gain = kMinGainDB;
    if (node.gain > kMaxGainDB) node.gain = kMaxGainDB;
  }

  if (list.Get(0)->freq != kMinFreq) list.Insert(0, new TEQNode{0, kMinFreq, 0.0f});
  if (list.Get(list.Count() - 1)->freq != kMaxFreq) list.Add(new TEQNode{kLastBand, kMaxFreq, 0.0f});
  return ordered;
}

void TEQCurve::Compute() {
  if (nodes.Count() < 2) return;
  // Bands that no pair of nodes reaches keep their gains.
  TBandTrace trace;
  std::fill(std::begin(trace.kind), std::end(trace.kind), TBandTrace::kUntouched);
  Trace(logLevel, splineCurves, trace);
  ApplyRange(trace, Range(), bandGains);
}

void TEQCurve::Trace(bool logLevel_, bool splineCurves_, TBandTrace& out) const {
  const int count = nodes.Count();
  if (count < 2) return;

  const auto set = [&out](int band, float v, TBandTrace::EKind kind) {
    out.value[band] = v;
    out.kind[band] = kind;
  };

  if (!splineCurves_) {
    for (int k = 1; k < count; ++k) {
      const TEQNode& q = *nodes.Get(k - 1);
      const TEQNode& r = *nodes.Get(k);
      const int j = q.band;
      const int e = r.band;
      // A node outside the table (a frequency that is not a number) ends no segment.
      if (!IsBand(j) || !IsBand(e)) continue;

      if (j == e) {
        set(j, q.gain, TBandTrace::kDB);
      } else if (j < e) {
        if (logLevel_) {
          const float u = (r.gain - q.gain) / static_cast<float>(e - j);
          for (int m = j; m < e; ++m) set(m, static_cast<float>(m - j) * u + q.gain, TBandTrace::kDB);
        } else {
          const float a = AmpFromDB(q.gain);
          const float b = AmpFromDB(r.gain);
          const float u = (b - a) / static_cast<float>(e - j);
          for (int m = j; m < e; ++m) set(m, static_cast<float>(m - j) * u + a, TBandTrace::kAmp);
        }
      }
      // A pair whose second node lies in a lower band writes nothing.
    }
  } else {
    std::vector<TCurvePoint>& line = traceLine;
    line.clear();
    for (int k = 0; k < count; ++k) {
      const TEQNode& node = *nodes.Get(k);
      line.push_back(TCurvePoint{static_cast<float>(node.band), logLevel_ ? node.gain : AmpFromDB(node.gain)});
    }

    const TBandTrace::EKind kind = logLevel_ ? TBandTrace::kDB : TBandTrace::kAmp;
    WalkSmoothedLine(line, [&out, kind](const TCurvePoint& p, const TCurvePoint& s, int jp, int js) {
      TraceSegment(out, jp, js, p.y, s.y, kind);
    });
  }

  // The last band always follows the last node, through the dB range.
  set(kLastBand, nodes.Get(count - 1)->gain, TBandTrace::kDB);
}

void TEQCurve::TraceAll(TBandTrace (&traces)[2][2]) const {
  for (const bool logLevel_ : {false, true}) Trace(logLevel_, false, traces[logLevel_][false]);
  const int count = nodes.Count();
  if (count < 2) return;
  std::vector<TTracePair>& line = tracePairs;
  line.clear();
  for (int k = 0; k < count; ++k) {
    const TEQNode& node = *nodes.Get(k);
    line.push_back(TTracePair{static_cast<float>(node.band), node.gain, AmpFromDB(node.gain)});
  }
  TBandTrace& dB = traces[true][true];
  TBandTrace& amp = traces[false][true];
  WalkSmoothedLine(line, [&dB, &amp](const TTracePair& p, const TTracePair& s, int jp, int js) {
    TraceSegment(dB, jp, js, p.dB, s.dB, TBandTrace::kDB);
    TraceSegment(amp, jp, js, p.amp, s.amp, TBandTrace::kAmp);
  });
  const float lastGain = nodes.Get(count - 1)->gain;
  for (TBandTrace* trace : {&dB, &amp}) {
    trace->value[kLastBand] = lastGain;
    trace->kind[kLastBand] = TBandTrace::kDB;
  }
}

void TEQCurve::ApplyRange(const TBandTrace& trace, const TGainRange& range, double* gains) {
  for (int b = 0; b < kBandCount; ++b) {
    const float v = trace.value[b];
    if (trace.kind[b] == TBandTrace::kDB)
      gains[b] = Factor(Clamp(v, range.minDB, range.maxDB));
    else if (trace.kind[b] == TBandTrace::kAmp)
      gains[b] = FactorFromAmp(Clamp(v, range.minAmp, range.maxAmp));
  }
}
