// The node dialog in a real window, opened the way a musician opens it: a
// click in the curve display adds a node, a double click on it opens the
// dialog. Its picture is saved; a level typed into its field and OK reach
// the node, and the host hears of the edit (the plug-in's edit notice);
// Esc closes a second opening without any further notice.

#include <string>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kNodeX = 300, kNodeY = 120;
constexpr int kLevelX = 368, kLevelY = 226;
constexpr int kOKX = 300, kOKY = 265;
constexpr int kInternalChange = 8;
// Where the node lies at -9 dB in the default range of -15..15 dB.
constexpr int kEditedNodeY = 268;

// Edit notices the host has received since the last call.
int TakeEditNotices(EditorScenarioContext& ctx) {
  if (ctx.session.IsVst3()) {
    Vst3Instance& inst = static_cast<Vst3Session&>(ctx.session).Instance();
    int n = 0;
    for (const auto& [id, value] : inst.handler.edits)
      n += id == inst.ParamId("Internal Change") && value == 0.0;
    inst.handler.edits.clear();
    return n;
  }
  int n = 0;
  for (const HostCall& call : TakeHostCalls())
    n += call.opcode == v2::audioMasterAutomate && call.index == kInternalChange && call.opt == 0.f;
  return n;
}

}  // namespace

TARVO_EDITOR_SCENARIO(node_dialog) {
  const kit::APIBitmap empty = Capture(ctx.editor);
  Click(ctx.editor, kNodeX, kNodeY);  // adds a node
  PumpMessages(100);
  TakeEditNotices(ctx);
  DoubleClick(ctx.editor, kNodeX, kNodeY);
  PumpMessages(800);  // the fade-in
  const kit::APIBitmap shown = Capture(ctx.editor);
  ctx.SaveEditorPicture("node_dialog");
  ctx.Check(!SameRegion(empty, shown, 269, 180, 427, 280), "the node panel is shown");
  ctx.Check(SameRegion(empty, shown, 0, 0, 250, 36) == false, "the veil darkens the title strip");

  // A level typed into its field, committed with Enter, then OK.
  Click(ctx.editor, kLevelX, kLevelY);
  PumpMessages(100);
  for (WPARAM vk : {WPARAM(VK_BACK), WPARAM(VK_OEM_MINUS), WPARAM('9')}) Key(ctx.editor, vk);
  Key(ctx.editor, VK_RETURN);
  PumpMessages(100);
  ctx.SaveEditorPicture("node_dialog_typed");
  Click(ctx.editor, kOKX, kOKY);
  PumpMessages(800);
  ctx.Check(TakeEditNotices(ctx) == 1, "OK with a new level sends the host one edit notice");
  ctx.SaveEditorPicture("node_dialog_after_ok");
  const kit::APIBitmap after = Capture(ctx.editor);
  ctx.Check(SameRegion(after, empty, 0, 0, 250, 36), "after OK and the fade the title strip shows unveiled");
  ctx.Check(!SameRegion(after, empty, 24, 54, 554, 321), "the curve shows the edited node");

  // Opened again and closed with Esc (pointer over the dialog): nothing more reaches the host.
  DoubleClick(ctx.editor, kNodeX, kEditedNodeY);
  PumpMessages(800);
  ctx.Check(!SameRegion(Capture(ctx.editor), after, 269, 180, 427, 280), "a double click on the moved node opens it again");
  Key(ctx.editor, VK_ESCAPE, 200, 300);
  PumpMessages(800);
  ctx.Check(TakeEditNotices(ctx) == 0, "Esc sends the host nothing");
}
