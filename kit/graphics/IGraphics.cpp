// The drawing side of the graphics object: size and scale, drawing
// operations, layers and resources. The control list and event routing are in
// IGraphicsControls.cpp.

#include "kit/graphics/IGraphics.h"

#include "kit/graphics/IControl.h"
#include "kit/graphics/IImageCodec.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "kit/graphics/ITextEntryControl.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <initializer_list>

namespace kit {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reverses a contour of n points when its signed area is negative, so that
// every piece of a stroke winds the same way and overlapping pieces fill once.
void Orient(double* xy, std::size_t n) {
  // Shoelace sum, which is twice the signed area. For the square (0,0),(1,0),(1,1),(0,1) the terms
  // are 0, 1, 1 and 0, so the sum is 2 and the square is kept as it is.
  double area = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  if (area < 0.0) {
    // Swaps point i with point n-1-i, which reverses the point order. With an odd count, the
    // middle point stays in place.
    for (std::size_t i = 0; i < n / 2; ++i) {
      std::swap(xy[2 * i], xy[2 * (n - 1 - i)]);
      std::swap(xy[2 * i + 1], xy[2 * (n - 1 - i) + 1]);
    }
  }
}

// Adds a small closed piece (up to 8 points, x y pairs) wound positively.
void AddOriented(IRasterizer& raster, std::initializer_list<double> pts) {
  // Only the first 16 coordinates (8 points) are used. An odd trailing coordinate is dropped by
  // the count / 2.
  std::array<double, 16> xy{};
  const std::size_t count = std::min(pts.size(), xy.size());
  std::copy_n(pts.begin(), count, xy.begin());
  Orient(xy.data(), count / 2);
  raster.AddContour(xy.data(), static_cast<int>(count / 2));
}

// Number of segments that keeps a circle of radius r pixels within 1/20
// pixel of the true curve.
int CircleSegments(double r) {
  if (r <= 0.0)
    return 0;
  // With a step of acos(1 - 0.05/r) and n = ceil(pi/step), each segment spans at most 2*step, so
  // the sagitta r(1 - cos(half span)) stays at or below 0.05. For r = 10: c = 0.995, step ≈ 0.1, n
  // = 32. For a tiny r, c clamps to -1, n is 1, and the result is raised to 12.
  const double c = std::clamp(1.0 - 0.05 / r, -1.0, 1.0);
  const double step = std::acos(c);
  const int n = step > 0.0 ? static_cast<int>(std::ceil(kPi / step)) : 512;
  return std::clamp(n, 12, 1024);
}

// Cosine and sine of 2 pi k / n for k = 0..n, kept per n: drawings of many
// small circles share a few segment counts.
const std::vector<double>& UnitCircle(int n) {
  // One table per segment count, per thread. Growing the outer list for a larger n moves the inner
  // vectors, so a caller uses the returned table before it calls again.
  thread_local std::vector<std::vector<double>> tables;
  if (tables.size() <= static_cast<std::size_t>(n))
    tables.resize(static_cast<std::size_t>(n) + 1);
  std::vector<double>& t = tables[static_cast<std::size_t>(n)];
  if (t.empty()) {
    // Holds n+1 pairs, and entry n repeats entry 0. This lets a reversed walk start at index n.
    t.resize(static_cast<std::size_t>(n + 1) * 2);
    for (int k = 0; k <= n; ++k) {
      const double a = 2.0 * kPi * k / n;
      t[2 * static_cast<std::size_t>(k)] = std::cos(a);
      t[2 * static_cast<std::size_t>(k) + 1] = std::sin(a);
    }
  }
  return t;
}

void AddCircleContour(IRasterizer& raster, double cx, double cy, double r, bool reverse) {
  const int n = CircleSegments(r);
  const std::vector<double>& unit = UnitCircle(n);
  // Scratch buffer reused across calls on this thread, so that each circle does not allocate.
  thread_local std::vector<double> xy;
  xy.resize(static_cast<std::size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    // Forward visits k = 0..n-1. Reverse visits k = n..1, the same points wound the other way,
    // which DrawCircle uses to cut the inner hole of a ring.
    const std::size_t k = static_cast<std::size_t>(reverse ? n - i : i);
    xy[2 * static_cast<std::size_t>(i)] = cx + r * unit[2 * k];
    xy[2 * static_cast<std::size_t>(i) + 1] = cy + r * unit[2 * k + 1];
  }
  raster.AddContour(xy.data(), n);
}

// Returns the upper-cased text after the last dot. For example, "knob.png" gives "PNG", while a
// name with no dot, or a null name, gives an empty string. The result is passed to the resource
// loader as the type.
std::string UpperExtension(const char* name) {
  std::string n(name ? name : "");
  const auto dot = n.find_last_of('.');
  std::string ext = dot == std::string::npos ? std::string() : n.substr(dot + 1);
  for (char& c : ext)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction, size and scale

IGraphics::IGraphics(IEditorDelegate& dlg, int w, int h, int fps, float scale)
    : mDelegate(&dlg), mWidth(std::max(1, w)), mHeight(std::max(1, h)), mFPS(fps), mMinWidth(mWidth / 2),
      mMaxWidth(mWidth * 2), mMinHeight(mHeight / 2), mMaxHeight(mHeight * 2) {
  // The size limits start at half and double the initial size, so the first scale is clamped to
  // about 0.5..2. For 400x300, the limits are 200..800 and 150..600. Integer halving of an odd
  // width lowers the minimum slightly.
  mDrawScale = std::clamp(scale, GetMinDrawScale(), GetMaxDrawScale());
  ResizeFrame();
}

IGraphics::~IGraphics() {
  // Controls may reach the graphics object while they are destroyed.
  mCapturedControl = nullptr;
  mMouseOverControl = nullptr;
  mInTextEntry = nullptr;
  mInPopupMenu = nullptr;
  // The text-entry and popup controls are released before the main control list, after every raw
  // pointer into the controls has been nulled.
  mTextEntryControl.reset();
  mPopupMenuControl.reset();
  mControls.clear();
}

int IGraphics::WindowWidth() const { return static_cast<int>(std::lround(mWidth * mDrawScale)); }
int IGraphics::WindowHeight() const { return static_cast<int>(std::lround(mHeight * mDrawScale)); }

void IGraphics::SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi) {
  // Each pair is ordered, so swapped arguments still work, and the lower bounds are at least 1.
  // The current draw scale is not re-clamped here; the new range applies from the next
  // SetDrawScale.
  mMinWidth = std::max(1, std::min(widthLo, widthHi));
  mMaxWidth = std::max(widthLo, widthHi);
  mMinHeight = std::max(1, std::min(heightLo, heightHi));
  mMaxHeight = std::max(heightLo, heightHi);
}

float IGraphics::GetMinDrawScale() const {
  // The larger ratio is taken so that both dimensions stay at or above their minimums. For 400x300
  // with minimums 200x100, the result is max(0.5, 0.33) = 0.5.
  return std::max(static_cast<float>(mMinWidth) / mWidth, static_cast<float>(mMinHeight) / mHeight);
}

float IGraphics::GetMaxDrawScale() const {
  // The smaller ratio is taken so that neither dimension exceeds its maximum.
  return std::min(static_cast<float>(mMaxWidth) / mWidth, static_cast<float>(mMaxHeight) / mHeight);
}

void IGraphics::SetDrawScale(float scale) {
  // NaN and infinity are ignored. An unchanged scale returns early, so controls are not rescaled
  // needlessly.
  if (!std::isfinite(scale))
    return;
  scale = std::clamp(scale, GetMinDrawScale(), GetMaxDrawScale());
  if (scale == mDrawScale)
    return;
  mDrawScale = scale;
  // The frame is rebuilt first, which also drops the scaled-bitmap cache and any open layers. The
  // platform and the controls then see the new size, and every control is redrawn.
  ResizeFrame();
  PlatformResize();
  ForAllControls([](IControl& c) { c.OnRescale(); });
  SetAllControlsDirty();
}

void IGraphics::SetScreenScale(float scale) {
  // The screen scale changes the pixel density but not the window size in units, so it is not
  // clamped to the size limits. It only has to be positive and finite.
  if (!std::isfinite(scale) || scale <= 0.f || scale == mScreenScale)
    return;
  mScreenScale = scale;
  ResizeFrame();
  PlatformResize();
  ForAllControls([](IControl& c) { c.OnRescale(); });
  SetAllControlsDirty();
}

void IGraphics::SetWindowArea(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == mAreaWidth && height == mAreaHeight)
    return;
  // A window-area change only notifies the platform. The frame keeps its size, and the platform
  // size is the larger of the two.
  mAreaWidth = width;
  mAreaHeight = height;
  PlatformResize();
}

int IGraphics::PlatformWindowWidth() const { return std::max(mFrame->W(), mAreaWidth); }
int IGraphics::PlatformWindowHeight() const { return std::max(mFrame->H(), mAreaHeight); }

void IGraphics::ResizeFrame() {
  // The frame covers the unit size at the total scale and has at least one pixel per side.
  const int w = std::max(1, static_cast<int>(std::lround(mWidth * GetTotalScale())));
  const int h = std::max(1, static_cast<int>(std::lround(mHeight * GetTotalScale())));
  mFrame = std::make_unique<APIBitmap>(w, h, mScreenScale, mDrawScale);
  // Scaled copies, pushed targets and unfinished layers all belong to the old frame or scale, so
  // they are dropped. The new frame becomes the target with a zero origin.
  mScaledBitmaps.clear();
  mTargetStack.clear();
  mLayerStack.clear();
  mTarget = Target{mFrame.get(), 0, 0, FullClip(*mFrame)};
}

// ---------------------------------------------------------------------------
// Clipping helpers

IPixelClip IGraphics::ClipOf(const IRECT& r) const {
  const double s = GetTotalScale();
  IPixelClip c;
  // Left and top round down, right and bottom round up, so partly covered pixels are included.
  // Coordinates are made relative to the current target's origin. For example, L = 10.3 at scale 2
  // gives 20, which becomes 4 inside a layer whose origin is 16.
  c.L = static_cast<int>(std::floor(r.L * s)) - mTarget.originX;
  c.T = static_cast<int>(std::floor(r.T * s)) - mTarget.originY;
  c.R = static_cast<int>(std::ceil(r.R * s)) - mTarget.originX;
  c.B = static_cast<int>(std::ceil(r.B * s)) - mTarget.originY;
  return c;
}

IPixelClip IGraphics::Intersect(const IPixelClip& a, const IPixelClip& b) const {
  // Disjoint clips produce R < L or B < T. Callers test Empty() before drawing.
  return IPixelClip{std::max(a.L, b.L), std::max(a.T, b.T), std::min(a.R, b.R), std::min(a.B, b.B)};
}

// ---------------------------------------------------------------------------
// Shapes

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend) {
  FillRectPixels(*mTarget.bitmap, mTarget.clip, PX(bounds.L), PY(bounds.T), PX(bounds.R), PY(bounds.B),
                 IPremulColor::From(color), BlendWeight(pBlend));
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend, float thickness) {
  if (thickness <= 0.f)
    return;
  const double s = GetTotalScale();
  // h is half the thickness in pixels, so the outline is centred on the rectangle's edges.
  const double h = 0.5 * thickness * s;
  const double l = PX(bounds.L), t = PY(bounds.T), r = PX(bounds.R), b = PY(bounds.B);
  const IPremulColor c = IPremulColor::From(color);
  const float w = BlendWeight(pBlend);
  // Four strips that do not overlap, so corners are drawn once.
  FillRectPixels(*mTarget.bitmap, mTarget.clip, l - h, t - h, r + h, t + h, c, w);
  FillRectPixels(*mTarget.bitmap, mTarget.clip, l - h, b - h, r + h, b + h, c, w);
  FillRectPixels(*mTarget.bitmap, mTarget.clip, l - h, t + h, l + h, b - h, c, w);
  FillRectPixels(*mTarget.bitmap, mTarget.clip, r - h, t + h, r + h, b - h, c, w);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* pBlend,
                         float thickness) {
  if (thickness <= 0.f)
    return;
  const double h = 0.5 * thickness * GetTotalScale();
  const double ax = PX(x1), ay = PY(y1), bx = PX(x2), by = PY(y2);
  const IPremulColor c = IPremulColor::From(color);
  const float w = BlendWeight(pBlend);
  // Horizontal and vertical lines become plain rectangles and skip the rasterizer. Their ends are
  // cut square at the end points.
  if (ay == by) {
    FillRectPixels(*mTarget.bitmap, mTarget.clip, std::min(ax, bx), ay - h, std::max(ax, bx), ay + h, c, w);
    return;
  }
  if (ax == bx) {
    FillRectPixels(*mTarget.bitmap, mTarget.clip, ax - h, std::min(ay, by), ax + h, std::max(ay, by), c, w);
    return;
  }
  const double dx = bx - ax, dy = by - ay;
  const double len = std::sqrt(dx * dx + dy * dy);
  // The unit normal is scaled to h. For a line from (0,0) to (3,4) the length is 5, so the offset
  // is (-0.8h, 0.6h). The quad's four corners lie at ± that offset from each end.
  const double nx = -dy / len * h, ny = dx / len * h;
  // The rasterizer is reset before and after each use, so no contour leaks into the next shape.
  mRaster.Reset();
  AddOriented(mRaster, {ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny});
  mRaster.Fill(*mTarget.bitmap, mTarget.clip, c, w);
  mRaster.Reset();
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* pBlend) {
  // The negated test also rejects NaN radii.
  if (!(r > 0.f))
    return;
  mRaster.Reset();
  AddCircleContour(mRaster, PX(cx), PY(cy), r * GetTotalScale(), false);
  mRaster.Fill(*mTarget.bitmap, mTarget.clip, IPremulColor::From(color), BlendWeight(pBlend));
  mRaster.Reset();
}

void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* pBlend,
                           float thickness) {
  if (!(r > 0.f) || !(thickness > 0.f))
    return;
  const double s = GetTotalScale();
  // The ring lies between r ± thickness/2. For r = 10 and thickness 4 at scale 1, the radii are 12
  // and 8. When the thickness is at least 2r, no inner contour is added and the whole disc is
  // filled.
  const double outer = (r + 0.5 * thickness) * s;
  const double inner = (r - 0.5 * thickness) * s;
  mRaster.Reset();
  AddCircleContour(mRaster, PX(cx), PY(cy), outer, false);
  if (inner > 0.0)
    AddCircleContour(mRaster, PX(cx), PY(cy), inner, true);
  mRaster.Fill(*mTarget.bitmap, mTarget.clip, IPremulColor::From(color), BlendWeight(pBlend));
  mRaster.Reset();
}

// ---------------------------------------------------------------------------
// Paths

void IGraphics::PathClear() { mPath.clear(); }

void IGraphics::PathMoveTo(float x, float y) {
  // A move always opens a new subpath, even when the current one is still open.
  mPath.emplace_back();
  mPath.back().points.push_back(PathPoint{x, y});
}

void IGraphics::PathLineTo(float x, float y) {
  // A line with no open subpath, or after a close, starts a new subpath at that point instead of
  // appending.
  if (mPath.empty() || mPath.back().closed) {
    PathMoveTo(x, y);
    return;
  }
  mPath.back().points.push_back(PathPoint{x, y});
}

void IGraphics::PathClose() {
  // Only the last subpath is closed. On an empty path this does nothing.
  if (!mPath.empty())
    mPath.back().closed = true;
}

void IGraphics::StrokeSubPath(IRasterizer& raster, const SubPath& sp, double hw, float miterLimit) const {
  // Pixel positions without repeated points.
  std::vector<std::pair<double, double>> p;
  // Non-finite points and consecutive duplicates are dropped. Every remaining segment then has a
  // nonzero length, which dirOf divides by.
  for (const PathPoint& pt : sp.points) {
    const double x = PX(pt.x), y = PY(pt.y);
    if (!std::isfinite(x) || !std::isfinite(y))
      continue;
    if (p.empty() || p.back().first != x || p.back().second != y)
      p.emplace_back(x, y);
  }
  bool closed = sp.closed;
  // A closing point equal to the first is removed, so the wrap-around segment is not zero length.
  if (closed && p.size() > 2 && p.front() == p.back())
    p.pop_back();
  if (p.size() < 2)
    return;
  // Two points cannot enclose anything, so a closed two-point path is stroked as a single open
  // segment.
  if (p.size() < 3)
    closed = false;
  const std::size_t n = p.size();
  // A closed path has one extra segment, from the last point back to the first.
  const std::size_t nSeg = closed ? n : n - 1;

  auto dirOf = [&](std::size_t i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % n];
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len = std::sqrt(dx * dx + dy * dy);
    return std::pair<double, double>(dx / len, dy / len);
  };

  // Each segment becomes a quad of width 2hw. All quads and joins go into one rasterizer pass.
  for (std::size_t i = 0; i < nSeg; ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % n];
    const auto d = dirOf(i);
    const double nx = -d.second * hw, ny = d.first * hw;
    AddOriented(raster, {a.first + nx, a.second + ny, b.first + nx, b.second + ny, b.first - nx, b.second - ny,
                         a.first - nx, a.second - ny});
  }

  // Joins at the inner points (and at every point of a closed path).
  const std::size_t firstJoin = closed ? 0 : 1;
  // An open path gets joins at points 1..n-2 only, so its ends stay square. A closed path gets
  // joins at every point. For v = 0, the previous segment is the wrap-around one.
  const std::size_t lastJoin = closed ? n : n - 1;
  for (std::size_t v = firstJoin; v < lastJoin; ++v) {
    const auto d0 = dirOf((v + nSeg - 1) % nSeg);
    const auto d1 = dirOf(v % nSeg);
    // The sign of the cross product gives the turn direction. side then picks the outside of the
    // bend, where the two quads leave a wedge-shaped gap.
    const double cross = d0.first * d1.second - d0.second * d1.first;
    const double dot = d0.first * d1.first + d0.second * d1.second;
    // Only a straight continuation is skipped. A U-turn has a cross product near zero but a
    // negative dot product, so it still gets a join.
    if (std::fabs(cross) < 1e-12 && dot > 0.0)
      continue; // straight on
    const double side = cross > 0.0 ? -1.0 : 1.0;
    const auto& P = p[v];
    const double n0x = -d0.second, n0y = d0.first;
    const double n1x = -d1.second, n1y = d1.first;
    const double ax = P.first + side * n0x * hw, ay = P.second + side * n0y * hw;
    const double bx = P.first + side * n1x * hw, by = P.second + side * n1y * hw;
    // (1+dot)/2 is the squared cosine of half the turn angle, and hw/cosHalf is the miter length.
    // For a 90° turn, cosHalf ≈ 0.707 and the ratio is 1.414. A U-turn gives 0 and falls back to a
    // bevel.
    const double cosHalf = std::sqrt(std::max(0.0, (1.0 + dot) * 0.5));
    if (cosHalf > 1e-9 && 1.0 / cosHalf <= miterLimit) {
      // The miter points along the bisector of the two normals. Its length ml cannot be zero here,
      // because U-turns fail the cosHalf test.
      double mx = n0x + n1x, my = n0y + n1y;
      const double ml = std::sqrt(mx * mx + my * my);
      mx /= ml;
      my /= ml;
      const double reach = hw / cosHalf;
      const double tx = P.first + side * mx * reach, ty = P.second + side * my * reach;
      // The miter quad fills the gap up to the tip. The else branch fills only the triangle
      // between the two offset corners, which is a bevel.
      AddOriented(raster, {P.first, P.second, ax, ay, tx, ty, bx, by});
    } else {
      AddOriented(raster, {P.first, P.second, ax, ay, bx, by});
    }
  }
}

void IGraphics::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                           const IBlend* pBlend) {
  // A zero or negative thickness draws nothing, but the path is still cleared.
  if (thickness > 0.f) {
    const double hw = 0.5 * thickness * GetTotalScale();
    mRaster.Reset();
    for (const SubPath& sp : mPath)
      StrokeSubPath(mRaster, sp, hw, options.mMiterLimit);
    // All subpaths are filled in a single pass, so where they cross, the colour is applied once
    // rather than blended twice.
    mRaster.Fill(*mTarget.bitmap, mTarget.clip, IPremulColor::From(pattern.mColor), BlendWeight(pBlend));
    mRaster.Reset();
  }
  PathClear();
}

void IGraphics::PathFill(const IPattern& pattern, const IBlend* pBlend) {
  mRaster.Reset();
  for (const SubPath& sp : mPath) {
    // Subpaths with fewer than three points are skipped. Every other subpath is filled as closed,
    // whether or not it was closed.
    if (sp.points.size() < 3)
      continue;
    std::vector<double> xy;
    for (const PathPoint& pt : sp.points) {
      xy.push_back(PX(pt.x));
      xy.push_back(PY(pt.y));
    }
    mRaster.AddContour(xy.data(), static_cast<int>(sp.points.size()));
  }
  mRaster.Fill(*mTarget.bitmap, mTarget.clip, IPremulColor::From(pattern.mColor), BlendWeight(pBlend));
  mRaster.Reset();
  PathClear();
}

// ---------------------------------------------------------------------------
// Bitmaps

const APIBitmap* IGraphics::ScaledPixels(const IBitmap& bitmap) {
  const APIBitmap* src = bitmap.GetAPIBitmap();
  // A bitmap stored at the current total scale is drawn from directly. Otherwise a rescaled copy
  // is built once and reused until ResizeFrame clears the cache.
  const double ratio = GetTotalScale() / bitmap.GetScale();
  if (ratio == 1.0)
    return src;
  auto it = mScaledBitmaps.find(src);
  if (it != mScaledBitmaps.end())
    return it->second.get();
  const int n = bitmap.N();
  const bool horizontal = bitmap.GetFramesAreHorizontal();
  const double fw = horizontal ? static_cast<double>(src->W()) / n : src->W();
  const double fh = horizontal ? src->H() : static_cast<double>(src->H()) / n;
  auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
  // A copy is only made when each frame, and each scaled frame, is a whole number of pixels. For
  // example, 3 horizontal frames in 300x100 at ratio 2 give 200x200 frames. A 101-pixel frame at
  // ratio 1.5 returns nullptr instead.
  if (!whole(fw) || !whole(fh) || !whole(fw * ratio) || !whole(fh * ratio))
    return nullptr;
  const int dfw = static_cast<int>(std::lround(fw * ratio)), dfh = static_cast<int>(std::lround(fh * ratio));
  auto scaled = std::make_unique<APIBitmap>(horizontal ? dfw * n : dfw, horizontal ? dfh : dfh * n, mScreenScale,
                                            mDrawScale);
  // Frames are scaled one at a time, so sampling never mixes pixels across a frame border.
  for (int f = 0; f < n; ++f) {
    const double sx = horizontal ? fw * f : 0.0, sy = horizontal ? 0.0 : fh * f;
    const double dx = horizontal ? dfw * f : 0.0, dy = horizontal ? 0.0 : dfh * f;
    DrawBitmapPixels(*scaled, FullClip(*scaled), *src, sx, sy, fw, fh, dx, dy, dfw, dfh, 1.f);
  }
  return mScaledBitmaps.emplace(src, std::move(scaled)).first->second.get();
}

void IGraphics::DrawBitmapPart(const IBitmap& bitmap, double srcX, double srcY, const IRECT& dest,
                               const IBlend* pBlend) {
  const double s = GetTotalScale();
  if (const APIBitmap* scaled = ScaledPixels(bitmap)) {
    // In the copy, source and destination have the same pixel size, so this draw is 1:1.
    DrawBitmapPixels(*mTarget.bitmap, mTarget.clip, *scaled, srcX * s, srcY * s, dest.W() * s, dest.H() * s,
                     PX(dest.L), PY(dest.T), dest.W() * s, dest.H() * s, BlendWeight(pBlend));
    return;
  }
  const double bs = bitmap.GetScale();
  // Fallback: the source rectangle is in the bitmap's own pixels and the destination in target
  // pixels, so DrawBitmapPixels stretches the pixels on every draw.
  DrawBitmapPixels(*mTarget.bitmap, mTarget.clip, *bitmap.GetAPIBitmap(), srcX * bs, srcY * bs, dest.W() * bs,
                   dest.H() * bs, PX(dest.L), PY(dest.T), dest.W() * s, dest.H() * s, BlendWeight(pBlend));
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* pBlend) {
  if (!bitmap.IsValid() || bounds.Empty())
    return;
  DrawBitmapPart(bitmap, srcX, srcY, bounds, pBlend);
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* pBlend) {
  if (!bitmap.IsValid() || bounds.Empty())
    return;
  // Frames are 1-based and clamped to 1..N. Frame 0 draws the first frame, and frame 99 of 5 draws
  // the fifth.
  const int f = std::clamp(frame, 1, bitmap.N()) - 1;
  const int fw = bitmap.FW(), fh = bitmap.FH();
  const int srcX = bitmap.GetFramesAreHorizontal() ? fw * f : 0;
  const int srcY = bitmap.GetFramesAreHorizontal() ? 0 : fh * f;
  // The drawn area is the smaller of the bounds and one frame, anchored at the top left, so a
  // neighbouring frame never shows.
  const float w = std::min(bounds.W(), static_cast<float>(fw));
  const float h = std::min(bounds.H(), static_cast<float>(fh));
  if (!(w > 0.f && h > 0.f))
    return;
  DrawBitmapPart(bitmap, srcX, srcY, IRECT(bounds.L, bounds.T, bounds.L + w, bounds.T + h), pBlend);
}

// ---------------------------------------------------------------------------
// Text

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend) {
  if (!str || !*str || !mFonts.HasFont(text.mFont) || !(text.mSize > 0.f))
    return;
  // The font pixel size is the text size in units times the total scale.
  const float px = static_cast<float>(text.mSize * GetTotalScale());
  IFontMetrics m;
  mFonts.GetMetrics(text.mFont, px, m);
  const std::u32string u = UTF8ToUTF32(str);
  const double width = mFonts.MeasureWidth(text.mFont, px, u);
  double x = 0.0, y = 0.0;
  switch (text.mAlign) {
  case EAlign::Near: x = PX(bounds.L); break;
  // Alignment uses the measured advance width. Center puts half the width on each side of the
  // bounds' middle.
  case EAlign::Center: x = PX(bounds.MW()) - 0.5 * width; break;
  case EAlign::Far: x = PX(bounds.R) - width; break;
  }
  switch (text.mVAlign) {
  case EVAlign::Top: y = PY(bounds.T) + m.ascent; break;
  // Middle centres the box from ascent to descent. For ascent 12 and descent -4, the baseline sits
  // 4 pixels below the middle, so the box spans from 8 above the middle to 8 below it.
  case EVAlign::Middle: y = PY(bounds.MH()) + 0.5 * (m.ascent + m.descent); break;
  // Descent is negative, so the baseline is raised above the bottom edge by the descent.
  case EVAlign::Bottom: y = PY(bounds.B) + m.descent; break;
  }
  mFonts.DrawText(*mTarget.bitmap, mTarget.clip, text.mFont, px, x, y, u, IPremulColor::From(text.mFGColor),
                  BlendWeight(pBlend));
}

void IGraphics::DrawTextClipped(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend) {
  if (!str || !*str)
    return;
  IText style = text;
  IRECT measured = bounds;
  // Text wider than the bounds is switched to left alignment, so its start stays visible.
  if (MeasureText(text, str, measured) > bounds.W())
    style.mAlign = EAlign::Near;
  const IPixelClip saved = mTarget.clip;
  // The clip is narrowed to the bounds for this call only and restored afterwards. A clip with
  // nothing left skips drawing.
  mTarget.clip = Intersect(saved, ClipOf(bounds));
  if (!mTarget.clip.Empty())
    DrawText(style, str, bounds, pBlend);
  mTarget.clip = saved;
}

std::string IGraphics::EllipsizeText(const IText& text, const char* str, float width) const {
  const std::string whole = str ? str : "";
  IRECT r;
  // Text that fits, including text whose font is missing (which measures 0), is returned
  // unchanged.
  if (MeasureText(text, whole.c_str(), r) <= width)
    return whole;
  static const char* const kEllipsis = "\xE2\x80\xA6"; // U+2026
  const float room = width - MeasureText(text, kEllipsis, r);
  std::vector<float> positions;
  MeasureGlyphPositions(text, whole.c_str(), positions);
  std::u32string kept = UTF8ToUTF32(whole);
  std::size_t n = 0;
  // Keeps the code points whose end pen position fits in room. For positions 0, 5, 10, 15 and room
  // 12, two code points are kept. A negative room keeps none, leaving only the ellipsis.
  while (n < kept.size() && n + 1 < positions.size() && positions[n + 1] <= room)
    ++n;
  kept.resize(n);
  // Trailing spaces and tabs are removed, so the ellipsis follows a visible character.
  while (!kept.empty() && (kept.back() == U' ' || kept.back() == U'\t'))
    kept.pop_back();
  return UTF32ToUTF8(kept) + kEllipsis;
}

float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const {
  IFontMetrics m;
  // This works in units, because the text size is passed unscaled. A null string or a missing font
  // collapses the bounds to a zero-size rectangle at their top-left corner and returns 0.
  if (!str || !mFonts.GetMetrics(text.mFont, text.mSize, m)) {
    bounds = IRECT(bounds.L, bounds.T, bounds.L, bounds.T);
    return 0.f;
  }
  const float width = mFonts.MeasureWidth(text.mFont, text.mSize, UTF8ToUTF32(str));
  const float height = m.ascent - m.descent;
  float l = bounds.L, t = bounds.T;
  switch (text.mAlign) {
  case EAlign::Near: l = bounds.L; break;
  case EAlign::Center: l = bounds.MW() - 0.5f * width; break;
  case EAlign::Far: l = bounds.R - width; break;
  }
  switch (text.mVAlign) {
  case EVAlign::Top: t = bounds.T; break;
  case EVAlign::Middle: t = bounds.MH() - 0.5f * height; break;
  case EVAlign::Bottom: t = bounds.B - height; break;
  }
  // The bounds are replaced by the text box, placed with the same alignment rules as DrawText but
  // using the full height instead of the baseline.
  bounds = IRECT(l, t, l + width, t + height);
  return width;
}

void IGraphics::MeasureGlyphPositions(const IText& text, const char* str, std::vector<float>& positions) const {
  // A null string is measured as empty. The header specifies text.size() + 1 positions for the
  // font cache to fill.
  mFonts.GlyphPositions(text.mFont, text.mSize, UTF8ToUTF32(str ? str : ""), positions);
}

// ---------------------------------------------------------------------------
// Layers

void IGraphics::StartLayer(IControl* pOwner, const IRECT& r, ILayerPtr previous) {
  const double s = GetTotalScale();
  // The layer covers whole frame pixels. Outward rounding plus the max keeps the size at zero or
  // more, never negative.
  const int x0 = static_cast<int>(std::floor(r.L * s));
  const int y0 = static_cast<int>(std::floor(r.T * s));
  const int x1 = std::max(x0, static_cast<int>(std::ceil(r.R * s)));
  const int y1 = std::max(y0, static_cast<int>(std::ceil(r.B * s)));
  PendingLayer pending;
  if (previous)
    pending.bitmap = previous->TakeBitmap();
  // A previous layer's bitmap is cleared and reused only when both its size and its scales match.
  // Otherwise a new one is made.
  if (pending.bitmap && pending.bitmap->W() == x1 - x0 && pending.bitmap->H() == y1 - y0 &&
      pending.bitmap->GetScale() == mScreenScale && pending.bitmap->GetDrawScale() == mDrawScale)
    pending.bitmap->Clear();
  else
    pending.bitmap = std::make_unique<APIBitmap>(x1 - x0, y1 - y0, mScreenScale, mDrawScale);
  pending.bounds = r;
  pending.owner = pOwner;
  pending.originX = x0;
  pending.originY = y0;
  // The current target is pushed and the layer becomes the target. Its origin lets ClipOf and
  // drawing address it in frame coordinates. Each StartLayer must be matched by an EndLayer, in
  // reverse order.
  mTargetStack.push_back(mTarget);
  mTarget = Target{pending.bitmap.get(), x0, y0, FullClip(*pending.bitmap)};
  mLayerStack.push_back(std::move(pending));
}

ILayerPtr IGraphics::EndLayer() {
  // With no open layer, this returns null and leaves the target unchanged.
  if (mLayerStack.empty())
    return nullptr;
  PendingLayer pending = std::move(mLayerStack.back());
  mLayerStack.pop_back();
  // Restores the target that was active before the matching StartLayer.
  mTarget = mTargetStack.back();
  mTargetStack.pop_back();
  return std::make_unique<ILayer>(std::move(pending.bitmap), pending.bounds, pending.owner, pending.originX,
                                  pending.originY);
}

bool IGraphics::CheckLayer(const ILayerPtr& layer) const {
  if (!layer || layer->IsInvalid())
    return false;
  const APIBitmap* bmp = layer->GetAPIBitmap();
  // False once the draw or screen scale has changed since the layer was recorded, meaning its
  // content must be drawn again.
  return bmp && bmp->GetDrawScale() == mDrawScale && bmp->GetScale() == mScreenScale;
}

void IGraphics::DrawLayer(const ILayerPtr& layer, const IBlend* pBlend) {
  if (!layer || !layer->GetAPIBitmap())
    return;
  const APIBitmap& bmp = *layer->GetAPIBitmap();
  if (bmp.W() == 0 || bmp.H() == 0)
    return;
  const double recorded = static_cast<double>(bmp.GetDrawScale()) * bmp.GetScale();
  const double now = GetTotalScale();
  // At the recorded scale the pixels are copied 1:1 to the layer's frame position, relative to the
  // current target's origin.
  if (recorded == now) {
    DrawBitmapPixels(*mTarget.bitmap, mTarget.clip, bmp, 0, 0, bmp.W(), bmp.H(), layer->PixelX() - mTarget.originX,
                     layer->PixelY() - mTarget.originY, bmp.W(), bmp.H(), BlendWeight(pBlend));
    return;
  }
  // Recorded at another scale: stretch the pixels over the same units.
  const double f = now / recorded;
  // For example, a layer recorded at 1 and drawn at 2 moves from pixel 10 to 20 and grows from 50
  // to 100 pixels.
  DrawBitmapPixels(*mTarget.bitmap, mTarget.clip, bmp, 0, 0, bmp.W(), bmp.H(), layer->PixelX() * f - mTarget.originX,
                   layer->PixelY() * f - mTarget.originY, bmp.W() * f, bmp.H() * f, BlendWeight(pBlend));
}

void IGraphics::DrawLayerMoved(const ILayerPtr& layer, int dx, int dy, const IBlend* pBlend) {
  // Unlike DrawLayer, a layer from another scale is not stretched but skipped. dx and dy are in
  // target pixels.
  if (!CheckLayer(layer))
    return;
  const APIBitmap& bmp = *layer->GetAPIBitmap();
  if (bmp.W() == 0 || bmp.H() == 0)
    return;
  DrawBitmapPixels(*mTarget.bitmap, mTarget.clip, bmp, 0, 0, bmp.W(), bmp.H(),
                   static_cast<double>(layer->PixelX()) + dx - mTarget.originX,
                   static_cast<double>(layer->PixelY()) + dy - mTarget.originY, bmp.W(), bmp.H(), BlendWeight(pBlend));
}

void IGraphics::ApplyLayerDropShadow(ILayerPtr& layer, const IShadow& shadow) {
  if (!layer || !layer->GetAPIBitmap())
    return;
  APIBitmap& bmp = *layer->GetAPIBitmap();
  const int w = bmp.W(), h = bmp.H();
  if (w == 0 || h == 0)
    return;
  // The blur size and offsets are converted with the layer's own recorded scale, not the current
  // one.
  const double s = static_cast<double>(bmp.GetDrawScale()) * bmp.GetScale();
  std::vector<float> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      mask[static_cast<std::size_t>(y) * w + x] = bmp.At(x, y)[3] / 255.f;
  BlurChannel(mask, w, h, static_cast<float>(shadow.mBlurSize * s));

  const int offX = static_cast<int>(std::lround(shadow.mXOffset * s));
  // For example, an offset of 2 units at scale 2 shifts the shadow by 4 pixels. Shadow that shifts
  // past the layer's edges is cut off.
  const int offY = static_cast<int>(std::lround(shadow.mYOffset * s));
  const IPremulColor c = IPremulColor::From(shadow.mPattern.mColor);
  const float opacity = std::clamp(shadow.mOpacity, 0.f, 1.f);
  APIBitmap out(w, h, bmp.GetScale(), bmp.GetDrawScale());
  for (int y = 0; y < h; ++y) {
    uint8_t* d = out.Row(y);
    for (int x = 0; x < w; ++x) {
      const int sx = x - offX, sy = y - offY;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h)
        continue;
      BlendPixel(d + 4 * x, c, mask[static_cast<std::size_t>(sy) * w + sx] * opacity);
    }
  }
  // The layer's own pixels are composited over the shadow, and the result replaces the layer's
  // pixels in place.
  if (shadow.mDrawForeground)
    DrawBitmapPixels(out, FullClip(out), bmp, 0, 0, w, h, 0, 0, w, h, 1.f);
  std::copy(out.Pixels(), out.Pixels() + static_cast<std::size_t>(w) * h * 4u, bmp.Pixels());
}

// ---------------------------------------------------------------------------
// Resources

bool IGraphics::LoadResource(const char* name, const char* type, std::vector<uint8_t>& data) {
  if (!name || !mResourceLoader)
    return false;
  std::vector<uint8_t> bytes;
  // Results shorter than 8 bytes count as failure. data is only overwritten on success.
  if (!mResourceLoader(name, type, bytes) || bytes.size() < 8)
    return false;
  data = std::move(bytes);
  return true;
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale) {
  if (!name || !*name)
    return IBitmap();
  const int scale = targetScale > 0 ? targetScale : 1;
  // The cache key joins the name and scale, for example "knob.png@2x". A target scale of zero or
  // below counts as 1.
  const std::string key = std::string(name) + "@" + std::to_string(scale) + "x";
  auto it = mBitmapCache.find(key);
  if (it == mBitmapCache.end()) {
    std::vector<uint8_t> data;
    auto pixels = std::make_unique<APIBitmap>();
    if (!LoadResource(name, UpperExtension(name).c_str(), data) || !DecodePNG(data.data(), data.size(), *pixels))
      return IBitmap(nullptr, 0, 0, nStates, framesAreHorizontal, name);
    it = mBitmapCache.emplace(key, std::move(pixels)).first;
  }
  const APIBitmap* p = it->second.get();
  // Every later load of the same key shares the cached pixels.
  return IBitmap(p, p->W(), p->H(), nStates, framesAreHorizontal, name);
}

IBitmap IGraphics::LoadBitmapFromPixels(const char* name, std::unique_ptr<APIBitmap> pixels, int nStates,
                                        bool framesAreHorizontal) {
  if (!pixels || !name)
    return IBitmap();
  const APIBitmap* p = pixels.get();
  // Pixels supplied directly are stored under the 1x key and can replace a loaded entry.
  auto& slot = mBitmapCache[std::string(name) + "@1x"];
  if (slot)
    mScaledBitmaps.erase(slot.get());
  slot = std::move(pixels);
  return IBitmap(p, p->W(), p->H(), nStates, framesAreHorizontal, name);
}

bool IGraphics::LoadFont(const char* fontID, const char* fileName) {
  std::vector<uint8_t> data;
  // The resource type is the file's upper-cased extension. The result is AddFont's answer, and a
  // name that is already registered keeps its first font.
  if (!fontID || !LoadResource(fileName, UpperExtension(fileName).c_str(), data))
    return false;
  return mFonts.AddFont(fontID, std::move(data));
}

bool IGraphics::LoadFont(const char* fontID, const void* data, int dataSize) {
  // Applies the same 8-byte minimum as LoadResource. The bytes are copied, so the caller keeps
  // ownership of data.
  if (!fontID || !data || dataSize < 8)
    return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  return mFonts.AddFont(fontID, std::vector<uint8_t>(bytes, bytes + dataSize));
}

ECursor IGraphics::SetMouseCursor(ECursor cursor) {
  // Only the value is recorded here, and the previous cursor is returned to the caller.
  const ECursor old = mCursor;
  mCursor = cursor;
  return old;
}

} // namespace kit
