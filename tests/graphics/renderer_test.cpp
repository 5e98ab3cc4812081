// The software renderer: coverage of anti-aliased shapes, premultiplied
// blending, strokes with miter joins, circles, bitmap frames, text placement,
// layers and PNG round trips.

#include "GraphicsTestSupport.h"

#include "kit/graphics/IImageCodec.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;
using namespace gfxtest;

namespace {

class RendererTest : public ::testing::Test {
protected:
  TestDelegate dlg;
  IGraphicsHeadless g{dlg, 100, 100};
};

constexpr double kPi = 3.14159265358979323846;

} // namespace

TEST_F(RendererTest, RectangleCoverageFollowsFractionalEdges) {
  struct Case {
    IRECT r;
    int x, y, alpha;
  };
  // Edges at half pixels cover half of the edge pixels; corners a quarter.
  const Case cases[] = {
      {IRECT(10.5f, 10.f, 20.f, 20.5f), 10, 15, 128}, {IRECT(10.5f, 10.f, 20.f, 20.5f), 11, 15, 255},
      {IRECT(10.5f, 10.f, 20.f, 20.5f), 9, 15, 0},    {IRECT(10.5f, 10.f, 20.f, 20.5f), 15, 20, 128},
      {IRECT(10.5f, 10.f, 20.f, 20.5f), 15, 21, 0},   {IRECT(10.5f, 10.f, 20.f, 20.5f), 10, 20, 64},
      {IRECT(10.25f, 5.f, 11.f, 6.f), 10, 5, 191},    {IRECT(30.f, 30.f, 30.2f, 30.2f), 30, 30, 10},
  };
  for (const Case& c : cases) {
    ClearFrame(g);
    g.FillRect(COLOR_WHITE, c.r);
    EXPECT_NEAR(Alpha(g, c.x, c.y), c.alpha, 2) << c.r.L << "," << c.r.T << " at " << c.x << "," << c.y;
  }
  // Nothing outside the rectangle's pixels is touched.
  ClearFrame(g);
  g.FillRect(COLOR_WHITE, IRECT(10.5f, 10.f, 20.f, 20.5f));
  EXPECT_NEAR(AlphaSum(g, 0, 0, 100, 100), 9.5 * 10.5, 0.05);
}

TEST_F(RendererTest, BlendingIsPremultipliedSourceOver) {
  g.FillRect(COLOR_RED, IRECT(0, 0, 10, 10));
  g.FillRect(IColor(128, 255, 255, 255), IRECT(0, 0, 10, 10));
  // Half white over red: red stays full, green and blue become half, opaque.
  EXPECT_EQ(Channel(g, 5, 5, 0), 255);
  EXPECT_NEAR(Channel(g, 5, 5, 1), 128, 1);
  EXPECT_NEAR(Channel(g, 5, 5, 2), 128, 1);
  EXPECT_EQ(Channel(g, 5, 5, 3), 255);

  // Over transparency the colour is stored premultiplied.
  g.FillRect(IColor(102, 200, 100, 50), IRECT(20, 0, 30, 10));
  EXPECT_NEAR(Channel(g, 25, 5, 0), 80, 1);
  EXPECT_NEAR(Channel(g, 25, 5, 1), 40, 1);
  EXPECT_NEAR(Channel(g, 25, 5, 2), 20, 1);
  EXPECT_NEAR(Channel(g, 25, 5, 3), 102, 1);

  // A blend weight scales the source's opacity.
  const IBlend half(EBlend::Default, 0.5f);
  g.FillRect(COLOR_WHITE, IRECT(40, 0, 50, 10), &half);
  EXPECT_NEAR(Alpha(g, 45, 5), 128, 1);
  EXPECT_NEAR(Channel(g, 45, 5, 0), 128, 1);
}

TEST_F(RendererTest, LinesCoverTheirThicknessAroundTheCentre) {
  // A one-unit line on a pixel centre is crisp; on a pixel edge it spreads
  // over two rows at half strength.
  g.DrawLine(COLOR_WHITE, 10, 10.5f, 50, 10.5f);
  EXPECT_EQ(Alpha(g, 30, 10), 255);
  EXPECT_EQ(Alpha(g, 30, 9), 0);
  EXPECT_EQ(Alpha(g, 30, 11), 0);
  g.DrawLine(COLOR_WHITE, 10, 20.f, 50, 20.f);
  EXPECT_NEAR(Alpha(g, 30, 19), 128, 1);
  EXPECT_NEAR(Alpha(g, 30, 20), 128, 1);
  EXPECT_EQ(Alpha(g, 30, 21), 0);
  // Ends are cut at the end points.
  EXPECT_EQ(Alpha(g, 9, 10), 0);
  EXPECT_EQ(Alpha(g, 50, 10), 0);

  // A diagonal line of thickness 3 covers 3 x length, anti-aliased.
  ClearFrame(g);
  g.DrawLine(COLOR_WHITE, 20, 20, 60, 60, nullptr, 3.f);
  const double length = std::sqrt(2.0) * 40.0;
  EXPECT_NEAR(AlphaSum(g, 0, 0, 100, 100), 3.0 * length, 0.02 * 3.0 * length);
  EXPECT_EQ(Alpha(g, 40, 40), 255);
  EXPECT_EQ(Alpha(g, 40, 45), 0);
  int partial = 0;
  for (int x = 30; x < 50; ++x)
    partial += Alpha(g, x, 40) > 0 && Alpha(g, x, 40) < 255;
  EXPECT_GE(partial, 2); // the edges are anti-aliased
}

TEST_F(RendererTest, StrokeJoinsAreMiteredWithinTheLimitAndBevelledBeyond) {
  // A right angle: the miter reaches the outer corner of the two strokes.
  auto strokeCorner = [&](float miterLimit) {
    ClearFrame(g);
    g.PathMoveTo(20, 60);
    g.PathLineTo(60, 60);
    g.PathLineTo(60, 20);
    IStrokeOptions opts;
    opts.mMiterLimit = miterLimit;
    g.PathStroke(COLOR_WHITE, 10.f, opts);
  };
  strokeCorner(10.f);
  EXPECT_EQ(Alpha(g, 64, 64), 255); // outer corner square, ratio sqrt(2) < 10
  EXPECT_EQ(Alpha(g, 50, 50), 0);   // inside of the bend
  EXPECT_EQ(Alpha(g, 66, 40), 0);   // nothing beyond the half width
  strokeCorner(1.2f);               // sqrt(2) > 1.2: bevelled
  EXPECT_EQ(Alpha(g, 64, 64), 0);
  EXPECT_EQ(Alpha(g, 61, 61), 255);

  // A sharp turn: the miter tip lies half width / sin(half angle) beyond the point.
  ClearFrame(g);
  g.PathMoveTo(30, 80);
  g.PathLineTo(50, 30);
  g.PathLineTo(70, 80);
  g.PathStroke(COLOR_WHITE, 4.f);
  const double half = std::atan2(20.0, 50.0); // half of the angle between the segments
  const double tip = 30.0 - 2.0 / std::sin(half);
  // Just below the tip the miter is about 1.5 units wide, centred on x 50.
  const int row = static_cast<int>(std::ceil(tip)) + 1;
  EXPECT_GT(Alpha(g, 49, row) + Alpha(g, 50, row), 300);
  EXPECT_EQ(Alpha(g, 50, static_cast<int>(std::floor(tip)) - 2), 0);

  // Overlapping pieces of one stroke are filled once: a translucent stroke
  // has the same opacity at the join as along a segment.
  ClearFrame(g);
  g.PathMoveTo(20, 60);
  g.PathLineTo(60, 60);
  g.PathLineTo(60, 20);
  g.PathStroke(IColor(128, 255, 255, 255), 10.f);
  EXPECT_NEAR(Alpha(g, 60, 60), 128, 1);
  EXPECT_NEAR(Alpha(g, 40, 60), 128, 1);
}

TEST_F(RendererTest, SeparateSubpathsHaveNoJoin) {
  g.PathMoveTo(20, 60);
  g.PathLineTo(60, 60);
  g.PathMoveTo(60, 60);
  g.PathLineTo(60, 20);
  g.PathStroke(COLOR_WHITE, 10.f);
  EXPECT_EQ(Alpha(g, 64, 64), 0); // no miter corner between sub-paths
  EXPECT_EQ(Alpha(g, 62, 58), 255);
}

TEST_F(RendererTest, CirclesAreFilledAndOutlinedWithAntialiasing) {
  g.FillCircle(COLOR_WHITE, 50, 50, 20);
  EXPECT_NEAR(AlphaSum(g, 0, 0, 100, 100), kPi * 400.0, 0.01 * kPi * 400.0);
  EXPECT_EQ(Alpha(g, 50, 50), 255);
  EXPECT_EQ(Alpha(g, 50, 72), 0);
  EXPECT_GT(Alpha(g, 50, 69), 200); // rows 69..70 lie 19..20 from the centre

  ClearFrame(g);
  g.DrawCircle(COLOR_WHITE, 50, 50, 20, nullptr, 2.f);
  EXPECT_EQ(Alpha(g, 50, 50), 0);
  EXPECT_GT(Alpha(g, 50, 69), 250); // on the ring (radius 19..21)
  EXPECT_NEAR(AlphaSum(g, 0, 0, 100, 100), 2.0 * kPi * 20.0 * 2.0, 0.02 * 2.0 * kPi * 40.0);

  // A small handle, as drawn at a fractional centre: coverage stays its area.
  ClearFrame(g);
  g.FillCircle(COLOR_WHITE, 30.5f, 30.5f, 3.5f);
  EXPECT_NEAR(AlphaSum(g, 20, 20, 40, 40), kPi * 3.5 * 3.5, 0.03 * kPi * 3.5 * 3.5);
}

TEST_F(RendererTest, DrawingStaysInsideTheClipOfTheCurrentControl) {
  // Drawing outside the frame is clipped without harm.
  g.FillRect(COLOR_WHITE, IRECT(-50, -50, 150, 150));
  g.DrawLine(COLOR_WHITE, -100, -100, 200, 300, nullptr, 5.f);
  g.FillCircle(COLOR_WHITE, 0, 0, 500);
  EXPECT_EQ(Alpha(g, 0, 0), 255);
  EXPECT_EQ(Alpha(g, 99, 99), 255);
}

namespace {

// Three 4 x 4 frames stacked top to bottom: red, green, blue.
std::unique_ptr<APIBitmap> MakeFrames() {
  auto bmp = std::make_unique<APIBitmap>(4, 12, 1.f, 1.f);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = bmp->Row(y) + 4 * x;
      p[y / 4] = 255;
      p[3] = 255;
    }
  return bmp;
}

} // namespace

TEST_F(RendererTest, BitmapFramesAreDrawnWithBlendWeight) {
  const IBitmap bmp = g.LoadBitmapFromPixels("frames.png", MakeFrames(), 3);
  EXPECT_EQ(bmp.FW(), 4);
  EXPECT_EQ(bmp.FH(), 4);
  const IRECT r(10, 10, 14, 14);
  struct Case {
    int frame, channel;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{0, 0}, Case{7, 2}}) {
    ClearFrame(g);
    g.DrawBitmap(bmp, r, c.frame);
    EXPECT_EQ(Channel(g, 10, 10, c.channel), 255) << "frame " << c.frame;
    EXPECT_EQ(Channel(g, 13, 13, c.channel), 255) << "frame " << c.frame;
    EXPECT_EQ(Alpha(g, 14, 13), 0);
    EXPECT_EQ(Alpha(g, 13, 14), 0); // nothing of the next frame below
  }
  ClearFrame(g);
  g.FillRect(COLOR_BLACK, IRECT(0, 0, 100, 100));
  const IBlend quarter(EBlend::Default, 0.25f);
  g.DrawBitmap(bmp, IRECT(10, 10, 30, 30), 2, &quarter); // a larger rectangle: one frame only
  EXPECT_NEAR(Channel(g, 12, 12, 1), 64, 1);
  EXPECT_EQ(Channel(g, 12, 12, 0), 0);
  EXPECT_EQ(Channel(g, 20, 20, 1), 0);

  // A part of the bitmap from a source point.
  ClearFrame(g);
  g.DrawBitmap(bmp, IRECT(0, 0, 4, 2), 0, 7);
  EXPECT_EQ(Channel(g, 0, 0, 1), 255); // row 7: the green frame's last row
  EXPECT_EQ(Channel(g, 0, 1, 2), 255); // row 8: blue
  EXPECT_EQ(Alpha(g, 0, 2), 0);
}

TEST_F(RendererTest, ScaledDrawingKeepsFramesApart) {
  const IBitmap bmp = g.LoadBitmapFromPixels("frames.png", MakeFrames(), 3);
  g.SetDrawScale(2.f);
  ASSERT_EQ(g.GetFrame().W(), 200);
  g.DrawBitmap(bmp, IRECT(10, 10, 14, 14), 2);
  for (int y = 20; y < 28; ++y) {
    EXPECT_EQ(Channel(g, 20, y, 1), 255) << y;
    EXPECT_EQ(Channel(g, 20, y, 0), 0) << y;
    EXPECT_EQ(Channel(g, 20, y, 2), 0) << y;
  }
  EXPECT_EQ(Alpha(g, 20, 28), 0);
  // At a scale where frames fall between pixels the frame is resampled on
  // the fly, still without its neighbours.
  g.SetDrawScale(1.3f);
  ClearFrame(g);
  g.DrawBitmap(bmp, IRECT(10, 10, 14, 14), 2);
  for (int y = 13; y < 18; ++y) {
    EXPECT_GT(Channel(g, 15, y, 1), 0) << y;
    EXPECT_EQ(Channel(g, 15, y, 0), 0) << y;
    EXPECT_EQ(Channel(g, 15, y, 2), 0) << y;
  }
  g.SetDrawScale(2.f);
  // Shapes scale too.
  ClearFrame(g);
  g.FillRect(COLOR_WHITE, IRECT(10, 10, 20, 20));
  EXPECT_NEAR(AlphaSum(g, 0, 0, 200, 200), 400.0, 0.01);
  EXPECT_EQ(Alpha(g, 20, 20), 255);
  EXPECT_EQ(Alpha(g, 39, 39), 255);
  EXPECT_EQ(Alpha(g, 40, 40), 0);
  // Half size.
  g.SetDrawScale(0.5f);
  ASSERT_EQ(g.GetFrame().W(), 50);
  g.FillRect(COLOR_WHITE, IRECT(10, 10, 20, 20));
  EXPECT_NEAR(AlphaSum(g, 0, 0, 50, 50), 25.0, 0.01);
  // The size limits hold the scale to 0.5 .. 2.
  g.SetDrawScale(5.f);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 2.f);
  g.SetDrawScale(0.1f);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 0.5f);
  EXPECT_EQ(g.WindowWidth(), 50);
}

TEST_F(RendererTest, TextIsPlacedByItsAlignments) {
  ASSERT_TRUE(g.LoadFont("Roboto-Regular", nullptr) == false); // no resource loader yet
  std::vector<uint8_t> font;
  ASSERT_TRUE(ReadFileBytes(kRobotoPath, font));
  ASSERT_TRUE(g.LoadFont("Roboto-Regular", font.data(), static_cast<int>(font.size())));

  IText style(16.f, COLOR_WHITE, "Roboto-Regular");
  IRECT measured(0, 0, 0, 0);
  const float width = g.MeasureText(style, "HH", measured);
  ASSERT_GT(width, 15.f);
  ASSERT_LT(width, 30.f);
  ASSERT_GT(measured.H(), 16.f); // ascender to descender line

  const IRECT box(20, 30, 80, 70);
  struct Case {
    EAlign h;
    EVAlign v;
  };
  for (const Case& c : {Case{EAlign::Near, EVAlign::Top}, Case{EAlign::Center, EVAlign::Middle},
                        Case{EAlign::Far, EVAlign::Bottom}}) {
    ClearFrame(g);
    style.mAlign = c.h;
    style.mVAlign = c.v;
    g.DrawText(style, "HH", box);
    InkBox ink;
    ASSERT_TRUE(FindInk(g, ink));
    IRECT expect = box;
    g.MeasureText(style, "HH", expect);
    // Ink lies within the measured line box (side bearings are small).
    EXPECT_GE(ink.l, std::floor(expect.L) - 1);
    EXPECT_LE(ink.r, std::ceil(expect.R) + 1);
    EXPECT_GE(ink.t, std::floor(expect.T));
    EXPECT_LE(ink.b, std::ceil(expect.B));
    switch (c.h) {
    case EAlign::Near: EXPECT_NEAR(ink.l, box.L + 1.5, 1.6); break;
    case EAlign::Center: EXPECT_NEAR(0.5 * (ink.l + ink.r), box.MW(), 1.0); break;
    case EAlign::Far: EXPECT_NEAR(ink.r, box.R - 1.5, 1.6); break;
    }
    switch (c.v) {
    case EVAlign::Top: EXPECT_NEAR(expect.T, box.T, 0.01); break;
    case EVAlign::Middle: EXPECT_NEAR(expect.MH(), box.MH(), 0.01); break;
    case EVAlign::Bottom: EXPECT_NEAR(expect.B, box.B, 0.01); break;
    }
  }

  // A zero-size rectangle at a point, both alignments 1: centred on the point.
  ClearFrame(g);
  style.mAlign = EAlign::Center;
  style.mVAlign = EVAlign::Middle;
  g.DrawText(style, "HH", IRECT(50, 50, 50, 50));
  InkBox ink;
  ASSERT_TRUE(FindInk(g, ink));
  EXPECT_NEAR(0.5 * (ink.l + ink.r), 50.0, 1.0);
  IRECT at(50, 50, 50, 50);
  g.MeasureText(style, "HH", at);
  EXPECT_NEAR(at.MH(), 50.0, 0.01);
  EXPECT_GT(ink.b, 50); // the capitals straddle the point
  EXPECT_LT(ink.t, 50);

  // Repeated text reuses the cached glyphs; unknown fonts and empty texts draw nothing.
  ClearFrame(g);
  g.DrawText(style, "", box);
  IText unknown = style;
  unknown.SetFont("Nope");
  g.DrawText(unknown, "HH", box);
  EXPECT_FALSE(FindInk(g, ink));
}

TEST_F(RendererTest, ClippedTextStaysInItsBoxAndStartsAtItsLeftWhenTooWide) {
  std::vector<uint8_t> font;
  ASSERT_TRUE(ReadFileBytes(kRobotoPath, font));
  ASSERT_TRUE(g.LoadFont("Roboto-Regular", font.data(), static_cast<int>(font.size())));
  const IRECT box(20, 30, 80, 60);
  const struct {
    const char* text;
    EAlign align;
    bool fits;
  } cases[] = {{"HH", EAlign::Center, true},
               {"HH", EAlign::Far, true},
               {"WWWWWWWWWWWW", EAlign::Center, false},
               {"WWWWWWWWWWWW", EAlign::Far, false},
               {"A long name, \xC3\xA9t\xC3\xA9", EAlign::Near, false}};
  for (const auto& c : cases) {
    IText style(16.f, COLOR_WHITE, "Roboto-Regular", c.align);
    ClearFrame(g);
    g.DrawText(style, c.text, box);
    InkBox free;
    ASSERT_TRUE(FindInk(g, free, 0));
    ClearFrame(g);
    g.DrawTextClipped(style, c.text, box);
    InkBox ink;
    ASSERT_TRUE(FindInk(g, ink, 0)) << c.text;
    EXPECT_GE(ink.l, box.L) << c.text;
    EXPECT_LE(ink.r, box.R) << c.text;
    if (c.fits) {
      EXPECT_EQ(ink.l, free.l) << c.text; // placed as DrawText places it
      EXPECT_EQ(ink.r, free.r) << c.text;
    } else {
      EXPECT_NEAR(ink.l, box.L + 1.0, 1.6) << c.text; // its start shows
      EXPECT_GE(ink.r, box.R - 2) << c.text;          // cut at the right
    }
  }
}

TEST_F(RendererTest, EllipsizedTextFitsItsWidth) {
  std::vector<uint8_t> font;
  ASSERT_TRUE(ReadFileBytes(kRobotoPath, font));
  ASSERT_TRUE(g.LoadFont("Roboto-Regular", font.data(), static_cast<int>(font.size())));
  const IText style(16.f, COLOR_WHITE, "Roboto-Regular");
  const std::string dots = "\xE2\x80\xA6";
  auto width = [&](const std::string& s) {
    IRECT r;
    return g.MeasureText(style, s.c_str(), r);
  };
  ASSERT_GT(width(dots), 4.f); // the font has the ellipsis
  const std::string e = "\xC3\xA9";
  const struct {
    std::string text;
    float width;
    std::string shown;
  } cases[] = {
      {"HH", 100.f, "HH"},                                           // fits: whole
      {"", 10.f, ""},
      {"HHHHHHHHHH", width("HHH" + dots) + 0.5f, "HHH" + dots},      // as many as fit, then the ellipsis
      {"HH HHHHHH", width("HH " + dots) + 0.5f, "HH" + dots},        // no blank before the ellipsis
      {e + e + e + e + e, width(e + e + dots) + 0.5f, e + e + dots}, // whole characters only
      {"HHHH", 1.f, dots},                                           // not even one character
  };
  for (const auto& c : cases) {
    const std::string shown = g.EllipsizeText(style, c.text.c_str(), c.width);
    EXPECT_EQ(shown, c.shown) << c.text << " in " << c.width;
    if (shown != dots) {
      EXPECT_LE(width(shown), c.width) << c.text;
    }
  }
}

TEST_F(RendererTest, LayersAreCheckedAgainstInvalidationAndScale) {
  g.StartLayer(nullptr, IRECT(10, 10, 30, 30));
  g.FillRect(COLOR_GREEN, IRECT(10, 10, 30, 30));
  g.FillCircle(COLOR_RED, 20, 20, 5);
  ILayerPtr layer = g.EndLayer();
  ASSERT_TRUE(layer);
  EXPECT_EQ(Alpha(g, 15, 15), 0); // recording drew nothing on the frame
  EXPECT_TRUE(g.CheckLayer(layer));

  g.DrawLayer(layer);
  const std::vector<uint8_t> viaLayer(g.GetFrame().Pixels(), g.GetFrame().Pixels() + 100 * 100 * 4);
  ClearFrame(g);
  g.FillRect(COLOR_GREEN, IRECT(10, 10, 30, 30));
  g.FillCircle(COLOR_RED, 20, 20, 5);
  const std::vector<uint8_t> direct(g.GetFrame().Pixels(), g.GetFrame().Pixels() + 100 * 100 * 4);
  EXPECT_EQ(viaLayer, direct);

  layer->Invalidate();
  EXPECT_FALSE(g.CheckLayer(layer));

  ILayerPtr second;
  g.StartLayer(nullptr, IRECT(0, 0, 10, 10));
  second = g.EndLayer();
  EXPECT_TRUE(g.CheckLayer(second));
  g.SetDrawScale(1.5f);
  EXPECT_FALSE(g.CheckLayer(second)); // recorded at another draw scale
  g.SetDrawScale(1.f);
  EXPECT_TRUE(g.CheckLayer(second));
  g.SetScreenScale(2.f);
  EXPECT_FALSE(g.CheckLayer(second)); // and at another screen scale
  EXPECT_FALSE(g.CheckLayer(nullptr));
}

// A layer moved by whole device pixels lands pixel for pixel where it was
// moved, at any scale, cut at the frame's edges, and also when drawn into
// another layer; one recorded at another scale draws nothing.
TEST_F(RendererTest, AMovedLayerIsTheSamePixelsMovedByWholePixels) {
  struct Case {
    float scale;
    int dx, dy;
    bool intoLayer;
  };
  const Case cases[] = {{1.f, 13, 7, false}, {1.f, -9, 61, false}, {2.f, 5, -3, false},
                        {1.25f, 90, 4, false}, {1.f, 30, 20, true},  {2.f, 25, 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " by " << c.dx << "," << c.dy
                                    << (c.intoLayer ? " into a layer" : ""));
    g.SetDrawScale(c.scale);
    ClearFrame(g);
    g.StartLayer(nullptr, IRECT(10, 10, 22, 22));
    g.FillCircle(COLOR_BLUE, 16.3f, 15.8f, 3.5f);
    g.DrawCircle(COLOR_WHITE, 16.3f, 15.8f, 3.5f, nullptr, 1.f);
    const ILayerPtr stamp = g.EndLayer();
    ASSERT_TRUE(g.CheckLayer(stamp));
    const APIBitmap& pixels = *stamp->GetAPIBitmap();
    // Into the frame, or into a layer over the lower right part of it that
    // is then drawn.
    const APIBitmap& frame = g.GetFrame();
    int l = 0, t = 0, r = frame.W(), b = frame.H();
    if (c.intoLayer) {
      g.StartLayer(nullptr, IRECT(17.f, 21.f, 80.f, 90.f));
      g.DrawLayerMoved(stamp, c.dx, c.dy);
      const ILayerPtr outer = g.EndLayer();
      g.DrawLayer(outer);
      l = outer->PixelX();
      t = outer->PixelY();
      r = l + outer->GetAPIBitmap()->W();
      b = t + outer->GetAPIBitmap()->H();
    } else {
      g.DrawLayerMoved(stamp, c.dx, c.dy);
    }
    int inked = 0;
    for (int y = 0; y < frame.H(); ++y)
      for (int x = 0; x < frame.W(); ++x) {
        const int sx = x - c.dx - stamp->PixelX(), sy = y - c.dy - stamp->PixelY();
        const bool inside = x >= l && y >= t && x < r && y < b && sx >= 0 && sy >= 0 && sx < pixels.W() &&
                            sy < pixels.H();
        for (int k = 0; k < 4; ++k)
          ASSERT_EQ(frame.At(x, y)[k], inside ? pixels.At(sx, sy)[k] : 0) << x << "," << y;
        inked += frame.At(x, y)[3] > 0;
      }
    EXPECT_GT(inked, 20);
  }
  g.SetDrawScale(1.f);
  g.StartLayer(nullptr, IRECT(0, 0, 10, 10));
  g.FillRect(COLOR_RED, IRECT(0, 0, 10, 10));
  const ILayerPtr stamp = g.EndLayer();
  g.SetDrawScale(2.f);
  ClearFrame(g);
  g.DrawLayerMoved(stamp, 5, 5);
  EXPECT_EQ(AlphaSum(g, 0, 0, 100, 100), 0.0);
}

TEST_F(RendererTest, DropShadowLiesUnderTheLayerOffsetAndSoft) {
  g.StartLayer(nullptr, IRECT(0, 0, 100, 100));
  g.FillRect(COLOR_WHITE, IRECT(40, 40, 60, 60));
  ILayerPtr layer = g.EndLayer();
  g.ApplyLayerDropShadow(layer, IShadow(IColor(128, 0, 0, 0), 2.f, 1.f, 1.f, 1.f, true));
  g.DrawLayer(layer);
  EXPECT_EQ(Channel(g, 50, 50, 0), 255); // the picture itself is over its shadow
  EXPECT_EQ(Alpha(g, 50, 50), 255);
  EXPECT_GT(Alpha(g, 60, 50), 20); // right of the rectangle: shadow
  EXPECT_EQ(Channel(g, 60, 50, 0), 0);
  EXPECT_GT(Alpha(g, 60, 50), Alpha(g, 63, 50)); // fading outwards
  EXPECT_LT(Alpha(g, 60, 50), 128);
  EXPECT_EQ(Alpha(g, 30, 30), 0);
}

TEST(ImageCodec, PngRoundTripKeepsPremultipliedPixels) {
  APIBitmap bmp(3, 2, 1.f, 1.f);
  const uint8_t px[6][4] = {{255, 0, 0, 255}, {0, 128, 0, 128}, {0, 0, 0, 0},
                            {10, 20, 30, 40}, {40, 40, 40, 255}, {1, 1, 1, 2}};
  for (int i = 0; i < 6; ++i)
    std::copy(px[i], px[i] + 4, bmp.Pixels() + 4 * i);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePNG(bmp, png));
  APIBitmap back;
  ASSERT_TRUE(DecodePNG(png.data(), png.size(), back));
  ASSERT_EQ(back.W(), 3);
  ASSERT_EQ(back.H(), 2);
  for (int i = 0; i < 6; ++i)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(back.Pixels()[4 * i + c], px[i][c], 1) << i << "," << c;

  const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(DecodePNG(garbage, sizeof(garbage), back));
  EXPECT_EQ(back.W(), 3); // left untouched
  EXPECT_FALSE(DecodePNG(png.data(), 20, back)); // cut short
}

TEST_F(RendererTest, MissingOrTinyResourcesGiveEmptyRecords) {
  g.SetResourceLoader([](const char* name, const char*, std::vector<uint8_t>& data) {
    if (std::string(name) == "tiny.png") {
      data.assign(7, 0x89);
      return true;
    }
    return false;
  });
  for (const char* name : {"missing.png", "tiny.png"}) {
    const IBitmap bmp = g.LoadBitmap(name, 14);
    EXPECT_FALSE(bmp.IsValid()) << name;
    EXPECT_EQ(bmp.W(), 0);
    EXPECT_EQ(bmp.H(), 0);
    EXPECT_EQ(bmp.FH(), 0);
    g.DrawBitmap(bmp, IRECT(0, 0, 10, 10), 1); // draws nothing, no harm
  }
  EXPECT_FALSE(g.LoadFont("Roboto-Regular", "missing.ttf"));
  EXPECT_EQ(AlphaSum(g, 0, 0, 100, 100), 0.0);
}

TEST(HeadlessResources, BitmapsAndFontsLoadFromResourceFoldersAndAreCached) {
  TestDelegate dlg;
  IGraphicsHeadless g(dlg, 100, 100);
  g.AddResourceDirectory(::testing::TempDir());
  const std::string path = ::testing::TempDir() + "/kit_frames.png";
  ASSERT_TRUE(WritePNGFile(*MakeFrames(), path.c_str()));
  const IBitmap a = g.LoadBitmap("kit_frames.png", 3);
  const IBitmap b = g.LoadBitmap("kit_frames.png", 3);
  ASSERT_TRUE(a.IsValid());
  EXPECT_EQ(a.GetAPIBitmap(), b.GetAPIBitmap());
  EXPECT_EQ(a.W(), 4);
  EXPECT_EQ(a.H(), 12);
  EXPECT_EQ(a.N(), 3);
  EXPECT_EQ(a.GetResourceName(), "kit_frames.png");
  EXPECT_FALSE(a.GetFramesAreHorizontal());

  g.AddResourceDirectory("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF");
  EXPECT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  EXPECT_TRUE(g.HasFont("Roboto-Regular"));
}
