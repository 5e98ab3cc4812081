/*
 * Fills the records' fixed-size text fields from UTF-8 and reads UTF-16 fields back. The 8-bit
 * copy relies on CopyUTF8 and zero-fills the rest; the UTF-16 pair converts code points by hand,
 * with DecodeUtf8 feeding the copy one code point at a time.
 */
#include "kit/vst3/Vst3Interfaces.h"

#include <cstring>

#include "kit/core/TextUTF8.h"

namespace kit::vst3 {

void CopyField(char8* dst, size_t size, const char* src) {
  if (size == 0) return;
  const size_t n = CopyUTF8(dst, size, src);
  // Zeroes every byte after the n that CopyUTF8 reports.
  std::memset(dst + n, 0, size - n);
}

namespace {

// Decodes one UTF-8 sequence at s; returns the code point (U+FFFD for a bad
// sequence) and advances s past what it consumed.
char32_t DecodeUtf8(const unsigned char*& s) {
  const unsigned char c = *s++;
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // A missing continuation byte, including the terminator, yields U+FFFD without being consumed,
    // so the caller's loop sees the terminator next.
    if ((*s & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (*s++ & 0x3F);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

}  // namespace

void CopyField(char16* dst, size_t size, const char* src) {
  if (size == 0) return;
  size_t i = 0;
  if (src) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    while (*s != 0) {
      const char32_t cp = DecodeUtf8(s);
      if (cp < 0x10000) {
        // One unit stays free for the terminator; the first character that does not fit ends the
        // copy, so later shorter ones are dropped too.
        if (i + 1 >= size) break;
        dst[i++] = static_cast<char16>(cp);
      } else {
        if (i + 2 >= size) break;
        // Example: U+1F600 gives v = 0xF600, then 0xD83D and 0xDE00.
        const char32_t v = cp - 0x10000;
        dst[i++] = static_cast<char16>(0xD800 + (v >> 10));
        dst[i++] = static_cast<char16>(0xDC00 + (v & 0x3FF));
      }
    }
  }
  for (; i < size; ++i) dst[i] = 0;
}

std::string FieldToUtf8(const char16* src, size_t size) {
  std::string out;
  for (size_t i = 0; i < size && src[i] != 0; ++i) {
    char32_t cp = src[i];
    // Joined only when a low surrogate follows within size; a lone surrogate falls through and is
    // written as three bytes.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < size && src[i + 1] >= 0xDC00 && src[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace kit::vst3
