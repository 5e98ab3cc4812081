// The preset name dialog in a real window, opened from the preset bar's
// actions menu ("Modify Preset..."): its picture is saved; a name typed into
// its field and OK rename the current preset, as the host reads it.

#include <string>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

// The actions menu opens below the actions button (x 640-660, y 27), held
// inside the editor: items near x = 680, 22 pixels each, 3 above the first.
constexpr int kActionsX = 650, kBarY = 16;
constexpr int kModifyItemX = 680, kModifyItemY = 27 + 3 + 22 + 11;
constexpr int kFieldX = 348, kFieldY = 227;
constexpr int kOKX = 300, kOKY = 265;

}  // namespace

TARVO_EDITOR_SCENARIO(preset_dialog) {
  const kit::APIBitmap before = Capture(ctx.editor);
  Click(ctx.editor, kActionsX, kBarY);
  PumpMessages(150);
  Click(ctx.editor, kModifyItemX, kModifyItemY);
  PumpMessages(800);
  const kit::APIBitmap shown = Capture(ctx.editor);
  ctx.SaveEditorPicture("preset_dialog");
  ctx.Check(!SameRegion(before, shown, 250, 200, 450, 280), "the preset name panel is shown");

  // Type a new name into the field and press OK.
  Click(ctx.editor, kFieldX, kFieldY);
  PumpMessages(100);
  for (WPARAM vk : {WPARAM(VK_BACK), WPARAM('W'), WPARAM('A'), WPARAM('R'), WPARAM('M')}) Key(ctx.editor, vk);
  Key(ctx.editor, VK_RETURN);
  PumpMessages(100);
  ctx.SaveEditorPicture("preset_dialog_named");
  Click(ctx.editor, kOKX, kOKY);
  PumpMessages(800);

  if (!ctx.session.IsVst3()) {
    char buffer[256] = {};
    static_cast<Vst2Session&>(ctx.session).Effect().Dispatch(v2::effGetProgramName, 0, 0, buffer);
    const std::string name = buffer;
    ctx.Check(name == "WARM" || name == "warm", "the host reads the current program's new name \"" + name + "\"");
  }
  const kit::APIBitmap closed = Capture(ctx.editor);
  ctx.Check(!SameRegion(before, closed, 444, 6, 621, 27), "the preset bar shows the new name");
  ctx.SaveEditorPicture("preset_dialog_closed");
}
