/*
 * Checks a Chaikin corner-cutting smoother in two ways: through the static ChaikinPass on a
 * TPointList, and through a TCurveSmoother whose control points go into its points list and come
 * back from GetSmoothedPoints. Helpers convert between plain (x, y) float pairs and point lists,
 * so every result is compared exactly. The tests pin down several rules. Each pass doubles the
 * point count and keeps both end points. The cut ratio follows smoothness. The control list is
 * left as it was. The streamed SmoothEach gives the listed result bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/CurveSmoother.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

// Hands the list one heap-allocated TCurvePoint per pair, in input order; ChaikinPass takes the
// list by unique_ptr.
std::unique_ptr<TPointList> MakeList(const Points& points) {
  auto list = std::make_unique<TPointList>();
  for (const auto& [x, y] : points) list->Add(new TCurvePoint{x, y});
  return list;
}

// Reads x and y back by index into pairs, so EXPECT_EQ compares exact float values.
Points ToPoints(const TPointList& list) {
  Points out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Get(i)->x, list.Get(i)->y);
  return out;
}

// Appends control points straight to the smoother's public points list, in order.
void Fill(TCurveSmoother& smoother, const Points& points) {
  for (const auto& [x, y] : points) smoother.points.Add(new TCurvePoint{x, y});
}

}  // namespace

// With ratio 0.25, each segment P to Q gives 0.75P + 0.25Q and 0.25P + 0.75Q between the kept
// ends: on 0..264 that is 66 and 198. A lone point comes back twice, and three points give six.
TEST(CurveSmoother, OnePassCutsEveryCorner) {
  const struct {
    Points in;
    Points out;
  } cases[] = {
      {{{0, 0}, {264, 0}}, {{0, 0}, {66, 0}, {198, 0}, {264, 0}}},
      {{{0, 10}, {8, -10}}, {{0, 10}, {2, 5}, {6, -5}, {8, -10}}},
      {{{3, 4}}, {{3, 4}, {3, 4}}},
      {{{0, 0}, {4, 8}, {8, 0}}, {{0, 0}, {1, 2}, {3, 6}, {5, 6}, {7, 2}, {8, 0}}},
      // Each product is rounded to float before the sum: 0.9 * 0.75 + 0.1 * 0.25
      // gives the float below 0.7f, not 0.7f as a sum in double would.
      {{{0, 0.1f}, {4, 0.9f}}, {{0, 0.1f}, {1, 0.3f}, {3, 0.69999993f}, {4, 0.9f}}},
  };
  for (const auto& c : cases) {
    // Directly, and through a smoother of smoothness 0.5 (ratio 0.25) with one pass.
    EXPECT_EQ(ToPoints(*TCurveSmoother::ChaikinPass(MakeList(c.in), 0.25f)), c.out);
    // Smoothness 0.5 must give the same cuts as ratio 0.25, so the smoother and the static pass
    // agree exactly.
    TCurveSmoother smoother(0.5f, 1);
    Fill(smoother, c.in);
    EXPECT_EQ(ToPoints(*smoother.GetSmoothedPoints()), c.out);
  }
}

// The inner points of a 0..100 segment sit at 100t and 100(1 − t): 45 and 55 for t = 0.45, and 5
// and 95 for t = 0.05.
TEST(CurveSmoother, RatioFollowsSmoothness) {
  // smoothness 1 gives t = 0.45; smoothness 0 gives t = 0.05.
  TCurveSmoother strong(1.0f, 1);
  Fill(strong, {{0, 0}, {100, 0}});
  const Points s = ToPoints(*strong.GetSmoothedPoints());
  // ASSERT stops the test before indexing if the count is not two per input point.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_FLOAT_EQ(s[1].first, 45.0f);
  EXPECT_FLOAT_EQ(s[2].first, 55.0f);

  TCurveSmoother weak(0.0f, 1);
  Fill(weak, {{0, 0}, {100, 0}});
  const Points w = ToPoints(*weak.GetSmoothedPoints());
  ASSERT_EQ(w.size(), 4u);
  EXPECT_FLOAT_EQ(w[1].first, 5.0f);
  EXPECT_FLOAT_EQ(w[2].first, 95.0f);
}

// Each pass doubles the count, so five passes give 2^5 = 32 times as many: 2 in gives 64 out, 4 in
// gives 128. With inputs whose x rises, x must never fall along the output.
TEST(CurveSmoother, FivePassesMultiplyThePointsByThirtyTwoAndKeepTheEnds) {
  for (const Points& in : {Points{{0, 0}, {264, 0}}, Points{{0, -3}, {40, 12}, {41, -7}, {264, 5}}}) {
    TCurveSmoother smoother(0.5f, 5);
    Fill(smoother, in);
    const Points out = ToPoints(*smoother.GetSmoothedPoints());
    ASSERT_EQ(out.size(), 32 * in.size());
    EXPECT_EQ(out.front(), in.front());
    EXPECT_EQ(out.back(), in.back());
    // The index streamed after the check names the first pair that is out of order.
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i - 1].first, out[i].first) << i;
  }
}

// Smoothing must only read the control list, so two calls in a row give equal points and leave the
// inputs as they were.
TEST(CurveSmoother, ControlPointsStayAndRepeatedCallsAgree) {
  const Points in{{0, 10}, {100, -4}, {264, 2}};
  TCurveSmoother smoother(0.5f, 5);
  Fill(smoother, in);
  // Kept to prove that the list still holds the same object, not just equal values.
  const TCurvePoint* firstControl = smoother.points.Get(0);

  const auto a = smoother.GetSmoothedPoints();
  const auto b = smoother.GetSmoothedPoints();
  EXPECT_EQ(ToPoints(smoother.points), in);
  EXPECT_EQ(smoother.points.Get(0), firstControl);
  EXPECT_EQ(ToPoints(*a), ToPoints(*b));
}

// With no passes the result still holds its own points: equal values at different addresses from
// the control list.
TEST(CurveSmoother, ZeroPassesGiveACopyOfNewPoints) {
  TCurveSmoother smoother(0.5f, 0);
  Fill(smoother, {{1, 2}, {3, 4}});
  const auto copy = smoother.GetSmoothedPoints();
  EXPECT_EQ(ToPoints(*copy), (Points{{1, 2}, {3, 4}}));
  EXPECT_NE(copy->Get(0), smoother.points.Get(0));
  EXPECT_NE(copy->Get(1), smoother.points.Get(1));
}

// An empty input gives an empty list, not null, both from the static pass and from a smoother with
// no control points.
TEST(CurveSmoother, EmptyInputGivesAnEmptyList) {
  EXPECT_EQ(TCurveSmoother::ChaikinPass(std::make_unique<TPointList>(), 0.25f)->Count(), 0);
  TCurveSmoother smoother(0.5f, 5);
  EXPECT_EQ(smoother.GetSmoothedPoints()->Count(), 0);
}

// A line of n points that wanders (longer than the streamed form's chunks).
Points Ramble(int n) {
  Points out;
  // x rises by 0.26 a step, so the line stays ordered in x; y mixes a sine of amplitude 40 with a
  // step from 0 to 6.
  for (int i = 0; i < n; ++i) out.emplace_back(i * 0.26f, static_cast<float>(std::sin(i * 0.37) * 40.0 + i % 7));
  return out;
}

// The curve model's tracer and the display smooth with the streamed form:
// it must give the listed form's points exactly, bit for bit, in order, for
// every smoothness and count.
TEST(CurveSmoother, StreamedFormGivesTheListFormsPointsExactly) {
  // The inputs span empty, a single point, floats near 1e-30 and -1e30, and 1000 points, enough to
  // cross chunk borders.
  const Points inputs[] = {{},
                           {{3, 4}},
                           {{0, 0}, {264, 0}},
                           {{0, -3}, {40, 12}, {41, -7}, {264, 5}},
                           {{0, 0.1f}, {1, 1e-30f}, {2, -1e30f}, {200, 3.3f}, {263, 0.7f}},
                           Ramble(1000)};
  // Every smoothness is tried with every pass count, including zero passes.
  for (const float smoothness : {0.0f, 0.5f, 0.9f, 1.0f})
    for (const int iterations : {0, 1, 5})
      for (const Points& in : inputs) {
        TCurveSmoother smoother(smoothness, iterations);
        Fill(smoother, in);
        const Points listed = ToPoints(*smoother.GetSmoothedPoints());
        // SmoothEach reads a plain contiguous array of control points rather than a TPointList.
        std::vector<TCurvePoint> control;
        for (const auto& [x, y] : in) control.push_back({x, y});
        Points streamed;
        // The callback may run several times with a block of points each time; appending the
        // blocks in order must rebuild the whole listed result.
        TCurveSmoother::SmoothEach(control.data(), control.size(), smoothness, iterations,
                                   [&streamed](const TCurvePoint* points, size_t n) {
                                     for (size_t k = 0; k < n; ++k) streamed.emplace_back(points[k].x, points[k].y);
                                   });
        // EXPECT_EQ on floats demands identical values, not closeness; the trace names the
        // smoothness and pass count that failed.
        EXPECT_EQ(streamed, listed) << smoothness << " " << iterations;
      }
}
