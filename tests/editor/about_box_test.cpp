// The about box in the real editor: its build line (from a replaced version
// source, as native builds have no version resource), the text layer with
// its shadow, links, cursor and closing, through the kit's real dispatch.

#include "editor/AboutBox.h"
#include "editor/MakerLinks.h"
#include "tests/editor/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr float kOKX = 490.f, kOKY = 345.f;
constexpr float kWebX = 400.f, kWebY = 203.f;
constexpr float kSocialX = 420.f, kSocialY = 226.f;
constexpr float kDonateX = 430.f, kDonateY = 280.f;

class AboutBox : public dialogtest::EditorFixture {
protected:
  ~AboutBox() override { SetFileVersionSource(nullptr); }

  TAboutBox& Box() { return *plug.aboutBox; }

  // A new editor whose about box reads this version (or none).
  void ReopenWithVersion(std::optional<TFileVersion> v) {
    SetFileVersionSource([v] { return v; });
    Reopen();
  }

  void Show() {
    ASSERT_TRUE(plug.ShowAboutBox());
    Frames();
    g->MouseMove(200, 400);
  }
};

TEST_F(AboutBox, BuildLine) {
  EXPECT_EQ(TAboutBox::BuildLine({1, 4, 0, 10}, "VST 3"), "Build 1.4.0.10 - VST 3 (Win 64)");
  EXPECT_EQ(TAboutBox::BuildLine({65535, 65535, 65535, 65535}, "VST 2"),
            "Build 65535.65535.65535.65535 - VST 2 (Win 64)");
  EXPECT_EQ(TAboutBox::BuildLine({1, 4, 0, 10}, std::string(100, 'F').c_str()).size(), 64u);

  // What the editor builds for the format that drives the plug-in.
  ReopenWithVersion(TFileVersion{1, 4, 0, 10});
  EXPECT_EQ(Box().buildText, "Build 1.4.0.10 - VST 3 (Win 64)");
  plug.SetAPI(kit::kAPIVST2);
  Reopen();
  EXPECT_EQ(Box().buildText, "Build 1.4.0.10 - VST 2 (Win 64)");
  // No version: no line, nothing reported.
  ReopenWithVersion(std::nullopt);
  EXPECT_TRUE(Box().buildText.empty());
  EXPECT_TRUE(g->messageBoxes.empty());
}

TEST_F(AboutBox, AttachedAboveEverythingButTheSlotSelector) {
  TAboutBox& box = Box();
  EXPECT_TRUE(box.IsHidden());
  EXPECT_EQ(box.GetBitmap().GetResourceName(), "about.png");
  EXPECT_EQ(box.buttonCount, 4);
  const int idx = g->GetControlIdx(&box);
  EXPECT_GT(idx, g->GetControlIdx(reinterpret_cast<kit::IControl*>(plug.nodeDialog)));
  EXPECT_EQ(box.buttons[0], kit::IRECT(456, 333, 531, 358));
  EXPECT_EQ(box.buttons[1], kit::IRECT(344, 195, 464, 211));
  EXPECT_EQ(box.buttons[2], kit::IRECT(344, 218, 495, 234));
  EXPECT_EQ(box.buttons[3], kit::IRECT(344, 259, 530, 309));
}

TEST_F(AboutBox, ShowAboutBoxNeedsTheEditor) {
  EXPECT_TRUE(plug.ShowAboutBox());
  EXPECT_FALSE(Box().IsHidden());
  EXPECT_TRUE(Box().fading);
  EXPECT_FALSE(Box().fadingOut);
  plug.CloseWindow();
  EXPECT_FALSE(plug.ShowAboutBox());
  Open();
}

// The layer holds the line centred on (350, 170) over a soft black shadow
// one pixel right and down.
TEST_F(AboutBox, BuildLineLayerWithShadow) {
  ReopenWithVersion(TFileVersion{1, 4, 0, 10});
  Show();
  ASSERT_TRUE(Box().textLayer);
  const kit::APIBitmap& layer = *Box().textLayer->GetAPIBitmap();
  ASSERT_EQ(layer.W(), 700);
  int tl = 700, tr = 0, tt = 450, tb = 0; // the text's box (light pixels)
  int sr = 0, sb = 0, maxShadow = 0;      // the shadow's reach (dark pixels)
  for (int y = 0; y < layer.H(); ++y)
    for (int x = 0; x < layer.W(); ++x) {
      const uint8_t* p = layer.At(x, y);
      if (p[3] == 0)
        continue;
      if (p[0] > 100) {
        tl = std::min(tl, x), tr = std::max(tr, x), tt = std::min(tt, y), tb = std::max(tb, y);
      } else if (p[0] == 0) {
        sr = std::max(sr, x), sb = std::max(sb, y);
        maxShadow = std::max(maxShadow, static_cast<int>(p[3]));
      }
    }
  ASSERT_LT(tl, tr) << "no text in the layer";
  EXPECT_NEAR((tl + tr + 1) / 2.0, 350.0, 2.0);
  EXPECT_NEAR((tt + tb + 1) / 2.0, 170.0, 3.0);
  EXPECT_GT(tr - tl, 150); // a whole line, not a few glyphs
  EXPECT_GT(sr, tr);       // shadow reaches beyond the text, right and down
  EXPECT_GT(sb, tb);
  EXPECT_LE(maxShadow, 128); // black at half opacity at most
  EXPECT_GT(maxShadow, 20);

  // Recorded once, reused at every frame.
  const kit::ILayer* first = Box().textLayer.get();
  Frames(3);
  EXPECT_EQ(Box().textLayer.get(), first);
  // A new draw scale records it anew.
  g->SetDrawScale(1.5f);
  Frames(1);
  EXPECT_NE(Box().textLayer.get(), first);
}

TEST_F(AboutBox, WithoutVersionThePanelShowsNoLine) {
  ReopenWithVersion(std::nullopt);
  Show();
  ASSERT_TRUE(Box().textLayer);
  const kit::APIBitmap& layer = *Box().textLayer->GetAPIBitmap();
  int ink = 0;
  for (int y = 0; y < layer.H(); ++y)
    for (int x = 0; x < layer.W(); ++x)
      ink += layer.At(x, y)[3] != 0;
  EXPECT_EQ(ink, 0);
  Esc();
  Frames();
  EXPECT_TRUE(Box().IsHidden());
}

TEST_F(AboutBox, HandOverTheLinksArrowElsewhere) {
  Show();
  struct Case {
    float x, y;
    kit::ECursor cursor;
  };
  const Case cases[] = {
      {kWebX, kWebY, kit::ECursor::HAND},   {kSocialX, kSocialY, kit::ECursor::HAND},
      {kDonateX, kDonateY, kit::ECursor::HAND}, {kOKX, kOKY, kit::ECursor::ARROW},
      {200, 300, kit::ECursor::ARROW},      {344, 195, kit::ECursor::HAND},
  };
  for (const Case& c : cases) {
    g->MouseMove(c.x, c.y);
    EXPECT_EQ(g->GetMouseCursor(), c.cursor) << c.x << ", " << c.y;
  }
}

TEST_F(AboutBox, LinksOpenTheirPagesAndKeepTheBoxOpen) {
  Show();
  g->Click(kWebX, kWebY);
  g->Click(kSocialX, kSocialY);
  g->MouseDown(kDonateX, kDonateY);
  g->MouseUp(100, 400); // released elsewhere: still the donation button
  EXPECT_EQ(g->openedURLs,
            (std::vector<std::string>{kMakerWebSiteURL, kMakerSocialURL, kMakerDonationURL}));
  EXPECT_EQ(std::string(kMakerWebSiteURL), "http://www.orvane.com/?lang=en");
  EXPECT_EQ(std::string(kMakerDonationURL), "http://www.orvane.com/donation/?lang=en");
  EXPECT_EQ(std::string(kMakerSocialURL).rfind("https://", 0), 0u);
  EXPECT_FALSE(Box().fading);
  EXPECT_FALSE(Box().IsHidden());
  // A press on the panel opens nothing.
  g->Click(200, 300);
  EXPECT_EQ(g->openedURLs.size(), 3u);
}

TEST_F(AboutBox, OKEnterAndEscCloseWithTheFade) {
  for (int way = 0; way < 3; ++way) {
    Show();
    if (way == 0) {
      g->Click(kOKX, kOKY);
    } else {
      g->MouseMove(300, 300);
      g->KeyDown(kit::IKeyPress("", way == 1 ? 13 : 27));
    }
    EXPECT_TRUE(Box().fadingOut) << way;
    int frames = 0;
    while (!Box().IsHidden() && frames < 100) {
      g->RenderFrame();
      ++frames;
    }
    EXPECT_EQ(frames, 20) << way;
  }
  EXPECT_TRUE(g->openedURLs.empty());
}

} // namespace
