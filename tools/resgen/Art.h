#pragma once
// The pictures of the editor's images. Each function draws one image into a
// graphics object of the image's size (at draw scale 1) whose frame starts
// fully transparent; the font "Roboto-Regular" must be loaded.

#include "kit/graphics/IGraphics.h"

#include <functional>
#include <string>
#include <vector>

namespace resgen {

struct ImageSpec {
  std::string fileName;
  int width;
  int height;
  std::function<void(kit::IGraphics&)> draw;
};

// The fourteen images: name, size in pixels and how to draw them.
std::vector<ImageSpec> EditorImages();

} // namespace resgen
