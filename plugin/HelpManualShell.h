#pragma once
// The two shell calls OpenHelpManual makes that a test cannot let through to
// the desktop: opening the page, and the failure message box.

#include <windows.h>

struct THelpManualShell {
  HINSTANCE(WINAPI* shellExecute)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  int(WINAPI* messageBox)(HWND, LPCWSTR, LPCWSTR, UINT);
};

// The real shell: ShellExecuteW and MessageBoxW.
const THelpManualShell& DefaultHelpManualShell();

// Makes OpenHelpManual use the given shell calls (a test's doubles) until it
// is called again; null puts the real shell back. UI thread only.
void SetHelpManualShell(const THelpManualShell* shell);

// OpenHelpManual with the given shell calls.
void OpenHelpManualWith(HWND owner, const THelpManualShell& shell);

// Where OpenHelpManual puts the page: the help folder under the local
// application-data folder, and the file in it. False when a path does not fit
// into MAX_PATH characters or the folder is unknown.
bool HelpManualPaths(wchar_t (&folder)[MAX_PATH], wchar_t (&file)[MAX_PATH]);
