#pragma once
// Colours of the lit meter bar, one per pixel row from the top (row 0, red)
// to the bottom (row 265, blue). The rows between the fixed points below are
// interpolated with a monotone cubic per channel, so no ramp overshoots its
// ends (the blue plateau of 250 holds from row 249 to 257).

#include <array>
#include <cmath>

namespace resgen {

struct RowColour {
  int r, g, b;
};

inline std::array<RowColour, 266> MeterRowColours() {
  struct Point {
    int row, r, g, b;
  };
  static constexpr Point points[] = {
      {0, 255, 0, 0},     {5, 255, 15, 0},    {10, 255, 35, 0},   {15, 255, 60, 0},   {20, 255, 87, 0},
      {25, 255, 116, 0},  {30, 255, 156, 0},  {35, 255, 199, 0},  {40, 255, 235, 0},  {44, 255, 255, 0},
      {45, 252, 255, 0},  {50, 226, 255, 0},  {55, 190, 255, 0},  {60, 149, 255, 0},  {65, 106, 255, 0},
      {70, 65, 255, 0},   {75, 30, 255, 0},   {80, 4, 255, 0},    {81, 0, 255, 0},    {211, 0, 255, 0},
      {212, 0, 254, 4},   {215, 0, 248, 24},  {220, 0, 237, 68},  {225, 0, 222, 120}, {230, 0, 207, 168},
      {235, 0, 190, 206}, {240, 0, 160, 236}, {245, 0, 125, 246}, {250, 0, 91, 250},  {255, 0, 59, 250},
      {260, 0, 26, 248},  {265, 0, 3, 245},
  };
  constexpr int n = static_cast<int>(std::size(points));

  // Fritsch-Carlson monotone cubic Hermite interpolation of one channel.
  auto channel = [&](int Point::*field) {
    std::array<double, n> slope{}, tangent{};
    for (int k = 0; k + 1 < n; ++k)
      slope[k] = double(points[k + 1].*field - points[k].*field) / double(points[k + 1].row - points[k].row);
    tangent[0] = slope[0];
    tangent[n - 1] = slope[n - 2];
    for (int k = 1; k + 1 < n; ++k)
      tangent[k] = (slope[k - 1] * slope[k] <= 0.0) ? 0.0 : 0.5 * (slope[k - 1] + slope[k]);
    for (int k = 0; k + 1 < n; ++k) {
      if (slope[k] == 0.0) {
        tangent[k] = tangent[k + 1] = 0.0;
        continue;
      }
      double a = tangent[k] / slope[k], b = tangent[k + 1] / slope[k];
      double s = a * a + b * b;
      if (s > 9.0) {
        double t = 3.0 / std::sqrt(s);
        tangent[k] = t * a * slope[k];
        tangent[k + 1] = t * b * slope[k];
      }
    }
    std::array<int, 266> out{};
    int k = 0;
    for (int row = 0; row < 266; ++row) {
      while (k + 2 < n && row > points[k + 1].row)
        ++k;
      double h = points[k + 1].row - points[k].row;
      double t = (row - points[k].row) / h;
      double y0 = points[k].*field, y1 = points[k + 1].*field;
      double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
      double h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
      double v = h00 * y0 + h10 * h * tangent[k] + h01 * y1 + h11 * h * tangent[k + 1];
      out[row] = static_cast<int>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
    }
    return out;
  };

  auto r = channel(&Point::r), g = channel(&Point::g), b = channel(&Point::b);
  std::array<RowColour, 266> rows{};
  for (int i = 0; i < 266; ++i)
    rows[i] = {r[i], g[i], b[i]};
  return rows;
}

} // namespace resgen
