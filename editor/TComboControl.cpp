/*
 * On resize, the text's rectangle stops kArrowWidth units short of the right edge.
 */
#include "editor/TComboControl.h"

void TComboControl::OnResize() {
  kit::ICaptionControl::OnResize();
  textRect = kit::IRECT(mRECT.L, mRECT.T, mRECT.R - kArrowWidth, mRECT.B);
}
