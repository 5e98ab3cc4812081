// The VU meter of a rendered signal: one second of a -6 dBFS sine with the
// editor open lights both bars up to the height of the output's level, near
// -6 dB (about 60.6 pixels below the bars' top at y = 61).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

// The first row from the top of the bar whose pixels, and those of the next
// ten rows, show the lit scale's colours of those rows; -1 when none does.
int LitTop(const kit::APIBitmap& window, const kit::APIBitmap& scale, int x) {
  for (int row = 0; row + 10 < 266; ++row) {
    bool lit = true;
    for (int k = 0; k <= 10 && lit; ++k) lit = Near(window.At(x, 61 + row + k), scale.At(6, row + k));
    if (lit) return row;
  }
  return -1;
}

// Pixels from the top of a bar down to its lit part for a level in dB.
double BarOffset(double level) {
  const double d = std::clamp(level, -70.0, 5.0);
  const double g = (d + 70.0) * 0.02094395;
  return 266.0 * (0.99941015 + g * g * (0.036810152 * g * g - 0.49561483));
}

}  // namespace

TARVO_EDITOR_SCENARIO(vu_meter_level) {
  EditorSession& s = ctx.session;
  const int n = 44100;
  const double amplitude = std::pow(10.0, -6.0 / 20.0);
  std::vector<double> l(n), r, ol, orr;
  for (int i = 0; i < n; ++i)
    l[static_cast<size_t>(i)] = amplitude * std::sin(2.0 * 3.14159265358979 * 1000.0 * i / 44100.0);
  r = l;
  ctx.Check(s.Render(l, r, ol, orr), "one second rendered with the editor open");
  PumpMessages(300);  // frames drawn
  const kit::APIBitmap window = Capture(ctx.editor);
  const kit::APIBitmap scale = EmbeddedImage(s.module, L"vu_scale.png");
  ctx.Check(scale.H() == 266, "the scale image is embedded");
  // The output's own peak (the last 0.1 s), which the meter shows: within
  // 1 dB of the input's -6 dB.
  double peak = 0.0;
  for (size_t i = ol.size() - 4410; i < ol.size(); ++i) peak = std::max(peak, std::fabs(ol[i]));
  const double level = 20.0 * std::log10(peak);
  char text[96];
  std::snprintf(text, sizeof text, "output peak %.2f dB, bar top %.1f pixels down", level, BarOffset(level));
  ctx.Check(std::fabs(level + 6.0) < 1.0, std::string(text) + ": within 1 dB of -6 dB");
  for (int x : {628, 675}) {
    const int top = LitTop(window, scale, x);
    ctx.Check(std::abs(top - static_cast<int>(std::ceil(BarOffset(level)))) <= 1 && top >= static_cast<int>(BarOffset(-5.0)) &&
                  top <= static_cast<int>(std::ceil(BarOffset(-7.0))),
              "the bar at x " + std::to_string(x) + " is lit from row " + std::to_string(top) + " (" + text +
                  "; -5..-7 dB: rows " + std::to_string(static_cast<int>(BarOffset(-5.0))) + ".." +
                  std::to_string(static_cast<int>(std::ceil(BarOffset(-7.0)))) + ")");
  }
  ctx.SaveEditorPicture("vu_meter_minus6dB");
}
