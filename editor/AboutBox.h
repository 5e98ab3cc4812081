#pragma once
// The about box: the product's panel with one line it writes itself, the
// build line ("Build 1.4.0.10 - VST 3 (Win 64)") read from the deliverable's
// own version resource, drawn once into a layer with a soft drop shadow.
// Two links and the donation button open their pages (the box stays open);
// OK, Enter and Esc close it. Tarvo::ShowAboutBox opens it with Hide(false).
//
// Threading: UI thread only.

#include "editor/DialogBox.h"
#include "editor/FileVersion.h"
#include "kit/graphics/ILayer.h"

#include <string>

class TAboutBox : public TDialogBox {
public:
  static constexpr int kMaxBuildTextLen = 64;

  // pluginFormat: "VST 3" or "VST 2", the format of this deliverable.
  TAboutBox(const kit::IBitmap& dialogBitmap, const kit::IBitmap& okBitmap_, const kit::IBitmap& cancelBitmap_,
            const kit::IText& textStyle, const char* pluginFormat);

  void OnMouseOver(float x, float y, const kit::IMouseMod& mod) override;
  void Draw(kit::IGraphics& g) override;
  void OnOK() override { Hide(true); }
  void OnCancel() override { Hide(true); }
  void OnButtonUp() override;

  // "Build a.b.c.d - <format> (Win 64)", cut to 64 characters.
  static std::string BuildLine(const TFileVersion& v, const char* pluginFormat);

  std::string buildText;
  kit::ILayerPtr textLayer;
};
