// The plug-in object: configuration, construction state, parameters, editor
// open and close.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/EQCurve.h"
#include "tarvo_host.h"

using tarvotest::TestTarvo;

TEST(TarvoObject, ConfigurationGivesTheKitIdentityAndLayout) {
  // The same checks run for both constructor arguments; only IsLatencyFixed and the engine's
  // padding follow the argument, while the reported latency stays 0 in both cases.
  for (bool fixedLatency : {false, true}) {
    TestTarvo plug(fixedLatency);
    EXPECT_STREQ(plug.GetPluginName(), "Lumo Zaverarev");
    EXPECT_STREQ(plug.GetProductName(), "");
    EXPECT_STREQ(plug.GetMfrName(), "Orvane");
    EXPECT_EQ(plug.GetUniqueID(), kit::MakeFourCC('K', 'P', 'Z', 'W'));
    EXPECT_EQ(plug.GetMfrID(), kit::MakeFourCC('R', 'k', 'm', 'q'));
    EXPECT_EQ(plug.GetPluginVersion(), 0x00010000);
    EXPECT_EQ(plug.GetPluginVersionStr(), "1.0.0");
    EXPECT_EQ(plug.NParams(), 9);
    EXPECT_EQ(plug.NPresets(), 22);
    EXPECT_EQ(plug.MaxNChannels(kit::kInput), 2);
    EXPECT_EQ(plug.MaxNChannels(kit::kOutput), 2);
    EXPECT_EQ(plug.GetLatency(), 0);
    EXPECT_FALSE(plug.DoesMidiIn());
    EXPECT_FALSE(plug.DoesMidiOut());
    EXPECT_TRUE(plug.DoesStateChunks());
    EXPECT_TRUE(plug.HasUI());
    EXPECT_EQ(plug.GetPluginType(), 0);
    EXPECT_EQ(plug.GetEditorWidth(), 700);
    EXPECT_EQ(plug.GetEditorHeight(), 450);
    EXPECT_EQ(plug.IsLatencyFixed(), fixedLatency);
    EXPECT_EQ(plug.engine->IsPadded(), fixedLatency);
  }
}

TEST(TarvoObject, ConstructionState) {
  TestTarvo plug;
  // A fresh plug-in with no host attached: the curve, engine and window exist, while every editor
  // control pointer starts null.
  ASSERT_NE(plug.curve, nullptr);
  ASSERT_NE(plug.engine, nullptr);
  ASSERT_NE(plug.window, nullptr);
  EXPECT_EQ(plug.slotSelector, nullptr);
  EXPECT_EQ(plug.presetDialog, nullptr);
  EXPECT_EQ(plug.presetBar, nullptr);
  EXPECT_EQ(plug.nodeDialog, nullptr);
  EXPECT_EQ(plug.eqControl, nullptr);
  EXPECT_EQ(plug.aboutBox, nullptr);

  // Curve: two nodes at 0 dB, no slot, the plug-in's rate and size.
  ASSERT_EQ(plug.curve->nodes.Count(), 2);
  EXPECT_EQ(plug.curve->nodes.Get(0)->freq, 10.0f);
  EXPECT_EQ(plug.curve->nodes.Get(1)->freq, 20000.0f);
  EXPECT_EQ(plug.curve->nodes.Get(0)->gain, 0.0f);
  EXPECT_EQ(plug.curve->nodes.Get(1)->gain, 0.0f);
  EXPECT_EQ(plug.curve->currentSlot, -1);
  // Every slot already holds two nodes even though no slot is selected, since currentSlot is -1.
  for (int s = 0; s < TEQCurve::kSlotCount; ++s) EXPECT_EQ(plug.curve->slots[s].Count(), 2);
  EXPECT_EQ(plug.curve->fftSize, 8192);
  // Bins per hertz is the FFT size over the sample rate: 8192 / 44100 ≈ 0.1858 at the default
  // rate.
  EXPECT_DOUBLE_EQ(plug.curve->binsPerHz, 8192.0 / 44100.0);
  EXPECT_FLOAT_EQ(plug.curve->rangeMaxDB, 15.0f);
  EXPECT_FLOAT_EQ(plug.curve->rangeMinDB, -15.0f);
  EXPECT_TRUE(plug.curve->logLevel);
  EXPECT_FALSE(plug.curve->splineCurves);

  // Members.
  EXPECT_EQ(plug.channelCount, 2);
  EXPECT_EQ(plug.overlap, 6);
  EXPECT_EQ(plug.fftSize.load(), 8192);
  EXPECT_EQ(plug.windowType.load(), 4);
  EXPECT_TRUE(plug.logLevel.load());
  EXPECT_FALSE(plug.splineCurves.load());
  EXPECT_FALSE(plug.paramGuard.load());
  EXPECT_EQ(plug.sampleRate, 44100.0);
  EXPECT_EQ(plug.rangeMax.load(), 15.0);
  EXPECT_EQ(plug.rangeMin.load(), -15.0);
  EXPECT_EQ(plug.presetName.Get(), "Default");

  // Processor brought to overlap 6 and N 8192 with the Blackman constant.
  EXPECT_EQ(plug.engine->fftSize, 8192);
  EXPECT_EQ(plug.engine->overlap, 6);
  // 8192 / 6 is 1365.33, so the expected hop of 1366 means the division is rounded up.
  EXPECT_EQ(plug.engine->hopSize, 1366);
  EXPECT_EQ(plug.engine->channelCount, 2);
  // The wet scale is twice the window constant over the overlap: 2 × 0.8204 / 6 ≈ 0.2735.
  EXPECT_NEAR(plug.engine->wetScale, 2.0 * 0.8204 / 6.0, 1e-12);

  // The Blackman window for 8192 points, nothing beyond.
  EXPECT_NEAR(plug.window[0], 0.0, 1e-12);
  EXPECT_NEAR(plug.window[4096], 1.0, 1e-3);
}

TEST(TarvoObject, NineParametersAsDeclared) {
  TestTarvo plug;
  // Each row describes one parameter in index order, with its display string at the default value;
  // the stepped rows are the enumerations and booleans.
  struct Row {
    const char* name;
    double def, min, max, step;
    const char* label;
    bool stepped, automatable;
    const char* shown;
  } rows[] = {
      {"Range Max", 15, 0, 60, 0.1, "dB", false, true, "15.0"},
      {"Range Min", -15, -150, 0, 0.1, "dB", false, true, "-15.0"},
      {"FFT Size", 4, 0, 4, 1, "", true, true, "8192"},
      {"Window Type", 4, 0, 7, 1, "", true, true, "Blackman"},
      {"Logarithmic Level", 1, 0, 1, 1, "", true, true, "on"},
      {"Spline Curves", 0, 0, 1, 1, "", true, true, "off"},
      {"Limiter", 1, 0, 1, 1, "", true, true, "on"},
      {"Dry/Wet Ratio", 100, 0, 100, 1, "%", false, true, "100"},
      {"Internal Change", 0, 0, 1, 1, "", true, false, "0"},
  };
  for (int i = 0; i < 9; ++i) {
    const auto& r = rows[i];
    const kit::IParam* p = plug.GetParam(i);
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(p->GetName(), r.name);
    EXPECT_DOUBLE_EQ(p->GetDefault(), r.def);
    // Value equals the default here without any host reset, so construction alone puts every
    // parameter at its default.
    EXPECT_DOUBLE_EQ(p->Value(), r.def);
    EXPECT_DOUBLE_EQ(p->GetMin(), r.min);
    EXPECT_DOUBLE_EQ(p->GetMax(), r.max);
    EXPECT_DOUBLE_EQ(p->GetStep(), r.step);
    EXPECT_STREQ(p->GetLabel(), r.label);
    EXPECT_STREQ(p->GetGroup(), "");
    EXPECT_EQ(p->GetStepped(), r.stepped);
    // Only Internal Change, the last row, is not automatable.
    EXPECT_EQ(p->GetCanAutomate(), r.automatable);
    EXPECT_EQ(p->GetDisplay(), r.shown);
  }
  // Display strings for other indexes: FFT index 0 shows 512 against 8192 at index 4, and Window
  // Type runs from Welch at 0 to Kaiser at 7.
  EXPECT_EQ(plug.GetParam(kParamFftSize)->GetDisplayFor(0), "512");
  EXPECT_EQ(plug.GetParam(kParamWindowType)->GetDisplayFor(7), "Kaiser");
  EXPECT_EQ(plug.GetParam(kParamWindowType)->GetDisplayFor(0), "Welch");
}

TEST(TarvoObject, EditorCloseClearsTheControlPointersAndAboutBoxNeedsAnEditor) {
  TestTarvo plug;
  // Without an editor the about box reports failure, both here and again after the close.
  EXPECT_FALSE(plug.ShowAboutBox());
  // Stand-in controls: the pointers are only compared and cleared here.
  int dummy[6];
  plug.slotSelector = reinterpret_cast<TPresetSelectorControl*>(&dummy[0]);
  plug.presetDialog = reinterpret_cast<TModifyerPreset*>(&dummy[1]);
  plug.presetBar = reinterpret_cast<TPresetControl*>(&dummy[2]);
  plug.nodeDialog = reinterpret_cast<TModifyerNode*>(&dummy[3]);
  plug.eqControl = reinterpret_cast<TEQControl*>(&dummy[4]);
  plug.aboutBox = reinterpret_cast<TAboutBox*>(&dummy[5]);
  // The pointers aim at plain ints, so this check only holds while OnEditorClose nulls them
  // without calling through them.
  plug.OnEditorClose();
  EXPECT_EQ(plug.slotSelector, nullptr);
  EXPECT_EQ(plug.presetDialog, nullptr);
  EXPECT_EQ(plug.presetBar, nullptr);
  EXPECT_EQ(plug.nodeDialog, nullptr);
  EXPECT_EQ(plug.eqControl, nullptr);
  EXPECT_EQ(plug.aboutBox, nullptr);
  EXPECT_FALSE(plug.ShowAboutBox());
}

TEST(TarvoObject, EditorOpenSendsEveryParameterValue) {
  TestTarvo plug;
  plug.OnEditorOpen();
  ASSERT_EQ(plug.uiValues.size(), 9u);
  EXPECT_DOUBLE_EQ(plug.uiValues[0].value, 15.0);
  EXPECT_DOUBLE_EQ(plug.uiValues[2].value, 4.0);
}
