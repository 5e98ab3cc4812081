#pragma once
// The equalizer curve: a polyline of nodes from 10 Hz to 20 kHz turned into
// one linear gain factor per band of the band table, plus eight stored curves
// (slots A to H).
//
// The model has no lock: its owner serialises every operation on it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/BandTable.h"
#include "engine/CurveSmoother.h"
#include "engine/NodeList.h"
#include "kit/core/IByteChunk.h"

// The curve's value in each band before the range limits, and how the
// range holds it: in dB, as an amplitude, or not at all (the band's gain is
// left as it is). Every band starts at 0 dB.
struct TBandTrace {
  enum EKind : uint8_t { kDB, kAmp, kUntouched };
  float value[kBandCount] = {};
  EKind kind[kBandCount] = {};
};

// The limits of a gain range, in dB and as amplitudes (TEQCurve::AmpFromDB).
struct TGainRange {
  float minDB, maxDB, minAmp, maxAmp;
};

class TEQCurve {
public:
  static constexpr int kSlotCount = 8;
  static constexpr float kMinFreq = 10.0f;
  static constexpr float kMaxFreq = 20000.0f;
  static constexpr float kMinGainDB = -150.0f;
  static constexpr float kMaxGainDB = 60.0f;
  // The most nodes any node list holds, on every path: the editor adds no
  // node beyond it, and every reader (state chunks, band-list files) takes
  // lists up to it once validated, so whatever the plug-in holds and saves
  // loads back. Well above a dense measurement export (some 100,000 points),
  // far below what would make computing, drawing or saving a curve slow.
  static constexpr int32_t kMaxNodeCount = int32_t{1} << 18;  // 262,144
  // The largest band-list file that is read: kMaxNodeCount lines of up to 64
  // bytes each (the writer's lines take about 16), 16 MiB.
  static constexpr size_t kMaxBandFileSize = size_t{kMaxNodeCount} * 64;

  // Two nodes at 10 Hz and 20 kHz, 0 dB; every slot the same; no slot selected.
  TEQCurve(double sampleRate_, int32_t fftSize_);
  TEQCurve(const TEQCurve&) = delete;
  TEQCurve& operator=(const TEQCurve&) = delete;

  // All gains to unity, the current nodes back to the two default nodes
  // (stored into the slot in use, slot 0 when none is), then Compute.
  void Reset();
  // Every slot back to the two default nodes; currentSlot is kept.
  void ResetSlots();
  // Copies the current nodes into the slot in use (slot 0 when none is).
  void StoreToSlot();
  // Appends a node {FindBand(freq), freq, gain}, then Compute and StoreToSlot.
  void AddNode(float freq, float gain);

  // Normalises any node list in place: frequencies clamped to 10..20000 Hz,
  // gains to -150..60 dB, nodes at exactly 10 Hz and 20000 Hz added at the
  // ends when missing. False when the list is empty (left unchanged) or its
  // frequencies decrease somewhere (normalised all the same).
  static bool ValidateNodes(TEQNodeList& list);
  // Whether a list is within kMaxNodeCount nodes.
  static bool WithinNodeLimit(const TEQNodeList& list) { return list.Count() <= kMaxNodeCount; }

  // Recomputes bandGains from the nodes, the range and the two flags.
  // A pair of nodes whose band lies outside the table writes nothing.
  void Compute();

  // Compute in two steps, for a reader that changes the range or the flags
  // where it must not allocate: Trace writes, for the given flags, the
  // values of the bands the nodes reach (the others stay as they are; the
  // spline form allocates the first time, then reuses its buffers: callers
  // take turns, as the owner's curve lock makes them); ApplyRange turns a trace into band gains under a
  // range, allocating nothing. Compute is Trace with the curve's flags into
  // an all-untouched trace, followed by ApplyRange with its range.
  void Trace(bool logLevel_, bool splineCurves_, TBandTrace& trace) const;
  // Trace for all four flag settings, into traces[logLevel][splineCurves];
  // the two smoothed traces share one pass over the smoothed line.
  void TraceAll(TBandTrace (&traces)[2][2]) const;
  static void ApplyRange(const TBandTrace& trace, const TGainRange& range, double* gains);
  TGainRange Range() const { return {rangeMinDB, rangeMaxDB, rangeMinAmp, rangeMaxAmp}; }

  // Amplitude form of a dB value: exp(dB * 0.115129254), 0 at -150 dB and below.
  static float AmpFromDB(float dB);

  // Appends the curve section: node count, {freq, gain} per node, current
  // slot, and when a slot is selected the eight slot lists.
  void Serialize(kit::IByteChunk& chunk) const;
  // Reads a curve section from startPos. Returns the position after it, or -1
  // when it runs past the end of the chunk, a list claims more than
  // kMaxNodeCount nodes or holds more once validated, or a value is not a
  // finite number (what was read up to there stays; every list is left with
  // at least two and at most kMaxNodeCount nodes, and no node holds a value
  // that is not finite).
  int Unserialize(const kit::IByteChunk& chunk, int startPos);

  // The whole model as it is held (current slot, current nodes and all eight
  // slots with their bands), for putting it back exactly after a refused
  // restore; never stored outside. UnserializeLive changes nothing and
  // returns -1 when the bytes do not read; otherwise it replaces the lists,
  // computes and returns the position after them.
  void SerializeLive(kit::IByteChunk& chunk) const;
  int UnserializeLive(const kit::IByteChunk& chunk, int startPos);

  // Replaces the current nodes by those of a band-list file (path in UTF-8,
  // opened with kit::OpenFileUTF8), computes and
  // stores them into the slot in use. False, with the curve and slots
  // untouched, when the file cannot be read (a directory, a device, more
  // than kMaxBandFileSize bytes) or holds no usable node list (also one of
  // more than kMaxNodeCount nodes once validated).
  bool LoadBands(const char* path);
  // The text step of LoadBands: appends the nodes of a band-list text (up to
  // its NUL; a UTF-8 byte-order mark at its start is skipped) to list. False
  // when the text holds anything but white space,
  // "//" comments and pairs of numbers whose first begins with a digit, when
  // a number is not finite, or when it holds more than kMaxNodeCount pairs.
  static bool ParseBandList(const char* text, TEQNodeList& list);

  double bandGains[kBandCount];
  TEQNodeList nodes;
  TEQNodeList slots[kSlotCount];
  int32_t currentSlot = -1;
  double sampleRate;
  double binsPerHz;
  float rangeMaxDB = 15.0f;
  float rangeMinDB = -15.0f;
  float rangeMaxAmp;
  float rangeMinAmp;
  int32_t fftSize;
  bool logLevel = true;
  bool splineCurves = false;

private:
  // Trace's control points of the smoothed line, kept from call to call (the
  // smoothed points themselves, millions for a dense curve, are never stored).
  mutable std::vector<TCurvePoint> traceLine;
  // TraceAll's: the dB and amplitude lines over the same x.
  struct TTracePair {
    float x, dB, amp;
    // Corner cutting of both lines at once, as for one line.
    friend TTracePair Mix(const TTracePair& a, float wa, const TTracePair& b, float wb) {
      return TTracePair{a.x * wa + b.x * wb, a.dB * wa + b.dB * wb, a.amp * wa + b.amp * wb};
    }
  };
  mutable std::vector<TTracePair> tracePairs;
};
