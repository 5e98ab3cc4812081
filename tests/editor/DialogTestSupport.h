#pragma once
// The real editor of a plug-in on the headless backend, for the dialogs'
// tests: open, draw frames, type into the kit's text entry.

#include "kit/core/IHostCallbacks.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace dialogtest {

// Counts the reports the plug-in sends its host.
class RecordingHost : public kit::IHostCallbacks {
public:
  void InformHostOfParamChange(int paramIdx, double value) override {
    ++paramChanges;
    lastParam = paramIdx;
    lastValue = value;
  }
  void BeginInformHostOfParamChange(int) override { ++gestures; }
  void EndInformHostOfParamChange(int) override { ++gestures; }
  void InformHostOfLatencyChange(int) override {}
  void InformHostOfPresetChange() override { ++presetChanges; }
  int paramChanges = 0, gestures = 0, presetChanges = 0;
  int lastParam = -1;
  double lastValue = -1.0;
};

class EditorFixture : public ::testing::Test {
protected:
  EditorFixture() {
    plug.SetHostCallbacks(&host);
    Open();
  }

  void Open() {
    plug.OpenWindow(nullptr);
    g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
    if (!g)
      throw std::runtime_error("no headless graphics object");
  }
  // A new editor (and new controls) for the plug-in.
  void Reopen() {
    plug.CloseWindow();
    g = nullptr;
    Open();
  }
  ~EditorFixture() override {
    plug.CloseWindow();
    plug.SetHostCallbacks(nullptr);
  }

  // Frames at the kit's rate until a fade has surely ended (20 frames).
  void Frames(int n = 25) {
    for (int i = 0; i < n; ++i)
      g->RenderFrame();
  }

  // Presses a field, types the text into the kit's text entry and commits it with Enter.
  void TypeInto(float x, float y, const char* text) {
    g->Click(x, y);
    ASSERT_TRUE(g->TextEntryIsShown()) << "no text entry at " << x << ", " << y;
    g->KeyDown(kit::IKeyPress("a", 'A', false, true)); // select all
    g->KeyDown(kit::IKeyPress("", 8));                  // and delete it
    g->TypeText(text);
    g->KeyDown(kit::IKeyPress("", 13));
    EXPECT_FALSE(g->TextEntryIsShown());
  }

  void Enter() { g->KeyDown(kit::IKeyPress("", 13)); }
  void Esc() { g->KeyDown(kit::IKeyPress("", 27)); }

  RecordingHost host;
  Tarvo plug;
  kit::IGraphicsHeadless* g = nullptr;
};

} // namespace dialogtest
