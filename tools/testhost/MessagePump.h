#pragma once
// The host's UI thread at work: dispatches the thread's window messages for
// about ms milliseconds, so timers fire and windows paint as in a real host.

#include <windows.h>

namespace testhost {

inline void PumpMessages(int ms) {
  const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (static_cast<int>(until - GetTickCount()) > 0);
}

}  // namespace testhost
