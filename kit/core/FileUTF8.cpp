/*
 * Opens files by UTF-8 paths, and on Windows converts between UTF-8 and UTF-16. Each conversion
 * calls the Win32 function twice: once to learn the length, once to fill the string. OpenFileUTF8
 * takes the wide route only for strict UTF-8 and otherwise, like every other platform, passes the
 * bytes to std::fopen.
 */
#include "kit/core/FileUTF8.h"

#include <cstring>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace kit {

#ifdef _WIN32

namespace {

// UTF-8 to UTF-16 with the given conversion flags; false when it fails.
bool Widen(const char* utf8, int length, DWORD flags, std::wstring& out) {
  out.clear();
  if (length == 0) return true;
  // The length is passed explicitly, so no terminator is converted and n counts only the text's
  // characters.
  const int n = MultiByteToWideChar(CP_UTF8, flags, utf8, length, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(CP_UTF8, flags, utf8, length, out.data(), n) == n;
}

}  // namespace

std::wstring WideFromUTF8(const char* utf8) {
  std::wstring out;
  if (utf8) Widen(utf8, static_cast<int>(std::strlen(utf8)), 0, out);
  return out;
}

std::wstring WideFromUTF8(const std::string& utf8) {
  std::wstring out;
  Widen(utf8.data(), static_cast<int>(utf8.size()), 0, out);
  return out;
}

std::string UTF8FromWide(const wchar_t* wide) {
  std::string out;
  if (!wide || !*wide) return out;
  const int length = static_cast<int>(std::wcslen(wide));
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  if (WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), n, nullptr, nullptr) != n) out.clear();
  return out;
}

#endif

std::FILE* OpenFileUTF8(const char* path, const char* mode) {
  if (!path || !path[0] || !mode || !mode[0]) return nullptr;
#ifdef _WIN32
  std::wstring widePath;
  // MB_ERR_INVALID_CHARS makes invalid UTF-8 fail here, so such bytes go to std::fopen unchanged
  // instead of being widened with U+FFFD.
  if (Widen(path, static_cast<int>(std::strlen(path)), MB_ERR_INVALID_CHARS, widePath)) {
    // Modes are ASCII, so each char widens as it stands.
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(widePath.c_str(), wideMode.c_str());
  }
#endif
  return std::fopen(path, mode);
}

}  // namespace kit
