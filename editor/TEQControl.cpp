// The EQ curve control as a display: axes, grid, the two cached layers.
#include "editor/TEQControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>

#include "editor/EditorStyles.h"
#include "engine/EQCurve.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Tarvo.h"

namespace {

// 530 / ln 2000: 10 Hz at x 24, 20 kHz at x 554.
constexpr double kFreqScale = 69.72856220969449;
constexpr double kPlotHeight = 267.0;
// Gain steps of the dB grid.
constexpr float kGridSteps[7] = {0.5f, 1.f, 2.f, 5.f, 10.f, 20.f, 50.f};

// v rounded to 0.1 dB in single precision (halves away from zero).
float RoundTenth(float v) { return std::roundf(v / 0.1f) * 0.1f; }

}  // namespace

TEQControl::TEQControl(const kit::IRECT& bounds, TEQCurve* curve_, float rangeMaxDB_, float rangeMinDB_,
                       bool logLevel_, bool splineCurves_)
    : kit::IControl(bounds, kit::kNoParameter, nullptr),
      colours{kit::IColor(255, 14, 16, 20),    kit::IColor(255, 0, 100, 0),     kit::IColor(255, 6, 42, 16),
              kit::IColor(178, 151, 164, 172), kit::IColor(255, 35, 38, 40),    kit::IColor(255, 58, 205, 253),
              kit::IColor(255, 235, 235, 235)},
      curve(curve_),
      logLevel(logLevel_),
      splineCurves(splineCurves_),
      rangeMaxDB(rangeMaxDB_),
      rangeMinDB(rangeMinDB_) {
  AttachIControl(this);
  freqLabelStyle = kit::IText(12.f, colours[3], kEditorFontName, kit::EAlign::Center, kit::EVAlign::Top);
  gainLabelStyle = kit::IText(12.f, colours[3], kEditorFontName, kit::EAlign::Near, kit::EVAlign::Middle);
  SetRange();
}

TEQControl::~TEQControl() {
  handleRects.clear();
  gridLayer.reset();
  curveLayer.reset();
  nodeDialog = nullptr;
  gridValues.clear();
  smoother.points.Empty();
  contextMenu.Clear();
}

// ---------------------------------------------------------------------------
// Axes

float TEQControl::FreqToX(float freq) {
  return static_cast<float>(std::log(static_cast<double>(freq) * 0.1) * kFreqScale + 24.0);
}

int TEQControl::BandAtX(float x) {
  const float b = (x - 24.f) * 0.5f;
  if (!(b >= 0.f)) return 0;
  if (b >= static_cast<float>(kLastBand)) return kLastBand;
  return static_cast<int>(b);
}

float TEQControl::BandFreqAtX(float x) { return static_cast<float>(kBandTable[BandAtX(x)][kBandCentre]); }

double TEQControl::Amplitude(float gain) {
  return gain > -150.f ? std::exp(static_cast<double>(gain) * 0.115129254) : 0.0;
}

float TEQControl::GainToY(float gain) const {
  double a;
  if (logLevel)
    a = 1.0 - static_cast<double>((rangeMaxDB - gain) / spanDB);
  else
    a = 1.0 - (static_cast<double>(rangeMaxAmp) - Amplitude(gain)) / static_cast<double>(spanAmp);
  if (!(a >= 0.0)) a = 0.0;  // also NaN
  if (a > 1.0) a = 1.0;
  return static_cast<float>(static_cast<double>(plotRect.B) - a * kPlotHeight);
}

float TEQControl::YToGain(float y) const {
  float a = 1.f - (y - plotRect.T) / static_cast<float>(kPlotHeight);
  a = std::clamp(a, 0.f, 1.f);
  if (logLevel) return a * spanDB + rangeMinDB;
  const float amp = a * spanAmp + rangeMinAmp;
  // At the bottom of a range that ends at -150 dB the amplitude is 0: the
  // node takes the range's bottom (silent all the same) rather than minus
  // infinity, which the curve's dB interpolation could not work with.
  if (!(amp > 0.f)) return rangeMinDB;
  return static_cast<float>(20.0 * std::log10(static_cast<double>(amp)));
}

// ---------------------------------------------------------------------------
// Range and grid

void TEQControl::SetRange() {
  spanDB = rangeMaxDB - rangeMinDB;
  rangeMaxAmp = static_cast<float>(Amplitude(rangeMaxDB));
  rangeMinAmp = static_cast<float>(Amplitude(rangeMinDB));
  spanAmp = static_cast<float>(static_cast<double>(rangeMaxAmp) - Amplitude(rangeMinDB));
  BuildGrid();
  InvalidateLayers();
  MarkDirty(false);
}

void TEQControl::BuildGrid() {
  gridValues.clear();
  auto y = [this](float v) { return GainToY(v); };
  // Every loop below ends on its own; the cap only guards against a range
  // that breaks the control's invariants.
  constexpr int kMaxLines = 1000;

  if (logLevel) {
    const float px = std::truncf(267.f / spanDB);
    float step = kGridSteps[6];
    for (float s : kGridSteps)
      if (px * s >= 20.f) {
        step = s;
        break;
      }
    const float topMargin = plotRect.T + 16.f;
    const float bottomMargin = plotRect.B - 16.f;

    if (rangeMaxDB > step) {
      float v = step;
      for (int n = 0; n < kMaxLines; ++n) {
        gridValues.push_back(RoundTenth(v));
        v = v + step;
        if (y(v) < topMargin && v != rangeMaxDB) {
          const float m = static_cast<float>(static_cast<double>(v - step + rangeMaxDB) * 0.5);
          if (y(m) >= topMargin) gridValues.push_back(RoundTenth(m));
          break;
        }
        if (!(rangeMaxDB > v)) break;
      }
    }
    if (-step > rangeMinDB) {
      float v = -step;
      for (int n = 0; n < kMaxLines; ++n) {
        gridValues.push_back(RoundTenth(v));
        v = v - step;
        if (y(v) > bottomMargin && v != rangeMinDB) {
          const float m = static_cast<float>(static_cast<double>(v + step + rangeMinDB) * 0.5);
          if (y(m) <= bottomMargin) gridValues.push_back(m <= -100.f ? std::roundf(m) : RoundTenth(m));
          break;
        }
        if (!(v > rangeMinDB)) break;
      }
    }
    if (rangeMinDB != 0.f && rangeMaxDB != 0.f && y(0.f) > topMargin) gridValues.push_back(0.f);
  } else {
    const float y0 = y(0.f);
    float lastY = plotRect.T;
    float v = rangeMaxDB;
    int i = 0;
    for (int n = 0; n < kMaxLines; ++n) {
      float c = v - kGridSteps[i];
      float yc = y(c);
      while (yc - lastY < 20.f && yc < plotRect.B - 37.f && i < 6) {
        ++i;
        c = v - kGridSteps[i];
        yc = y(c);
      }
      if (yc >= plotRect.B - 20.f) break;
      if (yc < y0 - 16.f || yc > y0 + 16.f) gridValues.push_back(RoundTenth(c));
      lastY = yc;
      v = c;
    }
    if (rangeMinDB != 0.f && rangeMaxDB != 0.f && y0 + 16.f < plotRect.B && y0 - 16.f > plotRect.T)
      gridValues.push_back(0.f);
  }
  gridValues.push_back(RoundTenth(rangeMinDB));
  gridValues.push_back(RoundTenth(rangeMaxDB));
}

void TEQControl::InvalidateLayers() {
  if (gridLayer) gridLayer->Invalidate();
  InvalidateCurveLayer();
}

void TEQControl::InvalidateCurveLayer() {
  if (curveLayer) curveLayer->Invalidate();
}

// ---------------------------------------------------------------------------
// Labels and frequency lines

std::string TEQControl::GainLabel(float gain) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%gdB", static_cast<double>(gain));
  std::string text(buf);
  if (text.size() > 7) text.resize(7);
  if (gain > 0.f) text.insert(text.begin(), '+');
  return text;
}

kit::IText TEQControl::GainLabelStyleFor(const kit::IGraphics& g, const char* label) const {
  // One unit short of the edge: glyphs are antialiased into the next pixel.
  const float room = mRECT.R - 1.f - GainLabelLeft();
  kit::IText style = gainLabelStyle;
  kit::IRECT box;
  const float width = g.MeasureText(style, label, box);
  if (!(width > room) || !(room > 0.f)) return style;
  // The width follows the size; the loop only absorbs rounding in the font.
  style.mSize = std::floor(style.mSize * room / width * 4.f) / 4.f;
  while (style.mSize > 1.f && g.MeasureText(style, label, box) > room) style.mSize -= 0.25f;
  return style;
}

std::vector<TEQControl::FreqLine> TEQControl::FrequencyLines() {
  std::vector<FreqLine> lines;
  for (int m = 10; m <= 20000;) {
    FreqLine line;
    line.freq = m;
    line.x = static_cast<float>(std::round(std::log(m * 0.1) * kFreqScale + 24.0) + 0.5);
    line.major = m == 10 || m == 100 || m == 1000 || m == 10000 || m == 20000;
    line.labelled = line.major || m == 20 || m == 50 || m == 200 || m == 500 || m == 2000 || m == 5000;
    if (line.labelled) {
      char buf[32];
      if (m >= 1000)
        std::snprintf(buf, sizeof(buf), "%dkHz", m / 1000);
      else
        std::snprintf(buf, sizeof(buf), "%dHz", m);
      line.label = buf;
      if (line.label.size() > 6) line.label.resize(6);
      line.labelX = m == 10 ? line.x + 4.f : line.x;
    }
    lines.push_back(line);
    m += m < 100 ? 10 : m < 1000 ? 100 : m < 10000 ? 1000 : 10000;
  }
  return lines;
}

// ---------------------------------------------------------------------------
// Drawing

void TEQControl::Draw(kit::IGraphics& g) {
  if (!g.CheckLayer(gridLayer)) {
    g.StartLayer(this, mRECT);
    RecordGridLayer(g);
    gridLayer = g.EndLayer();
    ++gridRecordings;
  }
  g.DrawLayer(gridLayer);
  if (!g.CheckLayer(curveLayer)) {
    g.StartLayer(this, mRECT, std::move(curveLayer));
    RecordCurveLayer(g);
    curveLayer = g.EndLayer();
    ++curveRecordings;
  }
  g.DrawLayer(curveLayer);
}

void TEQControl::RecordGridLayer(kit::IGraphics& g) {
  g.FillRect(colours[0], graphRect);
  for (float v : gridValues)
    DrawGainLine(g, v, (v == 0.f || v == rangeMinDB || v == rangeMaxDB) ? colours[1] : colours[2]);

  for (const FreqLine& line : FrequencyLines()) {
    g.DrawLine(line.major ? colours[1] : colours[2], line.x, graphRect.T, line.x, graphRect.B, nullptr, 1.f);
    g.DrawLine(colours[3], line.x, graphRect.B, line.x, graphRect.B + (line.labelled ? 5.f : 3.f), nullptr, 1.f);
    if (line.labelled)
      g.DrawText(freqLabelStyle, line.label.c_str(), kit::IRECT(line.labelX, 331.f, line.labelX, 331.f));
  }

  const kit::IRECT& r = graphRect;
  g.DrawLine(colours[3], r.L, r.B + 0.5f, r.R, r.B + 0.5f, nullptr, 1.f);
  g.DrawLine(colours[3], r.R + 0.5f, r.T, r.R + 0.5f, r.B + 1.f, nullptr, 1.f);
  g.DrawLine(colours[4], r.L + 0.5f, r.T + 0.5f, r.R + 1.f, r.T + 0.5f, nullptr, 1.f);
  g.DrawLine(colours[4], r.L + 0.5f, r.T + 0.5f, r.L + 0.5f, r.B + 1.f, nullptr, 1.f);
}

void TEQControl::DrawGainLine(kit::IGraphics& g, float gain, const kit::IColor& colour) {
  const float yl = std::roundf(GainToY(gain)) + 0.5f;
  g.DrawLine(colour, graphRect.L, yl, graphRect.R, yl, nullptr, 1.f);
  g.DrawLine(colours[3], graphRect.R + 0.5f, yl, graphRect.R + 4.f, yl, nullptr, 1.f);
  const std::string label = GainLabel(gain);
  const float left = GainLabelLeft();
  g.DrawText(GainLabelStyleFor(g, label.c_str()), label.c_str(), kit::IRECT(left, yl, left, yl));
}

namespace {

// A column of device pixels that holds more points of the curve than this
// is drawn from fewer of them (a band list of a dense measurement).
constexpr std::size_t kDenseColumnPoints = 8;

// Collects the points of a polyline, handed in in order, into `out`: where
// a column of device pixels (scale: device pixels per unit) holds more than
// kDenseColumnPoints of them, only the column's first point, its lowest and
// highest (in their order) and its last are kept, so the line keeps its
// vertical extent in every column and its course from column to column.
// Other columns keep every point. `thinned` tells whether a column was cut
// down.
class TColumnThinner {
public:
  TColumnThinner(std::vector<TCurvePoint>& out_, double scale_) : out(out_), scale(scale_) {}

  // A dense curve hands in millions of points: the column being collected
  // is kept in locals while a run of points goes through.
  void Add(const TCurvePoint* points, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
      TColumn& c = column;
      const TCurvePoint p = points[i];
      const double at = static_cast<double>(p.x) * scale;
      // A point that is not a number starts a column of its own.
      if (!(c.count > 0 && at >= c.left && at < c.left + 1.0)) {
        Emit(c);
        c.left = std::floor(at);
        c.count = 0;
        c.first = c.lo = c.hi = p;
        c.loAt = c.hiAt = 0;
      }
      // Then the run of points in this column, from locals.
      const double left = c.left, right = c.left + 1.0;
      std::size_t count = c.count, loAt = c.loAt, hiAt = c.hiAt;
      float loX = c.lo.x, loY = c.lo.y, hiX = c.hi.x, hiY = c.hi.y;
      TCurvePoint last = c.last;
      do {
        const TCurvePoint q = points[i];
        const double qAt = static_cast<double>(q.x) * scale;
        if (count > 0 && !(qAt >= left && qAt < right)) break;
        if (count <= kDenseColumnPoints) pending[count] = q;
        const bool lower = q.y < loY, higher = q.y > hiY;
        loX = lower ? q.x : loX;
        loY = lower ? q.y : loY;
        loAt = lower ? count : loAt;
        hiX = higher ? q.x : hiX;
        hiY = higher ? q.y : hiY;
        hiAt = higher ? count : hiAt;
        last = q;
        ++count;
        ++i;
      } while (i < n);
      c.count = count;
      c.loAt = loAt;
      c.hiAt = hiAt;
      c.lo = TCurvePoint{loX, loY};
      c.hi = TCurvePoint{hiX, hiY};
      c.last = last;
    }
  }

  void Finish() {
    Emit(column);
    column.count = 0;
  }

  bool thinned = false;

private:
  struct TColumn {
    double left = 0.0;  // in device pixels
    std::size_t count = 0;
    TCurvePoint first{}, lo{}, hi{}, last{};
    std::size_t loAt = 0, hiAt = 0;
  };

  void Emit(const TColumn& c) {
    if (c.count == 0) return;
    if (c.count <= kDenseColumnPoints) {
      out.insert(out.end(), pending, pending + c.count);
      return;
    }
    thinned = true;
    out.push_back(c.first);
    const std::size_t a = std::min(c.loAt, c.hiAt), b = std::max(c.loAt, c.hiAt);
    if (a != 0) out.push_back(a == c.loAt ? c.lo : c.hi);
    if (b != a) out.push_back(b == c.loAt ? c.lo : c.hi);
    if (c.count - 1 != b) out.push_back(c.last);
  }

  std::vector<TCurvePoint>& out;
  double scale;
  TColumn column;
  TCurvePoint pending[kDenseColumnPoints + 1] = {};
};

}  // namespace

// Which handles to draw, in device pixels (scale per unit). Where handles
// crowd (more nodes than pixels), a handle whose centre lies within the same
// quarter of a device pixel as a later handle's is hidden under it and is
// skipped: the later one paints over it but for edge shades of single
// pixels. Every other handle, and the selected one, is drawn.
std::vector<bool> TEQControl::VisibleHandles(const std::vector<kit::IRECT>& rects, double scale, int selectedIdx) {
  std::vector<bool> visible(rects.size(), true);
  constexpr double kGrid = 4.0;  // cells per device pixel
  std::unordered_set<uint64_t> centres;
  for (std::size_t i = rects.size(); i-- > 0;) {
    const double cx = std::floor(static_cast<double>(rects[i].MW()) * scale * kGrid);
    const double cy = std::floor(static_cast<double>(rects[i].MH()) * scale * kGrid);
    if (!(std::fabs(cx) < 1e9 && std::fabs(cy) < 1e9)) continue;
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int32_t>(cx))) << 32) |
                         static_cast<uint32_t>(static_cast<int32_t>(cy));
    if (!centres.insert(key).second && static_cast<int>(i) != selectedIdx) visible[i] = false;
  }
  return visible;
}

void TEQControl::RecordCurveLayer(kit::IGraphics& g) {
  auto lock = LockCurve();
  const TEQNodeList& nodes = curve->nodes;
  const int count = nodes.Count();
  handleRects.clear();
  g.PathClear();
  if (count < 2) return;

  // The line goes through the nodes' points, the handles sit on them. The
  // buffers are kept from frame to frame: a dense curve has hundreds of
  // thousands of nodes.
  std::vector<TCurvePoint>& centres = centreBuffer;
  centres.clear();
  handleRects.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TEQNode& node = *nodes.Get(i);
    const float px = FreqToX(node.freq) + 0.5f;
    const float py = GainToY(node.gain) + 0.5f;
    centres.push_back(TCurvePoint{px, py});
    handleRects.emplace_back(px - 3.5f, py - 3.5f, px + 3.5f, py + 3.5f);
  }

  // A crowded curve (more nodes than the plot is units wide, a dense
  // measurement) is drawn from fewer points and handles, where each would
  // cover others; any other curve from every point and every handle.
  const bool crowded = count > static_cast<int>(plotRect.W());
  const double scale = g.GetTotalScale();
  if (crowded)
    AddCrowdedLine(g, scale);
  else if (splineCurves) {
    // One polyline through every smoothed point.
    bool first = true;
    TCurveSmoother::SmoothEach(centres.data(), centres.size(), smoother.smoothness, smoother.iterations,
                               [&g, &first](const TCurvePoint* points, std::size_t n) {
                                 for (std::size_t i = 0; i < n; ++i) {
                                   if (first)
                                     g.PathMoveTo(points[i].x, points[i].y);
                                   else
                                     g.PathLineTo(points[i].x, points[i].y);
                                   first = false;
                                 }
                               });
  } else {
    // A separate segment from each node to the next: no joins.
    for (std::size_t i = 0; i + 1 < centres.size(); ++i) {
      g.PathMoveTo(centres[i].x, centres[i].y);
      g.PathLineTo(centres[i + 1].x, centres[i + 1].y);
    }
  }
  kit::IStrokeOptions options;
  options.mMiterLimit = 10.f;
  g.PathStroke(kit::IPattern(colours[5]), 2.f, options, nullptr);

  if (!crowded) {
    for (std::size_t i = 0; i < handleRects.size(); ++i) {
      const kit::IRECT& r = handleRects[i];
      const float cx = (r.L + r.R) * 0.5f, cy = (r.T + r.B) * 0.5f;
      g.FillCircle(static_cast<int>(i) == selected ? colours[6] : colours[0], cx, cy, 3.5f, nullptr);
      g.DrawCircle(colours[5], cx, cy, 3.5f, nullptr, 1.f);
    }
    return;
  }
  // A crowded curve skips the handles hidden under later ones and stamps the
  // others from pictures of one handle recorded at a few sub-pixel
  // positions: the handle is the same picture everywhere, and rasterizing
  // thousands of circles takes far longer.
  const std::vector<bool> visible = VisibleHandles(handleRects, scale, selected);
  PrepareHandleStamps(g, scale);
  for (std::size_t i = 0; i < handleRects.size(); ++i) {
    if (!visible[i]) continue;
    const kit::IRECT& r = handleRects[i];
    const float cx = (r.L + r.R) * 0.5f, cy = (r.T + r.B) * 0.5f;
    if (static_cast<int>(i) != selected) {
      StampHandle(g, cx, cy, scale);
      continue;
    }
    g.FillCircle(colours[6], cx, cy, 3.5f, nullptr);
    g.DrawCircle(colours[5], cx, cy, 3.5f, nullptr, 1.f);
  }
}

// The line of a crowded curve, smoothed or straight, through the column
// thinning: where a pixel column holds many of its points, each piece is
// drawn on its own (sharp turns would otherwise grow mitre spikes). The
// smoothed line streams through the thinning, never stored whole.
void TEQControl::AddCrowdedLine(kit::IGraphics& g, double scale) {
  const std::vector<TCurvePoint>& centres = centreBuffer;
  std::vector<TCurvePoint>& line = lineBuffer;
  line.clear();
  TColumnThinner thinner(line, scale);
  if (splineCurves)
    TCurveSmoother::SmoothEach(centres.data(), centres.size(), smoother.smoothness, smoother.iterations,
                               [&thinner](const TCurvePoint* points, std::size_t n) { thinner.Add(points, n); });
  else
    thinner.Add(centres.data(), centres.size());
  thinner.Finish();
  if (splineCurves && !thinner.thinned) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i == 0)
        g.PathMoveTo(line[i].x, line[i].y);
      else
        g.PathLineTo(line[i].x, line[i].y);
    }
  } else {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      g.PathMoveTo(line[i].x, line[i].y);
      g.PathLineTo(line[i + 1].x, line[i + 1].y);
    }
  }
}

// The stamps: one handle drawn with its centre at each of kStampPhases x
// kStampPhases positions within a device pixel, in a box of its own. Kept
// until the scale or the handle's colours change.
void TEQControl::PrepareHandleStamps(kit::IGraphics& g, double scale) {
  const bool current = handleStamps.size() == static_cast<std::size_t>(kStampPhases * kStampPhases) &&
                       stampFill == colours[0] && stampRing == colours[5] &&
                       std::all_of(handleStamps.begin(), handleStamps.end(),
                                   [&g](const kit::ILayerPtr& stamp) { return g.CheckLayer(stamp); });
  if (current) return;
  handleStamps.clear();
  stampFill = colours[0];
  stampRing = colours[5];
  // The handle reaches 4 units from its centre, the centre lies up to a
  // pixel from the box's middle pixel, and edges shade half a pixel more.
  stampMargin = static_cast<int>(std::ceil(4.0 * scale)) + 1;
  const float box = static_cast<float>((2 * stampMargin + 1) / scale);
  for (int py = 0; py < kStampPhases; ++py)
    for (int px = 0; px < kStampPhases; ++px) {
      const float cx = static_cast<float>((stampMargin + (px + 0.5) / kStampPhases) / scale);
      const float cy = static_cast<float>((stampMargin + (py + 0.5) / kStampPhases) / scale);
      g.StartLayer(this, kit::IRECT(0.f, 0.f, box, box));
      g.FillCircle(colours[0], cx, cy, 3.5f, nullptr);
      g.DrawCircle(colours[5], cx, cy, 3.5f, nullptr, 1.f);
      handleStamps.push_back(g.EndLayer());
    }
}

// A handle centred at (cx, cy) from the stamp nearest to its position
// within its device pixel.
void TEQControl::StampHandle(kit::IGraphics& g, float cx, float cy, double scale) {
  const double hx = static_cast<double>(cx) * scale, hy = static_cast<double>(cy) * scale;
  if (!(std::fabs(hx) < 1e9 && std::fabs(hy) < 1e9)) return;
  const double ix = std::floor(hx), iy = std::floor(hy);
  const int px = std::min(kStampPhases - 1, static_cast<int>((hx - ix) * kStampPhases));
  const int py = std::min(kStampPhases - 1, static_cast<int>((hy - iy) * kStampPhases));
  g.DrawLayerMoved(handleStamps[static_cast<std::size_t>(py * kStampPhases + px)],
                   static_cast<int>(ix) - stampMargin, static_cast<int>(iy) - stampMargin);
}

void TEQControl::OnResize() {
  SetTargetRECT(MakeRects(mRECT));
  mMouseIsOver = false;
  MarkDirty(false);
}

// ---------------------------------------------------------------------------
// The plug-in behind the control

Tarvo* TEQControl::Plugin() const { return dynamic_cast<Tarvo*>(GetDelegate()); }

std::unique_lock<std::recursive_mutex> TEQControl::LockCurve() const {
  if (Tarvo* plug = Plugin()) return plug->LockCurve();
  return {};
}

void TEQControl::ComputeCurve() {
  if (Tarvo* plug = Plugin())
    plug->ComputeCurve();
  else
    curve->Compute();
}

void TEQControl::PublishCurve() {
  if (Tarvo* plug = Plugin()) {
    auto lock = plug->LockCurve();
    plug->PublishBandGains();
  }
}

void TEQControl::SendHostEditNotice() {
  if (kit::IEditorDelegate* dlg = GetDelegate()) dlg->InformHostOfParamChangeFromUI(kInternalChangeParam, 0.0);
}
