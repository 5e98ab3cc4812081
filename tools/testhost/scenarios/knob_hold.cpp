// The dry/wet knob dragged while the host changes its parameter. The host
// sets "Dry/Wet Ratio" to 30 %; the user drags the knob up, and while the
// button is still down the host sets 30 % again. The held knob ignores that,
// as the user's drag owns it; at the release it shows the parameter's value,
// 30 %, and the host hears nothing after the drag's own edit but its end.

#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kDryWet = 7;
// The knob: 623, 381 .. 679, 437.
constexpr int kKnobL = 623, kKnobT = 381, kKnobR = 679, kKnobB = 437;
constexpr int kX = 651, kY = 409;

bool SameKnob(const kit::APIBitmap& a, const kit::APIBitmap& b) { return SameRegion(a, b, kKnobL, kKnobT, kKnobR, kKnobB); }

}  // namespace

TARVO_EDITOR_SCENARIO(knob_hold) {
  EditorSession& s = ctx.session;
  const HWND ed = ctx.editor;
  ctx.Check(s.SetParamFromHost(kDryWet, 0.3), "the host sets \"Dry/Wet Ratio\" to 30 %");
  PumpMessages(200);
  const kit::APIBitmap at30 = Capture(ed);
  s.TakeEditGestures();

  POINT knob{kX, kY};
  ClientToScreen(ed, &knob);
  SetCursorPos(knob.x, knob.y);
  PostMessageW(ed, WM_MOUSEMOVE, 0, MAKELPARAM(kX, kY));
  PostMessageW(ed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kX, kY));
  PumpMessages(40);
  for (int i = 0; i < 3; ++i) {
    PostMessageW(ed, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kX, kY - 12));
    PumpMessages(30);
  }
  PumpMessages(100);
  const double dragged = s.ParamValue(kDryWet);
  const kit::APIBitmap held = Capture(ed);
  ctx.Check(dragged > 0.4, "the drag raised \"Dry/Wet Ratio\" to " + std::to_string(dragged));
  ctx.Check(!SameKnob(held, at30), "the held knob turned");
  const std::vector<std::string> drag = s.TakeEditGestures();

  ctx.Check(s.SetParamFromHost(kDryWet, 0.3), "the host sets 30 % again during the drag");
  PumpMessages(200);
  ctx.Check(SameKnob(Capture(ed), held), "the held knob does not move");
  PostMessageW(ed, WM_LBUTTONUP, 0, MAKELPARAM(kX, kY));
  PumpMessages(300);
  const std::vector<std::string> after = s.TakeEditGestures();
  ctx.Check(s.ParamValue(kDryWet) > 0.29 && s.ParamValue(kDryWet) < 0.31,
            "the host reads \"Dry/Wet Ratio\" 30 % after the release");
  ctx.SaveEditorPicture("knob_hold");
  ctx.Check(SameKnob(Capture(ed), at30), "after the release the knob shows 30 %, the parameter's value");

  std::string lines;
  bool onlyDrag = !drag.empty() && drag.front() == "begin 7";
  for (std::size_t i = 1; i < drag.size(); ++i) onlyDrag = onlyDrag && drag[i].rfind("perform 7 ", 0) == 0;
  for (const std::string& l : drag) lines += " [" + l + "]";
  ctx.Check(onlyDrag, "the drag: its begin and its values:" + lines);
  lines.clear();
  for (const std::string& l : after) lines += " [" + l + "]";
  ctx.Check(after == std::vector<std::string>{"end 7"}, "after the host's value only the drag's end:" + lines);
}
