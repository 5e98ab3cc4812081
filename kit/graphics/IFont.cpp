/*
 * Converts between UTF-8 and UTF-32 and keeps a cache of stb_truetype fonts added by name from
 * their file bytes. Metrics, pen positions and widths are computed from a face on demand. DrawText
 * rasterises each glyph through a cache keyed by face, glyph, size and quarter-pixel offset, then
 * composites the mask onto a bitmap. Layout in GlyphPositions and DrawText uses the same order:
 * kerning with the previous glyph, then the advance. The glyph cache is emptied whole once it
 * reaches its limit.
 */
#include "kit/graphics/IFont.h"

#include <stb_truetype.h>

#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace kit {

// ---------------------------------------------------------------------------
// UTF-8

std::u32string UTF8ToUTF32(std::string_view text) {
  std::u32string out;
  // Reserves one code point per byte, the most a decode can produce.
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    // Starts as U+FFFD, the replacement character written for malformed input.
    char32_t cp = 0xFFFD;
    int len = 1;
    // The lead byte gives the length (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4), and its
    // payload bits start the code point.
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      // A stray continuation byte or a lead of 0xF8 and up becomes one U+FFFD, and only that byte
      // is skipped.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut short by the end of the text fails here instead of reading past n.
    bool ok = i + len <= n;
    // Each continuation adds 6 bits: for E2 82 AC, 0x2 becomes 0x82 and then 0x20AC.
    for (int k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Values above U+10FFFF and surrogates are replaced too; on failure only the lead byte is
    // consumed, so the following bytes are decoded again.
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string UTF32ToUTF8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    // Code points above U+10FFFF and surrogates are written as U+FFFD, so the output stays
    // decodable by UTF8ToUTF32.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Fonts and glyph cache

namespace {

// The horizontal pen position is rounded to quarter pixels for rendering.
constexpr int kSubpixelSteps = 4;
// Reaching this count clears the whole cache, not only the oldest entries.
constexpr std::size_t kMaxCachedGlyphs = 4096;

struct Face {
  // stb_truetype's info points into these bytes, so they must live as long as the Face.
  std::vector<uint8_t> data;
  stbtt_fontinfo info{};
  // In unscaled font units; multiplied by the scale for a pixel size.
  int ascent = 0, descent = 0, lineGap = 0;
};

struct GlyphKey {
  int face;
  int glyph;
  int sizeKey; // pixel size in 1/64 pixel
  int subX;    // quarter-pixel horizontal offset
  bool operator==(const GlyphKey& o) const {
    return face == o.face && glyph == o.glyph && sizeKey == o.sizeKey && subX == o.subX;
  }
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    // Mixes the four fields by repeated multiply and xor.
    std::size_t h = static_cast<std::size_t>(k.face);
    h = h * 1000003u ^ static_cast<std::size_t>(k.glyph);
    h = h * 1000003u ^ static_cast<std::size_t>(k.sizeKey);
    h = h * 1000003u ^ static_cast<std::size_t>(k.subX);
    return h;
  }
};

struct Glyph {
  int x0 = 0, y0 = 0; // offset of the mask's top-left pixel from the pen
  int w = 0, h = 0;
  std::vector<uint8_t> mask;
};

} // namespace

struct IFontCache::Impl {
  std::vector<std::unique_ptr<Face>> faces;
  // Maps a name to its index in faces, which is also the face part of glyph keys.
  std::map<std::string, int> names;
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;

  const Face* Find(const char* name, int* index = nullptr) const {
    if (!name)
      return nullptr;
    auto it = names.find(name);
    if (it == names.end())
      return nullptr;
    if (index)
      *index = it->second;
    return faces[static_cast<std::size_t>(it->second)].get();
  }

  static float Scale(const Face& f, float pixelSize) {
    return stbtt_ScaleForMappingEmToPixels(&f.info, pixelSize);
  }

  const Glyph& GetGlyph(int faceIndex, const Face& f, int glyph, float pixelSize, int subX) {
    // Size is keyed in 1/64 pixel: 13.5 px becomes 864, so sizes that round to the same key share
    // entries.
    const GlyphKey key{faceIndex, glyph, static_cast<int>(std::lround(pixelSize * 64.f)), subX};
    auto it = glyphs.find(key);
    if (it != glyphs.end())
      return it->second;
    // Clearing invalidates references returned earlier, so a caller must use a glyph before its
    // next GetGlyph.
    if (glyphs.size() >= kMaxCachedGlyphs)
      glyphs.clear();
    Glyph g;
    const float scale = Scale(f, pixelSize);
    // subX 0..3 becomes a shift of 0, 0.25, 0.5 or 0.75 pixel.
    const float shiftX = static_cast<float>(subX) / kSubpixelSteps;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&f.info, glyph, scale, scale, shiftX, 0.f, &x0, &y0, &x1, &y1);
    g.x0 = x0;
    g.y0 = y0;
    g.w = std::max(0, x1 - x0);
    g.h = std::max(0, y1 - y0);
    // Empty glyphs are cached with zero size and no mask, so they are never rasterised again.
    if (g.w > 0 && g.h > 0 && !stbtt_IsGlyphEmpty(&f.info, glyph)) {
      g.mask.assign(static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h), 0);
      // The stride equals the width, so mask rows are tightly packed.
      stbtt_MakeGlyphBitmapSubpixel(&f.info, g.mask.data(), g.w, g.h, g.w, scale, scale, shiftX, 0.f, glyph);
    } else {
      g.w = g.h = 0;
    }
    return glyphs.emplace(key, std::move(g)).first->second;
  }
};

IFontCache::IFontCache() : mImpl(std::make_unique<Impl>()) {}
IFontCache::~IFontCache() = default;

bool IFontCache::AddFont(const char* name, std::vector<uint8_t> data) {
  if (!name || data.empty())
    return false;
  // A name already present keeps its first font; the new bytes are dropped and true is still
  // returned.
  if (mImpl->names.count(name))
    return true;
  auto face = std::make_unique<Face>();
  face->data = std::move(data);
  // Only the first font of a collection is used.
  const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || static_cast<std::size_t>(offset) >= face->data.size())
    return false;
  if (!stbtt_InitFont(&face->info, face->data.data(), offset))
    return false;
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  mImpl->faces.push_back(std::move(face));
  // The name maps to the position just appended.
  mImpl->names[name] = static_cast<int>(mImpl->faces.size() - 1);
  return true;
}

bool IFontCache::HasFont(const char* name) const { return mImpl->Find(name) != nullptr; }

bool IFontCache::GetMetrics(const char* name, float pixelSize, IFontMetrics& metrics) const {
  const Face* f = mImpl->Find(name);
  if (!f)
    return false;
  const float scale = Impl::Scale(*f, pixelSize);
  // stb_truetype's descent is negative, so it stays negative after scaling.
  metrics.ascent = f->ascent * scale;
  metrics.descent = f->descent * scale;
  return true;
}

void IFontCache::GlyphPositions(const char* name, float pixelSize, std::u32string_view text,
                                std::vector<float>& positions) const {
  // Holds one more entry than the text: positions[i] is the pen before character i and the last
  // entry is the total width; every entry stays zero for an unknown font.
  positions.assign(text.size() + 1, 0.f);
  const Face* f = mImpl->Find(name);
  if (!f)
    return;
  const float scale = Impl::Scale(*f, pixelSize);
  float pen = 0.f;
  int prev = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int glyph = stbtt_FindGlyphIndex(&f->info, static_cast<int>(text[i]));
    // Kerning with the previous glyph is added before the advance, as in DrawText.
    if (i > 0)
      pen += scale * stbtt_GetGlyphKernAdvance(&f->info, prev, glyph);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f->info, glyph, &advance, &lsb);
    pen += scale * advance;
    positions[i + 1] = pen;
    prev = glyph;
  }
}

float IFontCache::MeasureWidth(const char* name, float pixelSize, std::u32string_view text) const {
  std::vector<float> positions;
  GlyphPositions(name, pixelSize, text, positions);
  // back() always has an entry, because GlyphPositions sizes the vector to text length plus one.
  return positions.back();
}

void IFontCache::DrawText(APIBitmap& target, const IPixelClip& clip, const char* name, float pixelSize, double x,
                          double y, std::u32string_view text, const IPremulColor& color, float weight) {
  int faceIndex = 0;
  const Face* f = mImpl->Find(name, &faceIndex);
  if (!f || pixelSize <= 0.f || text.empty())
    return;
  const float scale = Impl::Scale(*f, pixelSize);
  // The baseline is rounded to whole pixels; only x gets subpixel placement.
  const int baseline = static_cast<int>(std::floor(y + 0.5));
  double pen = x;
  int prev = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int glyph = stbtt_FindGlyphIndex(&f->info, static_cast<int>(text[i]));
    if (i > 0)
      pen += scale * stbtt_GetGlyphKernAdvance(&f->info, prev, glyph);
    const double whole = std::floor(pen);
    // With pen 10.9, the fraction 0.9 times 4 plus 0.5 floors to 4, which rolls over to subX 0 at
    // pixel 11.
    int subX = static_cast<int>(std::floor((pen - whole) * kSubpixelSteps + 0.5));
    int penX = static_cast<int>(whole);
    if (subX >= kSubpixelSteps) {
      subX = 0;
      ++penX;
    }
    // The reference is used right away, before the next GetGlyph can clear the cache.
    const Glyph& g = mImpl->GetGlyph(faceIndex, *f, glyph, pixelSize, subX);
    if (g.w > 0)
      CompositeMask(target, clip, penX + g.x0, baseline + g.y0, g.mask.data(), g.w, g.h, g.w, color, weight);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f->info, glyph, &advance, &lsb);
    pen += scale * advance;
    prev = glyph;
  }
}

std::size_t IFontCache::CachedGlyphCount() const { return mImpl->glyphs.size(); }

} // namespace kit
