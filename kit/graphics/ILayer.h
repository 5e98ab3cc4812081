#pragma once
// A cached drawing: an offscreen bitmap recorded over a rectangle.
//
// The graphics object records a layer between StartLayer and EndLayer, then
// draws it as often as needed. The owner marks the layer invalid when its
// content must change; the graphics object also refuses a layer recorded at
// another draw scale or screen scale (IGraphics::CheckLayer).

#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IGraphicsStructs.h"

#include <memory>

namespace kit {

class IControl;

class ILayer {
public:
  ILayer(std::unique_ptr<APIBitmap> pBitmap, const IRECT& bounds, IControl* pControl, int pixelX, int pixelY)
      : mBitmap(std::move(pBitmap)), mRECT(bounds), mControl(pControl), mPixelX(pixelX), mPixelY(pixelY) {}

  ILayer(const ILayer&) = delete;
  ILayer& operator=(const ILayer&) = delete;

  void Invalidate() { mInvalid = true; }
  bool IsInvalid() const { return mInvalid; }

  const APIBitmap* GetAPIBitmap() const { return mBitmap.get(); }
  APIBitmap* GetAPIBitmap() { return mBitmap.get(); }
  // Gives up the bitmap (for recording a new layer into it).
  std::unique_ptr<APIBitmap> TakeBitmap() { return std::move(mBitmap); }
  // The rectangle recorded, in editor units.
  const IRECT& Bounds() const { return mRECT; }
  IControl* GetControl() const { return mControl; }
  // Where the bitmap's top-left pixel lies on the frame's pixel grid.
  int PixelX() const { return mPixelX; }
  int PixelY() const { return mPixelY; }

private:
  std::unique_ptr<APIBitmap> mBitmap;
  IRECT mRECT;
  IControl* mControl = nullptr;
  int mPixelX = 0;
  int mPixelY = 0;
  bool mInvalid = false;
};

using ILayerPtr = std::unique_ptr<ILayer>;

} // namespace kit
