// Draws the editor's images with the kit's renderer and writes them as PNG.
//
//   resgen <font.ttf> <out dir>           writes the fourteen images
//   resgen --check <font.ttf> <dir>       compares them with the images in dir
//
// The check allows small differences (anti-aliasing details of the renderer)
// but fails on a missing image, another size, or a visibly different picture.

#include "kit/core/IEditorDelegate.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IImageCodec.h"
#include "tools/resgen/Art.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A graphics object that is only a canvas: no window, no dialogs.
class Canvas : public kit::IGraphics {
public:
  Canvas(kit::IEditorDelegate& dlg, int w, int h) : IGraphics(dlg, w, h, 60, 1.f) {}
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  void* GetWindow() const override { return nullptr; }
  void HideMouseCursor(bool, bool) override {}
  kit::EMsgBoxResult ShowMessageBox(const char*, const char*, kit::EMsgBoxType, kit::EMsgBoxIcon) override {
    return kit::kNoResult;
  }
  void PromptForFile(std::string& fileName, std::string&, kit::EFileAction, const char*) override { fileName.clear(); }
  bool OpenURL(const char*, const char*, const char*, const char*) override { return false; }
};

// Straight-alpha difference between two premultiplied pixels, per channel.
int PixelDifference(const uint8_t* a, const uint8_t* b) {
  int worst = std::abs(a[3] - b[3]);
  for (int c = 0; c < 3; ++c)
    worst = std::max(worst, std::abs(a[c] - b[c]));
  return worst;
}

bool Compare(const kit::APIBitmap& drawn, const std::string& path) {
  std::vector<uint8_t> bytes;
  kit::APIBitmap committed;
  if (!kit::ReadFileBytes(path.c_str(), bytes) || !kit::DecodePNG(bytes.data(), bytes.size(), committed)) {
    std::fprintf(stderr, "%s: missing or not a PNG image\n", path.c_str());
    return false;
  }
  if (committed.W() != drawn.W() || committed.H() != drawn.H()) {
    std::fprintf(stderr, "%s: %d x %d, expected %d x %d\n", path.c_str(), committed.W(), committed.H(), drawn.W(),
                 drawn.H());
    return false;
  }
  long long differing = 0;
  double sum = 0.0;
  const long long pixels = static_cast<long long>(drawn.W()) * drawn.H();
  for (int y = 0; y < drawn.H(); ++y)
    for (int x = 0; x < drawn.W(); ++x) {
      const int d = PixelDifference(drawn.At(x, y), committed.At(x, y));
      sum += d;
      if (d > 24)
        ++differing;
    }
  const double mean = sum / static_cast<double>(pixels);
  if (differing * 200 > pixels || mean > 1.0) {
    std::fprintf(stderr, "%s differs from what resgen draws (%lld pixels far off, mean difference %.2f): run resgen\n",
                 path.c_str(), differing, mean);
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 3 && !check) {
    std::fprintf(stderr, "usage: resgen [--check] <font.ttf> <dir>\n");
    return 2;
  }
  const char* fontPath = argv[check ? 2 : 1];
  const std::string dir = argv[check ? 3 : 2];

  std::vector<uint8_t> font;
  if (!kit::ReadFileBytes(fontPath, font)) {
    std::fprintf(stderr, "cannot read %s\n", fontPath);
    return 1;
  }

  kit::IEditorDelegate delegate(0);
  bool ok = true;
  for (const resgen::ImageSpec& image : resgen::EditorImages()) {
    Canvas canvas(delegate, image.width, image.height);
    if (!canvas.LoadFont("Roboto-Regular", font.data(), static_cast<int>(font.size()))) {
      std::fprintf(stderr, "%s is no usable font\n", fontPath);
      return 1;
    }
    image.draw(canvas);
    const std::string path = dir + "/" + image.fileName;
    if (check) {
      ok = Compare(canvas.GetFrame(), path) && ok;
    } else if (!kit::WritePNGFile(canvas.GetFrame(), path.c_str())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
