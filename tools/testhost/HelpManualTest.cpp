// Checks the help-page writer under Wine, with the shell's open call and the
// message box replaced by doubles that only record what they were asked; and
// that the plug-in's help hook reaches the writer.
//
//   help_manual_test

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin/HelpManualShell.h"
#include "plugin/Tarvo.h"
#include "resources/HelpPage.h"
#include "tools/testhost/Checks.h"

using testhost::Checks;

namespace {

// The verb and file are kept as strings, with null becoming empty; params and dir are kept only as
// whether they were null, which is all the checks ask.
struct ShellCall {
  HWND owner;
  std::wstring verb, file;
  bool noParams, noDir;
  INT show;
};
struct BoxCall {
  HWND owner;
  std::wstring text, caption;
  UINT type;
};

// Records pile up over every call; a check that counts them clears the vector first so earlier
// calls are not counted.
std::vector<ShellCall> gShellCalls;
std::vector<BoxCall> gBoxCalls;
INT_PTR gShellResult = 42;

HINSTANCE WINAPI FakeShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR params, LPCWSTR dir, INT show) {
  gShellCalls.push_back({owner, verb ? verb : L"", file ? file : L"", params == nullptr, dir == nullptr, show});
  // Like ShellExecute, the double reports its status through the handle's value.
  return reinterpret_cast<HINSTANCE>(gShellResult);
}

int WINAPI FakeMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  gBoxCalls.push_back({owner, text ? text : L"", caption ? caption : L"", type});
  return IDOK;
}

// Passed directly to OpenHelpManualWith in the first section and installed for the plug-in through
// SetHelpManualShell in the second.
const THelpManualShell kFakeShell{&FakeShellExecute, &FakeMessageBox};

// A file that cannot be opened reads as empty; since the page has more than three bytes, a missing
// file never equals Page().
std::vector<unsigned char> ReadFile(const wchar_t* path) {
  std::vector<unsigned char> bytes;
  FILE* f = _wfopen(path, L"rb");
  if (!f) return bytes;
  unsigned char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

// With no bytes nothing is written, so opening with "wb" alone truncates an existing file to zero
// length.
void WriteFile(const wchar_t* path, const std::vector<unsigned char>& bytes) {
  FILE* f = _wfopen(path, L"wb");
  if (!f) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

bool IsDirectory(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Drops one trailing backslash, then cuts at the last one left: "C:\A\B\C\" gives "C:\A\B". A path
// with no backslash comes back whole.
std::wstring Parent(std::wstring p) {
  if (!p.empty() && p.back() == L'\\') p.pop_back();
  return p.substr(0, p.rfind(L'\\'));
}

// The page as the same vector type ReadFile returns, so the two compare directly.
std::vector<unsigned char> Page() { return {kHelpPage.begin(), kHelpPage.end()}; }

}  // namespace

int main() {
  Checks c;
  wchar_t folder[MAX_PATH];
  wchar_t file[MAX_PATH];
  wchar_t localAppData[MAX_PATH];
  c.Section("help page");
  // Both must hold before the disk is touched; otherwise main ends with 1.
  if (!c.Check(HelpManualPaths(folder, file), "the help paths fit") ||
      !c.Check(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData)),
               "local application-data folder"))
    return 1;
  const std::wstring want = std::wstring(localAppData) + L"\\Orvane\\Lumo Zaverarev\\1.0\\";
  c.Check(folder == want, "the help folder is <local app data>\\Orvane\\Lumo Zaverarev\\1.0\\");
  c.Check(std::wstring(file) == want + L"help.html", "the help file is help.html in it");

  // Start with no folder chain at all.
  DeleteFileW(file);
  // For the expected folder, product ends in "\Orvane\Lumo Zaverarev" and maker in "\Orvane".
  // Removal goes innermost first, after the file was deleted, because RemoveDirectoryW removes
  // only empty directories.
  const std::wstring product = Parent(folder), maker = Parent(product);
  RemoveDirectoryW(folder);
  RemoveDirectoryW(product.c_str());
  RemoveDirectoryW(maker.c_str());
  c.Check(!IsDirectory(maker), "no help folder before the first call");

  c.Check(kHelpPage.size() > 3 && kHelpPage[0] == 0xEF && kHelpPage[1] == 0xBB && kHelpPage[2] == 0xBF,
          "the page starts with the UTF-8 byte-order mark");

  OpenHelpManualWith(nullptr, kFakeShell);
  c.Check(IsDirectory(maker) && IsDirectory(product) && IsDirectory(folder), "the first call creates the folder chain");
  c.Check(ReadFile(file) == Page(), "and writes the page, " + std::to_string(kHelpPage.size()) + " bytes");
  c.Check(gShellCalls.size() == 1 && gShellCalls[0].verb == L"open" && gShellCalls[0].file == file &&
              gShellCalls[0].noParams && gShellCalls[0].noDir && gShellCalls[0].show == SW_SHOWNORMAL &&
              gShellCalls[0].owner == nullptr,
          "then asks the shell to open it: verb \"open\", shown normally, no parent window");
  c.Check(gBoxCalls.empty(), "no message box when the shell succeeds");

  // An empty file left from earlier must still be treated as unwritten.
  WriteFile(file, {});
  OpenHelpManualWith(nullptr, kFakeShell);
  c.Check(ReadFile(file) == Page(), "an empty help file is rewritten");

  std::vector<unsigned char> longer = Page();
  longer.push_back('\n');
  WriteFile(file, longer);
  OpenHelpManualWith(nullptr, kFakeShell);
  c.Check(ReadFile(file) == Page(), "a help file one byte longer is rewritten");

  // Same length, different bytes: the checks expect this file to be kept, so only a size mismatch
  // triggers a rewrite. Clearing the calls makes the count cover just this open.
  const std::vector<unsigned char> sameSize(kHelpPage.size(), 'x');
  WriteFile(file, sameSize);
  gShellCalls.clear();
  OpenHelpManualWith(nullptr, kFakeShell);
  c.Check(ReadFile(file) == sameSize, "a help file of the page's size is left alone");
  c.Check(gShellCalls.size() == 1 && gShellCalls[0].file == file, "and opened as it is");

  // A failing shell: the message box, owned by the owner window.
  gShellResult = SE_ERR_NOASSOC;
  // The doubles never use the handle; any value shows where it went.
  HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
  // SE_ERR_NOASSOC is at most 32, so the double now reports failure, and the box must carry this
  // owner.
  OpenHelpManualWith(owner, kFakeShell);
  c.Check(gBoxCalls.size() == 1, "a failing open asks for one message box");
  if (!gBoxCalls.empty()) {
    c.Check(gBoxCalls[0].text == L"Failed to open help manual!", "text \"Failed to open help manual!\"");
    c.Check(gBoxCalls[0].caption == L"Lumo Zaverarev", "caption \"Lumo Zaverarev\"");
    c.Check(gBoxCalls[0].type == (MB_OK | MB_ICONERROR), "an error icon and one OK button");
    c.Check(gBoxCalls[0].owner == owner, "owned by the owner window");
  }
  gBoxCalls.clear();
  gShellResult = 32;  // 32 and below mean failure
  OpenHelpManualWith(nullptr, kFakeShell);
  // 32 is the boundary value, and it must fail too.
  c.Check(gBoxCalls.size() == 1 && gBoxCalls[0].owner == nullptr, "a result of 32 fails too; no owner, no parent");

  // The plug-in's help hook: the writer with the real entry point (doubles
  // installed), owned by the editor's window; without an editor, no owner.
  c.Section("plug-in help hook");
  // From here the real entry point reached through Tarvo::ShowHelpManual uses the doubles. The
  // plug-in is destroyed at the closing brace, before they are removed.
  SetHelpManualShell(&kFakeShell);
  {
    Tarvo plug;
    // A fresh file and cleared records make this section's write and its single shell call visible
    // on their own.
    DeleteFileW(file);
    gShellCalls.clear();
    gBoxCalls.clear();
    gShellResult = 42;
    c.Check(plug.ShowHelpManual(), "Tarvo::ShowHelpManual answers true");
    c.Check(ReadFile(file) == Page(), "and has the page written");
    c.Check(gShellCalls.size() == 1 && gShellCalls[0].file == file && gShellCalls[0].owner == nullptr,
            "and opened");
    gShellResult = SE_ERR_NOASSOC;
    // The hook answers true even when the open fails; the failure shows only through the writer's
    // box.
    c.Check(plug.ShowHelpManual(), "a failing open still answers true");
    c.Check(gBoxCalls.size() == 1 && gBoxCalls[0].owner == nullptr && gBoxCalls[0].text == L"Failed to open help manual!",
            "after the writer's message box, with no owner while no editor is open");
  }
  SetHelpManualShell(nullptr);

  // The exit status is 0 only when every check passed.
  std::printf("%d checks, %d failed\n", c.Count(), c.Failures());
  return c.Failures() == 0 ? 0 : 1;
}
