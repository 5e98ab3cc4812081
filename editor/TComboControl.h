#pragma once
// A drop-down field: a value field whose text leaves room at the right for
// the drop-down arrow that the background shows. A press opens the kit's
// menu of the parameter's value names.

#include "editor/TEditControl.h"

class TComboControl : public TEditControl {
public:
  using TEditControl::TEditControl;

  void OnResize() override;

  // Width of the arrow at the right edge, left out of the text's rectangle.
  static constexpr float kArrowWidth = 21.f;
};
