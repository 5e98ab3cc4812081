#pragma once
// The help page: written into the user's local application-data folder when
// that copy is missing or has another size, then opened in the default
// browser. Failures show a message box owned by ownerWindow (an HWND, or
// null for none). Call it on the UI thread. Windows only (HelpManual.cpp is
// empty elsewhere); both deliverables use the wide-character calls, so user
// folders outside the system code page work.

void OpenHelpManual(void* ownerWindow);
