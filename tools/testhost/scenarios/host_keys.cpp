// Keys between the editor and the host in a real window: the Delete key that
// deletes the selected node is used up by the editor (a DAW would otherwise
// delete a clip or track with it too), while keys the editor does not use
// (Space for the transport, Delete with no node selected) reach the host's
// window.

#include <string>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

// An empty spot of the plot: a click there adds a node and selects it.
constexpr int kNodeX = 345, kNodeY = 120;

bool Notified(const std::vector<std::string>& gestures) {
  for (const std::string& g : gestures)
    if (g.rfind("perform 8 ", 0) == 0) return true;
  return false;
}

}  // namespace

TARVO_EDITOR_SCENARIO(host_keys) {
  const kit::APIBitmap empty = Capture(ctx.editor);
  Click(ctx.editor, kNodeX, kNodeY);
  PumpMessages(100);
  const kit::APIBitmap added = Capture(ctx.editor);
  ctx.Check(!SameRegion(empty, added, 24, 54, 554, 321), "a click on the plot adds a node");
  ctx.Check(Notified(ctx.session.TakeEditGestures()), "the host heard of the added node");
  TakeHostKeys();

  Key(ctx.editor, VK_DELETE, kNodeX, kNodeY);
  PumpMessages(100);
  std::vector<HostKey> keys = TakeHostKeys();
  ctx.Check(Notified(ctx.session.TakeEditGestures()), "Delete deletes the selected node (the host hears of the edit)");
  ctx.Check(!SameRegion(added, Capture(ctx.editor), 24, 54, 554, 321), "the node is gone from the curve");
  ctx.Check(!HostGotKey(keys, WM_KEYDOWN, VK_DELETE), "the host's window does not receive the Delete key that deleted the node");
  ctx.SaveEditorPicture("host_keys");

  Key(ctx.editor, VK_SPACE, kNodeX, kNodeY);
  keys = TakeHostKeys();
  ctx.Check(HostGotKey(keys, WM_KEYDOWN, VK_SPACE), "the host's window receives Space, which the editor does not use");
  ctx.Check(HostGotKey(keys, WM_CHAR, L' '), "and its character");

  Key(ctx.editor, VK_DELETE, kNodeX, kNodeY);
  keys = TakeHostKeys();
  ctx.Check(HostGotKey(keys, WM_KEYDOWN, VK_DELETE), "Delete with no node selected reaches the host's window");
  ctx.Check(!Notified(ctx.session.TakeEditGestures()), "and edits nothing");
}
