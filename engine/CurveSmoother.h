#pragma once
// Chaikin corner cutting of a polyline.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/NodeList.h"

struct TCurvePoint {
  float x;
  float y;
};

// a * wa + b * wb, coordinate by coordinate: the one step of corner cutting.
inline TCurvePoint Mix(const TCurvePoint& a, float wa, const TCurvePoint& b, float wb) {
  return TCurvePoint{a.x * wa + b.x * wb, a.y * wa + b.y * wb};
}

class TPointList : public TOwningList<TCurvePoint> {};

class TCurveSmoother {
public:
  // The curve model and the curve display both smooth with these.
  static constexpr float kDefaultSmoothness = 0.5f;
  static constexpr int32_t kDefaultIterations = 5;

  TCurveSmoother(float smoothness_, int32_t iterations_)
      : smoothness(smoothness_), iterations(iterations_) {}

  // A new list: a copy of the control points after `iterations` passes with
  // ratio t = smoothness * 0.4 + 0.05. The control points are not changed.
  std::unique_ptr<TPointList> GetSmoothedPoints() const;

  // One corner-cutting pass with ratio t: n points become 2n, the two end
  // points stay where they are. Consumes the input list.
  static std::unique_ptr<TPointList> ChaikinPass(std::unique_ptr<TPointList> list, float t);

  // The same smoothing, point for point, handed to sink(const Point*
  // points, size_t count) a run of points at a time, in order, instead of
  // stored: the passes run as a cascade in which the points go through all
  // of them in small chunks. A dense curve smooths
  // into millions of points that its callers only walk through once. Point
  // is TCurvePoint or any point type with a Mix like TCurvePoint's (several
  // lines over the same x share one pass). At most kMaxStreamedIterations
  // passes.
  static constexpr int32_t kMaxStreamedIterations = 16;
  template <class Point, class Sink>
  static void SmoothEach(const Point* points, size_t count, float smoothness, int32_t iterations, Sink&& sink);

  TPointList points;  // control points, filled by the user
  float smoothness;
  int32_t iterations;
};

namespace curve_smoother_detail {

// The passes of SmoothEach as a cascade: each pass turns a chunk of its
// input into twice as many points and hands them on in chunks; the last
// level is the sink. Each pass remembers its last point (and whether it has
// begun) from chunk to chunk.
template <class Point, class Sink>
struct TCascade {
  static constexpr size_t kChunk = 256;

  float s, t;
  int32_t iterations;
  Sink& sink;
  Point last[TCurveSmoother::kMaxStreamedIterations] = {};
  bool started[TCurveSmoother::kMaxStreamedIterations] = {};

  // Up to kChunk points into pass `level`.
  void Run(int32_t level, const Point* in, size_t n) {
    if (level == iterations) {
      if (n > 0) sink(in, n);
      return;
    }
    if (n == 0) return;
    Point out[2 * kChunk];
    size_t m = 0, i = 0;
    if (!started[level]) {
      // A pass keeps its first point.
      started[level] = true;
      last[level] = in[0];
      out[m++] = in[0];
      i = 1;
    }
    Point p = last[level];
    for (; i < n; ++i) {
      const Point q = in[i];
      out[m++] = Mix(p, s, q, t);
      out[m++] = Mix(q, s, p, t);
      p = q;
    }
    last[level] = p;
    for (size_t j = 0; j < m; j += kChunk) Run(level + 1, out + j, m - j < kChunk ? m - j : kChunk);
  }

  // The input ended: each pass keeps its last point too, in order from the
  // first pass on.
  void Finish() {
    for (int32_t level = 0; level < iterations; ++level)
      if (started[level]) {
        const Point p = last[level];
        Run(level + 1, &p, 1);
      }
  }
};

}  // namespace curve_smoother_detail

template <class Point, class Sink>
void TCurveSmoother::SmoothEach(const Point* points, size_t count, float smoothness_, int32_t iterations_,
                                Sink&& sink) {
  using TCascade = curve_smoother_detail::TCascade<Point, std::remove_reference_t<Sink>>;
  const float t = static_cast<float>(static_cast<double>(smoothness_) * 0.4 + 0.05);
  if (iterations_ < 0) iterations_ = 0;
  if (iterations_ > kMaxStreamedIterations) iterations_ = kMaxStreamedIterations;
  TCascade cascade{1.0f - t, t, iterations_, sink};
  for (size_t i = 0; i < count; i += TCascade::kChunk)
    cascade.Run(0, points + i, count - i < TCascade::kChunk ? count - i : TCascade::kChunk);
  cascade.Finish();
}
