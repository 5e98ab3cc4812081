// The editor's parameter controls in a real window, driven by window
// messages: the switches, the dry/wet knob (drag and wheel), the "FFT Size"
// drop-down, typing into "Range Max", a curve slot, and a right press on a
// bound switch. Each effect is checked on the host's side (parameter values,
// edit gestures, latency, context menu); a picture shows every control drawn.

#include <cmath>
#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

std::string Perform(int param, double value) {
  char line[64];
  std::snprintf(line, sizeof line, "perform %d %.3f", param, value);
  return line;
}

std::vector<std::string> Gesture(int param, double value) {
  return {"begin " + std::to_string(param), Perform(param, value), "end " + std::to_string(param)};
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : ", ") + l;
  return "[" + s + "]";
}

// A stereo sine (44.1 kHz).
std::vector<double> Sine(double amplitude, double hz, int frames) {
  std::vector<double> v(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) v[static_cast<size_t>(i)] = amplitude * std::sin(2.0 * 3.14159265358979 * hz * i / 44100.0);
  return v;
}

}  // namespace

TARVO_EDITOR_SCENARIO(parameter_controls) {
  EditorSession& s = ctx.session;
  const HWND ed = ctx.editor;
  PumpMessages(400);  // the switches slide to the values of the opening
  s.TakeEditGestures();

  // --- The three bound switches: one gesture each, the value toggled.
  const struct {
    int param, y;
    double after;
    const char* name;
  } switches[] = {{4, 368, 0.0, "Logarithmic Level"}, {5, 388, 1.0, "Spline Curves"}, {6, 408, 0.0, "Limiter"}};
  for (const auto& sw : switches) {
    Click(ed, 554, sw.y);
    const std::vector<std::string> got = s.TakeEditGestures();
    ctx.Check(got == Gesture(sw.param, sw.after), std::string("click on \"") + sw.name + "\": begin, value, end " + Join(got));
    ctx.Check(std::fabs(s.ParamValue(sw.param) - sw.after) < 1e-9, std::string("\"") + sw.name + "\" toggled");
  }
  Click(ed, 554, 408);  // "Limiter" back on
  s.TakeEditGestures();

  // --- The Bypass switch is no parameter: nothing reaches the host.
  Click(ed, 554, 428);
  ctx.Check(s.TakeEditGestures().empty(), "click on the Bypass switch reports no edit");
  Click(ed, 554, 428);

  // --- Right press on a bound switch: the host's context menu (VST3), nothing (VST2); no toggle.
  Click(ed, 554, 408, true);
  ctx.Check(s.TakeEditGestures().empty() && s.ParamValue(6) == 1.0, "right press does not toggle \"Limiter\"");
  if (s.IsVst3()) {
    auto& v3s = static_cast<Vst3Session&>(s);
    const ComponentHandler& h = v3s.Instance().handler;
    ctx.Check(h.contextMenus.size() == 1 && h.contextMenus[0].forParam && h.contextMenus[0].id == 6 &&
                  h.contextMenus[0].view == v3s.View(),
              "right press asks the host's context menu of parameter 6 for the editor's view");
    ctx.Check(h.menu.popups.size() == 1 && h.menu.popups[0].x == 554 && h.menu.popups[0].y == 408,
              "the host's menu pops up at the click (554, 408)");
  }

  // --- Knob: a drag of 112 pixels down from 100 % (the pointer is held where
  //     it was hidden, so each move counts from the press point).
  POINT knob{651, 409};
  ClientToScreen(ed, &knob);
  SetCursorPos(knob.x, knob.y);
  PostMessageW(ed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(651, 409));
  PumpMessages(30);
  for (int i = 0; i < 8; ++i) {
    PostMessageW(ed, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(651, 409 + 14));
    PumpMessages(15);
  }
  PostMessageW(ed, WM_LBUTTONUP, 0, MAKELPARAM(651, 409));
  PumpMessages(60);
  POINT after{};
  GetCursorPos(&after);
  ctx.Check(std::fabs(s.ParamValue(7) - 0.5) < 1e-6, "dragging the knob 112 pixels down: \"Dry/Wet Ratio\" 50 %");
  ctx.Check(after.x == knob.x && after.y == knob.y, "the pointer is back where the press was");
  const std::vector<std::string> drag = s.TakeEditGestures();
  ctx.Check(drag.size() == 10 && drag.front() == "begin 7" && drag.back() == "end 7" && drag[8] == Perform(7, 0.5),
            "the drag is one gesture of eight values " + Join(drag));

  // --- Wheel: a notch is 1 %, with Ctrl 0.1 %; two half notches make one.
  Wheel(ed, 651, 409, 120);
  ctx.Check(std::fabs(s.ParamValue(7) - 0.51) < 1e-6, "a wheel notch up: 51 %");
  Wheel(ed, 651, 409, -120, MK_CONTROL);
  ctx.Check(std::fabs(s.ParamValue(7) - 0.509) < 1e-6, "a notch down with Ctrl: 50.9 %");
  Wheel(ed, 651, 409, 60);
  Wheel(ed, 651, 409, 60);
  ctx.Check(std::fabs(s.ParamValue(7) - 0.519) < 1e-6, "two half notches make one: 51.9 %");
  const std::vector<std::string> wheel = s.TakeEditGestures();
  ctx.Check(wheel.size() == 9 && wheel[0] == "begin 7" && wheel[1] == Perform(7, 0.51) && wheel[2] == "end 7",
            "each notch is a gesture of its own " + Join(wheel));

  // --- "FFT Size": the menu opens above the field (it does not fit below):
  //     five rows of 22 pixels from y = 270; "2048" is the third.
  const int latencyBefore = s.Latency();
  Click(ed, 313, 393);
  Click(ed, 290, 325);
  ctx.Check(std::fabs(s.ParamValue(2) - 0.5) < 1e-9, "\"2048\" picked from the \"FFT Size\" menu");
  const std::vector<std::string> fft = s.TakeEditGestures();
  ctx.Check(fft == std::vector<std::string>{"begin 2", "end 2", "begin 2", Perform(2, 0.5), "end 2"},
            "the press and the pick are two gestures " + Join(fft));
  // The audio side takes the new size with the next block.
  std::vector<double> l = Sine(0.25, 1000.0, 4096), r = l, ol, orr;
  ctx.Check(s.Render(l, r, ol, orr), "audio runs with the editor open");
  PumpMessages(100);
  if (s.IsVst3()) {
    ctx.Check(s.Latency() == 2048, "VST3 latency follows the FFT size: " + std::to_string(latencyBefore) + " -> " +
                                       std::to_string(s.Latency()) + " samples (2048)");
    const auto& restarts = static_cast<Vst3Session&>(s).Instance().handler.restarts;
    ctx.Check(!restarts.empty() && (restarts.back().flags & kit::vst3::kLatencyChanged),
              "the host is asked to restart for the latency");
  } else {
    ctx.Check(s.Latency() == 8192, "VST2 latency stays 8192 samples");
  }

  // --- "Range Max": type 20.04 and Enter: 20.04 dB, shown as 20.0.
  Click(ed, 85, 393);
  TypeKeys(ed, "20.04");
  Key(ed, VK_RETURN);
  ctx.Check(std::fabs(s.ParamValue(0) - 20.04 / 60.0) < 1e-6, "typing 20.04 into \"Range Max\" sets 20.04 dB");
  const std::vector<std::string> typed = s.TakeEditGestures();
  ctx.Check(typed.size() == 5 && typed[3] == Perform(0, 20.04 / 60.0), "the typed value is one gesture " + Join(typed));

  // --- Slot C: the host edit notice once ("Internal Change" 0).
  Click(ed, 308, 16);
  const std::vector<std::string> slot = s.TakeEditGestures();
  ctx.Check(slot == std::vector<std::string>{Perform(8, 0.0)}, "a click on slot C tells the host once " + Join(slot));
  Click(ed, 308, 16);
  ctx.Check(s.TakeEditGestures().empty(), "a click on the lit slot tells nothing");

  // Everything drawn: levels on the meter (a second of audio, past the
  // latency of either format), C lit, the switches at rest.
  l = Sine(0.25, 1000.0, 44100);
  r = l;
  s.Render(l, r, ol, orr);
  PumpMessages(400);
  ctx.SaveEditorPicture("small_controls");
}
