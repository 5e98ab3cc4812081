#include "engine/CurveSmoother.h"

std::unique_ptr<TPointList> TCurveSmoother::GetSmoothedPoints() const {
  auto list = std::make_unique<TPointList>();
  list->CopyFrom(points);
  const float t = static_cast<float>(static_cast<double>(smoothness) * 0.4 + 0.05);
  for (int32_t i = 0; i < iterations; ++i) list = ChaikinPass(std::move(list), t);
  return list;
}

std::unique_ptr<TPointList> TCurveSmoother::ChaikinPass(std::unique_ptr<TPointList> list, float t) {
  auto out = std::make_unique<TPointList>();
  const int n = list ? list->Count() : 0;
  if (n == 0) return out;

  const float s = 1.0f - t;
  out->Add(new TCurvePoint(*list->Get(0)));
  for (int i = 0; i + 1 < n; ++i) {
    const TCurvePoint& p = *list->Get(i);
    const TCurvePoint& q = *list->Get(i + 1);
    out->Add(new TCurvePoint{p.x * s + q.x * t, p.y * s + q.y * t});
    out->Add(new TCurvePoint{q.x * s + p.x * t, q.y * s + p.y * t});
  }
  out->Add(new TCurvePoint(*list->Get(n - 1)));
  return out;
}

void TCurveSmoother::Smooth(std::vector<TCurvePoint>& line, std::vector<TCurvePoint>& scratch, float smoothness_,
                            int32_t iterations_) {
  const float t = static_cast<float>(static_cast<double>(smoothness_) * 0.4 + 0.05);
  const float s = 1.0f - t;
  for (int32_t i = 0; i < iterations_ && !line.empty(); ++i) {
    const size_t n = line.size();
    scratch.clear();
    scratch.reserve(2 * n);
    scratch.push_back(line[0]);
    for (size_t k = 0; k + 1 < n; ++k) {
      const TCurvePoint& p = line[k];
      const TCurvePoint& q = line[k + 1];
      scratch.push_back(TCurvePoint{p.x * s + q.x * t, p.y * s + q.y * t});
      scratch.push_back(TCurvePoint{q.x * s + p.x * t, q.y * s + p.y * t});
    }
    scratch.push_back(line[n - 1]);
    line.swap(scratch);
  }
}
