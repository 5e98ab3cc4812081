/*
 * Implements the buffer's growth, raw appends and bounds-checked reads; the header's Put and Get
 * build on PutBytes and GetBytes, and a string is an int32 length read by Get followed by that
 * many bytes.
 */
#include "kit/core/IByteChunk.h"

#include <algorithm>
#include <limits>

namespace kit {

int IByteChunk::Resize(int newSize) {
  if (newSize < 0) newSize = 0;
  const size_t wanted = static_cast<size_t>(newSize);
  if (wanted > mData.capacity()) {
    // Grow in whole steps, and at least by half of what is held, so that
    // many small appends stay cheap however large the buffer gets.
    const size_t grown = std::max(wanted, mData.capacity() + mData.capacity() / 2);
    // Example: capacity 4096, wanted 4100: grown is 6144, rounded up to 2 steps, so 8192 bytes are
    // reserved.
    const size_t steps = (grown + kGrowStep - 1) / kGrowStep;
    mData.reserve(steps * kGrowStep);
  }
  mData.resize(wanted, 0);
  return Size();
}

int IByteChunk::PutBytes(const void* src, int nBytes) {
  if (nBytes <= 0 || src == nullptr) return Size();
  const int start = Size();
  // An append that would pass INT_MAX adds nothing and returns the old size.
  if (nBytes > std::numeric_limits<int>::max() - start) return start;
  Resize(start + nBytes);
  std::memcpy(mData.data() + start, src, static_cast<size_t>(nBytes));
  return Size();
}

int IByteChunk::PutStr(const std::string& s) {
  Put(static_cast<int32_t>(s.size()));
  return PutBytes(s.data(), static_cast<int>(s.size()));
}

int IByteChunk::GetBytes(void* dst, int nBytes, int startPos) const {
  if (startPos < 0 || nBytes < 0) return -1;
  // A subtraction cannot overflow here; a startPos past the end makes the right side negative, so
  // even nBytes 0 fails.
  if (nBytes > Size() - startPos) return -1;
  if (nBytes > 0) std::memcpy(dst, mData.data() + startPos, static_cast<size_t>(nBytes));
  return startPos + nBytes;
}

int IByteChunk::GetStr(std::string& s, int startPos) const {
  int32_t len = 0;
  int pos = Get(&len, startPos);
  // A negative or oversized stored length fails the read and leaves s untouched.
  if (pos < 0 || len < 0 || len > Size() - pos) return -1;
  s.assign(reinterpret_cast<const char*>(mData.data()) + pos, static_cast<size_t>(len));
  return pos + len;
}

}  // namespace kit
