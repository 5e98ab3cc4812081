// The text entry of the preset name dialog in a real window, opened on the
// dialog's name: first "Telephone", the preset's, then a typed name with
// "g", "y", "j", "@" and "{". The entry's fill is 3 pixels smaller than the
// field on each side; around it the field must look as it does with no name
// at all, so nothing of the name drawn under the entry shows (the
// descenders below the typed text). Pictures of both are saved.

#include <string>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kTelephone = 19;
constexpr int kActionsX = 650, kBarY = 16;
constexpr int kModifyItemX = 680, kModifyItemY = 27 + 3 + 22 + 11;
constexpr int kFieldX = 348, kFieldY = 227;
// The name field and the text entry's rectangle inside it.
constexpr int kFieldL = 250, kFieldT = 217, kFieldR = 446, kFieldB = 238;
constexpr int kEntryL = 253, kEntryT = 220, kEntryR = 443, kEntryB = 235;

// The field's pixels outside the entry's fill agree in both pictures.
bool SameAroundTheEntry(const kit::APIBitmap& a, const kit::APIBitmap& b) {
  return SameRegion(a, b, kFieldL, kFieldT, kFieldR, kEntryT) && SameRegion(a, b, kFieldL, kEntryB, kFieldR, kFieldB) &&
         SameRegion(a, b, kFieldL, kEntryT, kEntryL, kEntryB) && SameRegion(a, b, kEntryR, kEntryT, kFieldR, kEntryB);
}

// Types the text as Windows delivers it: each key, then the character the
// layout composes from it.
void TypeChars(HWND wnd, const char* text) {
  for (const char* c = text; *c; ++c) {
    const WPARAM vk = LOBYTE(VkKeyScanW(static_cast<wchar_t>(*c)));
    const LPARAM data = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)) << 16 | 1;
    SendMessageW(wnd, WM_KEYDOWN, vk, data);
    PostMessageW(wnd, WM_CHAR, static_cast<WPARAM>(*c), data);
    PostMessageW(wnd, WM_KEYUP, vk, data | static_cast<LPARAM>(0xC0000000u));
    PumpMessages(20);
  }
}

}  // namespace

TARVO_EDITOR_SCENARIO(preset_name_entry) {
  const HWND ed = ctx.editor;
  ctx.Check(ctx.session.SelectPreset(kTelephone), "the host selects \"Telephone\"");
  PumpMessages(200);
  Click(ed, kActionsX, kBarY);
  PumpMessages(150);
  Click(ed, kModifyItemX, kModifyItemY);
  PumpMessages(800);
  const kit::APIBitmap named = Capture(ed);

  // The entry opens on the dialog's name, "Telephone".
  Click(ed, kFieldX, kFieldY);
  PumpMessages(200);
  const kit::APIBitmap telephone = Capture(ed);
  ctx.SaveEditorPicture("preset_name_entry_telephone");
  ctx.Check(!SameRegion(named, telephone, kEntryL, kEntryT, kEntryR, kEntryB), "the entry is open over the field");

  // An empty name, committed: the field as it looks with no name.
  Key(ed, VK_BACK);
  Key(ed, VK_RETURN);
  PumpMessages(200);
  const kit::APIBitmap empty = Capture(ed);
  ctx.Check(!SameRegion(named, empty, kFieldL, kFieldT, kFieldR, kFieldB), "the dialog shows no name");
  ctx.Check(SameAroundTheEntry(telephone, empty), "around the entry on \"Telephone\" nothing of the name shows");

  // A typed name with descenders and "@", "{", committed, and the entry
  // opened on it again.
  const char* typed = "Gypsy jig @ {q}";
  Click(ed, kFieldX, kFieldY);
  PumpMessages(100);
  TypeChars(ed, typed);
  Key(ed, VK_RETURN);
  PumpMessages(200);
  const kit::APIBitmap typedName = Capture(ed);
  ctx.Check(!SameRegion(empty, typedName, kFieldL, kFieldT, kFieldR, kFieldB), "the dialog shows the typed name");
  ctx.Check(!SameAroundTheEntry(empty, typedName), "the typed name's descenders reach below the entry's fill");
  Click(ed, kFieldX, kFieldY);
  PumpMessages(200);
  const kit::APIBitmap gypsy = Capture(ed);
  ctx.SaveEditorPicture("preset_name_entry_gypsy");
  ctx.Check(SameAroundTheEntry(gypsy, empty), std::string("around the entry on \"") + typed + "\" nothing of the name shows");

  // Esc closes the entry: the name shows again as before.
  Key(ed, VK_ESCAPE);
  PumpMessages(200);
  ctx.Check(SameRegion(Capture(ed), typedName, 0, 0, 700, 450), "after Esc the dialog shows its name again");
  Key(ed, VK_ESCAPE, 300, 150);
  PumpMessages(800);
}
