#pragma once
// Files named by UTF-8 paths, the form in which the kit carries every path
// (file dialogs return UTF-8, and so do the editor's texts).
//
// On Windows the runtime's 8-bit file functions read a path in the system
// code page, so a name with characters outside it could not be opened: a path
// that is valid UTF-8 goes through the wide-character calls instead. A byte
// string that is not valid UTF-8 is opened unchanged (text of the system code
// page, as older callers may still pass). Elsewhere paths are bytes already.
//
// Threading: any thread; no shared state.

#include <cstdio>
#include <string>

namespace kit {

// std::fopen for a UTF-8 path; nullptr for a null or empty path or mode, or
// when the file cannot be opened.
std::FILE* OpenFileUTF8(const char* path, const char* mode);

#ifdef _WIN32
// UTF-8 text to UTF-16 (invalid sequences become U+FFFD); empty for null.
std::wstring WideFromUTF8(const char* utf8);
std::wstring WideFromUTF8(const std::string& utf8);
// UTF-16 text to UTF-8; empty for null.
std::string UTF8FromWide(const wchar_t* wide);
#endif

}  // namespace kit
