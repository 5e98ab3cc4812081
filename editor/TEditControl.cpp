/*
 * Draws a parameter's display text over a transparent background: the constructor turns left, top,
 * width and height into the rectangle, OnResize keeps textRect equal to it, and Draw asks for the
 * text anew on every call.
 */
#include "editor/TEditControl.h"

#include "kit/core/IParam.h"
#include "kit/graphics/IGraphics.h"

#include <string>

TEditControl::TEditControl(float left, float top, float width, float height, int paramIdx,
                           const kit::IText& textStyle)
    : kit::ICaptionControl(kit::IRECT(left, top, left + width, top + height), paramIdx, textStyle,
                           kit::COLOR_TRANSPARENT, false) {}

void TEditControl::OnResize() {
  kit::ICaptionControl::OnResize();
  textRect = mRECT;
}

std::string TEditControl::DisplayText() const {
  const kit::IParam* pParam = GetParam();
  return pParam ? pParam->GetDisplayFor(pParam->FromNormalized(GetValue())) : std::string();
}

void TEditControl::Draw(kit::IGraphics& g) {
  const std::string text = DisplayText();
  // An unbound control, or empty text, draws nothing.
  if (!text.empty())
    g.DrawTextClipped(mText, text.c_str(), textRect);
}
