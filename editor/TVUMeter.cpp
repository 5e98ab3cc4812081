/*
 * Draws both channels' meters each frame from the engine's peak values. LevelOf turns a peak into
 * dB, BarOffset maps dB to a pixel offset into the 266-pixel scale, and MaxText formats the
 * running maximum. Draw keeps per-channel state from frame to frame (maxLevel, peakHold as a
 * negative height in pixels, and holdFrames), so the hold and fall of the mark depend on one call
 * per frame. OnResize places the bars and text lines before Draw can use them.
 */
#include "editor/TVUMeter.h"

#include "editor/EditorStyles.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Tarvo.h"
#include "tools/resgen/MeterColours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr float kNegInf = -std::numeric_limits<float>::infinity();

std::array<kit::IColor, TVUMeter::kScaleRows> MakeColourTable() {
  std::array<kit::IColor, TVUMeter::kScaleRows> table{};
  const auto rows = resgen::MeterRowColours();
  // The generated row list must have exactly one entry per scale row.
  static_assert(std::tuple_size_v<decltype(rows)> == TVUMeter::kScaleRows);
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = kit::IColor(255, rows[i].r, rows[i].g, rows[i].b);
  return table;
}

} // namespace

const std::array<kit::IColor, TVUMeter::kScaleRows> gVUMeterColourTable = MakeColourTable();

TVUMeter::TVUMeter(const kit::IRECT& bounds, const kit::IBitmap& scaleBitmap)
    : kit::IControl(bounds, kit::kNoParameter),
      textStyle(12.f, kit::IColor(255, 151, 164, 172), kEditorFontName),
      overTextStyle(12.f, kit::IColor(255, 255, 0, 0), kEditorFontName),
      scale(scaleBitmap),
      maxLevel{kNegInf, kNegInf} {
  AttachIControl(this);
}

void TVUMeter::OnMouseDown(float, float, const kit::IMouseMod&) {
  maxLevel[0] = kNegInf;
  maxLevel[1] = kNegInf;
}

void TVUMeter::OnResize() {
  const auto w = static_cast<float>(scale.W());
  const auto h = static_cast<float>(scale.H());
  textY = mRECT.T + 12.f;
  lineTop = mRECT.T + 21.f;
  // The bars sit at fixed places of the background's meter panel.
  bars[0] = kit::IRECT(622.f, 61.f, 622.f + w, 61.f + h);
  bars[1] = kit::IRECT(669.f, 61.f, 669.f + w, 61.f + h);
}

float TVUMeter::LevelOf(double peak) {
  // A peak of 0.5 gives about -6.02 dB; a peak of 0 gives negative infinity, and a negative peak
  // gives NaN.
  const auto level = static_cast<float>(20.0 * std::log10(peak));
  // Below -100 dB (and a peak that is no number) shows as silence.
  return level >= -100.f ? level : kNegInf;
}

float TVUMeter::BarOffset(float levelDB) {
  // The level is held to -70..+5 dB, with NaN taken as -70. At -70 dB, g is 0 and the offset is
  // about 265.8; at +5 dB, g is about 1.571 and the offset about 0.2, so the bar is full.
  const float d = levelDB >= -70.f ? std::min(levelDB, 5.f) : -70.f;
  const float g = (d + 70.f) * 0.02094395f;
  return 266.f * (0.99941015f + g * g * (0.036810152f * g * g - 0.49561483f));
}

std::string TVUMeter::MaxText(float maxLevelDB) {
  if (maxLevelDB == kNegInf)
    return "-inf";
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.1f", static_cast<double>(maxLevelDB));
  std::string text(buf);
  // The text is cut to 6 characters before the sign is added, so "+" can make a seventh.
  if (text.size() > 6)
    text.resize(6);
  // For example, a maximum of 3.5 shows as "+3.5".
  if (maxLevelDB > 0.f)
    text.insert(text.begin(), '+');
  return text;
}

void TVUMeter::Draw(kit::IGraphics& g) {
  auto* plug = dynamic_cast<Tarvo*>(GetDelegate());
  for (int i = 0; i < 2; ++i) {
    const kit::IRECT& bar = bars[static_cast<std::size_t>(i)];
    // Without a plug-in or engine the peak is 0, which shows as silence.
    const double peak = plug && plug->engine ? plug->engine->peakMeters[i].load(std::memory_order_relaxed) : 0.0;

    // Level and maximum.
    const float level = LevelOf(peak);
    if (level > maxLevel[i])
      maxLevel[i] = level;

    // The maximum, centred above the bar.
    const std::string text = MaxText(maxLevel[i]);
    const float x = 0.5f * (bar.L + bar.R);
    // The text gets a rectangle of zero size at the bar's centre and textY.
    g.DrawText(maxLevel[i] > 0.f ? overTextStyle : textStyle, text.c_str(), kit::IRECT(x, textY, x, textY));

    // The lit part of the bar.
    const float h = BarOffset(level);
    if (h < 266.f)
      g.DrawBitmap(scale, kit::IRECT(bar.L, bar.T + h, bar.R, bar.B), 0, static_cast<int>(h));

    // The peak mark.
    float hold = peakHold[i];
    int n = holdFrames[i];
    // When the bar's top reaches the mark, the mark jumps just above the bar and its frame count
    // restarts. Otherwise the mark is drawn, coloured by its own scale row, unless it has reached
    // the bottom.
    if (-h >= std::floor(hold)) {
      hold = static_cast<float>(-static_cast<double>(h) + 0.01);
      n = 0;
    } else if (std::floor(hold) > -266.f) {
      const float y = lineTop - hold;
      const int row = std::clamp(static_cast<int>(std::roundf(-hold)), 0, kScaleRows - 1);
      g.DrawLine(gVUMeterColourTable[static_cast<std::size_t>(row)], bar.L, y, bar.R, y, nullptr, 2.f);
    }
    // After 8 frames the mark falls faster each frame: 0.3 px on the ninth, 0.6 px on the tenth,
    // and so on.
    if (n >= 8)
      hold = static_cast<float>(hold - (n - 8) * 0.3);
    // At the bottom the count stops and the mark is no longer drawn.
    if (hold < -266.f)
      hold = -266.f;
    else
      ++n;
    peakHold[i] = hold;
    holdFrames[i] = n;
  }
}
