// The EQ curve in a real window: a click in the empty plot adds a node, a
// drag pulls it down by a known distance, and the processed audio shows the
// band under it lowered by the gain the drag implies. The host sees each
// edit as a lone edit of "Internal Change" (VST3: perform-edit of parameter
// 8 with 0.0; VST2: automation of index 8 with 0.0).

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int kInternalChange = 8;

// The curve display's gain axis at the default range (+15 / -15 dB): the
// plot spans y 54 (top) to 321 (bottom).
double GainAtY(double y) { return (1.0 - (y - 54.0) / 267.0) * 30.0 - 15.0; }
double YOfGain(double g) { return 321.0 - (1.0 - (15.0 - g) / 30.0) * 267.0; }

// Level in dB of the last 8192 samples after processing a long 1 kHz tone
// (long enough for the transform's latency and overlap to settle).
bool ToneLevel(testhost::EditorSession& session, double& levelDB) {
  std::vector<double> in(8192 * 5), out;
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.25 * std::sin(2.0 * 3.14159265358979323846 * 1000.0 * i / kSampleRate);
  if (!session.ProcessAudio(in, out)) return false;
  double sum = 0.0;
  for (size_t i = out.size() - 8192; i < out.size(); ++i) sum += out[i] * out[i];
  levelDB = 10.0 * std::log10(sum / 8192.0 + 1e-30);
  return true;
}

}  // namespace

TARVO_EDITOR_SCENARIO(eqcurve) {
  using namespace testhost;
  double before = 0.0;
  ctx.Check(ToneLevel(ctx.session, before), "audio runs while the editor is open");
  std::printf("     1 kHz tone before the edit: %.2f dB\n", before);

  // Forget what the host heard so far.
  Vst3Session* vst3 = ctx.session.IsVst3() ? static_cast<Vst3Session*>(&ctx.session) : nullptr;
  if (vst3) {
    vst3->Instance().handler.edits.clear();
    vst3->Instance().handler.begins.clear();
    vst3->Instance().handler.ends.clear();
  } else {
    TakeHostCalls();
  }

  // 1 kHz is band 160, drawn 2 units per band from x 24: a click at x 345 on
  // the 0 dB line adds a node there; its handle is centred 0.5 below the
  // node's y. A drag from the handle moves that centre by the mouse's path.
  const int x = 345, y = 188;
  Click(ctx.editor, x, y);
  PumpMessages(100);
  const double clickGain = GainAtY(y);
  const double handleY = YOfGain(clickGain) + 0.5;
  const int dragBy = 80;
  Drag(ctx.editor, x + 1, y, x + 1, y + dragBy);
  PumpMessages(100);
  const double expected = GainAtY(handleY + dragBy);

  double after = 0.0;
  ctx.Check(ToneLevel(ctx.session, after), "audio runs after the edit");
  const double change = after - before;
  std::printf("     1 kHz tone after the drag: %.2f dB (change %.2f dB, the drag implies %.2f dB)\n", after, change,
              expected);
  ctx.Check(std::fabs(change - expected) <= 0.5, "the band under the node changed by the gain the drag implies");

  if (vst3) {
    const auto& h = vst3->Instance().handler;
    int notices = 0, others = 0;
    for (const auto& [id, value] : h.edits) {
      if (id == kInternalChange && value == 0.0)
        ++notices;
      else
        ++others;
    }
    std::printf("     perform-edits of parameter 8: %d\n", notices);
    // One for the add, one for each of the drag's eight moves.
    ctx.Check(notices == 9, "the host sees perform-edits of parameter 8 with 0.0 (the add and each drag move)");
    ctx.Check(others == 0 && h.begins.empty() && h.ends.empty(), "and no other edit, no begin or end");
  } else {
    const std::vector<HostCall> calls = TakeHostCalls();
    int notices = 0, gestures = 0;
    for (const HostCall& c : calls) {
      if (c.opcode == kit::vst2::audioMasterAutomate && c.index == kInternalChange && c.opt == 0.0f) ++notices;
      if (c.opcode == kit::vst2::audioMasterBeginEdit || c.opcode == kit::vst2::audioMasterEndEdit) ++gestures;
    }
    std::printf("     automation calls of index 8: %d\n", notices);
    ctx.Check(notices == 9, "the host sees automation of index 8 with 0.0 (the add and each drag move)");
    ctx.Check(gestures == 0, "and no begin or end of an edit");
  }

  PumpMessages(100);
  // The window shows the grid where the display puts it: major lines at
  // +15, 0 and -15 dB (rows 54, 188, 321), here left of the curve.
  const kit::APIBitmap shot = Capture(ctx.editor);
  auto majorLine = [&](int px, int py) {
    const uint8_t* p = shot.At(px, py);
    return p[0] < 12 && p[1] > 88 && p[1] < 112 && p[2] < 12;
  };
  ctx.Check(shot.W() == 700 && majorLine(40, 54) && majorLine(40, 188) && majorLine(40, 321),
            "the window shows the major grid lines at +15, 0 and -15 dB");
  ctx.SaveEditorPicture("eqcurve");
}
