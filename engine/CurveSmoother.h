#pragma once
// Chaikin corner cutting of a polyline.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/NodeList.h"

struct TCurvePoint {
  float x;
  float y;
};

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

  // The same smoothing on plain values, for callers that trace often: `line`
  // (the control points on entry) becomes the smoothed line, point for point
  // what GetSmoothedPoints gives; `scratch` is working space. Two buffers
  // instead of one allocation per point.
  static void Smooth(std::vector<TCurvePoint>& line, std::vector<TCurvePoint>& scratch, float smoothness,
                     int32_t iterations);

  TPointList points;  // control points, filled by the user
  float smoothness;
  int32_t iterations;
};
