// Enter and Esc reach a shown dialog wherever the pointer rests, in a real
// window: the preset name dialog right after "Modify Preset..." with the
// pointer still where the menu item was (over the meters) and over the
// preset bar, and the node dialog with the pointer over a field and a switch.

#include <string>
#include <tuple>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kActionsX = 650, kBarY = 16;
constexpr int kModifyItemX = 680, kModifyItemY = 27 + 3 + 22 + 11;
constexpr int kNodeX = 300, kNodeY = 120;

void OpenPresetDialog(EditorScenarioContext& ctx) {
  Click(ctx.editor, kActionsX, kBarY);
  PumpMessages(150);
  Click(ctx.editor, kModifyItemX, kModifyItemY);
  PumpMessages(800);
}

// Whether the dialog's panel shows, against a picture taken without it.
bool PanelShown(EditorScenarioContext& ctx, const kit::APIBitmap& without) {
  return !SameRegion(without, Capture(ctx.editor), 269, 180, 427, 280);
}

}  // namespace

TARVO_EDITOR_SCENARIO(dialog_keys) {
  const kit::APIBitmap plain = Capture(ctx.editor);
  OpenPresetDialog(ctx);
  ctx.Check(PanelShown(ctx, plain), "\"Modify Preset...\" shows the preset name dialog");
  Key(ctx.editor, VK_ESCAPE);  // the pointer rests where the menu item was
  PumpMessages(800);
  ctx.Check(!PanelShown(ctx, plain), "Esc closes it with the pointer where the menu item was");

  OpenPresetDialog(ctx);
  ctx.Check(PanelShown(ctx, plain), "shown again");
  ctx.SaveEditorPicture("dialog_keys_preset");
  Key(ctx.editor, VK_RETURN, 530, kBarY);
  PumpMessages(800);
  ctx.Check(!PanelShown(ctx, plain), "Enter closes it (OK) with the pointer over the preset bar");

  Click(ctx.editor, kNodeX, kNodeY);  // adds a node
  PumpMessages(100);
  const kit::APIBitmap withNode = Capture(ctx.editor);
  for (const auto& [vk, x, y, where] : {std::tuple{VK_RETURN, 80, 390, "a field"},
                                        std::tuple{VK_ESCAPE, 650, 420, "the knob"},
                                        std::tuple{VK_ESCAPE, 300, 16, "the slot selector"}}) {
    DoubleClick(ctx.editor, kNodeX, kNodeY);
    PumpMessages(800);
    ctx.Check(PanelShown(ctx, withNode), std::string("a double click on the node shows the node dialog (") + where + ")");
    Key(ctx.editor, vk, x, y);
    PumpMessages(800);
    ctx.Check(!PanelShown(ctx, withNode),
              std::string(vk == VK_RETURN ? "Enter" : "Esc") + " closes the node dialog with the pointer over " + where);
  }
}
