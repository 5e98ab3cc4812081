// The editor's layout on the headless backend: what each opening builds,
// that closing forgets it, that a missing background leaves the rest
// working, and the Bypass switch's action.

#include "editor/EditorResources.h"
#include "editor/EditorStyles.h"
#include "kit/core/IHostCallbacks.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "kit/graphics/IImageCodec.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Everything the plug-in reports to its host.
class CountingHost : public kit::IHostCallbacks {
public:
  // Counts every report to the host except latency changes, so any parameter or preset report
  // makes reports non-zero.
  void InformHostOfParamChange(int, double) override { ++reports; }
  void BeginInformHostOfParamChange(int) override { ++reports; }
  void EndInformHostOfParamChange(int) override { ++reports; }
  void InformHostOfLatencyChange(int) override {}
  void InformHostOfPresetChange() override { ++reports; }
  int reports = 0;
};

class EditorLayout : public ::testing::Test {
protected:
  // Closes the editor at the end of each test, including tests that reopen it.
  ~EditorLayout() override { plug.CloseWindow(); }

  // Throws if the editor's graphics object is not the headless backend.
  kit::IGraphicsHeadless& Open() {
    plug.OpenWindow(nullptr);
    auto* g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
    if (!g)
      throw std::runtime_error("no headless graphics object");
    return *g;
  }

  // After closing, the plug-in must hold no pointer to any control of the closed editor.
  void ExpectNoControlPointers() {
    EXPECT_EQ(plug.eqControl, nullptr);
    EXPECT_EQ(plug.presetDialog, nullptr);
    EXPECT_EQ(plug.nodeDialog, nullptr);
    EXPECT_EQ(plug.presetBar, nullptr);
    EXPECT_EQ(plug.aboutBox, nullptr);
    EXPECT_EQ(plug.slotSelector, nullptr);
  }

  // Rectangles in attach order, so comparing two lists checks both the order and the geometry of
  // the controls.
  static std::vector<kit::IRECT> Rects(const kit::IGraphics& g) {
    std::vector<kit::IRECT> rects;
    for (int i = 0; i < g.NControls(); ++i)
      rects.push_back(g.GetControl(i)->GetRECT());
    return rects;
  }

  Tarvo plug;
};

// Gives an empty bitmap when the resource is not found; the decoder's result is not checked.
kit::APIBitmap EmbeddedImage(const char* name) {
  kit::APIBitmap bitmap;
  const kit::EmbeddedResource* e = kit::FindEmbeddedResource(gEditorResources, name, "PNG");
  if (e)
    kit::DecodePNG(e->data, e->size, bitmap);
  return bitmap;
}

// The pixels of the frame and of the image agree inside the rectangle (pixels).
bool SamePixels(const kit::APIBitmap& frame, const kit::APIBitmap& image, int l, int t, int r, int b) {
  // Compares rows t..b-1 over columns l..r-1, 4 bytes per pixel; for (0, 0, 255, 34) that is 34
  // rows of 255 pixels each.
  for (int y = t; y < b; ++y)
    if (std::memcmp(frame.At(l, y), image.At(l, y), 4u * static_cast<unsigned>(r - l)) != 0)
      return false;
  return true;
}

TEST_F(EditorLayout, GraphicsObjectIsTheEditorsSizeAndRate) {
  // The caller owns the graphics object, hence the unique_ptr.
  std::unique_ptr<kit::IGraphics> g(plug.CreateEditorGraphics());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 700);
  EXPECT_EQ(g->Height(), 450);
  EXPECT_EQ(g->FPS(), 60);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.f);
  EXPECT_FLOAT_EQ(g->GetMinDrawScale(), 0.5f);
  EXPECT_FLOAT_EQ(g->GetMaxDrawScale(), 2.f);
  // The factory gives the graphics object the deliverable's resources.
  EXPECT_TRUE(g->LoadBitmap("background.png").IsValid());
}

TEST_F(EditorLayout, OpeningLaysOutTheEditor) {
  kit::IGraphicsHeadless& g = Open();

  ASSERT_GE(g.NControls(), 1);
  auto* background = dynamic_cast<kit::IBitmapControl*>(g.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->GetRECT(), kit::IRECT(0.f, 0.f, 700.f, 450.f));
  // The background is bound to no parameter and shows background.png over the whole 700 by 450
  // editor.
  EXPECT_EQ(background->GetParamIdx(0), kit::kNoParameter);
  EXPECT_EQ(background->GetBitmap().GetResourceName(), "background.png");
  // Only the EQ control carries a tag.
  int tagged = 0;
  for (int i = 0; i < g.NControls(); ++i) {
    const int tag = g.GetControl(i)->GetTag();
    // 22 is the only tag allowed, and at most one control may carry it.
    EXPECT_TRUE(tag == kit::kNoTag || tag == 22) << "control " << i;
    tagged += tag == 22;
  }
  EXPECT_LE(tagged, 1);

  EXPECT_TRUE(g.MouseOverEnabled());
  EXPECT_TRUE(g.TooltipsEnabled());
  ASSERT_NE(g.GetTextEntryControl(), nullptr);
  ASSERT_NE(g.GetPopupMenuControl(), nullptr);
  EXPECT_FALSE(g.PopupMenuIsShown());
  const kit::IText menuStyle = g.GetPopupMenuControl()->GetText();
  // The popup menu uses the menu text style: the same colours the next test expects from
  // MakeMenuTextStyle.
  EXPECT_EQ(menuStyle.mTextEntryFGColor, kit::IColor(255, 124, 127, 130));
  EXPECT_EQ(menuStyle.mTextEntryBGColor, kit::IColor(255, 27, 31, 33));
  EXPECT_STREQ(menuStyle.mFont, "Roboto-Regular");
  EXPECT_TRUE(g.HasFont("Roboto-Regular"));

  // The title strip, which no control covers, shows the background as it is.
  g.DrawAll();
  const kit::APIBitmap image = EmbeddedImage("background.png");
  // Equal widths make each frame row line up with the same image row in SamePixels.
  ASSERT_EQ(g.GetFrame().W(), image.W());
  EXPECT_TRUE(SamePixels(g.GetFrame(), image, 0, 0, 255, 34));
}

TEST_F(EditorLayout, TextStylesOfTheEditor) {
  const kit::IText editor = MakeEditorTextStyle();
  const kit::IText menu = MakeMenuTextStyle();
  // The two styles share everything except the text-entry foreground colour, checked after the
  // loop.
  for (const kit::IText& style : {editor, menu}) {
    EXPECT_STREQ(style.mFont, "Roboto-Regular");
    EXPECT_FLOAT_EQ(style.mSize, 16.f);
    EXPECT_FLOAT_EQ(style.mAngle, 0.f);
    EXPECT_EQ(style.mAlign, kit::EAlign::Center);
    EXPECT_EQ(style.mVAlign, kit::EVAlign::Middle);
    EXPECT_EQ(style.mFGColor, kit::IColor(255, 222, 229, 233));
    EXPECT_EQ(style.mTextEntryBGColor, kit::IColor(255, 27, 31, 33));
  }
  EXPECT_EQ(editor.mTextEntryFGColor, kit::IColor(255, 222, 229, 233));
  EXPECT_EQ(menu.mTextEntryFGColor, kit::IColor(255, 124, 127, 130));
}

TEST_F(EditorLayout, EveryOpeningBuildsANewControlSet) {
  kit::IGraphicsHeadless& first = Open();
  const std::vector<kit::IRECT> rects = Rects(first);
  // Something that only the control itself keeps.
  first.GetControl(0)->SetTooltip("from the first opening");
  first.GetControl(0)->Hide(true);

  plug.CloseWindow();
  EXPECT_FALSE(plug.EditorIsOpen());
  EXPECT_EQ(plug.GetUI(), nullptr);
  ExpectNoControlPointers();

  kit::IGraphicsHeadless& second = Open();
  EXPECT_TRUE(plug.EditorIsOpen());
  EXPECT_EQ(Rects(second), rects);
  EXPECT_STREQ(second.GetControl(0)->GetTooltip(), "");
  EXPECT_FALSE(second.GetControl(0)->IsHidden());
  EXPECT_NE(second.GetTextEntryControl(), nullptr);
  EXPECT_NE(second.GetPopupMenuControl(), nullptr);
}

TEST_F(EditorLayout, MissingBackgroundLeavesTheRestWorking) {
  // The factory's loader refuses only background.png; && stops before the embedded loader is
  // called for that name, and every other resource still loads.
  plug.SetMakeGraphicsFunc([this] {
    kit::IGraphics* g = plug.CreateEditorGraphics();
    g->SetResourceLoader([loader = kit::MakeEmbeddedResourceLoader(gEditorResources)](
                             const char* name, const char* type, std::vector<uint8_t>& data) {
      return std::strcmp(name, "background.png") != 0 && loader(name, type, data);
    });
    return g;
  });
  kit::IGraphicsHeadless& g = Open();

  // The background is still the first control, with nothing to draw or hit.
  ASSERT_GE(g.NControls(), 1);
  auto* background = dynamic_cast<kit::IBitmapControl*>(g.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_FALSE(background->GetBitmap().IsValid());
  // With no bitmap the background's rectangle is empty, so a point in its area hits no control.
  EXPECT_TRUE(background->GetRECT().Empty());
  EXPECT_EQ(g.GetMouseControl(5.f, 5.f), nullptr);

  // The rest of the layout happened: images, font, text entry and menu.
  EXPECT_TRUE(g.LoadBitmap("switch.png", 14).IsValid());
  EXPECT_TRUE(g.HasFont("Roboto-Regular"));
  ASSERT_NE(g.GetTextEntryControl(), nullptr);
  ASSERT_NE(g.GetPopupMenuControl(), nullptr);

  // The editor draws on an unpainted (transparent) background.
  g.DrawAll();
  // Byte 3 is the pixel's alpha: 0 means nothing was painted there.
  EXPECT_EQ(g.GetFrame().At(5, 5)[3], 0);
  // A click and time passing with no background to hit must still run without fault.
  g.Click(5.f, 5.f);
  g.AdvanceTime(100);
}

TEST_F(EditorLayout, BypassActionFollowsTheFirstValueOnly) {
  CountingHost host;
  plug.SetHostCallbacks(&host);
  kit::IBitmapControl control(0.f, 0.f, kit::IBitmap(), kit::kNoParameter);
  const struct {
    double value;
    bool bypassed;
  } cases[] = {{1.0, true}, {0.0, false}, {0.5, true}, {0.0, false}};
  for (const auto& c : cases) {
    control.SetValue(c.value);
    plug.BypassAction(&control);
    EXPECT_EQ(plug.GetBypassed(), c.bypassed) << c.value;
  }
  // A control with no parameter makes the bypass a plug-in state change that is never reported to
  // the host.
  EXPECT_EQ(host.reports, 0); // no parameter, nothing told to the host
  // `host` is a local that dies before the fixture's plug, so it is detached first.
  plug.SetHostCallbacks(nullptr);
}

TEST_F(EditorLayout, BypassOutlivesTheEditor) {
  Open();
  kit::IBitmapControl control(0.f, 0.f, kit::IBitmap(), kit::kNoParameter);
  control.SetValue(1.0);
  plug.BypassAction(&control);
  plug.CloseWindow();
  Open();
  // The bypass is the plug-in's state, not the control's, so it survives closing and reopening the
  // editor.
  EXPECT_TRUE(plug.GetBypassed());
}

} // namespace
