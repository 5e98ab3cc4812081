#include "kit/core/TextUTF8.h"

#include <cstring>

namespace kit {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The number of bytes a character with this first byte takes.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

} // namespace

std::size_t UTF8CutLength(const char* text, std::size_t length, std::size_t maxBytes) {
  if (!text || length <= maxBytes)
    return text ? length : 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  // Back from the first byte past the limit to the start of its character;
  // a character has at most three continuation bytes.
  std::size_t start = maxBytes;
  while (start > 0 && maxBytes - start < 3 && IsContinuation(bytes[start]))
    --start;
  if (start == maxBytes)
    return maxBytes; // the first byte past the limit starts a character
  return start + SequenceLength(bytes[start]) > maxBytes ? start : maxBytes;
}

std::size_t CopyUTF8(char* dst, std::size_t size, const char* src) {
  if (!dst || size == 0)
    return 0;
  const std::size_t limit = size - 1;
  const std::size_t length = src ? strnlen(src, limit + 1) : 0;
  const std::size_t n = UTF8CutLength(src, length, limit);
  if (n > 0)
    std::memcpy(dst, src, n);
  dst[n] = '\0';
  return n;
}

} // namespace kit
