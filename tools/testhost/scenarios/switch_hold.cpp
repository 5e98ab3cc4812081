// A switch held while the host changes its parameter. The user presses
// "Spline Curves" (off): it turns on and the host hears the edit. While the
// button is still down the host sets the parameter back to off; the held
// switch ignores that, as the user's press owns it. At the release the
// switch shows the parameter's value (off), and the next click turns it on.

#include <cmath>
#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kSplineCurves = 5;
// The "Spline Curves" switch: 538, 378 .. 570, 398.
constexpr int kX = 554, kY = 388;

}  // namespace

TARVO_EDITOR_SCENARIO(switch_hold) {
  EditorSession& s = ctx.session;
  const HWND ed = ctx.editor;
  PumpMessages(400);  // the switches slide to the values of the opening
  s.TakeEditGestures();
  const kit::APIBitmap off = Capture(ed);
  ctx.Check(s.ParamValue(kSplineCurves) == 0.0, "\"Spline Curves\" starts off");

  PostMessageW(ed, WM_MOUSEMOVE, 0, MAKELPARAM(kX, kY));
  PostMessageW(ed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kX, kY));
  PumpMessages(400);
  ctx.Check(s.ParamValue(kSplineCurves) == 1.0, "the press turns \"Spline Curves\" on");
  const kit::APIBitmap held = Capture(ed);
  ctx.Check(!SameRegion(held, off, 538, 378, 570, 398), "the held switch slid to on");

  ctx.Check(s.SetParamFromHost(kSplineCurves, 0.0), "the host sets \"Spline Curves\" off during the hold");
  PumpMessages(200);
  PostMessageW(ed, WM_LBUTTONUP, 0, MAKELPARAM(kX, kY));
  PumpMessages(500);
  const std::vector<std::string> gestures = s.TakeEditGestures();
  ctx.Check(s.ParamValue(kSplineCurves) == 0.0, "the host reads \"Spline Curves\" off after the release");
  const kit::APIBitmap released = Capture(ed);
  ctx.SaveEditorPicture("switch_hold");
  ctx.Check(SameRegion(released, off, 538, 378, 570, 398), "after the release the switch shows off, the parameter's value");

  Click(ed, kX, kY);
  PumpMessages(100);
  ctx.Check(s.ParamValue(kSplineCurves) == 1.0, "the next click turns \"Spline Curves\" on");
  std::string lines;
  for (const std::string& l : gestures) lines += " [" + l + "]";
  std::printf("     gestures of the hold:%s\n", lines.c_str());
}
