#pragma once
// Shared fixtures of the graphics tests: a delegate that records the
// editor-to-parameter path, and pixel helpers.

#include "kit/core/IEditorDelegate.h"
#include "kit/graphics/IGraphicsHeadless.h"

#include <cstdio>
#include <string>
#include <vector>

namespace gfxtest {

inline const char* kRobotoPath = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

// Three parameters: 0 a real "Gain" -10..10 dB step 0.1, 1 an enumeration
// "Mode" A/B/C, 2 a boolean "On" without value names.
class TestDelegate : public kit::IEditorDelegate {
public:
  TestDelegate() : IEditorDelegate(3) {
    GetParam(0)->InitDouble("Gain", 0.0, -10.0, 10.0, 0.1, "dB");
    GetParam(1)->InitEnum("Mode", 0, {"A", "B", "C"});
    GetParam(2)->InitBool("On", false, "", kit::IParam::kFlagsNone, "", "", "");
  }

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { log.push_back("begin " + std::to_string(paramIdx)); }
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "set %d %.4f", paramIdx, normalizedValue);
    log.push_back(buf);
    GetParam(paramIdx)->SetNormalized(normalizedValue);
    IEditorDelegate::OnParamChange(paramIdx, kit::kUI);
  }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { log.push_back("end " + std::to_string(paramIdx)); }
  void OnParamChange(int paramIdx) override { hookCalls.push_back(paramIdx); }

  std::vector<std::string> log;
  std::vector<int> hookCalls;
};

inline int Alpha(const kit::IGraphics& g, int x, int y) { return g.GetFrame().At(x, y)[3]; }
inline int Channel(const kit::IGraphics& g, int x, int y, int c) { return g.GetFrame().At(x, y)[c]; }

// Sum of alpha over a pixel rectangle, in units of full pixels.
inline double AlphaSum(const kit::IGraphics& g, int x0, int y0, int x1, int y1) {
  double s = 0.0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      s += Alpha(g, x, y) / 255.0;
  return s;
}

// Bounding box of pixels with alpha above a threshold; false when none.
struct InkBox {
  int l = 0, t = 0, r = 0, b = 0; // r, b exclusive
};
inline bool FindInk(const kit::IGraphics& g, InkBox& box, int threshold = 64) {
  const auto& f = g.GetFrame();
  bool any = false;
  for (int y = 0; y < f.H(); ++y)
    for (int x = 0; x < f.W(); ++x)
      if (f.At(x, y)[3] > threshold) {
        if (!any) {
          box = {x, y, x + 1, y + 1};
          any = true;
        }
        box.l = std::min(box.l, x);
        box.t = std::min(box.t, y);
        box.r = std::max(box.r, x + 1);
        box.b = std::max(box.b, y + 1);
      }
  return any;
}

inline void ClearFrame(kit::IGraphics& g) { g.GetFrame().Clear(); }

} // namespace gfxtest
