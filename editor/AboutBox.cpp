/*
 * Builds the about box's build line, draws it, and routes its four buttons. OK closes the box, and
 * the other three open web pages through the platform. The constructor replaces the base's button
 * rectangles and reads the file version once. Draw renders the build text into a shadowed layer
 * only when that layer is missing, then draws the layer at the base's fade blend each frame.
 */
#include "editor/AboutBox.h"

#include "editor/MakerLinks.h"
#include "kit/graphics/IGraphics.h"

#include <cstdio>

std::string TAboutBox::BuildLine(const TFileVersion& v, const char* pluginFormat) {
  char buf[kMaxBuildTextLen + 1];
  std::snprintf(buf, sizeof(buf), "Build %d.%d.%d.%d - %s (%s)", v.a, v.b, v.c, v.d, pluginFormat ? pluginFormat : "",
                "Win 64");
  return buf;
}

TAboutBox::TAboutBox(const kit::IBitmap& dialogBitmap, const kit::IBitmap& okBitmap_,
                     const kit::IBitmap& cancelBitmap_, const kit::IText& textStyle, const char* pluginFormat)
    : TDialogBox(dialogBitmap, okBitmap_, cancelBitmap_, textStyle) {
  buttons[0] = kit::IRECT(456.f, 333.f, 531.f, 358.f); // OK
  buttons[1] = kit::IRECT(344.f, 195.f, 464.f, 211.f); // the maker's web site
  buttons[2] = kit::IRECT(344.f, 218.f, 495.f, 234.f); // the maker's social-network page
  buttons[3] = kit::IRECT(344.f, 259.f, 530.f, 309.f); // donation
  // No version: no build line, nothing reported.
  if (const std::optional<TFileVersion> v = ReadOwnFileVersion())
    buildText = BuildLine(*v, pluginFormat);
}

void TAboutBox::OnMouseOver(float x, float y, const kit::IMouseMod&) {
  if (kit::IGraphics* g = GetUI())
    g->SetMouseCursor(GetButtonAt(x, y) >= 1 ? kit::ECursor::HAND : kit::ECursor::ARROW);
}

void TAboutBox::OnButtonUp() {
  const char* url = nullptr;
  switch (pressedButton) {
  case 0: OnOK(); return;
  case 1: url = kMakerWebSiteURL; break;
  case 2: url = kMakerSocialURL; break;
  case 3: url = kMakerDonationURL; break;
  // A release after a press outside every button (-1) does nothing.
  default: return;
  }
  // Opened at once with the platform's handler; a failure is not shown.
  if (kit::IGraphics* g = GetUI())
    g->OpenURL(url);
}

void TAboutBox::Draw(kit::IGraphics& g) {
  TDialogBox::Draw(g);
  // The build text is fixed once constructed, so the shadowed layer is rebuilt only when the kit
  // has dropped it.
  if (!g.CheckLayer(textLayer)) {
    g.StartLayer(this, mRECT);
    if (!buildText.empty()) {
      const float cx = (mRECT.L + mRECT.R) / 2.f;
      g.DrawText(mText, buildText.c_str(), kit::IRECT(cx, 170.f, cx, 170.f));
    }
    textLayer = g.EndLayer();
    const kit::IShadow shadow(kit::IPattern(kit::IColor(128, 0, 0, 0)), 2.f, 1.f, 1.f, 1.f, true);
    g.ApplyLayerDropShadow(textLayer, shadow);
  }
  // mBlend was set by the base Draw this frame, so the text fades with the panel.
  g.DrawLayer(textLayer, &mBlend);
  // OK shows frame 1 of its bitmap only while it is held.
  if (pressed && pressedButton == 0)
    g.DrawBitmap(okBitmap, buttons[0], 1, &mBlend);
}
