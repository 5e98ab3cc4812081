#pragma once
// PNG decoding and encoding, and whole-file reading and writing.
//
// Decoded images are premultiplied RGBA; encoding turns the pixels back to
// straight alpha.

#include "kit/graphics/IBitmap.h"

#include <cstdint>
#include <vector>

namespace kit {

// Decodes PNG bytes; false (and out untouched) when they are no PNG image.
bool DecodePNG(const uint8_t* data, std::size_t size, APIBitmap& out);
// Encodes the pixels as a PNG image.
bool EncodePNG(const APIBitmap& bitmap, std::vector<uint8_t>& out);

// Whole files by path (UTF-8 on every platform).
bool ReadFileBytes(const char* path, std::vector<uint8_t>& out);
bool WriteFileBytes(const char* path, const std::vector<uint8_t>& data);
bool WritePNGFile(const APIBitmap& bitmap, const char* path);

} // namespace kit
