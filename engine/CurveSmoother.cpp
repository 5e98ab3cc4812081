/*
 * Smooths a polyline by storing each pass: GetSmoothedPoints copies the control points and hands
 * the list through ChaikinPass once per iteration. Each pass takes ownership of the previous list
 * and returns a new one. At the default smoothness of 0.5, t is 0.25.
 */
#include "engine/CurveSmoother.h"

std::unique_ptr<TPointList> TCurveSmoother::GetSmoothedPoints() const {
  auto list = std::make_unique<TPointList>();
  list->CopyFrom(points);
  const float t = static_cast<float>(static_cast<double>(smoothness) * 0.4 + 0.05);
  // With zero or negative iterations the copy comes back unsmoothed.
  for (int32_t i = 0; i < iterations; ++i) list = ChaikinPass(std::move(list), t);
  return list;
}

std::unique_ptr<TPointList> TCurveSmoother::ChaikinPass(std::unique_ptr<TPointList> list, float t) {
  auto out = std::make_unique<TPointList>();
  const int n = list ? list->Count() : 0;
  // A null or empty list gives an empty list; one point gives two copies of it.
  if (n == 0) return out;

  const float s = 1.0f - t;
  out->Add(new TCurvePoint(*list->Get(0)));
  for (int i = 0; i + 1 < n; ++i) {
    const TCurvePoint& p = *list->Get(i);
    const TCurvePoint& q = *list->Get(i + 1);
    // At t = 0.25, p = (0,0) and q = (4,0) give (1,0) and then (3,0).
    out->Add(new TCurvePoint{p.x * s + q.x * t, p.y * s + q.y * t});
    out->Add(new TCurvePoint{q.x * s + p.x * t, q.y * s + p.y * t});
  }
  out->Add(new TCurvePoint(*list->Get(n - 1)));
  return out;
}
