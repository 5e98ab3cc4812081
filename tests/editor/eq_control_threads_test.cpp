// The EQ curve control edited on the UI thread while an audio thread
// processes blocks and automates the curve's display parameters: the edits'
// band gains reach the audio thread without a race, the output stays finite
// and the display follows the automation through the idle timer. Run under
// ThreadSanitizer by the test script ("Threads" suites).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "editor/TEQControl.h"
#include "engine/EQCurve.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "plugin/tarvo_host.h"

TEST(EQControlThreads, DragsAndMenuEditsWhileTheAudioThreadProcesses) {
  tarvotest::TestTarvo plug;
  tarvotest::TarvoHost host(plug);
  host.Start(44100.0, 256);
  plug.OpenWindow(nullptr);
  auto* g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
  ASSERT_NE(g, nullptr);
  TEQControl* eq = plug.eqControl;
  ASSERT_NE(eq, nullptr);
  g->RenderFrame();

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<bool> allFinite{true};
  std::thread audio([&] {
    tarvotest::StereoBlock b(256);
    double phase = 0.0;
    uint32_t n = 0;
    while (!stop.load()) {
      for (int i = 0; i < 256; ++i) {
        b.inL[static_cast<size_t>(i)] = b.inR[static_cast<size_t>(i)] = 0.3 * std::sin(phase);
        phase += 0.1;
      }
      ++n;
      kit::AudioThreadScope scope;
      if (n % 5u == 0) {
        const int idx = n % 3u == 0 ? kParamSplineCurves : (n % 3u == 1 ? kParamLogLevel : kParamRangeMax);
        plug.SetParameterFromHost(idx, static_cast<double>((n * 37u) % 101u) / 100.0);
      }
      plug.ProcessBuffers(b.Ins(), b.Outs(), 256);
      for (int i = 0; i < 256; ++i)
        if (!std::isfinite(b.outL[static_cast<size_t>(i)])) allFinite = false;
      ++blocks;
    }
  });

  for (int round = 0; round < 60; ++round) {
    // Add a node, drag it about, delete it; now and then reset from the menu.
    const float x = 100.f + static_cast<float>(round % 20) * 20.f;
    g->MouseDown(x, 150.f);
    for (int step = 0; step < 5; ++step) g->MouseMove(x + step, 150.f + 10.f * step, kit::IMouseMod(true));
    g->MouseUp(x + 4.f, 190.f);
    g->RenderFrame();
    if (round % 3 == 0) g->KeyDown(kit::IKeyPress("", kit::kVK_DELETE));
    if (round % 10 == 9) {
      eq->selected = -1;
      eq->pressPoint[0] = 300.f;
      eq->pressPoint[1] = 100.f;
      kit::IPopupMenu menu;
      menu.AddItem(new kit::IPopupMenu::Item("Reset", 0, TEQControl::kTagReset));
      menu.SetChosenItemIdx(0);
      eq->OnMenuChoice(&menu, 0);
    }
    plug.OnIdleTimer();
    g->RenderFrame();
    std::this_thread::yield();
  }
  stop = true;
  audio.join();
  plug.OnIdleTimer();
  EXPECT_GT(blocks.load(), 0);
  EXPECT_TRUE(allFinite.load());
  // The display follows what the audio thread set, once the idle timer ran.
  EXPECT_EQ(eq->splineCurves, plug.splineCurves.load());
  EXPECT_EQ(eq->logLevel, plug.logLevel.load());
  EXPECT_FLOAT_EQ(eq->rangeMaxDB, static_cast<float>(plug.rangeMax.load()));
  plug.CloseWindow();
}
