// Text typed into the preset name dialog's field in a real window comes from
// the characters Windows composes (WM_CHAR), with the modifiers as the
// keyboard holds them. This display's layout cannot be switched, so the
// messages a German layout produces are sent as Windows sends them: AltGr+Q
// (Ctrl and Alt held) composes "@", the dead key ´ followed by E composes
// "é". A Ctrl shortcut (Ctrl+S, whose character Windows composes here
// itself) types nothing. The name reaches the preset: the host sees it
// proposed by "Save Preset..." and, in VST2, reads it as the program's name.

#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kActionsX = 650, kBarY = 16;
constexpr int kModifyItemX = 680, kModifyItemY = 27 + 3 + 22 + 11;
constexpr int kFieldX = 348, kFieldY = 227;

// Holds the modifier keys down (or none) in this thread's keyboard state,
// which the editor's window reads on the same thread.
void HoldKeys(std::initializer_list<int> vks) {
  BYTE state[256] = {};
  for (int vk : vks) state[vk] = 0x80;
  SetKeyboardState(state);
}

LPARAM KeyData(WPARAM vk, bool up = false) {
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)) << 16;
  return scan | 1 | (up ? static_cast<LPARAM>(0xC0000000u) : 0);
}

// A key and the character the layout composes from it, in the order
// Windows delivers them (the key first, its character posted by
// TranslateMessage); charMsg WM_DEADCHAR for a dead key.
void ComposedKey(HWND wnd, WPARAM vk, UINT charMsg, wchar_t ch) {
  SendMessageW(wnd, WM_KEYDOWN, vk, KeyData(vk));
  PostMessageW(wnd, charMsg, ch, KeyData(vk));
  PostMessageW(wnd, WM_KEYUP, vk, KeyData(vk, true));
  PumpMessages(40);
}

}  // namespace

TARVO_EDITOR_SCENARIO(text_entry_keys) {
  Click(ctx.editor, kActionsX, kBarY);
  PumpMessages(150);
  Click(ctx.editor, kModifyItemX, kModifyItemY);
  PumpMessages(800);
  Click(ctx.editor, kFieldX, kFieldY);  // opens the text entry, the name selected
  PumpMessages(100);
  Key(ctx.editor, 'X');  // Windows composes "x" itself and replaces the name with it

  HoldKeys({VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU});
  ComposedKey(ctx.editor, 'Q', WM_CHAR, L'@');
  HoldKeys({});
  ComposedKey(ctx.editor, VK_OEM_6, WM_DEADCHAR, L'\u00B4');
  ComposedKey(ctx.editor, 'E', WM_CHAR, L'\u00E9');
  // Ctrl+S: the key and the control character Windows composes for it.
  HoldKeys({VK_CONTROL, VK_LCONTROL});
  Key(ctx.editor, 'S');
  HoldKeys({});
  ctx.SaveEditorPicture("text_entry_keys");
  Key(ctx.editor, VK_RETURN);  // commits the text
  Key(ctx.editor, VK_RETURN);  // OK
  PumpMessages(800);

  // "Save Preset..." proposes the current preset's name: the host sees it in
  // the file dialog (cancelled).
  const int saveItemY = 27 + 3 + 22 + 22 + 7 + 11;
  const FileDialogSeen seen = WatchFileDialog(
      [&] {
        Click(ctx.editor, kActionsX, kBarY);
        Click(ctx.editor, kModifyItemX, saveItemY);
        PumpMessages(400);
      },
      L"");
  ctx.Check(seen.seen && seen.initialName == L"x@\u00E9.fxp",
            "the preset's new name is \"x@\xC3\xA9\" (AltGr's character, the dead key's, nothing from Ctrl+S): \"" +
                Narrow(seen.initialName) + "\" proposed");
  if (!ctx.session.IsVst3()) {
    const std::string name = static_cast<Vst2Session&>(ctx.session).Effect().CurrentProgramName();
    ctx.Check(name == "x@\xC3\xA9", "the host reads the current program's name \"" + name + "\"");
  }
  ctx.SaveEditorPicture("text_entry_keys_named");
}
