// Text in the editor's fields, in a real window with real messages: a double
// click in "Range Max" selects its text so that typing replaces it; a comma
// types a decimal point; a forty-character preset name typed into the
// rename dialog stays in its field there (the entry scrolls to the caret)
// and ends in an ellipsis between the preset bar's arrows. Pictures show the
// long name in the dialog and in the bar.

#include <cmath>
#include <string>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

constexpr int kRangeMaxX = 85, kRangeMaxY = 393;
constexpr int kRangeMinX = 85, kRangeMinY = 420;
// The preset bar's actions button and the "Modify Preset..." item below it
// (see preset_dialog), the dialog's name field and its OK button.
constexpr int kActionsX = 650, kBarY = 16;
constexpr int kModifyItemX = 680, kModifyItemY = 27 + 3 + 22 + 11;
constexpr int kFieldX = 348, kFieldY = 227;
constexpr int kOKX = 300, kOKY = 265;
// Typed without Shift: lower case, digits, blanks and a comma.
constexpr const char* kLongName = "a preset name of forty characters, long4";

// Whether the two pictures agree outside the rectangle (l, t, r, b).
bool SameOutside(const kit::APIBitmap& a, const kit::APIBitmap& b, int l, int t, int r, int bottom) {
  return SameRegion(a, b, 0, 0, a.W(), t) && SameRegion(a, b, 0, bottom, a.W(), a.H()) &&
         SameRegion(a, b, 0, t, l, bottom) && SameRegion(a, b, r, t, a.W(), bottom);
}

}  // namespace

TARVO_EDITOR_SCENARIO(text_fields) {
  EditorSession& s = ctx.session;
  const HWND ed = ctx.editor;
  PumpMessages(300);

  // --- A double click on "Range Max" (15.0), then 7 and Enter: 7 dB, not 60.
  ctx.Check(std::fabs(s.ParamValue(0) - 15.0 / 60.0) < 1e-9, "\"Range Max\" starts at 15 dB");
  DoubleClick(ed, kRangeMaxX, kRangeMaxY);
  TypeKeys(ed, "7");
  Key(ed, VK_RETURN);
  ctx.Check(std::fabs(s.ParamValue(0) - 7.0 / 60.0) < 1e-6,
            "double click on \"Range Max\", 7, Enter: 7 dB (" + std::to_string(s.ParamValue(0) * 60.0) + ")");

  // --- A comma is the decimal separator.
  Click(ed, kRangeMinX, kRangeMinY);
  TypeKeys(ed, "-7,5");
  Key(ed, VK_RETURN);
  ctx.Check(std::fabs(s.ParamValue(1) - (1.0 - 7.5 / 150.0)) < 1e-6,
            "\"-7,5\" typed into \"Range Min\" sets -7.5 dB (" + std::to_string(s.ParamValue(1) * 150.0 - 150.0) + ")");
  s.TakeEditGestures();

  // --- A forty-character name in the rename dialog.
  const kit::APIBitmap rest = Capture(ed);
  Click(ed, kActionsX, kBarY);
  PumpMessages(150);
  Click(ed, kModifyItemX, kModifyItemY);
  PumpMessages(800);
  const kit::APIBitmap dialog = Capture(ed);
  Click(ed, kFieldX, kFieldY);  // the entry opens with the name selected
  PumpMessages(100);
  TypeKeys(ed, kLongName);
  PumpMessages(100);
  const kit::APIBitmap typing = Capture(ed);
  ctx.SaveEditorPicture("long_name_dialog_entry");
  ctx.Check(SameOutside(dialog, typing, 250, 217, 446, 238), "while typing, the long name stays in the field");
  Key(ed, VK_RETURN);
  PumpMessages(100);
  const kit::APIBitmap committed = Capture(ed);
  ctx.SaveEditorPicture("long_name_dialog");
  ctx.Check(SameOutside(dialog, committed, 250, 217, 446, 238), "the committed long name stays in the field");
  Click(ed, kOKX, kOKY);
  PumpMessages(800);

  if (!s.IsVst3()) {
    char buffer[256] = {};
    static_cast<Vst2Session&>(s).Effect().Dispatch(v2::effGetProgramName, 0, 0, buffer);
    ctx.Check(std::string(kLongName).rfind(buffer, 0) == 0 && buffer[0] != 0,
              std::string("the host reads the new name \"") + buffer + "\"");
  }
  const kit::APIBitmap bar = Capture(ed);
  ctx.SaveEditorPicture("long_name_bar");
  ctx.Check(!SameRegion(rest, bar, 444, 6, 621, 27), "the preset bar shows the new name");
  ctx.Check(SameRegion(rest, bar, 424, 6, 444, 27) && SameRegion(rest, bar, 621, 6, 660, 27),
            "the arrows and the actions button are not drawn over");
}
