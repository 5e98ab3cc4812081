// The VST2 editor calls: the host asks for the editor's rectangle, opens the
// editor in a window of its own (a Win32 HWND), closes it, and calls idle
// regularly while it is open. The editor's window redraws itself on its own
// timer, so idle has nothing to do.
//
// Threading: the host's UI thread.

#include "kit/vst2/IPlugVST2.h"

#include <algorithm>

namespace kit {

using namespace vst2;

intptr_t IPlugVST2::DispatchEditor(int32_t opcode, void* ptr) {
  IPlugAPIBase& p = *mPlug;
  if (!p.HasUI()) return 0;
  switch (opcode) {
    case effEditGetRect: {
      if (!ptr) return 0;
      const int w = std::clamp(p.GetEditorWidth(), 0, 32767), h = std::clamp(p.GetEditorHeight(), 0, 32767);
      mEditRect = ERect{0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)};
      *static_cast<ERect**>(ptr) = &mEditRect;
      return 1;
    }
    case effEditOpen:
      // An editor already open stays as it is.
      if (!ptr || p.EditorIsOpen()) return 0;
      if (!p.OpenWindow(ptr)) {
        p.CloseWindow();
        return 0;
      }
      return 1;
    case effEditClose:
      p.CloseWindow();
      return 1;
    case effEditIdle:
    default:
      return 0;
  }
}

}  // namespace kit
