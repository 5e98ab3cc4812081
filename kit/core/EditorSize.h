#pragma once
// The size of an editor in an area a host gives it.
//
// An editor has a base size (its size at draw scale 1, in logical pixels)
// and is shown at a draw scale from kMinEditorScale to kMaxEditorScale,
// keeping its proportions. On a screen of scale s (pixels per logical pixel)
// it covers base x draw scale x s pixels.

#include <algorithm>
#include <cmath>

namespace kit {

inline constexpr double kMinEditorScale = 0.5;
inline constexpr double kMaxEditorScale = 2.0;

struct EditorFit {
  double drawScale = 1.0;
  int width = 0;   // pixels: base width x draw scale x screen scale, rounded
  int height = 0;  // pixels
};

// The largest editor that fits in areaWidth x areaHeight pixels: the draw
// scale is the smaller of the two ratios, held to the limits (below the
// smallest size the editor keeps that size and does not fit).
inline EditorFit FitEditorSize(int baseWidth, int baseHeight, int areaWidth, int areaHeight,
                               double screenScale = 1.0) {
  baseWidth = std::max(1, baseWidth);
  baseHeight = std::max(1, baseHeight);
  if (!std::isfinite(screenScale) || screenScale <= 0.0)
    screenScale = 1.0;
  const double sw = areaWidth / (baseWidth * screenScale), sh = areaHeight / (baseHeight * screenScale);
  double scale = std::min(sw, sh);
  if (!std::isfinite(scale))
    scale = 1.0;
  EditorFit fit;
  fit.drawScale = std::clamp(scale, kMinEditorScale, kMaxEditorScale);
  fit.width = static_cast<int>(std::lround(baseWidth * fit.drawScale * screenScale));
  fit.height = static_cast<int>(std::lround(baseHeight * fit.drawScale * screenScale));
  // The ratio's rounding never makes the editor overshoot an area it fits.
  if (scale >= kMinEditorScale) {
    fit.width = std::min(fit.width, std::max(areaWidth, 1));
    fit.height = std::min(fit.height, std::max(areaHeight, 1));
  }
  return fit;
}

}  // namespace kit
