#pragma once
// Standard base64 (A-Z, a-z, 0-9, '+', '/', '=' padding).

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// Encodes size bytes, with '=' padding to a multiple of four characters.
std::string Base64Encode(const void* data, int size);

// Decodes text into out, most significant bits first: every alphabet
// character adds six bits and every complete eight bits give the next byte.
// Decoding stops at the first character outside the alphabet ('=', a NUL,
// anything else) or once maxBytes bytes are produced; bytes not produced are
// left untouched. Returns the number of bytes produced.
int Base64Decode(std::string_view text, uint8_t* out, int maxBytes);

}  // namespace kit
