#include "editor/FileVersion.h"

#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TFileVersionSource& VersionSource() {
  static TFileVersionSource source;
  return source;
}

#ifdef _WIN32
// The module that holds this function is the deliverable, wherever it was
// loaded from (Tarvo.vst3 lies inside its bundle folder).
std::optional<TFileVersion> ModuleFileVersion() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ModuleFileVersion), &module))
    return std::nullopt;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16) /* RT_VERSION */);
  if (!found)
    return std::nullopt;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = size ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes)
    return std::nullopt;
  // The query wants a copy of the block it may write into.
  const auto* begin = static_cast<const unsigned char*>(bytes);
  std::vector<unsigned char> block(begin, begin + size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info ||
      len < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  TFileVersion v;
  v.a = HIWORD(info->dwFileVersionMS);
  v.b = LOWORD(info->dwFileVersionMS);
  v.c = HIWORD(info->dwFileVersionLS);
  v.d = LOWORD(info->dwFileVersionLS);
  return v;
}
#endif

} // namespace

void SetFileVersionSource(TFileVersionSource source) { VersionSource() = std::move(source); }

std::optional<TFileVersion> ReadOwnFileVersion() {
  if (VersionSource())
    return VersionSource()();
#ifdef _WIN32
  return ModuleFileVersion();
#else
  return std::nullopt;
#endif
}
