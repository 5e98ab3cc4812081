#pragma once
// The preset name dialog: stores the live settings into the current preset
// under the name typed into its one field. The preset bar opens it:
//   name := the plug-in's presetName; Hide(false).
// OK sets the plug-in's presetName, captures the live state into the current
// preset (renaming it unless the name is empty) and redraws the preset bar;
// Cancel and Esc close without change.
//
// Threading: UI thread only.

#include "editor/DialogBox.h"

#include <string>

class TModifyerPreset : public TDialogBox {
public:
  TModifyerPreset(const kit::IBitmap& dialogBitmap, const kit::IBitmap& okBitmap_, const kit::IBitmap& cancelBitmap_,
                  const kit::IText& textStyle);

  void OnTextEntered(const char* str, int valIdx) override;
  void Draw(kit::IGraphics& g) override;
  void OnOK() override;
  void OnCancel() override { Hide(true); }
  void OnButtonDown(int index) override;
  void OnButtonUp() override;

  std::string name;
};
