// The parameter-change hook: range refusal, enumerations, booleans, dry/wet
// and limiter, and where each change takes effect.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "engine/EQCurve.h"
#include "tarvo_host.h"

using tarvotest::Norm;
using tarvotest::StereoBlock;
using tarvotest::TarvoHost;
using tarvotest::TestTarvo;

namespace {

// An editor edit of a parameter in real units, as a control makes it.
void EditFromUI(Tarvo& plug, int idx, double value) {
  plug.BeginInformHostOfParamChangeFromUI(idx);
  plug.SendParameterValueFromUI(idx, Norm(plug, idx, value));
  plug.EndInformHostOfParamChangeFromUI(idx);
}

class TarvoRange : public ::testing::Test {
protected:
  TarvoRange() : host(plug) {}
  TestTarvo plug;
  TarvoHost host;
};

}  // namespace

TEST_F(TarvoRange, MaxOfZeroIsAcceptedWhileMinIsBelowZero) {
  plug.editorOpen = true;
  EditFromUI(plug, kParamRangeMax, 0.0);
  EXPECT_EQ(plug.rangeMax.load(), 0.0);
  EXPECT_EQ(plug.curve->rangeMaxDB, 0.0f);
  EXPECT_FLOAT_EQ(plug.curve->rangeMaxAmp, 1.0f);
  EXPECT_TRUE(plug.messages.empty());
  // Min 0 now meets max 0: refused.
  EditFromUI(plug, kParamRangeMin, 0.0);
  EXPECT_EQ(plug.rangeMin.load(), -15.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kParamRangeMin)->Value(), -15.0);
  ASSERT_EQ(plug.messages.size(), 1u);
  EXPECT_EQ(plug.messages[0].text, "Can't set to zero Min value if Max value is zero!");
}

TEST_F(TarvoRange, RefusedMaxRevertsThroughTheHostPathAndTheEditorQueue) {
  plug.editorOpen = true;
  EditFromUI(plug, kParamRangeMax, 22.5);
  EditFromUI(plug, kParamRangeMin, 0.0);
  ASSERT_EQ(plug.rangeMin.load(), 0.0);
  host.host.Clear();
  plug.uiValues.clear();
  const int hooksBefore = plug.hookCalls.load();

  EditFromUI(plug, kParamRangeMax, 0.0);

  // Members and curve keep the previous range.
  EXPECT_EQ(plug.rangeMax.load(), 22.5);
  EXPECT_FLOAT_EQ(plug.curve->rangeMaxDB, 22.5f);
  // The parameter is back at the last accepted value.
  EXPECT_NEAR(plug.GetParam(kParamRangeMax)->Value(), 22.5, 1e-9);
  // One message, as specified.
  ASSERT_EQ(plug.messages.size(), 1u);
  EXPECT_EQ(plug.messages[0].text, "Can't set to zero Max value if Min value is zero!");
  EXPECT_EQ(plug.messages[0].caption, "Lumo Zaverarev");
  EXPECT_EQ(plug.messages[0].type, kit::kMB_OK);
  EXPECT_EQ(plug.messages[0].icon, kit::kMB_IconExclamation);
  // The host heard the edit and then the reverted value.
  const auto informs = host.host.Events("inform");
  ASSERT_EQ(informs.size(), 2u);
  EXPECT_DOUBLE_EQ(informs[0].value, 0.0);
  EXPECT_NEAR(informs[1].value, 22.5 / 60.0, 1e-12);
  // The editor's field shows the reverted value in dB.
  ASSERT_FALSE(plug.uiValues.empty());
  EXPECT_EQ(plug.uiValues.back().idx, kParamRangeMax);
  EXPECT_DOUBLE_EQ(plug.uiValues.back().value, 22.5);
  // The hook ran for the edit and once more for the revert, which returned at once.
  EXPECT_EQ(plug.hookCalls.load() - hooksBefore, 2);
  EXPECT_FALSE(plug.paramGuard.load());
}

TEST_F(TarvoRange, RefusalIsSilentWithoutAnEditorAndForAudioThreadEchoes) {
  // No editor: host automates max to 0, then min to 0.
  StereoBlock b(64);
  host.Start();
  host.AudioThreadSet(kParamRangeMax, 0.0);
  host.Idle();  // curve changes that came in on the audio thread happen here
  EXPECT_EQ(plug.rangeMax.load(), 0.0);
  host.AudioThreadSet(kParamRangeMin, 1.0);
  EXPECT_EQ(plug.rangeMin.load(), -15.0);  // nothing applied on the audio thread
  host.Idle();
  EXPECT_EQ(plug.rangeMin.load(), -15.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kParamRangeMin)->Value(), -15.0);
  EXPECT_TRUE(plug.messages.empty());
  const auto informs = host.host.Events("inform");
  ASSERT_EQ(informs.size(), 1u);
  EXPECT_EQ(informs[0].idx, kParamRangeMin);
  EXPECT_NEAR(informs[0].value, 135.0 / 150.0, 1e-12);
  EXPECT_FALSE(informs[0].onAudioThread);

  // With the editor open, an echo of a refused value from the audio thread
  // is refused again without a message.
  plug.editorOpen = true;
  host.AudioThreadSet(kParamRangeMin, 1.0);
  host.Idle();
  EXPECT_EQ(plug.rangeMin.load(), -15.0);
  EXPECT_TRUE(plug.messages.empty());

  // From another (host) thread: refused, no message either.
  std::thread other([&] { plug.SetParameterFromHost(kParamRangeMin, 1.0); });
  other.join();
  EXPECT_EQ(plug.rangeMin.load(), -15.0);
  EXPECT_TRUE(plug.messages.empty());
}

TEST_F(TarvoRange, AFailingMessageBoxStillClearsTheGuard) {
  plug.editorOpen = true;
  plug.throwFromMessageBox = true;
  EditFromUI(plug, kParamRangeMax, 0.0);
  EditFromUI(plug, kParamRangeMin, 0.0);  // refused; the message box throws
  EXPECT_FALSE(plug.paramGuard.load());
  EXPECT_EQ(plug.rangeMin.load(), -15.0);  // the member keeps the previous value
  EXPECT_EQ(plug.messages.size(), 1u);
  // The guard is clear: the next refusal runs in full again.
  plug.throwFromMessageBox = false;
  EditFromUI(plug, kParamRangeMin, 0.0);
  EXPECT_EQ(plug.messages.size(), 2u);
  EXPECT_DOUBLE_EQ(plug.GetParam(kParamRangeMin)->Value(), -15.0);
  // And ordinary changes go through.
  EditFromUI(plug, kParamRangeMin, -30.0);
  EXPECT_EQ(plug.rangeMin.load(), -30.0);
}

TEST_F(TarvoRange, RecallWithBothRangesZeroRefusesTheMinimum) {
  // As a state restore does: all values stored, then the hook for each in order.
  plug.GetParam(kParamRangeMax)->Set(0.0);
  plug.GetParam(kParamRangeMin)->Set(0.0);
  plug.OnParamReset(kit::kPresetRecall);
  EXPECT_EQ(plug.rangeMax.load(), 0.0);
  EXPECT_EQ(plug.rangeMin.load(), -15.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kParamRangeMin)->Value(), -15.0);
}

TEST(TarvoParams, CurveFollowsRangeAndFlags) {
  TestTarvo plug;
  TarvoHost host(plug);
  EditFromUI(plug, kParamRangeMin, -150.0);
  EXPECT_EQ(plug.curve->rangeMinAmp, 0.0f);  // -150 dB is silence
  EditFromUI(plug, kParamRangeMax, 6.0);
  EXPECT_NEAR(plug.curve->rangeMaxAmp, std::exp(6.0 * 0.115129254), 1e-5);
  // A node above the range is clamped to it.
  {
    auto lock = plug.LockCurve();
    plug.curve->nodes.Get(0)->gain = 20.0f;
  }
  plug.ComputeCurve();
  EXPECT_NEAR(plug.curve->bandGains[0], std::sqrt(std::pow(10.0, 0.6)), 1e-12);

  EditFromUI(plug, kParamLogLevel, 0.0);
  EXPECT_FALSE(plug.logLevel.load());
  EXPECT_FALSE(plug.curve->logLevel);
  EditFromUI(plug, kParamSplineCurves, 1.0);
  EXPECT_TRUE(plug.curve->splineCurves);
}

TEST(TarvoParams, BooleansRoundAtOneHalf) {
  struct Case {
    double normalized;
    bool expected;
  } cases[] = {{0.5, true}, {0.4999, false}, {1.0, true}, {0.0, false}};
  for (const auto& c : cases) {
    TestTarvo plug;
    TarvoHost host(plug);
    host.Start();
    // Start from the opposite value, then the host's normalised value.
    plug.SetParameterFromHost(kParamLogLevel, c.expected ? 0.0 : 1.0);
    plug.SetParameterFromHost(kParamSplineCurves, c.expected ? 0.0 : 1.0);
    plug.SetParameterFromHost(kParamLimiter, c.expected ? 0.0 : 1.0);
    host.AudioThreadSet(kParamLogLevel, c.normalized);
    host.AudioThreadSet(kParamSplineCurves, c.normalized);
    host.AudioThreadSet(kParamLimiter, c.normalized);
    host.Idle();
    SCOPED_TRACE(c.normalized);
    EXPECT_EQ(plug.logLevel.load(), c.expected);
    EXPECT_EQ(plug.curve->logLevel, c.expected);
    EXPECT_EQ(plug.splineCurves.load(), c.expected);
    EXPECT_EQ(plug.curve->splineCurves, c.expected);
    EXPECT_EQ(plug.engine->limiterOn, c.expected);
  }
}

TEST(TarvoParams, DryWetIsAnEqualPowerMix) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  host.AudioThreadSet(kParamDryWet, 0.5);
  EXPECT_NEAR(plug.engine->dryGain, std::cos(std::numbers::pi / 4), 1e-12);
  EXPECT_NEAR(plug.engine->wetGain, std::sin(std::numbers::pi / 4), 1e-12);
  EXPECT_NEAR(plug.engine->dryGain, 0.7071, 1e-4);
  host.AudioThreadSet(kParamDryWet, 0.0);
  EXPECT_EQ(plug.engine->dryGain, 1.0);
  EXPECT_EQ(plug.engine->wetGain, 0.0);
  host.AudioThreadSet(kParamDryWet, 1.0);
  EXPECT_NEAR(plug.engine->dryGain, 0.0, 1e-15);
  EXPECT_EQ(plug.engine->wetGain, 1.0);

  // From the UI thread the mix changes at the start of the next block.
  EditFromUI(plug, kParamDryWet, 0.0);
  EXPECT_EQ(plug.engine->wetGain, 1.0);
  StereoBlock b(16);
  host.Block(b, 16);
  EXPECT_EQ(plug.engine->wetGain, 0.0);
  EXPECT_EQ(plug.engine->dryGain, 1.0);
}

TEST(TarvoParams, EverySetOfTheLimiterResetsItsEnvelope) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  for (double value : {1.0, 1.0, 0.0, 0.0}) {
    plug.engine->limiterEnv = 0.75;  // as left by loud audio
    host.AudioThreadSet(kParamLimiter, value);
    EXPECT_EQ(plug.engine->limiterEnv, 0.0) << value;
    EXPECT_EQ(plug.engine->limiterOn, value >= 0.5);
  }
  // From the UI thread: at the next block, also for an unchanged value.
  StereoBlock b(16);
  host.Block(b, 16);
  plug.engine->limiterEnv = 0.75;
  EditFromUI(plug, kParamLimiter, 0.0);
  EXPECT_EQ(plug.engine->limiterEnv, 0.75);
  host.Block(b, 16);
  EXPECT_EQ(plug.engine->limiterEnv, 0.0);
}

TEST(TarvoParams, EnumerationIndexesAreHeldToTheirItems) {
  TestTarvo plug;
  TarvoHost host(plug);
  host.Start();
  // A stored "FFT Size" of 7 (as the factory presets hold) loads as index 4.
  plug.GetParam(kParamFftSize)->Set(7.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kParamFftSize)->Value(), 4.0);
  plug.GetParam(kParamFftSize)->Set(2.0);
  plug.OnParamReset(kit::kPresetRecall);
  EXPECT_EQ(plug.fftSize.load(), 2048);
  plug.GetParam(kParamFftSize)->Set(7.0);
  plug.OnParamReset(kit::kPresetRecall);
  EXPECT_EQ(plug.fftSize.load(), 8192);
  plug.GetParam(kParamWindowType)->Set(12.0);
  plug.OnParamReset(kit::kPresetRecall);
  EXPECT_EQ(plug.windowType.load(), 7);
  // "Internal Change" does nothing.
  plug.SetParameterFromHost(kParamInternalChange, 1.0);
  EXPECT_EQ(plug.fftSize.load(), 8192);
}
