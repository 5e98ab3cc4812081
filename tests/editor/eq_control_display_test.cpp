// The EQ curve control as a display: the grid values for the ranges users
// set, both gain axes, the frequency lines and labels, and what the two
// cached layers hold on the headless backend.

#include "editor/TEQControl.h"
#include "engine/BandTable.h"
#include "engine/EQCurve.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "kit/graphics/IImageCodec.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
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

// --- Rendered on the headless backend, in the open editor ------------------------------------

namespace {

class EQRendering : public ::testing::Test {
protected:
  void SetUp() override {
    plug.OpenWindow(nullptr);
    g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
    ASSERT_NE(g, nullptr);
    eq = plug.eqControl;
    ASSERT_NE(eq, nullptr);
    g->RenderFrame();
  }
  void TearDown() override { plug.CloseWindow(); }

  // The curve layer as last drawn against the curve drawn from every point
  // and every handle: the reference's inked pixels, and the pixels that
  // differ from it by more than `tolerance` in a channel.
  struct TPictureDiff {
    long inked = 0, differing = 0;
  };
  TPictureDiff DiffFromEveryPointAndHandle(int tolerance);

  void SetNodes(const std::vector<std::pair<float, float>>& values) {
    {
      auto lock = plug.LockCurve();
      plug.curve->nodes.Empty();
      for (const auto& [f, gain] : values) plug.curve->nodes.Add(new TEQNode{FindBand(f), f, gain});
      plug.ComputeCurve();
    }
    eq->InvalidateLayers();
    eq->MarkDirty(false);
    g->RenderFrame();
  }

  // A pixel of a layer at editor coordinates (scale 1), as RGBA.
  static kit::IColor LayerPixel(const kit::ILayerPtr& layer, int x, int y) {
    const uint8_t* p = layer->GetAPIBitmap()->At(x - layer->PixelX(), y - layer->PixelY());
    return kit::IColor(p[3], p[0], p[1], p[2]);
  }
  static bool Near(const kit::IColor& a, const kit::IColor& b, int tolerance = 3) {
    return std::abs(a.A - b.A) <= tolerance && std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance &&
           std::abs(a.B - b.B) <= tolerance;
  }

  Tarvo plug;
  kit::IGraphicsHeadless* g = nullptr;
  TEQControl* eq = nullptr;
};

TEST_F(EQRendering, GridLayerHasMajorAndMinorLinesWhereTheAxisPutsThem) {
  ASSERT_TRUE(eq->gridLayer);
  // Rows of the default range's lines: roundf(y(g)) + 0.5 covers pixel row roundf(y(g)).
  std::vector<int> majorRows, minorRows;
  for (float v : eq->gridValues) {
    const int row = static_cast<int>(std::roundf(eq->GainToY(v)));
    (v == 0.f || v == 15.f || v == -15.f ? majorRows : minorRows).push_back(row);
  }
  EXPECT_EQ(majorRows, (std::vector<int>{188, 321, 54}));
  EXPECT_EQ(minorRows, (std::vector<int>{143, 99, 232, 277}));
  // Along x 40 (between the 10 Hz and 20 Hz lines) every row of the graph
  // is background except those lines.
  const int x = 40;
  for (int row = 52; row < 324; ++row) {
    const kit::IColor c = LayerPixel(eq->gridLayer, x, row);
    const bool isMajor = std::find(majorRows.begin(), majorRows.end(), row) != majorRows.end();
    const bool isMinor = std::find(minorRows.begin(), minorRows.end(), row) != minorRows.end();
    const kit::IColor want = isMajor ? eq->colours[1] : isMinor ? eq->colours[2] : eq->colours[0];
    EXPECT_TRUE(Near(c, want)) << "row " << row << ": " << c.A << "," << c.R << "," << c.G << "," << c.B;
  }
  // The vertical 100 Hz line is major, the 30 Hz line minor (between grid rows).
  const auto lines = TEQControl::FrequencyLines();
  EXPECT_TRUE(Near(LayerPixel(eq->gridLayer, static_cast<int>(lines[9].x), 120), eq->colours[1]));
  EXPECT_TRUE(Near(LayerPixel(eq->gridLayer, static_cast<int>(lines[2].x), 120), eq->colours[2]));
  // Labels: ink of colour 3 right of the graph at the 0 dB row and under the 1 kHz line.
  auto inkIn = [&](int l, int t, int r, int b) {
    int n = 0;
    for (int yy = t; yy < b; ++yy)
      for (int xx = l; xx < r; ++xx) n += LayerPixel(eq->gridLayer, xx, yy).A > 0 && LayerPixel(eq->gridLayer, xx, yy).R > 60;
    return n;
  };
  EXPECT_GT(inkIn(564, 182, 595, 195), 10);
  EXPECT_GT(inkIn(static_cast<int>(lines[18].x) - 12, 331, static_cast<int>(lines[18].x) + 12, 345), 10);
  EXPECT_EQ(inkIn(564, 160, 595, 170), 0);  // no label between the lines
}

TEST_F(EQRendering, HandlesAreCentredOnTheNodesAndTheSelectedOneIsFilled) {
  SetNodes({{10.f, 0.f}, {1000.f, 6.f}, {20000.f, -6.f}});
  eq->selected = 1;
  eq->InvalidateCurveLayer();
  eq->MarkDirty(false);
  g->RenderFrame();
  ASSERT_EQ(eq->handleRects.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const TEQNode& node = *plug.curve->nodes.Get(i);
    const float cx = TEQControl::FreqToX(node.freq) + 0.5f, cy = eq->GainToY(node.gain) + 0.5f;
    EXPECT_FLOAT_EQ(eq->handleRects[i].MW(), cx);
    EXPECT_FLOAT_EQ(eq->handleRects[i].MH(), cy);
    EXPECT_FLOAT_EQ(eq->handleRects[i].W(), 7.f);
    const kit::IColor centre = LayerPixel(eq->curveLayer, static_cast<int>(cx), static_cast<int>(cy));
    EXPECT_TRUE(Near(centre, i == 1 ? eq->colours[6] : eq->colours[0])) << i;
    // The outline in the curve's colour, 3.5 units from the centre.
    if (i < 2) {
      const kit::IColor rim = LayerPixel(eq->curveLayer, static_cast<int>(cx), static_cast<int>(cy - 3.5f));
      EXPECT_GT(rim.B, 150) << i;
    }
  }
}

TEST_F(EQRendering, SplineDrawsOnePolylineAndStraightModeSeparateSegments) {
  // A sharp peak: the straight segments meet at the node, the smoothed curve
  // passes well below it.
  SetNodes({{10.f, 0.f}, {1000.f, 15.f}, {20000.f, 0.f}});
  const float px = TEQControl::FreqToX(1000.f) + 0.5f, py = eq->GainToY(15.f) + 0.5f;
  auto inkBelowPeak = [&] {
    int n = 0;
    for (int y = static_cast<int>(py) + 6; y < static_cast<int>(py) + 80; ++y)
      n += LayerPixel(eq->curveLayer, static_cast<int>(px), y).A > 128;
    return n;
  };
  EXPECT_EQ(inkBelowPeak(), 0);
  plug.SetParameterValue(kParamSplineCurves, 1.0);
  g->RenderFrame();
  EXPECT_GT(inkBelowPeak(), 0);
  // The handles stay on the nodes.
  EXPECT_FLOAT_EQ(eq->handleRects[1].MW(), px);
  EXPECT_FLOAT_EQ(eq->handleRects[1].MH(), py);
}

TEST_F(EQRendering, OnlyTheDrawScaleOrAnInvalidatedLayerReRecords) {
  const int grid = eq->gridRecordings, curve = eq->curveRecordings;
  eq->MarkDirty(false);
  g->RenderFrame();
  g->MouseMove(200.f, 100.f);
  g->RenderFrame();
  g->AdvanceTime(100);
  EXPECT_EQ(eq->gridRecordings, grid);
  EXPECT_EQ(eq->curveRecordings, curve);
  g->SetDrawScale(2.f);
  g->RenderFrame();
  EXPECT_EQ(eq->gridRecordings, grid + 1);
  EXPECT_EQ(eq->curveRecordings, curve + 1);
  EXPECT_EQ(eq->gridLayer->GetAPIBitmap()->W(), 2 * 591);
  g->RenderFrame();
  EXPECT_EQ(eq->gridRecordings, grid + 1);
  // A curve edit re-records the curve only.
  eq->CurveChanged();
  g->RenderFrame();
  EXPECT_EQ(eq->gridRecordings, grid + 1);
  EXPECT_EQ(eq->curveRecordings, curve + 2);
}

TEST_F(EQRendering, GainLabelsAtTheRightEdgeAreDrawnWholeInsideTheControl) {
  // Ranges whose labels are wider than the room between the tick and the
  // control's right edge (x 564 to 601 at size 12): "-13.5dB" at +6 / -15,
  // "-149.9d", "+59.9dB", "-150dB".
  struct Case {
    float maxDB, minDB;
    bool logLevel;
    const char* wideLabel;  // one label of the grid that must be drawn whole
  };
  const Case cases[] = {
      {6.f, -15.f, true, "-13.5dB"},     {6.f, -15.f, false, "-15dB"},  {60.f, -149.9f, true, "-149.9d"},
      {60.f, -150.f, true, "-150dB"},    {59.9f, -13.5f, true, "+59.9dB"}, {60.f, -150.f, false, "-150dB"},
      {15.f, -15.f, true, "+15dB"},
  };
  const kit::IRECT bounds = eq->GetRECT();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxDB << " / " << c.minDB << (c.logLevel ? " dB" : " amplitude"));
    plug.SetParameterValue(kParamRangeMin, plug.GetParam(kParamRangeMin)->ToNormalized(c.minDB));
    plug.SetParameterValue(kParamRangeMax, plug.GetParam(kParamRangeMax)->ToNormalized(c.maxDB));
    plug.SetParameterValue(kParamLogLevel, c.logLevel ? 1.0 : 0.0);
    g->RenderFrame();
    ASSERT_FLOAT_EQ(eq->rangeMaxDB, c.maxDB);
    ASSERT_FLOAT_EQ(eq->rangeMinDB, c.minDB);
    bool sawWide = false;
    for (float v : eq->gridValues) {
      const std::string label = TEQControl::GainLabel(v);
      sawWide |= label == c.wideLabel;
      const kit::IText style = eq->GainLabelStyleFor(*g, label.c_str());
      const float yl = std::roundf(eq->GainToY(v)) + 0.5f;
      kit::IRECT box(eq->GainLabelLeft(), yl, eq->GainLabelLeft(), yl);
      const float width = g->MeasureText(style, label.c_str(), box);
      EXPECT_GT(width, 20.f) << label;
      EXPECT_TRUE(box.L >= 564.f && box.R <= bounds.R && box.T >= bounds.T && box.B <= bounds.B)
          << label << ": " << box.L << ".." << box.R << " x " << box.T << ".." << box.B;
      // Only a label that does not fit at size 12 gets smaller, and stays readable.
      kit::IRECT full = box;
      const bool fits = g->MeasureText(eq->gainLabelStyle, label.c_str(), full) <= bounds.R - 1.f - 564.f;
      EXPECT_EQ(style.mSize, fits ? 12.f : style.mSize) << label;
      EXPECT_GE(style.mSize, 9.5f) << label;
      // Its ink lies in its box: the glyphs are there.
      int ink = 0;
      for (int y = static_cast<int>(box.T); y < static_cast<int>(box.B); ++y)
        for (int x = static_cast<int>(box.L); x < static_cast<int>(box.R); ++x)
          ink += LayerPixel(eq->gridLayer, x, y).A > 0 && LayerPixel(eq->gridLayer, x, y).R > 60;
      EXPECT_GT(ink, 20) << label;
    }
    EXPECT_TRUE(sawWide) << c.wideLabel;
    // Nothing is cut at the control's edge: its last column holds no ink.
    for (int y = static_cast<int>(bounds.T); y < static_cast<int>(bounds.B); ++y)
      EXPECT_EQ(LayerPixel(eq->gridLayer, static_cast<int>(bounds.R) - 1, y).A, 0) << "row " << y;
  }
}

TEST_F(EQRendering, SavesThePictureOfTheRightEdgeLabels) {
  // As the host sets it, so that the "Max" field shows it too.
  plug.SetParameterFromHost(kParamRangeMax, plug.GetParam(kParamRangeMax)->ToNormalized(6.0));
  g->AdvanceTime(40);
  g->RenderFrame();
  EXPECT_TRUE(g->SavePNG("eq_control_edge_labels_headless.png"));
}

// The curve layer drawn as plainly as can be: every node's point; the
// smoothed point list of a fresh smoother as one polyline, or a separate
// segment from each node to the next; one stroke; then every node's handle
// in node order, the selected one filled in colour 6.
kit::ILayerPtr DrawEveryPointAndHandle(kit::IGraphics& g, TEQControl& eq, const TEQNodeList& nodes) {
  g.StartLayer(&eq, eq.GetRECT());
  g.PathClear();
  const int count = nodes.Count();
  if (count >= 2) {
    TCurveSmoother smoother(0.5f, 5);
    std::vector<kit::IRECT> handles;
    for (int i = 0; i < count; ++i) {
      const float px = TEQControl::FreqToX(nodes.Get(i)->freq) + 0.5f;
      const float py = eq.GainToY(nodes.Get(i)->gain) + 0.5f;
      handles.emplace_back(px - 3.5f, py - 3.5f, px + 3.5f, py + 3.5f);
      smoother.points.Add(new TCurvePoint{px, py});
    }
    if (eq.splineCurves) {
      const std::unique_ptr<TPointList> smoothed = smoother.GetSmoothedPoints();
      EXPECT_EQ(smoothed->Count(), 32 * count);
      for (int k = 0; k < smoothed->Count(); ++k) {
        const TCurvePoint& p = *smoothed->Get(k);
        if (k == 0)
          g.PathMoveTo(p.x, p.y);
        else
          g.PathLineTo(p.x, p.y);
      }
    } else {
      for (int i = 0; i + 1 < count; ++i) {
        g.PathMoveTo(smoother.points.Get(i)->x, smoother.points.Get(i)->y);
        g.PathLineTo(smoother.points.Get(i + 1)->x, smoother.points.Get(i + 1)->y);
      }
    }
    kit::IStrokeOptions options;
    options.mMiterLimit = 10.f;
    g.PathStroke(kit::IPattern(eq.colours[5]), 2.f, options, nullptr);
    for (std::size_t i = 0; i < handles.size(); ++i) {
      const kit::IRECT& r = handles[i];
      const float cx = (r.L + r.R) * 0.5f, cy = (r.T + r.B) * 0.5f;
      g.FillCircle(static_cast<int>(i) == eq.selected ? eq.colours[6] : eq.colours[0], cx, cy, 3.5f, nullptr);
      g.DrawCircle(eq.colours[5], cx, cy, 3.5f, nullptr, 1.f);
    }
  }
  return g.EndLayer();
}

EQRendering::TPictureDiff EQRendering::DiffFromEveryPointAndHandle(int tolerance) {
  const kit::APIBitmap& drawn = *eq->curveLayer->GetAPIBitmap();
  kit::ILayerPtr full;
  {
    auto lock = plug.LockCurve();
    full = DrawEveryPointAndHandle(*g, *eq, plug.curve->nodes);
  }
  const kit::APIBitmap& reference = *full->GetAPIBitmap();
  TPictureDiff diff;
  if (drawn.W() != reference.W() || drawn.H() != reference.H()) {
    ADD_FAILURE() << "the pictures differ in size";
    diff.differing = static_cast<long>(reference.W()) * reference.H();
    return diff;
  }
  for (int y = 0; y < drawn.H(); ++y)
    for (int x = 0; x < drawn.W(); ++x) {
      const uint8_t* a = drawn.At(x, y);
      const uint8_t* b = reference.At(x, y);
      int most = 0;
      for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(a[c] - b[c]));
      diff.inked += b[3] > 0;
      diff.differing += most > tolerance;
    }
  return diff;
}

// A curve with far more nodes than the plot has pixel columns (a dense
// measurement) is drawn from fewer points and handles; it must look as it
// does drawn from every point and every handle.
TEST_F(EQRendering, ACrowdedCurveLooksAsWithEveryPointAndHandle) {
  // Fewer nodes at scale 2: the drawing of every point and handle is slow
  // under the sanitizers. Both have more nodes than device pixel columns.
  struct Case {
    float scale;
    int nodes;
  };
  for (const Case crowd : {Case{1.f, 20000}, Case{2.f, 6000}}) {
    const int kNodes = crowd.nodes;
    const float scale = crowd.scale;
    std::vector<std::pair<float, float>> values;
    for (int i = 0; i < kNodes; ++i) {
      const float f = i == kNodes - 1 ? 20000.f : static_cast<float>(10.0 * std::pow(2000.0, i / double(kNodes - 1)));
      values.emplace_back(f, static_cast<float>(6.0 * std::sin(6.0 * 3.14159 * i / kNodes) + 0.3 * std::sin(i * 0.7)));
    }
    SetNodes(values);
    eq->selected = kNodes / 2;
    for (const bool spline : {false, true}) {
      SCOPED_TRACE(std::to_string(scale) + (spline ? " smoothed" : " straight"));
      g->SetDrawScale(scale);
      plug.SetParameterValue(kParamSplineCurves, spline ? 1.0 : 0.0);
      eq->InvalidateCurveLayer();
      g->RenderFrame();
      int handlesDrawn = 0;
      for (bool v : TEQControl::VisibleHandles(eq->handleRects, scale, eq->selected)) handlesDrawn += v;
      EXPECT_LT(handlesDrawn, kNodes);  // some are left out

      // Every point and every handle, as drawn before any was left out.
      const TPictureDiff diff = DiffFromEveryPointAndHandle(48);
      // Edge shades of a few single pixels at most.
      EXPECT_GT(diff.inked, 5000);
      EXPECT_LT(diff.differing, diff.inked / 200);
    }
  }
}

// Nodes from 10 Hz to 20 kHz at random frequencies in between, gains from
// a little beyond the default range's ends (held to the plot's edges).
std::vector<std::pair<float, float>> RandomNodes(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> octaves(0.0, std::log2(2000.0));
  std::uniform_real_distribution<float> gain(-17.f, 17.f);
  std::vector<double> freqs{10.0, 20000.0};
  while (static_cast<int>(freqs.size()) < count) freqs.push_back(10.0 * std::exp2(octaves(random)));
  std::sort(freqs.begin(), freqs.end());
  std::vector<std::pair<float, float>> nodes;
  for (double f : freqs) nodes.emplace_back(static_cast<float>(f), gain(random));
  return nodes;
}

// Every curve that is not crowded (no more nodes than the plot is units
// wide) is drawn from every smoothed point in one polyline, or from one
// segment per node pair, and every handle, to the pixel: the factory
// presets (combs with sharp teeth among them), random curves up to 530
// nodes and two nodes on one spot, at draw scales 1 and 2.
TEST_F(EQRendering, EveryOrdinaryCurveLooksExactlyAsDrawnFromEveryPointAndHandle) {
  struct Case {
    std::string name;
    int preset;  // restored first: range, gain axis and nodes
    std::vector<std::pair<float, float>> nodes;  // then these, when any
  };
  std::vector<Case> cases;
  for (int i = 0; i < plug.NPresets(); ++i) cases.push_back({"preset" + std::to_string(i), i, {}});
  ASSERT_EQ(cases.size(), 22u);
  for (int n : {40, 100, 300, 530})
    cases.push_back({"random" + std::to_string(n), 0, RandomNodes(n, 1000u + static_cast<unsigned>(n))});
  cases.push_back({"samespot", 0, {{1000.f, 5.f}, {1000.f, 5.f}}});

  // Saving them takes longer than the test: only into a folder named by
  // TARVO_CURVE_PICTURES (relative to the test's working folder).
  const char* picturesEnv = std::getenv("TARVO_CURVE_PICTURES");
  const std::filesystem::path pictures = picturesEnv ? picturesEnv : "";
  if (!pictures.empty()) std::filesystem::create_directories(pictures);
  for (const float scale : {1.f, 2.f}) {
    g->SetDrawScale(scale);
    for (const Case& c : cases) {
      plug.RestorePreset(c.preset);
      if (!c.nodes.empty()) SetNodes(c.nodes);
      const int count = plug.curve->nodes.Count();
      ASSERT_LE(count, 530) << c.name;
      for (const bool spline : {false, true}) {
        const std::string name =
            c.name + (spline ? "_smoothed" : "_straight") + "_x" + std::to_string(static_cast<int>(scale));
        SCOPED_TRACE(name + " (" + plug.GetPresetName(c.preset) + ", " + std::to_string(count) + " nodes)");
        plug.SetParameterValue(kParamSplineCurves, spline ? 1.0 : 0.0);
        eq->selected = c.preset > 0 ? -1 : count / 2;
        eq->InvalidateCurveLayer();
        eq->MarkDirty(false);
        const int recordings = eq->curveRecordings;
        g->RenderFrame();
        ASSERT_EQ(eq->curveRecordings, recordings + 1);
        ASSERT_EQ(eq->splineCurves, spline);
        ASSERT_EQ(eq->handleRects.size(), static_cast<std::size_t>(count));
        const TPictureDiff diff = DiffFromEveryPointAndHandle(0);
        EXPECT_GT(diff.inked, static_cast<long>(50 * scale * scale));  // one handle at least
        EXPECT_EQ(diff.differing, 0);

        // The curve over the grid, as the control shows it, when asked for.
        if (!pictures.empty()) {
          g->StartLayer(eq, eq->GetRECT());
          g->DrawLayer(eq->gridLayer);
          g->DrawLayer(eq->curveLayer);
          const kit::ILayerPtr picture = g->EndLayer();
          EXPECT_TRUE(kit::WritePNGFile(*picture->GetAPIBitmap(), (pictures / (name + ".png")).string().c_str()));
        }
      }
    }
  }
}

TEST_F(EQRendering, SavesThePicture) {
  SetNodes({{10.f, 0.f}, {60.f, -6.f}, {250.f, 4.f}, {1000.f, 6.f}, {5000.f, -3.f}, {20000.f, -9.f}});
  eq->selected = 3;
  plug.SetParameterValue(kParamSplineCurves, 1.0);
  g->RenderFrame();
  EXPECT_TRUE(g->SavePNG("eq_control_headless.png"));
}

}  // namespace
