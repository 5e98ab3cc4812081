// IParam: kinds, rounding, clamping, normalisation and display texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/core/IParam.h"

using kit::IParam;

namespace {

// One input to Set or SetNormalized, the value expected back, and a label printed when they
// differ.
struct SetCase {
  const char* what;
  double value;
  double expected;
};

}  // namespace

TEST(IParam, SteppedRealRoundsHalfAwayFromZeroAndClamps) {
  IParam p;
  p.InitDouble("Gain", 0.0, -10.0, 10.0, 0.5, "dB", IParam::kFlagStepped);
  // With step 0.5, 1.2 rounds down to 1.0. 1.25 lies halfway and goes away from zero to 1.5, and
  // -1.25 goes to -1.5. NaN ends at the minimum, -10.
  const SetCase cases[] = {
      {"exact", 1.5, 1.5},          {"down", 1.2, 1.0},          {"half up", 1.25, 1.5},
      {"negative half", -1.25, -1.5}, {"above max", 12.0, 10.0}, {"below min", -11.0, -10.0},
      {"NaN", std::nan(""), -10.0},
  };
  for (const auto& c : cases) {
    p.Set(c.value);
    EXPECT_DOUBLE_EQ(p.Value(), c.expected) << c.what;
  }
}

TEST(IParam, UnsteppedRealClampsWithoutRounding) {
  IParam p;
  p.InitDouble("Range Max", 15.0, 0.0, 60.0, 0.1, "dB");
  p.Set(12.34);
  EXPECT_DOUBLE_EQ(p.Value(), 12.34);
  p.Set(61.0);
  EXPECT_DOUBLE_EQ(p.Value(), 60.0);
  EXPECT_EQ(p.GetDisplay(), "60.0");
  EXPECT_EQ(p.GetDisplayPrecision(), 1);
}

TEST(IParam, DefaultIsConstrainedLikeAnySet) {
  IParam p;
  p.InitEnum("Size", 7, {"a", "b", "c", "d", "e"});
  // The default 7 lies beyond the five items 0..4 and is clamped to 4, both as the default and as
  // the current value.
  EXPECT_DOUBLE_EQ(p.GetDefault(), 4.0);
  EXPECT_DOUBLE_EQ(p.Value(), 4.0);
}

TEST(IParam, BooleanFromNormalisedRoundsAtOneHalf) {
  IParam p;
  p.InitBool("Limiter", false);
  // A bool normalises over 0..1, so 0.5 is the halfway point and rounds up to on. Values outside
  // 0..1 are held to the nearer end.
  const SetCase cases[] = {{"0.5 switches on", 0.5, 1.0}, {"0.4999 stays off", 0.4999, 0.0},
                           {"1", 1.0, 1.0},               {"above range", 3.0, 1.0},
                           {"below range", -1.0, 0.0}};
  for (const auto& c : cases) {
    p.SetNormalized(c.value);
    EXPECT_DOUBLE_EQ(p.Value(), c.expected) << c.what;
  }
  EXPECT_TRUE(p.GetStepped());
  EXPECT_EQ(p.Type(), IParam::kTypeBool);
}

TEST(IParam, EnumerationMapsNormalisedValuesToItems) {
  IParam p;
  p.InitEnum("Window", 4, {"Welch", "Bartlett", "Hamming", "Hanning", "Blackman", "Nuttall", "Gaussian", "Kaiser"});
  // Eight items give seven steps, so item 4 normalises to 4/7 and 1/7 maps back to item 1. 0.999
  // times 7 is 6.993, which rounds to 7, the last item.
  EXPECT_EQ(p.GetStepCount(), 7);
  EXPECT_EQ(p.GetDisplay(), "Blackman");
  EXPECT_DOUBLE_EQ(p.GetNormalized(), 4.0 / 7.0);
  p.SetNormalized(1.0 / 7.0);
  EXPECT_EQ(p.Int(), 1);
  EXPECT_EQ(p.GetDisplay(), "Bartlett");
  p.SetNormalized(0.999);
  EXPECT_EQ(p.GetDisplay(), "Kaiser");
  double v = -1;
  EXPECT_TRUE(p.StringToValue("Hamming", &v));
  EXPECT_DOUBLE_EQ(v, 2.0);
  EXPECT_FALSE(p.StringToValue("Square", &v));
}

TEST(IParam, DisplayTextsAndDecimalsFollowTheDeclaration) {
  IParam percent;
  percent.InitDouble("Dry/Wet", 100.0, 0.0, 100.0, 1.0, "%", IParam::kFlagsNone, "", IParam::kUnitPercentage);
  // A step of 1 gives no decimals, so 49.6 is shown as 50.
  percent.Set(49.6);
  EXPECT_EQ(percent.GetDisplay(), "50");

  IParam fine;
  fine.InitDouble("Fine", 0.0, -1.0, 1.0, 0.25);
  // A step of 0.25 needs two decimals, where the step of 0.1 above gave one.
  EXPECT_EQ(fine.GetDisplayPrecision(), 2);
  fine.Set(-0.001);
  EXPECT_EQ(fine.GetDisplay(), "0.00");  // no "-0.00"

  IParam silent;  // both texts empty: shows as a number
  silent.InitBool("Internal Change", false, "", IParam::kFlagCannotAutomate, "", "", "");
  EXPECT_EQ(silent.GetDisplay(), "0");
  EXPECT_FALSE(silent.GetCanAutomate());

  IParam sw;
  sw.InitBool("Spline", true);
  EXPECT_EQ(sw.GetDisplay(), "on");
  EXPECT_TRUE(sw.GetCanAutomate());
}

TEST(IParam, NormaliseIsLinearAndRoundTrips) {
  IParam p;
  p.InitDouble("Range Min", -15.0, -150.0, 0.0, 0.1, "dB");
  // Over the range -150..0, -75 is halfway and gives 0.5.
  EXPECT_DOUBLE_EQ(p.ToNormalized(-150.0), 0.0);
  EXPECT_DOUBLE_EQ(p.ToNormalized(0.0), 1.0);
  EXPECT_DOUBLE_EQ(p.ToNormalized(-75.0), 0.5);
  EXPECT_DOUBLE_EQ(p.ToNormalized(20.0), 1.0);  // held to 0..1
  for (double v : {-150.0, -97.3, -15.0, -0.1, 0.0}) EXPECT_NEAR(p.FromNormalized(p.ToNormalized(v)), v, 1e-12);
  double typed = 0;
  EXPECT_TRUE(p.StringToValue("-12.5", &typed));
  EXPECT_DOUBLE_EQ(typed, -12.5);
  EXPECT_FALSE(p.StringToValue("abc", &typed));
  // Non-finite words are refused, and typed keeps its 7.
  for (const char* notFinite : {"nan", "inf", "-INF", "infinity"}) {
    typed = 7;
    EXPECT_FALSE(p.StringToValue(notFinite, &typed)) << notFinite;
    EXPECT_EQ(typed, 7);
  }
}

TEST(IParam, HostTextIsReadAsTheEditorsFieldsReadTypedNumbers) {
  // What a host sends as text: a number beyond the range is held to the
  // range's end, a comma is a decimal point, the rest after the number is
  // ignored; text that begins with no finite number is refused and leaves
  // the value as it was.
  IParam p;
  p.InitDouble("Range Max", 15.0, 0.0, 60.0, 0.1, "dB");
  struct Case {
    const char* text;
    bool taken;
    double value;
  };
  // 401 digits exceed any double, just as 1e999 does, and the value is held to the maximum, 60.
  const std::string huge = "1" + std::string(400, '0');
  // -3 is clamped to the minimum 0, and 1e-999 underflows to 0. "dB 7" is refused because the
  // number must come first.
  const Case cases[] = {
      {"1e999", true, 60.0},  {"-1e999", true, 0.0},   {huge.c_str(), true, 60.0}, {"99", true, 60.0},
      {"7,5", true, 7.5},     {"7.5", true, 7.5},      {"7.5 dB", true, 7.5},      {"  7,5dB", true, 7.5},
      {"\t+20", true, 20.0},  {"1e-999", true, 0.0},   {".5", true, 0.5},          {"-3", true, 0.0},
      {"nan", false, 0.0},    {"inf", false, 0.0},     {"-inf", false, 0.0},       {"Infinity", false, 0.0},
      {"", false, 0.0},       {"   ", false, 0.0},     {"abc", false, 0.0},        {"dB 7", false, 0.0},
      {",", false, 0.0},      {"+", false, 0.0},
  };
  for (const Case& c : cases) {
    double v = -42.0;
    EXPECT_EQ(p.StringToValue(c.text, &v), c.taken) << "'" << c.text << "'";
    // Refused texts must leave the -42 written before the call untouched.
    EXPECT_DOUBLE_EQ(v, c.taken ? c.value : -42.0) << "'" << c.text << "'";
  }
}
