/*
 * Converts between PNG bytes and premultiplied RGBA bitmaps through stb_image, and reads and
 * writes whole files through OpenFileUTF8. Decoding multiplies each colour channel by alpha with
 * rounding. Encoding divides alpha back out into a separate straight-alpha buffer, and the PNG
 * writer appends its output to the vector through AppendBytes.
 */
#include "kit/graphics/IImageCodec.h"

#include "kit/core/FileUTF8.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>


namespace kit {

bool DecodePNG(const uint8_t* data, std::size_t size, APIBitmap& out) {
  // Sizes beyond INT_MAX are refused because the decoder takes an int length.
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX))
    return false;
  int w = 0, h = 0, comp = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
  if (!pixels)
    return false;
  APIBitmap bmp(w, h, 1.f, 1.f);
  uint8_t* dst = bmp.Pixels();
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* s = pixels + 4 * i;
    const unsigned a = s[3];
    for (int c = 0; c < 3; ++c)
      dst[4 * i + c] = static_cast<uint8_t>((s[c] * a + 127) / 255);
    dst[4 * i + 3] = static_cast<uint8_t>(a);
  }
  stbi_image_free(pixels);
  out = std::move(bmp);
  return true;
}

namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

} // namespace

bool EncodePNG(const APIBitmap& bitmap, std::vector<uint8_t>& out) {
  const int w = bitmap.W(), h = bitmap.H();
  if (w <= 0 || h <= 0)
    return false;
  std::vector<uint8_t> straight(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  const uint8_t* src = bitmap.Pixels();
  for (std::size_t i = 0; i < straight.size(); i += 4) {
    const unsigned a = src[i + 3];
    for (int c = 0; c < 3; ++c)
      straight[i + c] = a ? static_cast<uint8_t>(std::min(255u, (src[i + c] * 255u + a / 2) / a)) : 0;
    straight[i + 3] = static_cast<uint8_t>(a);
  }
  out.clear();
  return stbi_write_png_to_func(AppendBytes, &out, w, h, 4, straight.data(), w * 4) != 0;
}

bool ReadFileBytes(const char* path, std::vector<uint8_t>& out) {
  if (!path)
    return false;
  std::FILE* f = OpenFileUTF8(path, "rb");
  if (!f)
    return false;
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
    data.insert(data.end(), buffer, buffer + n);
  // A read error leaves out untouched; reaching the end of the file alone counts as success, so an
  // empty file gives an empty vector.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (ok)
    out = std::move(data);
  return ok;
}

bool WriteFileBytes(const char* path, const std::vector<uint8_t>& data) {
  if (!path)
    return false;
  std::FILE* f = OpenFileUTF8(path, "wb");
  if (!f)
    return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose is called before ok is checked, and a failed close also counts as failure.
  return std::fclose(f) == 0 && ok;
}

bool WritePNGFile(const APIBitmap& bitmap, const char* path) {
  std::vector<uint8_t> png;
  return EncodePNG(bitmap, png) && WriteFileBytes(path, png);
}

} // namespace kit
