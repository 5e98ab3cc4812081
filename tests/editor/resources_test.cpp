// The embedded images and font: every file the editor loads is in the table
// with the size and frame layout the controls rely on, and the lookup treats
// names as Win32 resources do.

#include "editor/EditorResources.h"
#include "kit/graphics/IImageCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

kit::APIBitmap Decode(const char* name) {
  kit::APIBitmap bitmap;
  const kit::EmbeddedResource* e = kit::FindEmbeddedResource(gEditorResources, name, "PNG");
  if (e)
    kit::DecodePNG(e->data, e->size, bitmap);
  return bitmap;
}

struct ImageCase {
  const char* name;
  int width, height;
};

TEST(EditorResources, EveryImageHasItsSize) {
  const ImageCase cases[] = {
      {"switch.png", 32, 280},       {"vu_scale.png", 12, 266},       {"modifyer_node.png", 700, 450},
      {"modifyer_preset.png", 700, 450}, {"btn_ok.png", 75, 25},     {"btn_cancel.png", 75, 25},
      {"btn_arrow_left.png", 20, 21}, {"btn_arrow_right.png", 19, 21}, {"btn_dropdown.png", 20, 21},
      {"background.png", 700, 450},  {"knob_56.png", 56, 5656},      {"btn_help.png", 22, 21},
      {"about.png", 700, 450},       {"preset_selector.png", 153, 21},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const kit::APIBitmap bitmap = Decode(c.name);
    EXPECT_EQ(bitmap.W(), c.width);
    EXPECT_EQ(bitmap.H(), c.height);
  }
  const kit::EmbeddedResource* font = kit::FindEmbeddedResource(gEditorResources, "Roboto-Regular.ttf", "TTF");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(std::memcmp(font->data, "\x00\x01\x00\x00", 4), 0); // a TrueType file
}

TEST(EditorResources, BackgroundIsOpaqueAndDialogsVeilTheEditor) {
  const kit::APIBitmap background = Decode("background.png");
  ASSERT_EQ(background.W(), 700);
  for (int y = 0; y < background.H(); ++y)
    for (int x = 0; x < background.W(); ++x)
      ASSERT_EQ(background.At(x, y)[3], 255) << x << "," << y;
  // Outside their panels the three dialogs are black at alpha 153.
  for (const char* name : {"modifyer_node.png", "modifyer_preset.png", "about.png"}) {
    SCOPED_TRACE(name);
    const kit::APIBitmap dialog = Decode(name);
    ASSERT_EQ(dialog.W(), 700);
    for (auto [x, y] : {std::pair{2, 2}, std::pair{697, 447}, std::pair{60, 300}, std::pair{650, 60}}) {
      const uint8_t* p = dialog.At(x, y);
      EXPECT_EQ(p[3], 153);
      EXPECT_EQ(p[0] + p[1] + p[2], 0);
    }
    // The panel in the middle is opaque.
    EXPECT_EQ(dialog.At(350, 240)[3], 255);
  }
}

// Each row of the meter scale is one colour, the colour the meter's peak
// marks take at that height; the rows through which the ramps pass are fixed.
TEST(EditorResources, MeterScaleRowsFollowTheColourRamp) {
  const kit::APIBitmap scale = Decode("vu_scale.png");
  ASSERT_EQ(scale.H(), 266);
  for (int y = 0; y < 266; ++y)
    for (int x = 1; x < 12; ++x)
      ASSERT_EQ(std::memcmp(scale.At(x, y), scale.At(0, y), 4), 0) << "row " << y;
  struct Row {
    int row, r, g, b;
  };
  const Row fixed[] = {
      {0, 255, 0, 0},     {5, 255, 15, 0},    {10, 255, 35, 0},   {15, 255, 60, 0},   {20, 255, 87, 0},
      {25, 255, 116, 0},  {30, 255, 156, 0},  {35, 255, 199, 0},  {40, 255, 235, 0},  {44, 255, 255, 0},
      {45, 252, 255, 0},  {50, 226, 255, 0},  {55, 190, 255, 0},  {60, 149, 255, 0},  {65, 106, 255, 0},
      {70, 65, 255, 0},   {75, 30, 255, 0},   {80, 4, 255, 0},    {81, 0, 255, 0},    {211, 0, 255, 0},
      {212, 0, 254, 4},   {215, 0, 248, 24},  {220, 0, 237, 68},  {225, 0, 222, 120}, {230, 0, 207, 168},
      {235, 0, 190, 206}, {240, 0, 160, 236}, {245, 0, 125, 246}, {250, 0, 91, 250},  {255, 0, 59, 250},
      {260, 0, 26, 248},  {265, 0, 3, 245},
  };
  for (const Row& f : fixed) {
    const uint8_t* p = scale.At(0, f.row);
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{f.r, f.g, f.b, 255}))
        << "row " << f.row;
  }
  // Between the fixed rows the ramps run one way only: green never rises
  // towards the top after row 81, red never falls above row 44.
  for (int y = 1; y < 266; ++y) {
    const uint8_t* p = scale.At(0, y);
    const uint8_t* above = scale.At(0, y - 1);
    if (y <= 44) {
      EXPECT_GE(p[1], above[1]) << "row " << y;
    } else if (y <= 81) {
      EXPECT_LE(p[0], above[0]) << "row " << y;
    } else if (y > 211) {
      EXPECT_LE(p[1], above[1]) << "row " << y;
    }
  }
  for (int y = 249; y <= 257; ++y)
    EXPECT_EQ(scale.At(0, y)[2], 250) << "row " << y;
}

// The switch and the knob change from frame to frame and their first and
// last frames differ, so a wrong frame count or layout shows.
TEST(EditorResources, FrameStripsMoveFromFrameToFrame) {
  struct Strip {
    const char* name;
    int frames, frameHeight;
  };
  for (const Strip& s : {Strip{"switch.png", 14, 20}, Strip{"knob_56.png", 101, 56}}) {
    SCOPED_TRACE(s.name);
    const kit::APIBitmap bitmap = Decode(s.name);
    ASSERT_EQ(bitmap.H(), s.frames * s.frameHeight);
    auto frameBytes = [&](int f) {
      std::string bytes;
      for (int y = 0; y < s.frameHeight; ++y)
        bytes.append(reinterpret_cast<const char*>(bitmap.Row(f * s.frameHeight + y)), 4u * bitmap.W());
      return bytes;
    };
    for (int f = 1; f < s.frames; ++f)
      EXPECT_NE(frameBytes(f), frameBytes(f - 1)) << "frame " << f + 1;
  }
}

TEST(EditorResources, LookupIgnoresCaseAndRefusesTinyEntries) {
  static const unsigned char png[] = "\x89PNG\r\n\x1a\n-and-more";
  static const unsigned char tiny[] = "1234567";
  const kit::EmbeddedResource table[] = {
      {"Image.png", "PNG", png, sizeof png - 1},
      {"small.png", "PNG", tiny, 7},
      {nullptr, nullptr, nullptr, 0},
  };
  EXPECT_EQ(kit::FindEmbeddedResource(table, "IMAGE.PNG", "png"), &table[0]);
  EXPECT_EQ(kit::FindEmbeddedResource(table, "image.png", "TTF"), nullptr);
  EXPECT_EQ(kit::FindEmbeddedResource(table, "small.png", "PNG"), nullptr);
  EXPECT_EQ(kit::FindEmbeddedResource(table, "other.png", "PNG"), nullptr);

  auto loader = kit::MakeEmbeddedResourceLoader(table);
  std::vector<uint8_t> data;
  ASSERT_TRUE(loader("image.png", "PNG", data));
  EXPECT_EQ(data.size(), sizeof png - 1);
  EXPECT_FALSE(loader("small.png", "PNG", data));
}

} // namespace
