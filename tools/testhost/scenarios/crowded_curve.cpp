// A curve of 100,000 nodes in a real window, as a dense measurement loaded
// as a band list leaves it: the host restores a state that holds it, the
// editor draws it, and a node in the middle is dragged. The drag reaches
// the plug-in (its saved state changes, the host sees the edit notices) and
// the window shows it.

#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kNodes = 100000;

float FloatAt(const std::vector<uint8_t>& b, size_t at) {
  float v = 0.f;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

int32_t IntAt(const std::vector<uint8_t>& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

template <class T>
void Append(std::vector<uint8_t>& b, T v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  b.insert(b.end(), p, p + sizeof v);
}

// Where the live node list starts in a saved state: a count, then that many
// {Hz, dB} pairs from 10 Hz to 20 kHz. npos when there is none.
size_t FindNodeList(const std::vector<uint8_t>& state, int32_t& count) {
  for (size_t at = 0; at + 4 <= state.size(); ++at) {
    count = IntAt(state, at);
    if (count < 2 || count > 1000) continue;
    const size_t end = at + 4 + 8 * static_cast<size_t>(count);
    if (end > state.size()) continue;
    if (FloatAt(state, at + 4) == 10.f && FloatAt(state, end - 8) == 20000.f) return at;
  }
  return std::string::npos;
}

// The same state with a node list of kNodes nodes instead: a smooth
// response of +-6 dB with 0.3 dB of ripple from node to node.
std::vector<uint8_t> WithDenseCurve(const std::vector<uint8_t>& state, size_t at, int32_t count) {
  std::vector<uint8_t> out(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(at));
  Append(out, static_cast<int32_t>(kNodes));
  for (int i = 0; i < kNodes; ++i) {
    const float f = i == kNodes - 1 ? 20000.f : static_cast<float>(10.0 * std::pow(2000.0, i / double(kNodes - 1)));
    const float g = static_cast<float>(6.0 * std::sin(6.0 * 3.141592653589793 * i / kNodes) + 0.3 * std::sin(i * 0.7));
    Append(out, f);
    Append(out, g);
  }
  out.insert(out.end(), state.begin() + static_cast<std::ptrdiff_t>(at + 4 + 8 * static_cast<size_t>(count)),
             state.end());
  return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

TARVO_EDITOR_SCENARIO(crowded_curve) {
  EditorSession& s = ctx.session;
  const HWND ed = ctx.editor;
  const std::vector<uint8_t> state = s.SavedState();
  int32_t count = 0;
  const size_t at = FindNodeList(state, count);
  if (!ctx.Check(at != std::string::npos, "the saved state holds the live node list")) return;
  const std::vector<uint8_t> dense = WithDenseCurve(state, at, count);

  auto start = std::chrono::steady_clock::now();
  ctx.Check(s.RestoreState(dense), "the plug-in takes a state with a curve of 100,000 nodes");
  std::printf("     the restore: %.0f ms (wall clock under Wine)\n", Seconds(start) * 1e3);
  PumpMessages(200);
  const std::vector<uint8_t> restored = s.SavedState();
  const int32_t restoredCount = restored.size() >= at + 4 ? IntAt(restored, at) : 0;
  ctx.Check(restoredCount == kNodes, "and saves it back with all its nodes (" + std::to_string(restoredCount) + ")");
  const kit::APIBitmap before = Capture(ed);
  ctx.Check(CurvePixels(before, 24, 54, 554, 321) > 2000, "the window shows the crowded curve");
  ctx.SaveEditorPicture("crowded_curve_before");
  s.TakeEditGestures();

  // The handles lie one on another: a press just inside the top edge of
  // the band of handles at 1 kHz (x 345) grabs one of them, and a drag
  // pulls it 60 units down.
  int grabY = -1;
  for (int y = 54; y < 321 - 63 && grabY < 0; ++y) {
    if (IsCurveColour(before.At(345, y))) grabY = y;
  }
  if (!ctx.Check(grabY > 0, "a handle lies under x 345")) return;
  Drag(ed, 345, grabY + 3, 345, grabY + 63);
  PumpMessages(300);
  ctx.Check(EditNotices(s) >= 1, "the host sees edit notices for the drag");
  const std::vector<uint8_t> dragged = s.SavedState();
  ctx.Check(dragged != restored, "the drag changed the saved curve");
  const kit::APIBitmap after = Capture(ed);
  int changed = 0;
  for (int y = 54; y < 321; ++y)
    for (int x = 300; x < 390; ++x) changed += !Near(before.At(x, y), after.At(x, y));
  ctx.Check(changed > 20, "the window shows the node moved (" + std::to_string(changed) + " pixels changed)");
  ctx.SaveEditorPicture("crowded_curve");
}
