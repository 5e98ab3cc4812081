// The preset name dialog in the real editor, opened the way the preset bar
// opens it, driven through the kit's mouse, key and text-entry dispatch.

#include "editor/ModifyerPreset.h"
#include "engine/BandTable.h"
#include "engine/EQCurve.h"
#include "tests/editor/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kFieldX = 348.f, kFieldY = 227.f;
constexpr float kOKX = 300.f, kOKY = 265.f;
constexpr float kCancelX = 390.f, kCancelY = 265.f;

class PresetDialog : public dialogtest::EditorFixture {
protected:
  PresetDialog() : d(*plug.presetDialog) {}

  // What the preset bar's "Modify Preset..." does.
  void Open() {
    d.name = plug.presetName.Get();
    d.Hide(false);
    Frames();
    g->MouseMove(300, 150);
  }

  kit::IPreset& Current() { return *plug.GetPresetStore().Get(plug.GetPresetStore().CurrentIdx()); }
  std::vector<uint8_t> StoredState() {
    const kit::IByteChunk& c = Current().mChunk;
    return std::vector<uint8_t>(c.GetData(), c.GetData() + c.Size());
  }
  // A live state that differs from every stored one: one node at 1 kHz, +5 dB.
  void ChangeLiveState() {
    auto lock = plug.LockCurve();
    plug.curve->nodes.Empty();
    plug.curve->nodes.Add(new TEQNode{FindBand(10.f), 10.f, 0.f});
    plug.curve->nodes.Add(new TEQNode{FindBand(1000.f), 1000.f, 5.f});
    plug.curve->nodes.Add(new TEQNode{FindBand(20000.f), 20000.f, 0.f});
  }
  bool LiveHasTheNode() {
    auto lock = plug.LockCurve();
    return plug.curve->nodes.Count() == 3 && plug.curve->nodes.Get(1)->freq == 1000.f &&
           plug.curve->nodes.Get(1)->gain == 5.f;
  }

  TModifyerPreset& d;
};

TEST_F(PresetDialog, AttachedHiddenWithThreeButtons) {
  EXPECT_TRUE(d.IsHidden());
  EXPECT_TRUE(d.name.empty());
  EXPECT_EQ(d.buttonCount, 3);
  EXPECT_EQ(d.GetButtonAt(kFieldX, kFieldY), 0);
  EXPECT_EQ(d.GetButtonAt(kOKX, kOKY), 1);
  EXPECT_EQ(d.GetButtonAt(kCancelX, kCancelY), 2);
  EXPECT_EQ(d.GetButtonAt(368, 196), -1); // the base's frequency field is not one of them
  EXPECT_EQ(d.GetBitmap().GetResourceName(), "modifyer_preset.png");
}

TEST_F(PresetDialog, OKWithoutTypingStoresTheLiveStateUnderTheSameName) {
  ASSERT_TRUE(plug.RestorePreset(3));
  const std::string name = Current().mName;
  ASSERT_EQ(plug.presetName.Get(), name);
  ChangeLiveState();
  const std::vector<uint8_t> before = StoredState();
  Open();
  EXPECT_EQ(d.name, name);
  g->Click(kOKX, kOKY);
  EXPECT_EQ(std::string(Current().mName), name);
  EXPECT_EQ(plug.presetName.Get(), name);
  EXPECT_NE(StoredState(), before);
  EXPECT_TRUE(d.fadingOut);

  // Recalling another preset and this one again brings back what OK stored.
  ASSERT_TRUE(plug.RestorePreset(4));
  EXPECT_FALSE(LiveHasTheNode());
  ASSERT_TRUE(plug.RestorePreset(3));
  EXPECT_TRUE(LiveHasTheNode());
}

TEST_F(PresetDialog, NewNameEnterThenOK) {
  ASSERT_TRUE(plug.RestorePreset(2));
  Open();
  TypeInto(kFieldX, kFieldY, "Warm Lead");
  // The first Enter only committed the text.
  EXPECT_EQ(d.name, "Warm Lead");
  EXPECT_FALSE(d.fading);
  EXPECT_NE(std::string(Current().mName), "Warm Lead");
  Enter(); // OK
  EXPECT_EQ(std::string(Current().mName), "Warm Lead");
  EXPECT_EQ(plug.presetName.Get(), "Warm Lead");
  EXPECT_EQ(host.presetChanges, 0); // the dialog shows the name itself
  Frames();
  EXPECT_TRUE(d.IsHidden());
}

TEST_F(PresetDialog, EmptyNameKeepsTheStoredName) {
  ASSERT_TRUE(plug.RestorePreset(5));
  const std::string name = Current().mName;
  ChangeLiveState();
  const std::vector<uint8_t> before = StoredState();
  Open();
  TypeInto(kFieldX, kFieldY, "");
  EXPECT_TRUE(d.name.empty());
  g->Click(kOKX, kOKY);
  EXPECT_EQ(std::string(Current().mName), name);
  EXPECT_NE(StoredState(), before); // the state is replaced all the same
  EXPECT_TRUE(plug.presetName.Get().empty());
}

TEST_F(PresetDialog, CancelAfterACommittedNameChangesNothing) {
  ASSERT_TRUE(plug.RestorePreset(1));
  const std::string name = Current().mName;
  ChangeLiveState();
  const std::vector<uint8_t> before = StoredState();
  for (int way = 0; way < 2; ++way) {
    Open();
    TypeInto(kFieldX, kFieldY, "Other");
    if (way == 0)
      g->Click(kCancelX, kCancelY);
    else
      Esc();
    EXPECT_TRUE(d.fadingOut);
    EXPECT_EQ(std::string(Current().mName), name);
    EXPECT_EQ(plug.presetName.Get(), name);
    EXPECT_EQ(StoredState(), before);
    EXPECT_EQ(d.name, "Other"); // the dialog keeps its text until the next opening
    Frames();
  }
}

// Pixels of two frames that differ outside (inside = false) or inside r.
int Differing(const kit::APIBitmap& a, const kit::APIBitmap& b, const kit::IRECT& r, bool inside) {
  int n = 0;
  for (int y = 0; y < a.H(); ++y)
    for (int x = 0; x < a.W(); ++x) {
      const bool in = x >= r.L && x < r.R && y >= r.T && y < r.B;
      if (in == inside && std::memcmp(a.At(x, y), b.At(x, y), 4) != 0)
        ++n;
    }
  return n;
}

TEST_F(PresetDialog, ALongNameStaysInItsFieldAndTheEntryScrollsToTheCaret) {
  const std::string longName = "A preset name of forty characters, long!";
  ASSERT_EQ(longName.size(), 40u);
  const kit::IRECT field = d.buttons[0];
  const kit::IRECT entryRect = field.GetPadded(-3.f);
  Open();
  d.name = "";
  Frames(2);
  const kit::APIBitmap empty = g->GetFrame();

  d.name = longName;
  Frames(2);
  EXPECT_EQ(Differing(empty, g->GetFrame(), field, false), 0) << "the name stays in its field";
  EXPECT_GT(Differing(empty, g->GetFrame(), field, true), 0) << "the name is drawn";

  // The entry opens with the caret at the end: the end of the name shows;
  // Home brings its start into sight. Nothing leaves the field.
  g->Click(kFieldX, kFieldY);
  ASSERT_TRUE(g->TextEntryIsShown());
  const struct {
    int key;
    float inkFrom, inkTo; // columns that must show text
  } steps[] = {{kit::kVK_END, entryRect.R - 12.f, entryRect.R - 2.f}, {kit::kVK_HOME, entryRect.L + 2.f, entryRect.L + 12.f}};
  for (const auto& s : steps) {
    g->KeyDown(kit::IKeyPress("", s.key));
    Frames(2);
    const kit::APIBitmap& f = g->GetFrame();
    EXPECT_EQ(Differing(empty, f, field, false), 0) << s.key;
    int ink = 0;
    for (int y = static_cast<int>(entryRect.T); y < static_cast<int>(entryRect.B); ++y)
      for (int x = static_cast<int>(s.inkFrom); x < static_cast<int>(s.inkTo); ++x)
        ink += f.At(x, y)[0] > 120; // text and caret are light on the dark entry
    EXPECT_GT(ink, 8) << s.key;
  }
  Esc();
}

// The entry's fill is smaller than the field: whatever the dialog drew of
// its name under it would show around the typed text (the descenders of
// "p", "g", "y", the bottom of "@" and "{"). With the entry open, the field
// must look as it does over a dialog without a name.
TEST_F(PresetDialog, TheOpenEntryShowsNothingOfTheNameUnderIt) {
  const kit::IRECT field = d.buttons[0];
  const struct {
    const char* name;
    const char* picture;  // saved with the entry open, "" for none
  } cases[] = {
      {"Telephone", "preset_dialog_entry_telephone_headless.png"},
      {"Gypsy jig @ {q}", "preset_dialog_entry_gypsy_headless.png"},
      {"ygypq", ""},
  };
  for (const auto& c : cases) {
    Open();
    d.name = c.name;
    Frames(2);
    const kit::APIBitmap closed = g->GetFrame();
    g->Click(kFieldX, kFieldY);
    ASSERT_TRUE(g->TextEntryIsShown()) << c.name;
    Frames(2);
    const kit::APIBitmap withName = g->GetFrame();
    if (*c.picture) {
      EXPECT_TRUE(g->SavePNG(c.picture));
    }
    EXPECT_EQ(Differing(closed, withName, field, false), 0) << c.name;
    // The same entry over the dialog with no name of its own.
    d.name.clear();
    Frames(2);
    EXPECT_EQ(Differing(withName, g->GetFrame(), field, true), 0) << c.name;
    Esc();
    EXPECT_FALSE(g->TextEntryIsShown());
    // Closed again, the name shows as before.
    d.name = c.name;
    Frames(2);
    EXPECT_EQ(Differing(closed, g->GetFrame(), field, true), 0) << c.name;
  }
}

TEST_F(PresetDialog, LongNamesAreStoredCut) {
  const std::string longName(300, 'x');
  Open();
  d.name = longName; // as a committed entry leaves it
  g->Click(kOKX, kOKY);
  EXPECT_EQ(std::string(Current().mName), std::string(255, 'x'));
  EXPECT_EQ(plug.presetName.Get(), longName);
}

} // namespace
