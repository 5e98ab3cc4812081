#pragma once
// The level meter of the two output channels: per channel a bar lit up to
// the level, a peak mark that holds for a moment above the bar and then
// falls, and the highest level seen (since the editor opened or the last
// click on the meter) as text above the bar.
//
// The levels are the spectral processor's two peak values, written by the
// audio thread and read here once per frame as relaxed atomic loads.
// Threading: UI thread only.

#include "kit/graphics/IControl.h"

#include <array>
#include <string>

class TVUMeter : public kit::IControl, public kit::IVectorBase {
public:
  static constexpr int kScaleRows = 266;

  TVUMeter(const kit::IRECT& bounds, const kit::IBitmap& scaleBitmap);
  ~TVUMeter() override = default;

  // Any button, anywhere on the meter: both maxima start again.
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnResize() override;
  void Draw(kit::IGraphics& g) override;
  bool IsDirty() override { return true; }

  // Level in dB of a linear peak value; negative infinity below -100 dB.
  static float LevelOf(double peak);
  // Distance in pixels from the top of a bar down to the top of its lit part.
  static float BarOffset(float levelDB);
  // The maximum as shown: "%.1f" (at most 6 characters), "+" above 0, "-inf".
  static std::string MaxText(float maxLevelDB);

  kit::IText textStyle;
  kit::IText overTextStyle;
  kit::IBitmap scale;
  std::array<kit::IRECT, 2> bars;
  float textY = 0.f;
  float lineTop = 0.f;
  float peakHold[2] = {-266.f, -266.f};
  float maxLevel[2];
  int holdFrames[2] = {0, 0};
};

// The colours of the lit bar's pixel rows, row 0 at the top: the same rows
// as "vu_scale.png", opaque. Filled once when the module loads.
extern const std::array<kit::IColor, TVUMeter::kScaleRows> gVUMeterColourTable;
