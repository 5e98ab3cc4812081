// The EQ curve's edges in a real window. The host sets the range to
// +6 / -15 dB, whose "-13.5dB" label is wider than the room left of the
// control's right edge: every gain label is drawn whole, and the last
// column of the control shows only the background. Then the 20 kHz node is
// dragged to the minimum and grabbed again at the corner of its handle that
// lies outside the plot (right of and below it): the drag moves it, and the
// host sees an edit notice for each move.

#include <cmath>
#include <string>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kRangeMax = 0;

// The gain axis at +6 / -15 dB: the plot spans y 54 (top) to 321 (bottom).
double YOfGain(double g) { return 321.0 - (g + 15.0) / 21.0 * 267.0; }

// Pixels of a picture in a rectangle that differ from another picture.
int Differing(const kit::APIBitmap& a, const kit::APIBitmap& b, int l, int t, int r, int bottom) {
  int n = 0;
  for (int y = t; y < bottom; ++y)
    for (int x = l; x < r; ++x) n += !Near(a.At(x, y), b.At(x, y));
  return n;
}

}  // namespace

TARVO_EDITOR_SCENARIO(eq_edges) {
  EditorSession& s = ctx.session;
  const HWND ed = ctx.editor;
  ctx.Check(s.SetParamFromHost(kRangeMax, 0.1), "the host sets \"Range Max\" to 6 dB");
  PumpMessages(300);
  ctx.Check(std::fabs(s.ParamValue(kRangeMax) - 0.1) < 1e-6, "the host reads \"Range Max\" back as 6 dB");

  // --- The gain labels at the right edge.
  const kit::APIBitmap labels = Capture(ed);
  ctx.SaveEditorPicture("eq_edge_labels");
  const kit::APIBitmap background = EmbeddedImage(s.module, L"background.png");
  ctx.Check(background.W() == 700 && labels.W() == 700, "the picture and the background image are 700 wide");
  if (background.W() == 700 && labels.W() == 700) {
    // "-13.5dB" sits on its line at y 302.5; at size 12 it would reach x 605.
    const int yl = static_cast<int>(std::round(YOfGain(-13.5)));
    const int ink = Differing(labels, background, 564, yl - 6, 600, yl + 7);
    std::printf("     label \"-13.5dB\": %d pixels of ink in x 564..599\n", ink);
    ctx.Check(ink > 40, "the \"-13.5dB\" label is drawn");
    // A label cut at the control's edge leaves ink in its last column (x 600).
    const int cut = Differing(labels, background, 600, 40, 601, 348);
    std::printf("     pixels of labels in the control's last column: %d\n", cut);
    ctx.Check(cut == 0, "no label reaches the control's right edge: each is drawn whole, inside the control");
  }

  // --- The 20 kHz node to the minimum, grabbed again outside the plot.
  // At 0 dB its handle is centred on (554.5, 130.8); dragged below the plot
  // it stops at -15 dB, its handle centred on (554.5, 321.5), its box
  // 551..558 x 318..325.
  const int y0 = static_cast<int>(std::round(YOfGain(0.0)));
  Drag(ed, 553, y0, 553, 345);
  PumpMessages(100);
  s.TakeEditGestures();
  const kit::APIBitmap atMinimum = Capture(ed);
  ctx.Check(CurvePixels(atMinimum, 551, 318, 559, 326) > 5, "the 20 kHz node's handle shows at the minimum");

  // Grabbed at (557, 324), 2.5 right of and below the handle's centre; the
  // centre follows the mouse: 100 up gives y 221.5.
  Drag(ed, 557, 324, 557, 224);
  PumpMessages(100);
  const int notices = EditNotices(s);
  std::printf("     edit notices of the drag grabbed outside the plot: %d\n", notices);
  ctx.Check(notices == 8, "the drag grabbed outside the plot moves the node: the host sees 8 edit notices");
  const kit::APIBitmap moved = Capture(ed);
  ctx.SaveEditorPicture("eq_edge_drag");
  ctx.Check(CurvePixels(moved, 551, 218, 559, 226) > 5, "the handle now shows 100 units higher, at y 221.5");
  ctx.Check(CurvePixels(moved, 551, 319, 559, 326) == 0, "and no longer at the minimum");
}
