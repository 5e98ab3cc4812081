#pragma once
// The editor's two text styles: the editor text style (dialogs, parameter
// fields, preset bar, about box) and the menu text style (the kit's drawn
// popup menu). Both use the font "Roboto-Regular" at size 16, upright,
// centred both ways; they differ in the text entry's caret and selection
// colour, which the popup menu uses for the cell under the mouse.

#include "kit/graphics/IGraphicsStructs.h"

// Name under which the layout loads the editor's font.
inline constexpr const char* kEditorFontName = "Roboto-Regular";
inline constexpr const char* kEditorFontFile = "Roboto-Regular.ttf";

kit::IText MakeEditorTextStyle();
kit::IText MakeMenuTextStyle();
