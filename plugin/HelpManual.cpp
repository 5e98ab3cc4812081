#include "plugin/HelpManual.h"

// The help page exists in the Windows deliverables only.
#ifdef _WIN32

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <iterator>

#include "plugin/HelpManualShell.h"
#include "resources/HelpPage.h"

namespace {

constexpr char kProductName[] = "Lumo Zaverarev";
constexpr wchar_t kHelpSubFolder[] = L"Orvane\\Lumo Zaverarev\\1.0\\";
constexpr wchar_t kHelpFileName[] = L"help.html";
constexpr wchar_t kOpenFailed[] = L"Failed to open help manual!";

const THelpManualShell* gInstalledShell = nullptr;  // null: the real shell

// Appends src to the path in dst; refuses (and leaves dst alone) when the
// result would not fit into MAX_PATH characters with its terminator.
bool Append(wchar_t (&dst)[MAX_PATH], const wchar_t* src) {
  const size_t have = std::wcslen(dst);
  const size_t add = std::wcslen(src);
  if (have + add >= MAX_PATH) return false;
  std::wmemcpy(dst + have, src, add + 1);
  return true;
}

// A copy of the page is current when it exists, can be read and has the
// page's exact length. Its content is not compared, so a user's edit that
// keeps the size survives.
bool PageIsCurrent(const wchar_t* file) {
  if (GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) return false;
  FILE* f = _wfopen(file, L"rb");
  if (!f) return false;
  bool same = false;
  if (_fseeki64(f, 0, SEEK_END) == 0) same = _ftelli64(f) == static_cast<long long>(kHelpPage.size());
  std::fclose(f);
  return same;
}

void WritePage(const wchar_t* file) {
  FILE* f = _wfopen(file, L"wb");
  if (!f) return;
  std::fwrite(kHelpPage.data(), 1, kHelpPage.size(), f);
  std::fclose(f);
}

void ShowFailure(HWND owner, const THelpManualShell& shell) {
  wchar_t caption[64] = {};
  MultiByteToWideChar(CP_UTF8, 0, kProductName, -1, caption, static_cast<int>(std::size(caption)) - 1);
  shell.messageBox(owner, kOpenFailed, caption, MB_OK | MB_ICONERROR);
}

}  // namespace

const THelpManualShell& DefaultHelpManualShell() {
  static const THelpManualShell shell{&ShellExecuteW, &MessageBoxW};
  return shell;
}

bool HelpManualPaths(wchar_t (&folder)[MAX_PATH], wchar_t (&file)[MAX_PATH]) {
  folder[0] = L'\0';
  file[0] = L'\0';
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    folder[0] = L'\0';
    return false;
  }
  const size_t len = std::wcslen(folder);
  if (len == 0) return false;
  const bool ok = (folder[len - 1] == L'\\' || Append(folder, L"\\")) && Append(folder, kHelpSubFolder);
  if (!ok) return false;
  std::wmemcpy(file, folder, std::wcslen(folder) + 1);
  return Append(file, kHelpFileName);
}

void OpenHelpManualWith(HWND owner, const THelpManualShell& shell) {
  wchar_t folder[MAX_PATH];
  wchar_t file[MAX_PATH];
  if (!HelpManualPaths(folder, file)) {
    // Without a place for the page there is nothing to open.
    ShowFailure(owner, shell);
    return;
  }

  const DWORD attributes = GetFileAttributesW(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // Creates every missing parent too; a failure shows up when opening.
    SHCreateDirectoryExW(owner, folder, nullptr);
  }

  if (!PageIsCurrent(file)) WritePage(file);

  const HINSTANCE result = shell.shellExecute(nullptr, L"open", file, nullptr, nullptr, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(result) <= 32) ShowFailure(owner, shell);
}

void SetHelpManualShell(const THelpManualShell* shell) { gInstalledShell = shell; }

void OpenHelpManual(void* ownerWindow) {
  OpenHelpManualWith(static_cast<HWND>(ownerWindow), gInstalledShell ? *gInstalledShell : DefaultHelpManualShell());
}

#endif  // _WIN32
