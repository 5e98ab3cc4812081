// The EQ curve control as a display: the grid values for the ranges users
// set, both gain axes, the frequency lines and labels, and what the two
// cached layers hold on the headless backend.

#include "editor/TEQControl.h"
#include "engine/BandTable.h"
#include "engine/EQCurve.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEQControl MakeControl(TEQCurve& curve, float maxDB, float minDB, bool logLevel) {
  return TEQControl(kit::IRECT(10.f, 40.f, 601.f, 348.f), &curve, maxDB, minDB, logLevel, false);
}

struct GridCase {
  float maxDB, minDB;
  bool logLevel;
  std::vector<float> values;
};

std::vector<float> Steps(float from, float to, float step) {
  std::vector<float> v;
  for (float x = from; x <= to + 1e-3f; x += step) v.push_back(x);
  return v;
}

TEST(EQControlDisplay, GridValuesForEachRange) {
  std::vector<float> zeroTo60 = Steps(5.f, 55.f, 5.f);
  zeroTo60.push_back(0.f);
  zeroTo60.push_back(60.f);
  const std::vector<GridCase> cases = {
      {15.f, -15.f, true, {5, 10, -5, -10, 0, -15, 15}},
      {15.f, -15.f, false, {14, 13, 12, 11, 9, 7, 5, 0, -15, 15}},
      {60.f, -150.f, true, {20, 40, -20, -40, -60, -80, -100, -120, -135, 0, -150, 60}},
      {6.f, -6.f, true, {1, 2, 3, 4, 5, -1, -2, -3, -4, -5, 0, -6, 6}},
      {21.f, -115.f, true, {20, -20, -40, -60, -80, -100, 0, -115, 21}},
      {60.f, 0.f, true, zeroTo60},
  };
  TEQCurve curve(44100.0, 8192);
  for (const GridCase& c : cases) {
    TEQControl control = MakeControl(curve, c.maxDB, c.minDB, c.logLevel);
    ASSERT_EQ(control.gridValues.size(), c.values.size()) << c.maxDB << "/" << c.minDB << " log " << c.logLevel;
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_NEAR(control.gridValues[i], c.values[i], 1e-4f) << c.maxDB << "/" << c.minDB << " entry " << i;
  }
}

TEST(EQControlDisplay, GainAxisAtTheRangeEndsAndBeyond) {
  TEQCurve curve(44100.0, 8192);
  for (bool logLevel : {true, false}) {
    TEQControl control = MakeControl(curve, 15.f, -15.f, logLevel);
    EXPECT_FLOAT_EQ(control.GainToY(15.f), 54.f);
    EXPECT_FLOAT_EQ(control.GainToY(-15.f), 321.f);
    EXPECT_FLOAT_EQ(control.GainToY(40.f), 54.f);     // held to the plot's top
    EXPECT_FLOAT_EQ(control.GainToY(-100.f), 321.f);  // and bottom
    EXPECT_NEAR(control.YToGain(54.f), 15.f, 1e-4f);
    EXPECT_NEAR(control.YToGain(321.f), -15.f, 1e-4f);
    EXPECT_NEAR(control.YToGain(0.f), 15.f, 1e-4f);  // above the plot: the top
    EXPECT_NEAR(control.YToGain(400.f), -15.f, 1e-4f);
    // Round trip through the middle of the range.
    EXPECT_NEAR(control.YToGain(control.GainToY(3.f)), 3.f, 1e-3f);
  }
  TEQControl db = MakeControl(curve, 15.f, -15.f, true);
  EXPECT_FLOAT_EQ(db.GainToY(0.f), 187.5f);
  // The amplitude axis: 0 dB is amplitude 1 of 0.178..5.623.
  TEQControl amp = MakeControl(curve, 15.f, -15.f, false);
  const double a = 1.0 - (std::pow(10.0, 0.75) - 1.0) / (std::pow(10.0, 0.75) - std::pow(10.0, -0.75));
  EXPECT_NEAR(amp.GainToY(0.f), 321.0 - a * 267.0, 1e-3);
}

TEST(EQControlDisplay, AmplitudeAxisBottomOfAFullRangeIsTheRangeBottom) {
  TEQCurve curve(44100.0, 8192);
  TEQControl control = MakeControl(curve, 60.f, -150.f, false);
  EXPECT_FLOAT_EQ(control.rangeMinAmp, 0.f);
  EXPECT_FLOAT_EQ(control.YToGain(321.f), -150.f);
  EXPECT_TRUE(std::isfinite(control.YToGain(320.f)));
}

TEST(EQControlDisplay, FrequencyLinesAndLabels) {
  const std::vector<TEQControl::FreqLine> lines = TEQControl::FrequencyLines();
  ASSERT_EQ(lines.size(), 29u);
  int labelled = 0, major = 0;
  for (const auto& line : lines) {
    labelled += line.labelled;
    major += line.major;
  }
  EXPECT_EQ(labelled, 11);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(lines.front().freq, 10);
  EXPECT_FLOAT_EQ(lines.front().x, 24.5f);
  EXPECT_FLOAT_EQ(lines.front().labelX, 28.5f);
  EXPECT_EQ(lines.front().label, "10Hz");
  EXPECT_EQ(lines.back().freq, 20000);
  EXPECT_FLOAT_EQ(lines.back().x, 554.5f);
  EXPECT_EQ(lines.back().label, "20kHz");
  EXPECT_EQ(lines[9].freq, 100);
  EXPECT_TRUE(lines[9].major);
  EXPECT_EQ(lines[4].freq, 50);
  EXPECT_EQ(lines[4].label, "50Hz");
  EXPECT_FALSE(lines[2].labelled);  // 30 Hz
}

TEST(EQControlDisplay, GainLabels) {
  struct Case {
    float gain;
    const char* text;
  };
  for (const Case& c : {Case{5.f, "+5dB"}, Case{-149.9f, "-149.9d"}, Case{0.f, "0dB"}, Case{-15.f, "-15dB"},
                        Case{0.5f, "+0.5dB"}, Case{15.f, "+15dB"}})
    EXPECT_EQ(TEQControl::GainLabel(c.gain), c.text) << c.gain;
}

TEST(EQControlDisplay, AxesOfFrequencyAndBands) {
  EXPECT_FLOAT_EQ(TEQControl::FreqToX(10.f), 24.f);
  EXPECT_NEAR(TEQControl::FreqToX(20000.f), 554.f, 1e-4f);
  EXPECT_EQ(TEQControl::BandAtX(24.f), 0);
  EXPECT_EQ(TEQControl::BandAtX(25.9f), 0);
  EXPECT_EQ(TEQControl::BandAtX(26.f), 1);
  EXPECT_EQ(TEQControl::BandAtX(0.f), 0);
  EXPECT_EQ(TEQControl::BandAtX(700.f), 264);
  EXPECT_FLOAT_EQ(TEQControl::BandFreqAtX(24.f + 2.f * 80.f), static_cast<float>(kBandTable[80][kBandCentre]));
}

}  // namespace
