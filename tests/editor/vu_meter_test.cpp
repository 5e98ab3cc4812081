// The VU meter: levels, maxima texts, bar heights, the peak mark's hold and
// fall, the click, and its colour table against the scale image.

#include "editor/EditorResources.h"
#include "editor/TVUMeter.h"
#include "editor_fixture.h"
#include "kit/graphics/IEmbeddedResources.h"
#include "kit/graphics/IImageCodec.h"

#include <cmath>
#include <limits>

namespace {

using editortest::EditorFixture;

// BarOffset is the distance in pixels from the bar's top to the top of its lit part. Levels of -70
// dB and below, -inf included, all give 265.84, which leaves the 266-row bar dark. Levels of +5 dB
// and above all give 0.17. In between, the offset shrinks as the level rises: 133.05 at -20 dB and
// 27.72 at 0 dB.
TEST(VUMeterFormulas, BarOffsetsAtTheTellingLevels) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float level, offset;
  } cases[] = {{-inf, 265.84f}, {-100.f, 265.84f}, {-70.f, 265.84f}, {-20.f, 133.05f},
               {0.f, 27.72f},   {3.f, 11.18f},     {5.f, 0.17f},      {20.f, 0.17f}};
  for (const auto& c : cases)
    EXPECT_NEAR(TVUMeter::BarOffset(c.level), c.offset, 0.01f) << c.level;
}

TEST(VUMeterFormulas, MaximumTexts) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float level;
    const char* text;
  } cases[] = {{-inf, "-inf"}, {-100.f, "-100.0"}, {-6.0206f, "-6.0"}, {0.f, "0.0"},        {0.04f, "+0.0"},
               {-0.04f, "-0.0"}, {6.0206f, "+6.0"}, {-12.f, "-12.0"},  {1234.5f, "+1234.5"}};
  for (const auto& c : cases)
    EXPECT_EQ(TVUMeter::MaxText(c.level), c.text) << c.level;
  // LevelOf turns a peak p into 20·log10(p) dB, so 0.00001 gives -100. Anything below that, such
  // as 0.000009 or 0, gives -inf, and so does NaN.
  EXPECT_EQ(TVUMeter::LevelOf(0.0), -inf);
  EXPECT_EQ(TVUMeter::LevelOf(0.000009), -inf);
  EXPECT_FLOAT_EQ(TVUMeter::LevelOf(0.00001), -100.f);
  EXPECT_EQ(TVUMeter::LevelOf(std::nan("")), -inf);
}

TEST(VUMeterFormulas, ColourTableIsTheScaleImage) {
  const kit::EmbeddedResource* e = kit::FindEmbeddedResource(gEditorResources, "vu_scale.png", "PNG");
  ASSERT_NE(e, nullptr);
  kit::APIBitmap image;
  ASSERT_TRUE(kit::DecodePNG(e->data, e->size, image));
  ASSERT_EQ(image.H(), 266);
  // Each of the 266 rows of the scale image must match the table entry of the same row in column
  // 0, with the table's alpha always 255.
  for (int row = 0; row < 266; ++row) {
    const uint8_t* p = image.At(0, row);
    const kit::IColor& c = gVUMeterColourTable[static_cast<std::size_t>(row)];
    EXPECT_EQ(c.A, 255);
    EXPECT_EQ((std::array<int, 3>{c.R, c.G, c.B}), (std::array<int, 3>{p[0], p[1], p[2]})) << row;
  }
  // Three entries are pinned by value, so a changed image that still matches the table fails here.
  EXPECT_EQ(gVUMeterColourTable[0], kit::IColor(255, 255, 0, 0));
  EXPECT_EQ(gVUMeterColourTable[44], kit::IColor(255, 255, 255, 0));
  EXPECT_EQ(gVUMeterColourTable[265], kit::IColor(255, 0, 3, 245));
}

class VUMeter : public EditorFixture {
protected:
  // The fixture throws instead of using ASSERT, because gtest's ASSERT macros cannot be used in a
  // function that returns a reference.
  TVUMeter& OpenMeter() {
    Open();
    meter = Find<TVUMeter>();
    if (!meter)
      throw std::runtime_error("no meter");
    return *meter;
  }
  // The meter reads these two engine values, index 0 left and 1 right, when the next frame is
  // rendered.
  void SetPeaks(double left, double right) {
    plug.engine->peakMeters[0].store(left);
    plug.engine->peakMeters[1].store(right);
  }
  void Frame() { ui->RenderFrame(); }
  TVUMeter* meter = nullptr;
};

TEST_F(VUMeter, PlacesOfBarsAndTexts) {
  TVUMeter& m = OpenMeter();
  // Each bar is 12 pixels wide and 266 high (61 to 327), with the maxima texts on the line at y 52
  // above them.
  EXPECT_EQ(m.GetRECT(), kit::IRECT(610, 40, 690, 348));
  EXPECT_EQ(m.bars[0], kit::IRECT(622, 61, 634, 327));
  EXPECT_EQ(m.bars[1], kit::IRECT(669, 61, 681, 327));
  EXPECT_FLOAT_EQ(m.textY, 52.f);
  EXPECT_FLOAT_EQ(m.lineTop, 61.f);
  EXPECT_TRUE(m.IsDirty());
}

TEST_F(VUMeter, TextsAndBarsOfPeaks) {
  TVUMeter& m = OpenMeter();
  const struct {
    double peak;
    const char* text;
    bool over;
  } cases[] = {{0.0, "-inf", false}, {1e-5, "-100.0", false}, {0.5, "-6.0", false}, {1.0, "0.0", false},
               {2.0, "+6.0", true}};
  for (const auto& c : cases) {
    // Calling OnMouseDown resets both maxima to -inf, so each case reads its own peak and not the
    // previous case's.
    m.OnMouseDown(0.f, 0.f, kit::IMouseMod(true)); // fresh maxima
    SetPeaks(c.peak, c.peak);
    Frame();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(TVUMeter::MaxText(m.maxLevel[i]), c.text) << c.peak;
      EXPECT_EQ(m.maxLevel[i] > 0.f, c.over) << c.peak;
    }
    // The lit part starts h pixels below the top: below it the scale's
    // colours of those rows, above it the unlit bar of the background.
    const float h = TVUMeter::BarOffset(TVUMeter::LevelOf(c.peak));
    // The checked row is ceil(h)+1, one pixel inside the lit part, away from the blended edge. At
    // peak 0 and at 1e-5, h is 265.84, so the row is 267 and the check is skipped.
    const int row = static_cast<int>(std::ceil(h)) + 1;
    if (row < 266) {
      const uint8_t* px = ui->GetFrame().At(628, 61 + row);
      const kit::IColor& want = gVUMeterColourTable[static_cast<std::size_t>(row)];
      EXPECT_NEAR(px[0], want.R, 10) << c.peak;
      EXPECT_NEAR(px[1], want.G, 10) << c.peak;
      EXPECT_NEAR(px[2], want.B, 10) << c.peak;
    }
    if (h >= 3.f) {
      // Two rows above the lit top must differ from that row's scale colour by more than 60 summed
      // over R, G and B. At +6 dB, h is 0.17, so this check is skipped.
      const int above = static_cast<int>(h) - 2;
      const uint8_t* px = ui->GetFrame().At(628, 61 + above);
      const kit::IColor& lit = gVUMeterColourTable[static_cast<std::size_t>(above)];
      EXPECT_GT(std::abs(px[0] - lit.R) + std::abs(px[1] - lit.G) + std::abs(px[2] - lit.B), 60) << c.peak;
    }
  }
}

TEST_F(VUMeter, ClickResetsTheMaximaToTheNextLevel) {
  TVUMeter& m = OpenMeter();
  kit::IGraphicsHeadless& g = *ui;
  SetPeaks(1.0, 0.5);
  Frame();
  // After these two frames the left maximum is still the 0 dB of peak 1.0, and 0.25 is about
  // -12.04 dB.
  SetPeaks(0.25, 0.25); // -12 dB steady
  Frame();
  EXPECT_EQ(TVUMeter::MaxText(m.maxLevel[0]), "0.0");
  // The point (650, 200) lies inside the meter's rectangle from 610,40 to 690,348. The click
  // clears the maxima at once, and the next frame takes -12.0 on both channels, replacing the
  // right channel's earlier -6.0.
  g.Click(650.f, 200.f);
  EXPECT_EQ(m.maxLevel[0], -std::numeric_limits<float>::infinity());
  Frame();
  EXPECT_EQ(TVUMeter::MaxText(m.maxLevel[0]), "-12.0");
  EXPECT_EQ(TVUMeter::MaxText(m.maxLevel[1]), "-12.0");
}

TEST_F(VUMeter, PeakMarkHoldsNineFramesThenFalls) {
  TVUMeter& m = OpenMeter();
  SetPeaks(std::pow(10.0, -10.0 / 20.0), 0.0); // -10 dB
  Frame();
  const float h10 = TVUMeter::BarOffset(-10.f);
  EXPECT_NEAR(h10, 82.07f, 0.02f);
  // peakHold is stored as the negative offset from lineTop plus 0.01, so at -10 dB it is -82.07 +
  // 0.01.
  EXPECT_NEAR(m.peakHold[0], -h10 + 0.01f, 1e-4f);
  EXPECT_EQ(m.holdFrames[0], 1);
  SetPeaks(std::pow(10.0, -40.0 / 20.0), 0.0); // -40 dB
  // Nine frames at the same place (n = 1..9 when they start).
  for (int f = 1; f <= 9; ++f) {
    EXPECT_NEAR(m.lineTop - m.peakHold[0], 61.f + 82.06f, 0.02f) << f;
    Frame();
  }
  // Then falls by 0.3, 0.6, 0.9, ... pixels: k frames fall 0.15 k (k + 1).
  const float held = m.peakHold[0] + 0.3f; // after the 9th frame, already lowered once
  for (int k = 1; k <= 10; ++k) {
    EXPECT_NEAR(held - m.peakHold[0], 0.15f * static_cast<float>(k * (k + 1)), 1e-3f) << k;
    Frame();
  }
  // Until it meets the bar's top (-40 dB) and sits on it again.
  for (int f = 0; f < 100; ++f)
    Frame();
  // A hundred more frames are enough for the fall to reach the -40 dB bar top, where the mark
  // stays.
  EXPECT_NEAR(m.peakHold[0], -TVUMeter::BarOffset(-40.f) + 0.01f, 1e-3f);
  // The silent right channel never shows a mark: it sits at the bottom.
  EXPECT_FLOAT_EQ(std::floor(m.peakHold[1]), -266.f);
}

TEST_F(VUMeter, ReopeningStartsAgain) {
  TVUMeter& first = OpenMeter();
  SetPeaks(2.0, 2.0);
  Frame();
  SetPeaks(0.0, 0.0);
  Frame();
  EXPECT_EQ(TVUMeter::MaxText(first.maxLevel[0]), "+6.0");
  plug.CloseWindow();
  // Closing and reopening builds a new meter, and the checks that follow read only this one.
  TVUMeter& second = OpenMeter();
  Frame();
  EXPECT_EQ(TVUMeter::MaxText(second.maxLevel[0]), "-inf");
  EXPECT_FLOAT_EQ(std::floor(second.peakHold[0]), -266.f); // no mark
}

} // namespace
