/*
 * Encodes bytes as Base64 with '=' padding and decodes such text into a bounded buffer. Decoding
 * reads six bits per character and writes a byte whenever eight are gathered.
 */
#include "kit/core/Base64.h"

namespace kit {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of an alphabet character, or -1.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(const void* data, int size) {
  std::string out;
  if (data == nullptr || size <= 0) return out;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const size_t n = static_cast<size_t>(size);
  out.reserve((n + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte gives two characters and "==", and two leftover bytes give three characters
  // and "=". For example, "M" becomes "TQ==".
  if (const size_t rest = n - i; rest > 0) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

int Base64Decode(std::string_view text, uint8_t* out, int maxBytes) {
  if (out == nullptr || maxBytes <= 0) return 0;
  int produced = 0;
  uint32_t bits = 0;
  int bitCount = 0;
  for (char c : text) {
    const int sextet = SextetOf(c);
    // Decoding stops at the first character outside the alphabet, '=' included. Bits short of a
    // whole byte are dropped.
    if (sextet < 0) break;
    // Fewer than eight bits remain after each byte is written, so 24 bits always hold every bit
    // still waiting.
    bits = ((bits << 6) | static_cast<uint32_t>(sextet)) & 0xFFFFFF;
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      // Writes the eight bits above the bitCount bits still waiting.
      out[produced++] = static_cast<uint8_t>(bits >> bitCount);
      if (produced == maxBytes) break;
    }
  }
  return produced;
}

}  // namespace kit
