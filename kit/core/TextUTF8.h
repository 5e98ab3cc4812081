#pragma once
// Cutting UTF-8 text to a byte limit, as host buffers and file fields need
// it, without leaving part of a character at the end.

#include <cstddef>

namespace kit {

// The length in bytes of the longest head of text (length bytes) that has at
// most maxBytes bytes and does not end inside a character: a character that
// would be cut is dropped whole. Text that already fits keeps its length.
// Bytes that are no UTF-8 (a stray continuation byte, Latin-1 text) count as
// characters of one byte.
std::size_t UTF8CutLength(const char* text, std::size_t length, std::size_t maxBytes);

// Copies src (nullptr counts as empty) into dst, a buffer of size bytes:
// at most size - 1 bytes, cut as above, then a terminator. Bytes after the
// terminator are left as they were. Returns the number of text bytes copied.
std::size_t CopyUTF8(char* dst, std::size_t size, const char* src);

} // namespace kit
