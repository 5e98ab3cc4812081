#pragma once
// A growable byte buffer for state chunks.
//
// Writing appends at the end, little-endian. Reading names a start position
// and yields the position after the item, or -1 when the item does not fit
// (the target is then left unchanged). Every reader stops at a negative
// position, so a chain of reads can be checked once at its end.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace kit {

class IByteChunk {
public:
  static constexpr int kGrowStep = 4096;

  IByteChunk() = default;

  int Size() const { return static_cast<int>(mData.size()); }
  const uint8_t* GetData() const { return mData.data(); }
  uint8_t* GetData() { return mData.data(); }

  void Clear() { mData.clear(); }
  // Sets the size; new bytes are zero. Returns the new size.
  int Resize(int newSize);

  // Appends raw bytes; returns the new size.
  int PutBytes(const void* src, int nBytes);
  // Appends another buffer's content; returns the new size.
  int PutChunk(const IByteChunk& other) { return PutBytes(other.GetData(), other.Size()); }

  // Appends an arithmetic value in little-endian byte order.
  template <typename T>
  int Put(const T& value) {
    static_assert(std::is_arithmetic_v<T>, "Put takes arithmetic values");
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    ToLittleEndian(bytes, sizeof(T));
    return PutBytes(bytes, sizeof(T));
  }

  // Appends a string as int32 length followed by its bytes (no terminator).
  int PutStr(const std::string& s);

  // Copies nBytes from startPos into dst. Returns startPos + nBytes, or -1
  // when startPos is negative or the bytes do not lie inside the buffer.
  int GetBytes(void* dst, int nBytes, int startPos) const;

  template <typename T>
  int Get(T* value, int startPos) const {
    static_assert(std::is_arithmetic_v<T>, "Get takes arithmetic values");
    uint8_t bytes[sizeof(T)];
    const int pos = GetBytes(bytes, sizeof(T), startPos);
    if (pos < 0) return -1;
    ToLittleEndian(bytes, sizeof(T));
    std::memcpy(value, bytes, sizeof(T));
    return pos;
  }

  // Reads a string written by PutStr.
  int GetStr(std::string& s, int startPos) const;

  bool operator==(const IByteChunk& other) const { return mData == other.mData; }

private:
  static void ToLittleEndian(uint8_t* bytes, size_t n) {
    if constexpr (std::endian::native == std::endian::big) {
      for (size_t i = 0; i < n / 2; ++i) std::swap(bytes[i], bytes[n - 1 - i]);
    } else {
      (void)bytes;
      (void)n;
    }
  }

  std::vector<uint8_t> mData;
};

}  // namespace kit
