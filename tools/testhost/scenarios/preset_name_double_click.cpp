// A double click on the preset name in a real window: its first click opens
// the preset list, which the kit moves up to fit the editor so that an item
// lies under the pointer; neither the double click's second press nor a
// second press made before the list appeared may pick that item. The
// program, the live curve and the state the host would save stay as they
// were.

#include <cstdio>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kNameX = 530, kBarY = 16;
constexpr int kTelephone = 19;

}  // namespace

TARVO_EDITOR_SCENARIO(preset_name_double_click) {
  ctx.Check(ctx.session.SelectPreset(kTelephone), "the host selects \"Telephone\"");
  PumpMessages(200);
  Click(ctx.editor, 345, 120);  // a live edit of the curve: a node added
  PumpMessages(200);
  const int program = ctx.session.CurrentProgram();
  const std::vector<uint8_t> state = ctx.session.SavedState();
  const kit::APIBitmap before = Capture(ctx.editor);
  ctx.Check(program == kTelephone && !state.empty(), "the host reads the program and the state");

  DoubleClick(ctx.editor, kNameX, kBarY);
  PumpMessages(300);
  ctx.SaveEditorPicture("preset_name_double_click");
  ctx.Check(!SameRegion(before, Capture(ctx.editor), 444, 30, 700, 450), "the first click opened the preset list");
  ctx.Check(ctx.session.CurrentProgram() == program, "after the double click the program is unchanged");
  ctx.Check(ctx.session.SavedState() == state, "and so are the curve and the whole state");
  Key(ctx.editor, VK_ESCAPE);
  PumpMessages(300);
  ctx.Check(SameRegion(before, Capture(ctx.editor), 24, 54, 554, 321), "Esc closes the list; the curve is drawn as before");

  // Two single clicks queued before the list could appear: the second press
  // was not aimed at the list.
  const LPARAM at = MAKELPARAM(kNameX, kBarY);
  PostMessageW(ctx.editor, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(ctx.editor, WM_LBUTTONUP, 0, at);
  PostMessageW(ctx.editor, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(ctx.editor, WM_LBUTTONUP, 0, at);
  PumpMessages(300);
  ctx.Check(ctx.session.CurrentProgram() == program && ctx.session.SavedState() == state,
            "a press made before the list appeared picks nothing");
  Key(ctx.editor, VK_ESCAPE);
  PumpMessages(300);
  ctx.Check(ctx.session.CurrentProgram() == program && ctx.session.SavedState() == state, "Esc picks nothing either");

  // A click on an item once the list is shown still picks it.
  Click(ctx.editor, kNameX, kBarY);
  PumpMessages(300);
  Click(ctx.editor, kNameX, kBarY);
  PumpMessages(300);
  std::printf("     program after a deliberate pick: %d\n", ctx.session.CurrentProgram());
  ctx.Check(ctx.session.CurrentProgram() != program, "a later click on an item of the shown list picks it");
}
