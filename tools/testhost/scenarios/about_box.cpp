// The about box in a real window, opened from the help button's menu: its
// picture is saved; the build line of this deliverable is found drawn
// centred near (350, 170) with its shadow (the panel's picture with the
// expected line drawn by the kit's own renderer is compared with what the
// window shows, and the other deliverable's line is not what it shows); a
// real click on OK closes it after the fade.

#include <memory>
#include <string>
#include <vector>

#include "kit/core/IEditorDelegate.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "kit/graphics/IImageCodec.h"
#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

// windows.h names DrawText as a macro; here it is the kit's drawing operation.
#undef DrawText

namespace {

using namespace testhost;

// The help menu opens below the help button (x 671-693, y 27), held inside
// the editor: items are hit near x = 690; 22 pixels each, the separator
// (item 2) 7, 3 pixels above the first item.
constexpr int kHelpX = 682, kHelpY = 16;
constexpr int kAboutItemX = 690, kAboutItemY = 27 + 3 + 22 + 22 + 7 + 11;
constexpr int kOKX = 490, kOKY = 345;
// Where the build line lies: centred on (350, 170).
constexpr int kLineL = 230, kLineT = 155, kLineR = 470, kLineB = 188;

std::vector<uint8_t> Resource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* bytes = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes) return {};
  return std::vector<uint8_t>(bytes, bytes + SizeofResource(module, found));
}

// The background, the about panel and the line with its shadow, drawn as
// the about box draws them, with the deliverable's own images and font.
kit::APIBitmap ExpectedPicture(HMODULE module, const char* line, bool shadow = true) {
  kit::IEditorDelegate delegate(0);
  kit::IGraphicsHeadless g(delegate, 700, 450);
  const std::vector<uint8_t> font = Resource(module, L"Roboto-Regular.ttf", L"TTF");
  g.LoadFont("Roboto-Regular", font.data(), static_cast<int>(font.size()));
  const kit::IRECT all(0.f, 0.f, 700.f, 450.f);
  for (const wchar_t* name : {L"background.png", L"about.png"}) {
    auto pixels = std::make_unique<kit::APIBitmap>();
    const std::vector<uint8_t> png = Resource(module, name, L"PNG");
    kit::DecodePNG(png.data(), png.size(), *pixels);
    const kit::IBitmap bitmap = g.LoadBitmapFromPixels(Narrow(name).c_str(), std::move(pixels));
    g.DrawBitmap(bitmap, all, 1);
  }
  const kit::IText style(16.f, kit::IColor(255, 222, 229, 233), "Roboto-Regular", kit::EAlign::Center,
                         kit::EVAlign::Middle);
  g.StartLayer(nullptr, all);
  g.DrawText(style, line, kit::IRECT(350.f, 170.f, 350.f, 170.f));
  kit::ILayerPtr layer = g.EndLayer();
  if (shadow)
    g.ApplyLayerDropShadow(layer, kit::IShadow(kit::IPattern(kit::IColor(128, 0, 0, 0)), 2.f, 1.f, 1.f, 1.f, true));
  g.DrawLayer(layer);
  return g.GetFrame();
}

// Pixels of the region where the two pictures differ by more than a little.
int Differences(const kit::APIBitmap& a, const kit::APIBitmap& b) {
  int n = 0;
  for (int y = kLineT; y < kLineB; ++y)
    for (int x = kLineL; x < kLineR; ++x) n += !Near(a.At(x, y), b.At(x, y));
  return n;
}

}  // namespace

TARVO_EDITOR_SCENARIO(about_box) {
  const bool vst3 = ctx.session.IsVst3();
  const std::string line = std::string("Build 1.4.0.10 - ") + (vst3 ? "VST 3" : "VST 2") + " (Win 64)";
  const std::string other = std::string("Build 1.4.0.10 - ") + (vst3 ? "VST 2" : "VST 3") + " (Win 64)";
  const kit::APIBitmap before = Capture(ctx.editor);

  Click(ctx.editor, kHelpX, kHelpY);
  PumpMessages(150);
  Click(ctx.editor, kAboutItemX, kAboutItemY);
  PumpMessages(800);  // 20 frames of fade-in at 60 per second, and then some
  const kit::APIBitmap shown = Capture(ctx.editor);
  ctx.SaveEditorPicture("about_box");

  HMODULE module = ctx.session.module;
  const kit::APIBitmap expected = ExpectedPicture(module, line.c_str());
  const kit::APIBitmap wrong = ExpectedPicture(module, other.c_str());
  const kit::APIBitmap panelOnly = ExpectedPicture(module, "");
  ctx.Check(expected.W() == 700 && shown.W() == 700, "pictures of 700 x 450");
  const int offPanel = Differences(shown, panelOnly);
  ctx.Check(offPanel > 200, "a line is drawn around (350, 170) (" + std::to_string(offPanel) + " pixels)");
  const int diff = Differences(shown, expected);
  ctx.Check(diff == 0, "the window shows \"" + line + "\" centred on (350, 170) with its shadow (" +
                           std::to_string(diff) + " pixels differ)");
  ctx.Check(Differences(shown, wrong) > 0, "and not \"" + other + "\"");
  // Without its shadow the line would look otherwise.
  const int unshadowed = Differences(shown, ExpectedPicture(module, line.c_str(), false));
  ctx.Check(unshadowed > 20, "the line has its shadow (" + std::to_string(unshadowed) + " pixels differ without it)");

  // A real click on OK closes the box after its fade.
  Click(ctx.editor, kOKX, kOKY);
  PumpMessages(800);
  const kit::APIBitmap closed = Capture(ctx.editor);
  // (The meters may have moved meanwhile: the curve display and the title strip are compared.)
  ctx.Check(SameRegion(closed, before, 10, 40, 601, 348) && SameRegion(closed, before, 0, 0, 250, 36),
            "after OK and the fade the editor looks as before the box opened");
}
