// The editor view in the host's rectangles (VST3): rectangles of other
// shapes given by onSize, with and without asking checkSizeConstraint first,
// one below the smallest size, and the host's content scale factor. The
// editor's window always lies inside the host's rectangle, the editor is
// drawn whole at the scale that fits and the strip it leaves is painted.
// Pictures of each size are saved. The VST2 interface has no sizes of the
// host's: there the scenario only checks that the host cannot resize.

#include <algorithm>
#include <string>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

// The editor's window in the host's client coordinates.
RECT EditorRect(HWND host, HWND editor) {
  RECT r{};
  GetWindowRect(editor, &r);
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

bool Black(const uint8_t* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }

}  // namespace

TARVO_EDITOR_SCENARIO(view_sizes) {
  EditorSession& session = ctx.session;
  if (!session.IsVst3()) {
    ctx.Check(!session.Resize(ctx.host, 900, 500), "VST2: the host does not resize the editor");
    return;
  }
  auto& s = static_cast<Vst3Session&>(session);
  const HWND host = ctx.host, ed = ctx.editor;
  const kit::APIBitmap background = EmbeddedImage(s.module, L"background.png");

  const struct {
    int w, h;
    int fitW, fitH;  // the editor that fits (the smallest when none does)
  } sizes[] = {{900, 500, 778, 500}, {1366, 745, 1159, 745}, {300, 200, 350, 225}, {2000, 2000, 1400, 900}};
  for (bool ask : {false, true}) {
    for (const auto& c : sizes) {
      const std::string name = Size(c.w, c.h) + (ask ? " (after checkSizeConstraint)" : " (onSize only)");
      s.Frame()->requests.clear();
      ctx.Check(s.Resize(host, c.w, c.h, ask), "onSize " + name);
      PumpMessages(200);
      // What the host holds now: the rectangle it gave, the constrained one,
      // or the smallest size the view asked for.
      const bool tooSmall = c.fitW > c.w;
      const SIZE client = ClientSize(host);
      const int hostW = ask || tooSmall ? c.fitW : c.w, hostH = ask || tooSmall ? c.fitH : c.h;
      ctx.Check(client.cx == hostW && client.cy == hostH,
                "the host's window is " + Size(hostW, hostH) + ": " + Size(client.cx, client.cy));
      if (tooSmall)
        ctx.Check(ask ? s.Frame()->requests.empty()
                      : s.Frame()->requests.size() == 1 && s.Frame()->requests[0].getWidth() == c.fitW &&
                            s.Frame()->requests[0].getHeight() == c.fitH,
                  ask ? "checkSizeConstraint gave the smallest size, nothing to ask"
                      : "the view asked the host for " + Size(c.fitW, c.fitH));
      else
        ctx.Check(s.Frame()->requests.empty(), "the view asked the host for nothing");
      const RECT r = EditorRect(host, ed);
      ctx.Check(r.left >= 0 && r.top >= 0 && r.right <= client.cx && r.bottom <= client.cy,
                "the editor's window lies inside the host's rectangle: " + Size(r.right - r.left, r.bottom - r.top));
      const SIZE viewSize = s.Size();
      ctx.Check(viewSize.cx == c.fitW && viewSize.cy == c.fitH, "the view reports " + Size(c.fitW, c.fitH));
      // The editor whole at the fitting scale: its far corner shows the
      // background's; the strip beyond it is painted black.
      const kit::APIBitmap shot = Capture(ed);
      const double scale = static_cast<double>(c.fitW) / 700.0;
      const int bx = std::min(699, static_cast<int>((c.fitW - 3) / scale));
      const int by = std::min(449, static_cast<int>((c.fitH - 3) / scale));
      ctx.Check(shot.W() >= c.fitW && shot.H() >= c.fitH && Near(shot.At(2, 2), background.At(1, 1)) &&
                    Near(shot.At(c.fitW - 3, c.fitH - 3), background.At(bx, by)),
                "the editor is drawn whole at " + Size(c.fitW, c.fitH));
      if (shot.W() > c.fitW + 10)
        ctx.Check(Black(shot.At(c.fitW + 5, shot.H() / 2)) && Black(shot.At(shot.W() - 2, shot.H() - 2)),
                  "the strip right of the editor is painted");
      if (shot.H() > c.fitH + 10)
        ctx.Check(Black(shot.At(shot.W() / 3, c.fitH + 5)), "the strip below the editor is painted");
      ctx.SaveEditorPicture("view_" + Size(c.w, c.h) + (ask ? "_constrained" : ""));
    }
  }

  // Back to 700 x 450, then the host's content scale factor of 1.5: the view
  // asks for 1050 x 675 and draws the editor at 1.5.
  s.Resize(host, 700, 450);
  PumpMessages(150);
  s.Resize(host, 1050, 675);  // draw scale 1.5 at screen scale 1, for comparison
  PumpMessages(300);
  const kit::APIBitmap drawScaled = Capture(ed);
  s.Resize(host, 700, 450);
  PumpMessages(150);
  s.Frame()->requests.clear();
  ctx.Check(s.SetContentScale(1.5f), "the view takes the content scale factor 1.5");
  PumpMessages(300);
  ctx.Check(s.Frame()->requests.size() == 1 && s.Frame()->requests[0].getWidth() == 1050 &&
                s.Frame()->requests[0].getHeight() == 675,
            "and asks the host for 1050 x 675");
  const SIZE scaled = ClientSize(ed), reported = s.Size();
  ctx.Check(scaled.cx == 1050 && scaled.cy == 675, "the editor's window is 1050 x 675: " + Size(scaled.cx, scaled.cy));
  ctx.Check(reported.cx == 1050 && reported.cy == 675, "the view reports 1050 x 675");
  const kit::APIBitmap screenScaled = Capture(ed);
  ctx.Check(SameRegion(screenScaled, drawScaled, 0, 0, 1050, 51) && SameRegion(screenScaled, drawScaled, 0, 560, 1050, 675),
            "drawn at 1.5: the title strip and the controls below the display match the editor at draw scale 1.5");
  ctx.SaveEditorPicture("view_content_scale_1.5");
  ctx.Check(s.SetContentScale(1.f), "content scale factor 1 again");
  PumpMessages(150);
  ctx.Check(ClientSize(ed).cx == 700 && ClientSize(host).cx == 700, "and the editor is 700 x 450 again");
}
