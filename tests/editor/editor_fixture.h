#pragma once
// A Tarvo with its editor open on the headless backend, a host that records
// what the plug-in reports, and a record of the parameter hook's calls.

#include "kit/core/IHostCallbacks.h"
#include "kit/core/Timer.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace editortest {

// The host's side: every report as a line ("begin 7", "perform 7 0.500",
// "end 7"), and context-menu requests.
class RecordingHost : public kit::IHostCallbacks {
public:
  void InformHostOfParamChange(int paramIdx, double value) override {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "perform %d %.4f", paramIdx, value);
    calls.emplace_back(buf);
  }
  void BeginInformHostOfParamChange(int paramIdx) override { calls.push_back("begin " + std::to_string(paramIdx)); }
  void EndInformHostOfParamChange(int paramIdx) override { calls.push_back("end " + std::to_string(paramIdx)); }
  void InformHostOfLatencyChange(int samples) override { calls.push_back("latency " + std::to_string(samples)); }
  void InformHostOfPresetChange() override { calls.push_back("preset"); }
  bool PopupHostContextMenuForParam(int paramIdx, float x, float y) override {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "context menu %d at %.0f,%.0f", paramIdx, x, y);
    calls.emplace_back(buf);
    return true;
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

// The plug-in, recording its parameter hook and its help-menu operations.
class RecordingTarvo : public Tarvo {
public:
  void OnParamChange(int paramIdx) override {
    hooks.push_back(paramIdx);
    Tarvo::OnParamChange(paramIdx);
  }
  bool ShowHelpManual() override {
    ++helpManualCalls;
    return true;
  }
  bool ShowAboutBox() override {
    ++aboutBoxCalls;
    return Tarvo::ShowAboutBox();
  }
  std::vector<int> hooks;
  int helpManualCalls = 0;
  int aboutBoxCalls = 0;
};

class EditorFixture : public ::testing::Test {
protected:
  EditorFixture() { plug.SetHostCallbacks(&host); }
  ~EditorFixture() override {
    plug.CloseWindow();
    plug.SetHostCallbacks(nullptr);
  }

  kit::IGraphicsHeadless& Open() {
    plug.OpenWindow(nullptr);
    auto* g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
    if (!g)
      throw std::runtime_error("no headless graphics object");
    ui = g;
    return *g;
  }

  // The n-th control (0 first) of type T bound to paramIdx (any when kAny).
  static constexpr int kAny = -2;
  template <typename T>
  T* Find(int paramIdx = kAny, int n = 0) {
    for (int i = 0; ui && i < ui->NControls(); ++i)
      if (auto* c = dynamic_cast<T*>(ui->GetControl(i)))
        if ((paramIdx == kAny || c->GetParamIdx(0) == paramIdx) && n-- == 0)
          return c;
    return nullptr;
  }

  double Value(int paramIdx) { return plug.GetParam(paramIdx)->Value(); }
  double Normalized(int paramIdx, double value) { return plug.GetParam(paramIdx)->ToNormalized(value); }

  // Clears what the opening recorded.
  void Forget() {
    host.Take();
    plug.hooks.clear();
  }

  RecordingHost host;
  RecordingTarvo plug;
  kit::IGraphicsHeadless* ui = nullptr;
};

} // namespace editortest
