#pragma once
// Pixel storage and the bitmap record.
//
// APIBitmap holds premultiplied RGBA pixels (bytes R, G, B, A per pixel, rows
// top to bottom) together with the screen scale and draw scale it was made
// for. IBitmap is the record that controls copy around: a non-owning handle
// to the pixels (the graphics object's image cache owns them), the size of the
// whole image in editor units, the number of frames and their layout, and the
// resource name.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class APIBitmap {
public:
  APIBitmap() = default;
  APIBitmap(int width, int height, float scale, float drawScale)
      : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0), mScale(scale), mDrawScale(drawScale),
        mPixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4u, 0) {}

  int W() const { return mWidth; }
  int H() const { return mHeight; }
  // Screen scale and draw scale the pixels were made for.
  float GetScale() const { return mScale; }
  float GetDrawScale() const { return mDrawScale; }

  uint8_t* Pixels() { return mPixels.data(); }
  const uint8_t* Pixels() const { return mPixels.data(); }
  uint8_t* Row(int y) { return mPixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) * 4u; }
  const uint8_t* Row(int y) const {
    return mPixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) * 4u;
  }
  // The pixel at (x, y) as {R, G, B, A}, premultiplied.
  const uint8_t* At(int x, int y) const { return Row(y) + static_cast<std::size_t>(x) * 4u; }

  void Clear() { std::fill(mPixels.begin(), mPixels.end(), uint8_t(0)); }

private:
  int mWidth = 0;
  int mHeight = 0;
  float mScale = 1.f;
  float mDrawScale = 1.f;
  std::vector<uint8_t> mPixels;
};

class IBitmap {
public:
  IBitmap() = default;
  // w and h: size of the whole image in editor units (at 1x: its pixels).
  IBitmap(const APIBitmap* pAPIBitmap, int w, int h, int nFrames, bool framesAreHorizontal, const char* name)
      : mAPIBitmap(pAPIBitmap), mW(w), mH(h), mN(nFrames > 0 ? nFrames : 1), mFramesAreHorizontal(framesAreHorizontal),
        mResourceName(name ? name : "") {}

  // Size of the whole image.
  int W() const { return mW; }
  int H() const { return mH; }
  // Size of one frame.
  int FW() const { return mFramesAreHorizontal ? mW / mN : mW; }
  int FH() const { return mFramesAreHorizontal ? mH : mH / mN; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const std::string& GetResourceName() const { return mResourceName; }
  const APIBitmap* GetAPIBitmap() const { return mAPIBitmap; }
  bool IsValid() const { return mAPIBitmap != nullptr && mW > 0 && mH > 0; }

  // Pixels per editor unit of the image.
  float GetScale() const { return mAPIBitmap && mW > 0 ? static_cast<float>(mAPIBitmap->W()) / mW : 1.f; }

private:
  const APIBitmap* mAPIBitmap = nullptr;
  int mW = 0;
  int mH = 0;
  int mN = 1;
  bool mFramesAreHorizontal = false;
  std::string mResourceName;
};

} // namespace kit
