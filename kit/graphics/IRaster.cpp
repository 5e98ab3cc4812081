/*
 * Implements pixel-level drawing into premultiplied 4-byte RGBA bitmaps. Each compositing routine
 * first intersects its clip with the target, then blends either through BlendPixel or through an
 * exact integer over operator. IRasterizer collects contours as edges; Fill then scans them row by
 * row on sub-scanlines and gathers coverage in scratch buffers before blending. The rectangle,
 * mask and bitmap routines take coverage directly from overlaps. BlurChannel is a separate box
 * blur on a float image.
 */
#include "kit/graphics/IRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

IPixelClip FullClip(const APIBitmap& target) { return IPixelClip{0, 0, target.W(), target.H()}; }

IPremulColor IPremulColor::From(const IColor& c) {
  // Channels and alpha are clamped to 0..255, and the colour channels are scaled by alpha / 255;
  // for example, (255, 128, 0) at alpha 128 becomes (128, 64.25, 0, 128).
  const float a = static_cast<float>(std::clamp(c.A, 0, 255));
  const float f = a / 255.f;
  return IPremulColor{std::clamp(c.R, 0, 255) * f, std::clamp(c.G, 0, 255) * f, std::clamp(c.B, 0, 255) * f, a};
}

namespace {

// Rounds to nearest and saturates, so a blend that overshoots slightly still fits in a byte.
inline uint8_t ToByte(float v) {
  if (v <= 0.f)
    return 0;
  if (v >= 255.f)
    return 255;
  return static_cast<uint8_t>(v + 0.5f);
}

// Only intersects, so a clip lying wholly outside the bitmap comes back empty.
IPixelClip ClipToTarget(const APIBitmap& target, const IPixelClip& clip) {
  IPixelClip c = clip;
  c.L = std::max(c.L, 0);
  c.T = std::max(c.T, 0);
  c.R = std::min(c.R, target.W());
  c.B = std::min(c.B, target.H());
  return c;
}

} // namespace

// k is coverage times weight and scales the whole source, alpha included. It is capped at 1, and k
// <= 0 leaves the pixel untouched. Example: an opaque source at k 0.5 gives out = src * 0.5 + dst
// * 0.5.
void BlendPixel(uint8_t* dst, const IPremulColor& src, float k) {
  if (k <= 0.f)
    return;
  k = std::min(k, 1.f);
  const float inv = 1.f - src.a * k / 255.f;
  dst[0] = ToByte(src.r * k + dst[0] * inv);
  dst[1] = ToByte(src.g * k + dst[1] * inv);
  dst[2] = ToByte(src.b * k + dst[2] * inv);
  dst[3] = ToByte(src.a * k + dst[3] * inv);
}

// Uses the same rule for a premultiplied source pixel. A clear source does nothing, and an opaque
// source at full weight is copied with alpha set to 255.
void BlendPixel(uint8_t* dst, const uint8_t* s, float k) {
  if (k <= 0.f || s[3] == 0)
    return;
  if (k >= 1.f && s[3] == 255) {
    dst[0] = s[0];
    dst[1] = s[1];
    dst[2] = s[2];
    dst[3] = 255;
    return;
  }
  k = std::min(k, 1.f);
  const float inv = 1.f - s[3] * k / 255.f;
  dst[0] = ToByte(s[0] * k + dst[0] * inv);
  dst[1] = ToByte(s[1] * k + dst[1] * inv);
  dst[2] = ToByte(s[2] * k + dst[2] * inv);
  dst[3] = ToByte(s[3] * k + dst[3] * inv);
}

// ---------------------------------------------------------------------------
// Polygon filling

void IRasterizer::Reset() {
  mEdges.clear();
  mOpen = false;
}

void IRasterizer::AddEdge(double x0, double y0, double x1, double y1) {
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
    return;
  // Edges are kept with y0 < y1 so that Fill can sort and activate them by y0. The swap is
  // recorded in dir, which the winding count needs.
  if (y0 == y1)
    return; // horizontal edges cross no sub-scanline
  int dir = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -1;
  }
  // dxdy is the x step per unit of y, used to find each edge's crossing on every sub-scanline.
  mEdges.push_back(Edge{x0, y0, x1, y1, (x1 - x0) / (y1 - y0), dir});
}

void IRasterizer::MoveTo(double x, double y) {
  // Closing first means a MoveTo while a contour is open still adds that contour's closing edge.
  Close();
  mStartX = mLastX = x;
  mStartY = mLastY = y;
  mOpen = true;
}

void IRasterizer::LineTo(double x, double y) {
  // A LineTo with no open contour starts one at its point instead of drawing from a stale
  // position.
  if (!mOpen) {
    MoveTo(x, y);
    return;
  }
  AddEdge(mLastX, mLastY, x, y);
  mLastX = x;
  mLastY = y;
}

void IRasterizer::Close() {
  if (mOpen)
    AddEdge(mLastX, mLastY, mStartX, mStartY);
  mOpen = false;
}

void IRasterizer::AddContour(const double* xy, int n) {
  // Fewer than three points enclose no area.
  if (n < 3)
    return;
  MoveTo(xy[0], xy[1]);
  for (int i = 1; i < n; ++i)
    LineTo(xy[2 * i], xy[2 * i + 1]);
  Close();
}

void IRasterizer::Fill(APIBitmap& target, const IPixelClip& clipIn, const IPremulColor& color, float weight) {
  // Closes any open contour so its last edge counts. The edges are kept after Fill, sorted, until
  // Reset.
  Close();
  const IPixelClip clip = ClipToTarget(target, clipIn);
  if (mEdges.empty() || clip.Empty() || weight <= 0.f || color.a <= 0.f)
    return;

  double minY = mEdges.front().y0, maxY = mEdges.front().y1;
  for (const Edge& e : mEdges) {
    minY = std::min(minY, e.y0);
    maxY = std::max(maxY, e.y1);
  }
  // Rows are limited to the clip and to the edges' vertical extent; edges spanning y 2.3 to 7.6
  // scan rows 2 to 7.
  const int rowStart = std::max(clip.T, static_cast<int>(std::floor(minY)));
  const int rowEnd = std::min(clip.B, static_cast<int>(std::ceil(maxY)));
  if (rowStart >= rowEnd)
    return;

  // Sorting by y0 lets the scan take in new edges with the single forward index next.
  std::sort(mEdges.begin(), mEdges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

  const int width = target.W();
  // The spare slots take deltas written one column past the last pixel, and both buffers start at
  // zero.
  mCover.assign(static_cast<std::size_t>(width) + 2, 0.f);
  mDelta.assign(static_cast<std::size_t>(width) + 2, 0.f);
  mActive.clear();

  const double clipL = clip.L, clipR = clip.R;
  // Each sub-scanline adds at most 1/16 of a pixel's coverage.
  const float w = 1.f / kSubScanlines;
  std::size_t next = 0;

  for (int py = rowStart; py < rowEnd; ++py) {
    // Nothing to do until the next edge starts.
    if (mActive.empty() && next < mEdges.size() && mEdges[next].y0 >= py + 1.0)
      continue;

    // The touched range starts empty, so a row whose spans all fall outside the clip skips the
    // blend loop.
    int touchedL = clip.R, touchedR = clip.L - 1;
    // Adds the span [xa, xb) of one sub-scanline. The partial first and last pixels get their
    // exact fractions in mCover, and the whole pixels between get +w at ia + 1 and -w at ib in
    // mDelta, summed later. Example with xa 2.25, xb 5.5: pixel 2 gets 0.75w, pixels 3 and 4 get w
    // through the delta, and pixel 5 gets 0.5w.
    auto addSpan = [&](double xa, double xb) {
      xa = std::max(xa, clipL);
      xb = std::min(xb, clipR);
      if (!(xb > xa))
        return;
      const int ia = static_cast<int>(std::floor(xa));
      int ib = static_cast<int>(std::floor(xb));
      touchedL = std::min(touchedL, ia);
      if (ib >= clip.R) {
        ib = clip.R; // xb == clipR exactly
      }
      touchedR = std::max(touchedR, std::min(ib, clip.R - 1));
      // When both ends fall in one pixel, only their distance counts.
      if (ia == ib) {
        mCover[ia] += static_cast<float>(xb - xa) * w;
        return;
      }
      mCover[ia] += static_cast<float>(ia + 1 - xa) * w;
      mDelta[ia + 1] += w;
      mDelta[ib] -= w;
      // A span ending on the clip's right edge has ib == clip.R, where there is no pixel to take a
      // partial.
      if (ib < clip.R)
        mCover[ib] += static_cast<float>(xb - ib) * w;
    };

    for (int s = 0; s < kSubScanlines; ++s) {
      // Samples the middle of each sub-scanline; row 4, s 0 gives y 4.03125.
      const double ys = py + (s + 0.5) / kSubScanlines;
      // The active edges are those with y0 <= ys < y1: drop the ones that
      // ended, take in the ones that start, and move each to its crossing.
      std::size_t kept = 0;
      for (std::size_t i = 0; i < mActive.size(); ++i) {
        const Edge& e = mEdges[static_cast<std::size_t>(mActive[i].edge)];
        if (e.y1 <= ys)
          continue;
        mActive[kept] = mActive[i];
        mActive[kept].x = e.x0 + (ys - e.y0) * e.dxdy;
        ++kept;
      }
      mActive.resize(kept);
      // An edge that starts and ends between two samples is passed over and never becomes active.
      for (; next < mEdges.size() && mEdges[next].y0 <= ys; ++next) {
        const Edge& e = mEdges[next];
        if (e.y1 > ys)
          mActive.push_back(ActiveEdge{e.x0 + (ys - e.y0) * e.dxdy, static_cast<int>(next), e.dir});
      }
      // Fewer than two crossings cannot close a span.
      if (mActive.size() < 2)
        continue;
      // From one sub-scanline to the next the order barely changes: an
      // insertion sort is close to linear here.
      for (std::size_t i = 1; i < mActive.size(); ++i) {
        if (!(mActive[i].x < mActive[i - 1].x))
          continue;
        const ActiveEdge moving = mActive[i];
        std::size_t j = i;
        do {
          mActive[j] = mActive[j - 1];
          --j;
        } while (j > 0 && moving.x < mActive[j - 1].x);
        mActive[j] = moving;
      }
      // Non-zero rule: a span opens where the winding leaves 0 and closes where it returns to 0.
      // Overlapping contours of the same direction therefore fill once, and an inner contour
      // running the other way cuts a hole.
      int winding = 0;
      double spanStart = 0.0;
      for (const ActiveEdge& c : mActive) {
        const int before = winding;
        winding += c.dir;
        if (before == 0 && winding != 0)
          spanStart = c.x;
        else if (before != 0 && winding == 0)
          addSpan(spanStart, c.x);
      }
    }

    if (touchedR < touchedL)
      continue;
    uint8_t* row = target.Row(py);
    // A running sum of mDelta gives whole-pixel coverage. It is added to the partial mCover,
    // capped at 1 and scaled by weight. Both buffers are zeroed as they are read, so the next row
    // starts clean.
    float run = 0.f;
    for (int x = touchedL; x <= touchedR; ++x) {
      run += mDelta[x];
      const float cov = std::min(1.f, mCover[x] + run);
      if (cov > 0.f)
        BlendPixel(row + 4 * x, color, cov * weight);
      mCover[x] = 0.f;
      mDelta[x] = 0.f;
    }
    // A span ending exactly on the clip's right edge leaves its closing delta there.
    mDelta[touchedR + 1] = 0.f;
    if (touchedR + 1 <= clip.R)
      mDelta[clip.R] = 0.f;
  }
}

// ---------------------------------------------------------------------------
// Rectangles, masks and bitmaps

namespace {

// Coverage of pixel [p, p + 1) by the interval [a, b).
inline double Overlap(int p, double a, double b) {
  const double lo = std::max<double>(p, a);
  const double hi = std::min<double>(p + 1, b);
  return hi > lo ? hi - lo : 0.0;
}

} // namespace

void FillRectPixels(APIBitmap& target, const IPixelClip& clipIn, double l, double t, double r, double b,
                    const IPremulColor& color, float weight) {
  const IPixelClip clip = ClipToTarget(target, clipIn);
  if (!(r > l && b > t) || clip.Empty() || weight <= 0.f || color.a <= 0.f)
    return;
  // A pixel's coverage is its row overlap times its column overlap; a rectangle from x 1.5 to 3
  // covers pixel 1 by half and pixel 2 fully.
  const int x0 = std::max(clip.L, static_cast<int>(std::floor(l)));
  const int x1 = std::min(clip.R, static_cast<int>(std::ceil(r)));
  const int y0 = std::max(clip.T, static_cast<int>(std::floor(t)));
  const int y1 = std::min(clip.B, static_cast<int>(std::ceil(b)));
  for (int y = y0; y < y1; ++y) {
    const double cy = Overlap(y, t, b);
    uint8_t* row = target.Row(y);
    for (int x = x0; x < x1; ++x) {
      const double c = cy * Overlap(x, l, r);
      BlendPixel(row + 4 * x, color, static_cast<float>(c) * weight);
    }
  }
}

void CompositeMask(APIBitmap& target, const IPixelClip& clipIn, int x0, int y0, const uint8_t* mask, int w, int h,
                   int stride, const IPremulColor& color, float weight) {
  const IPixelClip clip = ClipToTarget(target, clipIn);
  if (!mask || clip.Empty() || weight <= 0.f)
    return;
  // The mask is indexed from (x0, y0), so clipping only trims the loop ranges. Zero mask bytes are
  // skipped.
  const int ya = std::max(clip.T, y0), yb = std::min(clip.B, y0 + h);
  const int xa = std::max(clip.L, x0), xb = std::min(clip.R, x0 + w);
  for (int y = ya; y < yb; ++y) {
    const uint8_t* m = mask + static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(stride);
    uint8_t* row = target.Row(y);
    for (int x = xa; x < xb; ++x) {
      const uint8_t c = m[x - x0];
      if (c)
        BlendPixel(row + 4 * x, color, c / 255.f * weight);
    }
  }
}

namespace {

// out = s + d * (255 - a) / 255 with exact rounding, for a premultiplied
// source pixel at full weight.
inline uint8_t Over(unsigned s, unsigned d, unsigned inv) {
  // Divides by 255 without a division: add 128, add x >> 8, then shift by 8. Example: d 200, inv
  // 127 gives 25528, then 25627 >> 8 = 100, which is 99.6 rounded. The final min keeps the sum in
  // a byte.
  unsigned x = d * inv + 128u;
  x = (x + (x >> 8)) >> 8;
  return static_cast<uint8_t>(std::min(255u, s + x));
}

inline void OverPixel(uint8_t* d, const uint8_t* s) {
  const unsigned a = s[3];
  // An opaque source replaces the pixel, and a clear one leaves it as is.
  if (a == 255u) {
    std::memcpy(d, s, 4);
  } else if (a != 0u) {
    const unsigned inv = 255u - a;
    d[0] = Over(s[0], d[0], inv);
    d[1] = Over(s[1], d[1], inv);
    d[2] = Over(s[2], d[2], inv);
    d[3] = Over(s[3], d[3], inv);
  }
}

} // namespace

void DrawBitmapPixels(APIBitmap& target, const IPixelClip& clipIn, const APIBitmap& src, double sx, double sy,
                      double sw, double sh, double dx, double dy, double dw, double dh, float weight) {
  const IPixelClip clip = ClipToTarget(target, clipIn);
  // Keep the source rectangle within the source image.
  const double sx0 = std::max(0.0, sx), sy0 = std::max(0.0, sy);
  const double sx1 = std::min<double>(src.W(), sx + sw), sy1 = std::min<double>(src.H(), sy + sh);
  // Nothing is drawn for an empty clip, zero weight, a source rectangle wholly outside the image,
  // or non-positive sizes.
  if (clip.Empty() || weight <= 0.f || !(sx1 > sx0 && sy1 > sy0) || !(dw > 0.0 && dh > 0.0) || !(sw > 0.0 && sh > 0.0))
    return;
  // Trim the destination by what was cut from the source.
  const double fx = dw / sw, fy = dh / sh;
  // fx and fy are destination pixels per source pixel. With sx -10, sw 100 and dw 200, fx is 2,
  // and the 10 source pixels cut away move dl right by 20.
  const double dl = dx + (sx0 - sx) * fx, dt = dy + (sy0 - sy) * fy;
  const double dr = dx + (sx1 - sx) * fx, db = dy + (sy1 - sy) * fy;

  // The direct copy needs unit scale and whole-pixel origins on both sides, so one integer offset
  // maps each target pixel to its source pixel.
  const bool oneToOne = fx == 1.0 && fy == 1.0 && dl == std::floor(dl) && dt == std::floor(dt) &&
                        sx0 == std::floor(sx0) && sy0 == std::floor(sy0);
  const int x0 = std::max(clip.L, static_cast<int>(std::floor(dl)));
  const int x1 = std::min(clip.R, static_cast<int>(std::ceil(dr)));
  const int y0 = std::max(clip.T, static_cast<int>(std::floor(dt)));
  const int y1 = std::min(clip.B, static_cast<int>(std::ceil(db)));
  if (x0 >= x1 || y0 >= y1)
    return;

  if (oneToOne) {
    const int offX = static_cast<int>(sx0) - static_cast<int>(dl);
    const int offY = static_cast<int>(sy0) - static_cast<int>(dt);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* s = src.Row(y + offY) + 4 * (x0 + offX);
      uint8_t* d = target.Row(y) + 4 * x0;
      if (weight >= 1.f) {
        // Layers are mostly runs of clear or opaque pixels: skip the first,
        // copy the second whole.
        int x = x0;
        while (x < x1) {
          const uint8_t a = s[3];
          // e marks the end of a run of the same alpha class; each partly transparent pixel forms
          // a run of one.
          int e = x + 1;
          if (a == 0u) {
            while (e < x1 && s[4 * (e - x) + 3] == 0u)
              ++e;
          } else if (a == 255u) {
            while (e < x1 && s[4 * (e - x) + 3] == 255u)
              ++e;
            std::memcpy(d, s, 4 * static_cast<std::size_t>(e - x));
          } else {
            OverPixel(d, s);
          }
          s += 4 * (e - x);
          d += 4 * (e - x);
          x = e;
        }
      } else {
        for (int x = x0; x < x1; ++x, s += 4, d += 4)
          BlendPixel(d, s, weight);
      }
    }
    return;
  }

  // Bilinear sampling between the centres of the source pixels, clamped to
  // the source rectangle so that neighbouring frames never bleed in. The
  // horizontal positions and weights are worked out once per column.
  struct Column {
    int o0, o1;    // byte offsets of the two source pixels
    unsigned w;    // weight of the second, 0..256
    float cov;     // coverage of the column by the destination rectangle
  };
  // Sample positions are clamped between the first and last source pixel centres; for a source one
  // pixel wide, cx1 equals cx0 and every column reads that pixel.
  const double cx0 = sx0 + 0.5, cx1 = std::max(cx0, sx1 - 0.5);
  const double cy0 = sy0 + 0.5, cy1 = std::max(cy0, sy1 - 0.5);
  const double invFx = 1.0 / fx, invFy = 1.0 / fy;
  const int lastX = static_cast<int>(std::ceil(sx1)) - 1, lastY = static_cast<int>(std::ceil(sy1)) - 1;
  std::vector<Column> cols(static_cast<std::size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    // Maps the destination pixel's centre back into the source. With fx 2, dl 0 and sx0 0, column
    // 3 gives 1.75 - 0.5 = 1.25, so it mixes 75% of source pixel 1 with 25% of pixel 2 (w 64).
    const double u = std::clamp(sx0 + (x + 0.5 - dl) * invFx, cx0, cx1) - 0.5;
    const int ux0 = static_cast<int>(std::floor(u));
    // The right neighbour is held inside the source rectangle by lastX, as the row below is by
    // lastY.
    const int ux1 = std::min(ux0 + 1, lastX);
    cols[static_cast<std::size_t>(x - x0)] =
        Column{4 * ux0, 4 * ux1, static_cast<unsigned>((u - ux0) * 256.0 + 0.5), static_cast<float>(Overlap(x, dl, dr))};
  }
  for (int y = y0; y < y1; ++y) {
    // Row coverage times weight, multiplied by the column's coverage, anti-aliases fractional
    // destination edges.
    const float covY = static_cast<float>(Overlap(y, dt, db)) * weight;
    const double v = std::clamp(sy0 + (y + 0.5 - dt) * invFy, cy0, cy1) - 0.5;
    const int vy0 = static_cast<int>(std::floor(v));
    const unsigned wy = static_cast<unsigned>((v - vy0) * 256.0 + 0.5);
    const uint8_t* r0 = src.Row(vy0);
    const uint8_t* r1 = src.Row(std::min(vy0 + 1, lastY));
    uint8_t* d = target.Row(y);
    for (int x = x0; x < x1; ++x) {
      const Column& c = cols[static_cast<std::size_t>(x - x0)];
      const float k = covY * c.cov;
      if (k <= 0.f)
        continue;
      const uint8_t* p00 = r0 + c.o0;
      const uint8_t* p01 = r0 + c.o1;
      const uint8_t* p10 = r1 + c.o0;
      const uint8_t* p11 = r1 + c.o1;
      uint8_t px[4];
      for (int ch = 0; ch < 4; ++ch) {
        // Each direction's weights sum to 256, so the result is scaled by 65536; adding 32768
        // rounds the shift by 16.
        const unsigned top = p00[ch] * (256u - c.w) + p01[ch] * c.w;
        const unsigned bot = p10[ch] * (256u - c.w) + p11[ch] * c.w;
        px[ch] = static_cast<uint8_t>((top * (256u - wy) + bot * wy + 32768u) >> 16);
      }
      // Pixels fully inside at full weight use the exact over operator; edge pixels and partial
      // weights blend by k.
      if (k >= 1.f)
        OverPixel(d + 4 * x, px);
      else
        BlendPixel(d + 4 * x, px, k);
    }
  }
}

void BlurChannel(std::vector<float>& img, int w, int h, float radius) {
  if (w <= 0 || h <= 0 || radius <= 0.f)
    return;
  // Three box passes of width 2r+1 give roughly a Gaussian of support ~3r;
  // choose r so that the whole blur spans about the radius on each side.
  const int r = std::max(1, static_cast<int>(std::lround(radius / 3.f * 2.f)));
  // One scratch line serves both rows and columns, so it is sized for the longer of the two.
  std::vector<float> tmp(static_cast<std::size_t>(std::max(w, h)));
  auto boxLine = [&](float* data, int n, int step) {
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < n; ++i)
        tmp[i] = data[static_cast<std::size_t>(i) * step];
      // Samples beyond the ends count as zero, so the image fades toward its borders.
      double sum = 0.0;
      for (int i = -r; i <= r; ++i)
        sum += (i >= 0 && i < n) ? tmp[i] : 0.f;
      const double norm = 1.0 / (2 * r + 1);
      // A sliding sum adds the sample entering at i + r + 1 and drops the one leaving at i - r, so
      // each pass is linear in n for any r.
      for (int i = 0; i < n; ++i) {
        data[static_cast<std::size_t>(i) * step] = static_cast<float>(sum * norm);
        const int add = i + r + 1, sub = i - r;
        sum += (add < n ? tmp[add] : 0.f) - (sub >= 0 ? tmp[sub] : 0.f);
      }
    }
  };
  // Rows are walked with stride 1 and columns with stride w over the same row-major buffer.
  for (int y = 0; y < h; ++y)
    boxLine(img.data() + static_cast<std::size_t>(y) * w, w, 1);
  for (int x = 0; x < w; ++x)
    boxLine(img.data() + x, h, w);
}

} // namespace kit
