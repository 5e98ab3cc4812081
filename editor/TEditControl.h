#pragma once
// A value field: shows its parameter's display text (without the label) and,
// when pressed, lets the user type a new value in the kit's text entry (for
// list parameters the kit shows a menu of the value names instead).

#include "kit/graphics/IControl.h"

#include <string>

class TEditControl : public kit::ICaptionControl {
public:
  // The rectangle (left, top, left + width, top + height), bound to the parameter.
  TEditControl(float left, float top, float width, float height, int paramIdx, const kit::IText& textStyle);

  void OnResize() override;
  void Draw(kit::IGraphics& g) override;

  // The parameter's display text for the value the control holds (value
  // names where the parameter has them, no label); empty when unbound.
  std::string DisplayText() const;

  // Where the text is drawn; follows the rectangle.
  kit::IRECT textRect;
};
