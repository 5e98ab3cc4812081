#pragma once
// TrueType fonts by name, with a cache of rendered glyphs.
//
// Fonts are rasterised by stb_truetype. A font size is the em size in pixels.
// Glyphs are cached per font, glyph, pixel size and a quarter-pixel horizontal
// offset, so repeated text only composites cached coverage masks.

#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IRaster.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// UTF-8 to code points and back. Invalid bytes become U+FFFD.
std::u32string UTF8ToUTF32(std::string_view text);
std::string UTF32ToUTF8(std::u32string_view text);

// Line metrics of a font at a pixel size: ascent above the baseline
// (positive), descent below it (negative), as the font's horizontal header
// gives them.
struct IFontMetrics {
  float ascent = 0.f;
  float descent = 0.f;
};

class IFontCache {
public:
  IFontCache();
  ~IFontCache();
  IFontCache(const IFontCache&) = delete;
  IFontCache& operator=(const IFontCache&) = delete;

  // Registers the font data under a name; false when the data is not a font.
  // A name already known keeps its first font.
  bool AddFont(const char* name, std::vector<uint8_t> data);
  bool HasFont(const char* name) const;

  bool GetMetrics(const char* name, float pixelSize, IFontMetrics& metrics) const;
  // Advance width of the text in pixels (kerning included); 0 without the font.
  float MeasureWidth(const char* name, float pixelSize, std::u32string_view text) const;
  // Pen position after each code point (size text.size() + 1, starting at 0).
  void GlyphPositions(const char* name, float pixelSize, std::u32string_view text, std::vector<float>& positions) const;

  // Draws the text with its baseline starting at (x, y) target pixels.
  void DrawText(APIBitmap& target, const IPixelClip& clip, const char* name, float pixelSize, double x, double y,
                std::u32string_view text, const IPremulColor& color, float weight);

  // Number of cached glyph images (for tests).
  std::size_t CachedGlyphCount() const;

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace kit
