// The Bypass switch heard in the output: through "Telephone" a 100 Hz tone
// is cut; with the switch on it passes at full level, and again cut when the
// switch is off.

#include <cmath>
#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kTelephone = 19;  // preset index: "Default", then the factory presets

// RMS of the second half of the left channel, after one second of a 100 Hz
// tone at 0.5 (RMS 0.354).
double RenderTone(EditorSession& s) {
  const int n = 44100;
  std::vector<double> l(n), r, ol, orr;
  for (int i = 0; i < n; ++i) l[static_cast<size_t>(i)] = 0.5 * std::sin(2.0 * 3.14159265358979 * 100.0 * i / 44100.0);
  r = l;
  if (!s.Render(l, r, ol, orr)) return -1.0;
  double sum = 0.0;
  for (int i = n / 2; i < n; ++i) sum += ol[static_cast<size_t>(i)] * ol[static_cast<size_t>(i)];
  return std::sqrt(sum / (n / 2));
}

}  // namespace

TARVO_EDITOR_SCENARIO(bypass_audio) {
  EditorSession& s = ctx.session;
  const HWND ed = ctx.editor;
  ctx.Check(s.SelectPreset(kTelephone), "preset \"Telephone\" recalled");
  PumpMessages(100);
  const double filtered = RenderTone(s);
  Click(ed, 554, 428);  // Bypass on
  const double bypassed = RenderTone(s);
  Click(ed, 554, 428);  // Bypass off
  const double again = RenderTone(s);
  char text[160];
  std::snprintf(text, sizeof text, "100 Hz through \"Telephone\": RMS %.4f, bypassed %.4f, back %.4f", filtered, bypassed,
                again);
  ctx.Check(filtered >= 0.0 && filtered < 0.05, std::string(text) + ": cut while not bypassed");
  // Bypassed, the dry signal passes (still through the limiter, which is on): within 1 dB.
  ctx.Check(bypassed > 0.315 && bypassed < 0.36, std::string(text) + ": full level while bypassed");
  ctx.Check(again >= 0.0 && again < 0.05, std::string(text) + ": cut again after the switch is off");
}
