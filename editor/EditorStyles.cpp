/*
 * Builds the editor's two text styles from one shared recipe. They differ only in the caret colour
 * passed to MakeStyle: the text colour for the editor style and the menu highlight colour for the
 * menu style.
 */
#include "editor/EditorStyles.h"

namespace {

const kit::IColor kTextColour(255, 222, 229, 233);
const kit::IColor kEntryBackground(255, 27, 31, 33);
const kit::IColor kMenuHighlight(255, 124, 127, 130);

kit::IText MakeStyle(const kit::IColor& caret) {
  return kit::IText(16.f, kTextColour, kEditorFontName, kit::EAlign::Center, kit::EVAlign::Middle, 0.f,
                    kEntryBackground, caret);
}

} // namespace

kit::IText MakeEditorTextStyle() { return MakeStyle(kTextColour); }

kit::IText MakeMenuTextStyle() { return MakeStyle(kMenuHighlight); }
