#pragma once
// The software rasterizer: anti-aliased polygon filling and compositing into
// premultiplied RGBA pixels. Everything here works in target pixels; the
// graphics object maps editor units to pixels before it calls in.
//
// Polygons are filled with the non-zero winding rule. Each pixel row is
// sampled on 16 sub-scanlines, and along every sub-scanline the covered spans
// are accumulated with their exact fractional ends, so a pixel's coverage is
// its covered area to within 1/32.

#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IGraphicsStructs.h"

#include <vector>

namespace kit {

// A clip rectangle in target pixels: columns L..R-1, rows T..B-1.
struct IPixelClip {
  int L = 0, T = 0, R = 0, B = 0;
  bool Empty() const { return R <= L || B <= T; }
};

// Clip to a whole bitmap.
IPixelClip FullClip(const APIBitmap& target);

// A premultiplied source colour, channels 0..255.
struct IPremulColor {
  float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
  static IPremulColor From(const IColor& c);
};

class IRasterizer {
public:
  static constexpr int kSubScanlines = 16;

  void Reset();
  // Starts a new closed contour; the previous one is closed.
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  // Closes the current contour (back to its first point).
  void Close();
  // Adds a closed contour of n points (x, y pairs).
  void AddContour(const double* xy, int n);
  bool HasEdges() const { return !mEdges.empty(); }

  // Fills the contours added so far with the non-zero rule.
  void Fill(APIBitmap& target, const IPixelClip& clip, const IPremulColor& color, float weight);

private:
  struct Edge {
    double x0, y0, x1, y1; // y0 < y1
    double dxdy;
    int dir;               // +1 when the contour runs downwards here, -1 upwards
  };
  // An edge crossing the current sub-scanline at x.
  struct ActiveEdge {
    double x;
    int edge;
    int dir;
  };

  void AddEdge(double x0, double y0, double x1, double y1);

  std::vector<Edge> mEdges;
  double mStartX = 0.0, mStartY = 0.0, mLastX = 0.0, mLastY = 0.0;
  bool mOpen = false;

  // Scratch buffers, kept between fills.
  std::vector<float> mCover;
  std::vector<float> mDelta;
  std::vector<ActiveEdge> mActive; // ordered by x
};

// Composites one pixel: out = src * k + dst * (1 - srcAlpha * k).
void BlendPixel(uint8_t* dst, const IPremulColor& src, float k);
void BlendPixel(uint8_t* dst, const uint8_t* srcPremul, float k);

// Fills an axis-aligned rectangle given in pixels with exact area coverage.
void FillRectPixels(APIBitmap& target, const IPixelClip& clip, double l, double t, double r, double b,
                    const IPremulColor& color, float weight);

// Composites an 8-bit coverage mask (w x h, stride bytes per row) whose top-left
// pixel lands on (x0, y0) of the target.
void CompositeMask(APIBitmap& target, const IPixelClip& clip, int x0, int y0, const uint8_t* mask, int w, int h,
                   int stride, const IPremulColor& color, float weight);

// Draws the source pixel rectangle (sx, sy, sw, sh) into the target pixel
// rectangle (dx, dy, dw, dh). Equal sizes at whole-pixel positions copy pixels
// one to one; otherwise the source is sampled bilinearly, never outside the
// source rectangle, and fractional destination edges are anti-aliased.
void DrawBitmapPixels(APIBitmap& target, const IPixelClip& clip, const APIBitmap& src, double sx, double sy, double sw,
                      double sh, double dx, double dy, double dw, double dh, float weight);

// Blurs a single-channel float image (w x h) in place: three box passes in
// each direction, approximating a Gaussian whose support is about the radius.
void BlurChannel(std::vector<float>& img, int w, int h, float radius);

} // namespace kit
