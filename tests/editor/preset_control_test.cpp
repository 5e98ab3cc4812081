// The preset bar on the headless backend, driven through the kit's event
// dispatch: its regions, the arrows, the preset list and the actions menu,
// the deferred actions with their file dialogs, the files they write and
// read, and what the host is told.

#include "editor/PresetControl.h"

#include "editor/EditorResources.h"
#include "editor/ModifyerPreset.h"
#include "editor/TEQControl.h"
#include "engine/BandTable.h"
#include "engine/EQCurve.h"
#include "kit/core/Timer.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "kit/graphics/IImageCodec.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "plugin/Tarvo.h"
#include "plugin/tarvo_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tarvotest::RecordingHost;

constexpr const char* kActionTexts[] = {"Restore Preset", "Modify Preset...", "", "Save Preset...",
                                        "Load Preset...", "",                 "Save Bank...", "Load Bank...",
                                        "",               "Save Bands...",    "Load Bands..."};

// A folder of its own for the files of one test, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = fs::temp_directory_path() / (std::string("tarvo_presetbar_") + info->name() + "_" +
                                        std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

struct Node {
  float freq, gain;
};

class PresetBar : public ::testing::Test {
protected:
  PresetBar() {
    plug.SetHostCallbacks(&host);
    plug.OnParamReset(kit::kReset);
    plug.OpenWindow(nullptr);
    g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
    if (!g || !plug.presetBar) throw std::runtime_error("no editor with a preset bar");
    bar = plug.presetBar;
    host.Clear();
  }
  ~PresetBar() override {
    plug.CloseWindow();
    plug.SetHostCallbacks(nullptr);
  }

  // A press and its release through the kit's dispatch.
  void Press(float x, float y, bool right = false) { g->MouseDown(x, y, kit::IMouseMod(!right, right)); }
  void Release(float x, float y, bool right = false) { g->MouseUp(x, y, kit::IMouseMod(!right, right)); }
  void Click(float x, float y, bool right = false) {
    Press(x, y, right);
    Release(x, y, right);
  }

  kit::IPopupMenuControl& Menu() { return *g->GetPopupMenuControl(); }
  // Clicks the item of the open menu at its place.
  void ClickItem(int i) {
    const kit::IRECT r = Menu().GetItemRECT(i);
    Click(r.MW(), r.MH());
  }
  // Opens the actions menu, picks the item and lets the action timer run.
  void ChooseAction(int action, uint32_t wait = 50) {
    Click(650.f, 16.f);
    ASSERT_TRUE(g->PopupMenuIsShown());
    ClickItem(action);
    g->AdvanceTime(wait);
  }

  int IndexOf(const char* name) {
    for (int i = 0; i < plug.NPresets(); ++i)
      if (std::strcmp(plug.GetPresetName(i), name) == 0) return i;
    return -1;
  }

  std::vector<uint8_t> LiveState() {
    kit::IByteChunk chunk;
    plug.SerializePluginState(chunk);
    return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
  }
  std::vector<uint8_t> Presets() {
    kit::IByteChunk chunk;
    plug.SerializePresets(chunk);
    return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
  }
  // Every preset as it applies (name and live state), then the current one
  // again. (Stored records may differ in bytes from what they apply:
  // values outside a parameter's range are held to it when applied.)
  std::vector<std::pair<std::string, std::vector<uint8_t>>> AppliedPresets() {
    const int current = plug.GetCurrentPresetIdx();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    for (int i = 0; i < plug.NPresets(); ++i) {
      plug.RestorePreset(i);
      out.emplace_back(plug.presetName.Get(), LiveState());
    }
    plug.RestorePreset(current);
    return out;
  }
  std::vector<Node> Nodes() {
    auto lock = plug.LockCurve();
    std::vector<Node> out;
    for (int i = 0; i < plug.curve->nodes.Count(); ++i)
      out.push_back({plug.curve->nodes.Get(i)->freq, plug.curve->nodes.Get(i)->gain});
    return out;
  }
  void SetNodes(const std::vector<Node>& nodes) {
    auto lock = plug.LockCurve();
    plug.curve->nodes.Empty();
    for (const Node& n : nodes) plug.curve->nodes.Add(new TEQNode{FindBand(n.freq), n.freq, n.gain});
    plug.ComputeCurve();
  }
  // Live edits that touch every part of the state.
  void ChangeEverything() {
    plug.RestorePreset(IndexOf("Telephone"));
    SetNodes({{10.f, 5.f}, {700.f, -9.f}, {20000.f, 2.f}});
    plug.SendParameterValueFromUI(kParamDryWet, 0.25);
    plug.SendParameterValueFromUI(kParamFftSize, 0.5);
  }

  int Notices(const char* kind, int idx = -1) {
    int n = 0;
    for (const auto& e : host.Events(kind)) n += idx < 0 || e.idx == idx;
    return n;
  }

  RecordingHost host;
  Tarvo plug;
  kit::IGraphicsHeadless* g = nullptr;
  TPresetControl* bar = nullptr;
};

// --- Regions and pressing ------------------------------------------------------------

TEST_F(PresetBar, RegionsAtTheLayoutsPlace) {
  EXPECT_EQ(bar->GetRECT(), kit::IRECT(424.f, 6.f, 660.f, 27.f));
  EXPECT_EQ(bar->GetParamIdx(0), kit::kNoParameter);
  EXPECT_FALSE(bar->GetMouseDblAsSingleClick());
  const kit::IRECT expected[] = {{424.f, 6.f, 444.f, 27.f},
                                 {444.f, 6.f, 621.f, 27.f},
                                 {621.f, 6.f, 640.f, 27.f},
                                 {640.f, 6.f, 660.f, 27.f}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->regions[i], expected[i]) << i;

  // Edges are inclusive; a shared edge belongs to the region on the left.
  const struct {
    float x, y;
    int region;
  } hits[] = {{424.f, 6.f, 0},    {444.f, 16.f, 0},  {444.5f, 16.f, 1}, {621.f, 16.f, 1}, {621.5f, 16.f, 2},
              {640.f, 16.f, 2},   {640.5f, 16.f, 3}, {660.f, 27.f, 3},  {423.9f, 16.f, -1}, {500.f, 27.5f, -1},
              {500.f, 5.9f, -1}};
  for (const auto& h : hits) EXPECT_EQ(bar->RegionAt(h.x, h.y), h.region) << h.x << ", " << h.y;

  // Regions are whole pixels from the truncated edges.
  TPresetControl odd(kit::IRECT(10.7f, 3.9f, 246.7f, 24.9f), {}, {}, {}, {});
  EXPECT_EQ(odd.regions[0], kit::IRECT(10.f, 3.f, 30.f, 24.f));
  EXPECT_EQ(odd.regions[1], kit::IRECT(30.f, 3.f, 207.f, 24.f));
  EXPECT_EQ(odd.regions[2], kit::IRECT(207.f, 3.f, 226.f, 24.f));
  EXPECT_EQ(odd.regions[3], kit::IRECT(226.f, 3.f, 246.f, 24.f));
}

TEST_F(PresetBar, ArrowsStepWithWrapAround) {
  const struct {
    int from;
    float x;  // where the press lands
    int to;
  } cases[] = {{0, 434.f, 21}, {21, 630.f, 0}, {5, 434.f, 4}, {5, 630.f, 6},
               {7, 444.f, 6},  // the edge with the name belongs to the previous button
               {7, 640.f, 8}};  // the edge with the actions button belongs to the next button
  for (const auto& c : cases) {
    plug.RestorePreset(c.from);
    host.Clear();
    Click(c.x, 16.f);
    EXPECT_EQ(plug.GetCurrentPresetIdx(), c.to) << c.from << " at " << c.x;
    EXPECT_EQ(plug.presetName.Get(), plug.GetPresetName(c.to));
    EXPECT_EQ(Notices("preset"), 1);
    EXPECT_EQ(Notices("inform"), 0);
    EXPECT_FALSE(g->PopupMenuIsShown());
  }
}

TEST_F(PresetBar, ArrowsActOnTheReleaseWherever) {
  plug.RestorePreset(3);
  Press(630.f, 16.f);
  EXPECT_TRUE(bar->pressed);
  EXPECT_EQ(bar->pressedRegion, 2);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 3);  // nothing yet
  Release(100.f, 300.f);                      // far outside the bar
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 4);
  EXPECT_FALSE(bar->pressed);
  EXPECT_EQ(bar->pressedRegion, -1);

  // A right press does the same as a left one.
  Click(434.f, 16.f, true);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 3);

  // A double click moves one preset: its second press goes to the kit's
  // double-click hook, not to the bar.
  g->Click(630.f, 16.f);
  g->DoubleClick(630.f, 16.f);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 4);
}

kit::APIBitmap EmbeddedImage(const char* name) {
  kit::APIBitmap image;
  if (const kit::EmbeddedResource* e = kit::FindEmbeddedResource(gEditorResources, name, "PNG"))
    kit::DecodePNG(e->data, e->size, image);
  return image;
}

// The frame shows the image's w x h pixels from (srcLeft, srcTop) at (left,
// top): every opaque pixel of the image, and at least one pixel.
bool Shows(const kit::APIBitmap& frame, const kit::APIBitmap& image, int left, int top, int w, int h,
           int srcLeft = 0, int srcTop = 0) {
  if (image.W() < srcLeft + w || image.H() < srcTop + h) return false;
  int opaque = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* px = image.At(srcLeft + x, srcTop + y);
      if (px[3] != 255) continue;
      ++opaque;
      if (std::memcmp(frame.At(left + x, top + y), px, 4) != 0) return false;
    }
  return opaque > 0;
}

TEST_F(PresetBar, TheAboutBoxLiesAboveTheBar) {
  plug.RestorePreset(3);
  ASSERT_TRUE(plug.ShowAboutBox());
  for (float x : {434.f, 500.f, 630.f, 650.f}) Click(x, 16.f);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 3);
  EXPECT_FALSE(g->PopupMenuIsShown());
  EXPECT_FALSE(bar->pressed);
}

TEST_F(PresetBar, PressedLookAndName) {
  const kit::APIBitmap background = EmbeddedImage("background.png");
  plug.RestorePreset(IndexOf("Telephone"));
  g->DrawAll();
  // At rest the buttons show the background; the name is drawn over region 1.
  EXPECT_TRUE(Shows(g->GetFrame(), background, 424, 6, 20, 21, 424, 6));
  EXPECT_TRUE(Shows(g->GetFrame(), background, 621, 6, 39, 21, 621, 6));
  EXPECT_FALSE(Shows(g->GetFrame(), background, 444, 6, 177, 21, 444, 6));

  const struct {
    float x;
    const char* image;
    int left, width;
  } looks[] = {{434.f, "btn_arrow_left.png", 424, 20},
               {630.f, "btn_arrow_right.png", 621, 19},
               {650.f, "btn_dropdown.png", 640, 20}};
  for (const auto& look : looks) {
    Press(look.x, 16.f);
    g->DrawAll();
    EXPECT_TRUE(Shows(g->GetFrame(), EmbeddedImage(look.image), look.left, 6, look.width, 21)) << look.image;
    Release(look.x, 16.f);
    Click(100.f, 300.f);  // closes the actions menu
    g->DrawAll();
    EXPECT_TRUE(Shows(g->GetFrame(), background, look.left, 6, look.width, 21, look.left, 6)) << look.image;
  }

  // An empty name draws nothing.
  plug.presetName = "";
  bar->MarkDirty(false);
  g->DrawAll();
  EXPECT_TRUE(Shows(g->GetFrame(), background, 444, 6, 177, 21, 444, 6));
}

TEST_F(PresetBar, LongNamesEndInAnEllipsisBetweenTheArrows) {
  const kit::APIBitmap background = EmbeddedImage("background.png");
  const kit::IRECT place = bar->regions[1];
  const struct {
    std::string name;
    bool shortened;
  } cases[] = {{"Telephone", false},
               {"A preset name of forty characters, long!", true},
               {std::string(30, 'W'), true},
               {"\xC3\x89t\xC3\xA9 \xC3\xA0 la campagne, \xC3\xA9t\xC3\xA9 \xC3\xA0 la mer", true}};
  for (const auto& c : cases) {
    plug.presetName = c.name;
    bar->MarkDirty(false);
    g->DrawAll();
    const kit::APIBitmap shown = g->GetFrame();
    // The arrows and the actions button keep their look.
    EXPECT_TRUE(Shows(shown, background, 424, 6, 20, 21, 424, 6)) << c.name;
    EXPECT_TRUE(Shows(shown, background, 621, 6, 39, 21, 621, 6)) << c.name;
    // What is drawn is the name, or its start with an ellipsis, with room to the arrows.
    const std::string text = g->EllipsizeText(bar->GetText(), c.name.c_str(), place.W() - 8.f);
    EXPECT_EQ(text != c.name, c.shortened) << c.name;
    kit::IRECT r;
    EXPECT_LE(g->MeasureText(bar->GetText(), text.c_str(), r), place.W() - 8.f) << c.name;
    plug.presetName = text;
    bar->MarkDirty(false);
    g->DrawAll();
    EXPECT_TRUE(Shows(g->GetFrame(), shown, 424, 6, 236, 21, 424, 6)) << c.name;
  }
}

// --- Menus -----------------------------------------------------------------------------

TEST_F(PresetBar, PresetListChecksTheCurrentPresetAndRestoresAChoice) {
  const int current = IndexOf("Telephone");
  plug.RestorePreset(current);
  Press(500.f, 16.f);
  ASSERT_TRUE(g->PopupMenuIsShown());  // at once, on the press
  Release(500.f, 16.f);
  EXPECT_TRUE(g->PopupMenuIsShown());
  EXPECT_EQ(plug.GetCurrentPresetIdx(), current);

  ASSERT_EQ(bar->presetMenu.NItems(), 22);
  for (int i = 0; i < 22; ++i) {
    const kit::IPopupMenu::Item* item = bar->presetMenu.GetItem(i);
    EXPECT_STREQ(item->GetText(), plug.GetPresetName(i));
    EXPECT_EQ(item->GetFlags(), i == current ? 4 : 0) << i;
    EXPECT_EQ(item->GetTag(), -1);
  }

  // Choosing the checked preset restores its stored state again.
  ClickItem(3);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 3);
  const std::vector<uint8_t> stored = LiveState();
  SetNodes({{10.f, 1.f}, {20000.f, 1.f}});
  ASSERT_NE(LiveState(), stored);
  host.Clear();
  Click(500.f, 16.f);
  EXPECT_EQ(bar->presetMenu.GetItem(3)->GetFlags(), 4);  // rebuilt: the new current preset
  ClickItem(3);
  EXPECT_EQ(LiveState(), stored);
  EXPECT_EQ(Notices("preset"), 1);
  EXPECT_EQ(bar->pendingAction, -1);
  g->AdvanceTime(100);
  EXPECT_TRUE(g->fileDialogs.empty());

  // All 22 presets fit in the editor: the last is chosen at its place.
  Click(500.f, 16.f);
  EXPECT_LE(Menu().GetItemRECT(21).B, 450.f);
  ClickItem(21);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 21);
}

TEST_F(PresetBar, ActionsMenuItems) {
  Press(650.f, 16.f);
  ASSERT_TRUE(g->PopupMenuIsShown());
  EXPECT_EQ(bar->pressedRegion, 3);
  Release(650.f, 16.f);
  ASSERT_EQ(bar->actionMenu.NItems(), 11);
  for (int i = 0; i < 11; ++i) {
    const kit::IPopupMenu::Item* item = bar->actionMenu.GetItem(i);
    EXPECT_STREQ(item->GetText(), kActionTexts[i]);
    EXPECT_EQ(item->GetFlags(), (i == 2 || i == 5 || i == 8) ? 8 : 0) << i;
    EXPECT_EQ(item->GetTag(), -1);
  }
}

TEST_F(PresetBar, ClosingAMenuRunsNothing) {
  const std::vector<uint8_t> before = LiveState();
  for (float x : {650.f, 500.f}) {
    Click(x, 16.f);
    ASSERT_TRUE(g->PopupMenuIsShown());
    Click(100.f, 300.f);  // outside the menu: closed without a choice
    EXPECT_FALSE(g->PopupMenuIsShown());
    EXPECT_EQ(bar->pendingAction, -1);
    EXPECT_FALSE(bar->pressed);
  }
  g->AdvanceTime(200);
  EXPECT_TRUE(g->fileDialogs.empty());
  EXPECT_EQ(LiveState(), before);
  EXPECT_TRUE(host.Events().empty());
}

// --- Deferred actions ---------------------------------------------------------------------

TEST_F(PresetBar, ActionRunsFortyMillisecondsLaterOnce) {
  Click(650.f, 16.f);
  ClickItem(TPresetControl::kActionSavePreset);
  EXPECT_FALSE(g->PopupMenuIsShown());
  EXPECT_EQ(bar->pendingAction, 3);
  ASSERT_NE(bar->actionTimer, nullptr);
  EXPECT_EQ(bar->actionTimer->IntervalMs(), 40u);
  g->AdvanceTime(39);
  EXPECT_TRUE(g->fileDialogs.empty());
  g->AdvanceTime(1);
  EXPECT_EQ(g->fileDialogs.size(), 1u);
  EXPECT_EQ(bar->pendingAction, -1);
  EXPECT_FALSE(bar->actionTimer->IsRunning());
  g->AdvanceTime(500);
  EXPECT_EQ(g->fileDialogs.size(), 1u);
}

TEST_F(PresetBar, ActionTimerStopsBeforeTheActionRuns) {
  // A dialog that stays open lets timers fire in its loop; the action
  // timer is stopped by then.
  bool runningInDialog = true;
  bar->pendingAction = TPresetControl::kActionLoadPreset;
  bar->actionTimer = kit::Timer::Create(
      [this, &runningInDialog](kit::Timer& t) {
        bar->OnActionTimer(t);
        runningInDialog = t.IsRunning();
      },
      40);
  g->AdvanceTime(40);
  EXPECT_FALSE(runningInDialog);
  EXPECT_EQ(g->fileDialogs.size(), 1u);
}

TEST_F(PresetBar, ClosingTheEditorDropsAWaitingAction) {
  g->AdvanceTime(300);  // the switches' slides of the opening are over (their timers gone)
  const int live = kit::ManualTimer::NumLive();
  Click(650.f, 16.f);
  ClickItem(TPresetControl::kActionRestorePreset);
  EXPECT_EQ(kit::ManualTimer::NumLive(), live + 1);
  SetNodes({{10.f, 3.f}, {20000.f, 3.f}});
  const std::vector<uint8_t> edited = LiveState();
  plug.CloseWindow();
  EXPECT_EQ(kit::ManualTimer::NumLive(), live);
  kit::ManualTimer::AdvanceAll(200);
  EXPECT_EQ(LiveState(), edited);  // the restore never ran
}

TEST_F(PresetBar, SeparatorsRunNothing) {
  const std::vector<uint8_t> state = LiveState(), presets = Presets();
  for (int k : {2, 5, 8, -1}) {
    bar->pendingAction = k;
    bar->RunAction();
    EXPECT_EQ(bar->pendingAction, -1);
  }
  EXPECT_TRUE(g->fileDialogs.empty());
  EXPECT_TRUE(g->messageBoxes.empty());
  EXPECT_EQ(LiveState(), state);
  EXPECT_EQ(Presets(), presets);
  EXPECT_TRUE(host.Events().empty());
}

TEST_F(PresetBar, RestorePresetDropsLiveEdits) {
  plug.RestorePreset(4);
  const std::vector<uint8_t> stored = LiveState();
  ChangeEverything();
  plug.RestorePreset(4);
  SetNodes({{10.f, -4.f}, {20000.f, 6.f}});
  host.Clear();
  ChooseAction(TPresetControl::kActionRestorePreset);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 4);
  EXPECT_EQ(LiveState(), stored);
  EXPECT_EQ(Notices("preset"), 0);
}

TEST_F(PresetBar, ModifyPresetOpensTheNameDialogOnTheCurrentName) {
  ASSERT_NE(plug.presetDialog, nullptr);
  EXPECT_EQ(bar->presetDialog, plug.presetDialog);
  plug.RestorePreset(IndexOf("Telephone"));
  plug.presetDialog->name = "left over";
  ASSERT_TRUE(plug.presetDialog->IsHidden());
  ChooseAction(TPresetControl::kActionModifyPreset);
  EXPECT_FALSE(plug.presetDialog->IsHidden());
  EXPECT_EQ(plug.presetDialog->name, "Telephone");
  EXPECT_TRUE(host.Events().empty());

  // The bar lies above the dialog: stepping presets leaves it open with the
  // name it was given.
  Click(630.f, 16.f);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), IndexOf("Telephone") + 1);
  EXPECT_FALSE(plug.presetDialog->IsHidden());
  EXPECT_EQ(plug.presetDialog->name, "Telephone");

  // Without a dialog the action does nothing.
  plug.presetDialog->Hide(true);
  g->AdvanceTime(1000);
  bar->presetDialog = nullptr;
  ChooseAction(TPresetControl::kActionModifyPreset);
  EXPECT_TRUE(plug.presetDialog->IsHidden());
}

// "Modify Preset..." leaves the pointer where the menu item was, over other
// controls: Enter and Esc still reach the dialog, wherever the pointer is.
TEST_F(PresetBar, EnterAndEscReachTheNameDialogWhereverThePointerRests) {
  plug.RestorePreset(IndexOf("Telephone"));
  ChooseAction(TPresetControl::kActionModifyPreset);
  ASSERT_FALSE(plug.presetDialog->IsHidden());
  EXPECT_TRUE(g->KeyDown(kit::IKeyPress("", kit::kVK_ESCAPE)));
  EXPECT_TRUE(plug.presetDialog->fadingOut);
  g->AdvanceTime(1000);
  EXPECT_TRUE(plug.presetDialog->IsHidden());

  for (const auto& at : {std::pair{500.f, 16.f}, std::pair{80.f, 390.f}, std::pair{300.f, 16.f}}) {
    ChooseAction(TPresetControl::kActionModifyPreset);
    plug.presetDialog->name = "Mine " + std::to_string(at.first);
    g->MouseMove(at.first, at.second);
    EXPECT_TRUE(g->KeyDown(kit::IKeyPress("", kit::kVK_RETURN)));
    EXPECT_EQ(plug.presetName.Get(), plug.presetDialog->name);
    EXPECT_EQ(std::string(plug.GetPresetName(plug.GetCurrentPresetIdx())), plug.presetDialog->name);
    g->AdvanceTime(1000);
    EXPECT_TRUE(plug.presetDialog->IsHidden());
  }
}

// The first click of a double click on the name opens the list; the second
// must not pick the item the list put under the pointer: the live edits,
// the program and the curve stay.
TEST_F(PresetBar, DoubleClickOnTheNamePicksNothing) {
  ChangeEverything();
  const int current = plug.GetCurrentPresetIdx();
  const std::vector<uint8_t> live = LiveState();
  host.Clear();
  for (float x : {450.f, 530.f, 615.f}) {
    g->Click(x, 16.f);
    ASSERT_TRUE(g->PopupMenuIsShown());
    // The list lies over the name: an item is under the pointer.
    bool under = false;
    for (int i = 0; i < Menu().GetMenu()->NItems(); ++i) under = under || Menu().GetItemRECT(i).Contains(x, 16.f);
    ASSERT_TRUE(under) << x;
    g->DoubleClick(x, 16.f);
    g->AdvanceTime(100);
    EXPECT_TRUE(g->PopupMenuIsShown()) << x;
    EXPECT_EQ(plug.GetCurrentPresetIdx(), current) << x;
    EXPECT_EQ(LiveState(), live) << x;
    EXPECT_EQ(Notices("preset"), 0) << x;
    g->KeyDown(kit::IKeyPress("", kit::kVK_ESCAPE));
    EXPECT_FALSE(g->PopupMenuIsShown());
    EXPECT_EQ(LiveState(), live) << x;
  }
}

// --- File dialogs ----------------------------------------------------------------------------

TEST_F(PresetBar, FileDialogsNamesFiltersAndFolders) {
  TempFolder dir;
  fs::create_directories(dir.path / "one");
  fs::create_directories(dir.path / "two");
  const std::string one = (dir.path / "one").string() + "/", two = (dir.path / "two").string() + "/";
  plug.RestorePreset(IndexOf("Telephone"));

  const std::string P = "VST Preset (*.fxp)|*.fxp|All Files (*.*)|*.*";
  const std::string B = "VST Bank (*.fxb)|*.fxb|All Files (*.*)|*.*";
  const std::string L = "Lumo Zaverarev Bands (*.leb)|*.leb|All Files (*.*)|*.*";
  const struct {
    int action;
    std::optional<std::string> answer;  // nullopt: cancelled
    const char* initialName;
    std::string initialFolder;
    std::string filter;
    kit::EFileAction kind;
  } cases[] = {
      {3, one + "a.fxp", "Telephone.fxp", "", P, kit::EFileAction::Save},
      {6, std::nullopt, "NewBank.fxb", one, B, kit::EFileAction::Save},  // cancelled: folder kept
      {9, two + "b.leb", "Telephone.leb", one, L, kit::EFileAction::Save},
      {4, one + "a.fxp", "", two, P, kit::EFileAction::Open},
      {7, std::nullopt, "", one, B, kit::EFileAction::Open},
      {10, two + "b.leb", "", one, L, kit::EFileAction::Open},
      {6, two + "c.fxb", "NewBank.fxb", two, B, kit::EFileAction::Save},
  };
  size_t n = 0;
  for (const auto& c : cases) {
    g->fileDialogAnswers.push_back(c.answer);
    ChooseAction(c.action);
    ASSERT_EQ(g->fileDialogs.size(), ++n) << c.action;
    const auto& d = g->fileDialogs.back();
    EXPECT_EQ(d.fileName, c.initialName) << c.action;
    EXPECT_EQ(d.path, c.initialFolder) << c.action;
    EXPECT_EQ(d.filter, c.filter);
    EXPECT_EQ(d.action, c.kind);
  }
  EXPECT_TRUE(fs::exists(one + "a.fxp"));
  EXPECT_TRUE(fs::exists(two + "b.leb"));
  EXPECT_TRUE(fs::exists(two + "c.fxb"));
  EXPECT_TRUE(g->messageBoxes.empty());

  // An empty name gives the bare extension.
  plug.presetName = "";
  ChooseAction(TPresetControl::kActionSaveBands);
  ChooseAction(TPresetControl::kActionSavePreset);
  EXPECT_EQ(g->fileDialogs[n].fileName, ".leb");
  EXPECT_EQ(g->fileDialogs[n + 1].fileName, ".fxp");

  // The folder lives and dies with the editor.
  plug.CloseWindow();
  plug.OpenWindow(nullptr);
  EXPECT_EQ(plug.presetBar->folder, "");
}

// --- Band-list files ---------------------------------------------------------------------------

TEST_F(PresetBar, SaveBandsWritesRoundedValues) {
  TempFolder dir;
  SetNodes({{10.f, 0.f}, {1000.f, 3.14159f}, {2000.f, -2.345f}, {12345.678f, 0.004f}, {19999.99f, 60.f}, {20000.f, 0.f}});
  g->fileDialogAnswers.push_back(dir.File("curve.leb"));
  ChooseAction(TPresetControl::kActionSaveBands);
  EXPECT_EQ(ReadText(dir.File("curve.leb")),
            "// Lumo Zaverarev Bands data file\n"
            "// Format: Band Frequency [space or tab] Band Gain\n"
            "10\t0\n"
            "1000\t3.14\n"
            "2000\t-2.35\n"
            "12345.7\t0\n"
            "20000\t60\n"
            "20000\t0\n");
  EXPECT_TRUE(host.Events().empty());  // saving tells the host nothing
}

TEST_F(PresetBar, BandsRoundTripAndBadFiles) {
  TempFolder dir;
  const std::vector<Node> saved = {{10.f, -3.f}, {63.3f, 4.567f}, {1000.f, -12.25f}, {15000.f, 7.f}, {20000.f, 0.f}};
  SetNodes(saved);
  g->fileDialogAnswers.push_back(dir.File("curve.leb"));
  ChooseAction(TPresetControl::kActionSaveBands);

  ChangeEverything();
  host.Clear();
  g->fileDialogAnswers.push_back(dir.File("curve.leb"));
  ChooseAction(TPresetControl::kActionLoadBands);
  const std::vector<Node> loaded = Nodes();
  ASSERT_EQ(loaded.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_NEAR(loaded[i].freq, saved[i].freq, 0.005f) << i;
    EXPECT_NEAR(loaded[i].gain, saved[i].gain, 0.005f) << i;
  }
  EXPECT_TRUE(g->messageBoxes.empty());
  // The host edit notice, from the bar and again from the EQ control's redraw.
  EXPECT_EQ(Notices("inform", kParamInternalChange), 2);
  EXPECT_EQ(Notices("preset"), 0);
  EXPECT_EQ(plug.GetParam(kParamInternalChange)->Value(), 0.0);

  // Files that are no band list: a message, and nothing changes.
  WriteText(dir.File("words.leb"), "// comment\nhello 1 2\n");
  WriteText(dir.File("falling.leb"), "1000 0\n500 0\n");
  WriteText(dir.File("comments.leb"), "// only\n// comments");
  const std::string longName = std::string(100, 'x') + "/" + std::string(100, 'y') + "/" + std::string(100, 'z');
  const std::vector<uint8_t> state = LiveState();
  host.Clear();
  for (const std::string& name : {std::string("words.leb"), std::string("falling.leb"), std::string("comments.leb"),
                                  std::string("missing.leb")}) {
    const size_t before = g->messageBoxes.size();
    g->fileDialogAnswers.push_back(dir.File(name));
    ChooseAction(TPresetControl::kActionLoadBands);
    ASSERT_EQ(g->messageBoxes.size(), before + 1) << name;
    const auto& box = g->messageBoxes.back();
    EXPECT_EQ(box.text, "Can't load Bands file \"" + dir.File(name) + "\"!\nInvalid file format or file is corrupted.");
    EXPECT_EQ(box.caption, "Lumo Zaverarev");
    EXPECT_EQ(box.type, kit::kMB_OK);
    EXPECT_EQ(box.icon, kit::kMB_IconError);
    EXPECT_EQ(LiveState(), state) << name;
  }
  EXPECT_TRUE(host.Events().empty());

  // A message that would be longer is cut to its first 255 characters.
  g->fileDialogAnswers.push_back(dir.File(longName));
  ChooseAction(TPresetControl::kActionLoadBands);
  const std::string full = "Can't load Bands file \"" + dir.File(longName) + "\"!\nInvalid file format or file is corrupted.";
  EXPECT_EQ(g->messageBoxes.back().text, full.substr(0, 255));
  EXPECT_EQ(LiveState(), state);
}

// --- Preset and bank files -------------------------------------------------------------------

TEST_F(PresetBar, PresetFileRoundTripAndDamagedFile) {
  TempFolder dir;
  plug.RestorePreset(IndexOf("Cassette Tape"));
  SetNodes({{10.f, 2.f}, {3000.f, -7.5f}, {20000.f, 1.f}});
  plug.SendParameterValueFromUI(kParamLimiter, 0.0);
  const std::vector<uint8_t> saved = LiveState();
  g->fileDialogAnswers.push_back(dir.File("mine.fxp"));
  ChooseAction(TPresetControl::kActionSavePreset);
  ASSERT_TRUE(fs::exists(dir.File("mine.fxp")));
  EXPECT_EQ(ReadText(dir.File("mine.fxp")).substr(0, 4), "CcnK");

  ChangeEverything();
  ASSERT_NE(LiveState(), saved);
  host.Clear();
  g->fileDialogAnswers.push_back(dir.File("mine.fxp"));
  ChooseAction(TPresetControl::kActionLoadPreset);
  EXPECT_EQ(LiveState(), saved);
  EXPECT_EQ(plug.presetName.Get(), "Cassette Tape");  // the file's program name
  EXPECT_EQ(Notices("preset"), 1);

  // A damaged file is refused and changes nothing.
  std::string bytes = ReadText(dir.File("mine.fxp"));
  WriteText(dir.File("short.fxp"), bytes.substr(0, 70));  // the state chunk cut short
  bytes[16] ^= 0x55;                                        // another plug-in's identifier
  WriteText(dir.File("damaged.fxp"), bytes);
  ChangeEverything();
  const std::vector<uint8_t> state = LiveState(), presets = Presets();
  host.Clear();
  for (const char* name : {"damaged.fxp", "short.fxp"}) {
    g->fileDialogAnswers.push_back(dir.File(name));
    ChooseAction(TPresetControl::kActionLoadPreset);
    EXPECT_EQ(LiveState(), state) << name;
    EXPECT_EQ(Presets(), presets) << name;
  }
  EXPECT_TRUE(host.Events().empty());
  EXPECT_TRUE(g->messageBoxes.empty());
}

TEST_F(PresetBar, BankFileRoundTripAndDamagedFile) {
  TempFolder dir;
  plug.RestorePreset(2);
  SetNodes({{10.f, 2.f}, {3000.f, -7.5f}, {20000.f, 1.f}});
  plug.ModifyCurrentPreset("Mine");
  const auto applied = AppliedPresets();
  const std::vector<uint8_t> presets = Presets();
  g->fileDialogAnswers.push_back(dir.File("all.fxb"));
  ChooseAction(TPresetControl::kActionSaveBank);
  ASSERT_TRUE(fs::exists(dir.File("all.fxb")));

  for (int i : {0, 2, 9}) {
    plug.RestorePreset(i);
    SetNodes({{10.f, -1.f}, {20000.f, -1.f}});
    plug.ModifyCurrentPreset("Changed");
  }
  plug.RestorePreset(2);
  ASSERT_NE(Presets(), presets);
  host.Clear();
  g->fileDialogAnswers.push_back(dir.File("all.fxb"));
  ChooseAction(TPresetControl::kActionLoadBank);
  EXPECT_EQ(plug.presetName.Get(), "Mine");
  EXPECT_EQ(AppliedPresets(), applied);
  EXPECT_EQ(Notices("preset"), 1);

  std::string bytes = ReadText(dir.File("all.fxb"));
  WriteText(dir.File("short.fxb"), bytes.substr(0, bytes.size() / 2));
  bytes[0] = 'X';
  WriteText(dir.File("magic.fxb"), bytes);
  plug.RestorePreset(9);
  const std::vector<uint8_t> state = LiveState(), before = Presets();
  host.Clear();
  for (const char* name : {"short.fxb", "magic.fxb"}) {
    g->fileDialogAnswers.push_back(dir.File(name));
    ChooseAction(TPresetControl::kActionLoadBank);
    EXPECT_EQ(Presets(), before) << name;
    EXPECT_EQ(LiveState(), state) << name;
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 9);
  }
  EXPECT_TRUE(host.Events().empty());
}

TEST_F(PresetBar, FilesInAFolderWithAccents) {
  TempFolder dir;
  // UTF-8 names, as the file dialogs return them.
  const fs::path folder = dir.path / "Pr\xc3\xa4sets \xc3\xbcnd B\xc3\xa4nder";
  fs::create_directories(folder);
  const std::string base = folder.string() + "/\xc3\xa9t\xc3\xa9";
  plug.RestorePreset(IndexOf("Telephone"));
  const std::vector<uint8_t> state = LiveState();
  const std::vector<Node> nodes = Nodes();
  for (int save : {3, 6, 9}) {
    g->fileDialogAnswers.push_back(base + (save == 3 ? ".fxp" : save == 6 ? ".fxb" : ".leb"));
    ChooseAction(save);
  }
  ChangeEverything();
  for (int load : {7, 4}) {
    g->fileDialogAnswers.push_back(base + (load == 4 ? ".fxp" : ".fxb"));
    ChooseAction(load);
  }
  EXPECT_EQ(LiveState(), state);
  SetNodes({{10.f, 9.f}, {20000.f, 9.f}});
  g->fileDialogAnswers.push_back(base + ".leb");
  ChooseAction(TPresetControl::kActionLoadBands);
  EXPECT_TRUE(g->messageBoxes.empty());
  const std::vector<Node> loaded = Nodes();
  ASSERT_EQ(loaded.size(), nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_NEAR(loaded[i].freq, nodes[i].freq, 0.005f);
    EXPECT_NEAR(loaded[i].gain, nodes[i].gain, 0.005f);
  }
}

// --- What the host is told ----------------------------------------------------------------------

TEST_F(PresetBar, HostNoticesPerAction) {
  TempFolder dir;
  const std::string fxp = dir.File("p.fxp"), fxb = dir.File("b.fxb"), leb = dir.File("c.leb");
  const struct {
    const char* what;
    int action;  // -1: press of the next arrow, -2: choice in the preset list
    std::optional<std::string> answer;
    int presetNotices, editNotices;
    bool withoutEQControl = false;
  } cases[] = {
      {"next", -1, std::nullopt, 1, 0},
      {"preset list", -2, std::nullopt, 1, 0},
      {"Restore Preset", 0, std::nullopt, 0, 1},
      {"Restore Preset without an EQ control", 0, std::nullopt, 0, 0, true},
      {"Modify Preset...", 1, std::nullopt, 0, 0},
      {"Save Preset...", 3, fxp, 0, 0},
      {"Save Bank...", 6, fxb, 0, 0},
      {"Save Bands...", 9, leb, 0, 0},
      {"Load Preset...", 4, fxp, 1, 0},
      {"Load Bank...", 7, fxb, 1, 0},
      {"Load Bands...", 10, leb, 0, 2},
      {"Load Bands... without an EQ control", 10, leb, 0, 1, true},
      {"Load Bands... of a preset file", 10, fxp, 0, 0},
      {"Load Preset... cancelled", 4, std::nullopt, 0, 0},
  };
  TEQControl* eq = plug.eqControl;
  ASSERT_NE(eq, nullptr);
  for (const auto& c : cases) {
    host.Clear();
    plug.eqControl = c.withoutEQControl ? nullptr : eq;
    if (c.action == -1) {
      Click(630.f, 16.f);
    } else if (c.action == -2) {
      Click(500.f, 16.f);
      ClickItem(5);
    } else {
      if (c.action >= TPresetControl::kActionSavePreset) g->fileDialogAnswers.push_back(c.answer);
      ChooseAction(c.action);
    }
    EXPECT_EQ(Notices("preset"), c.presetNotices) << c.what;
    EXPECT_EQ(Notices("inform", kParamInternalChange), c.editNotices) << c.what;
    EXPECT_EQ(static_cast<int>(host.Events().size()), c.presetNotices + c.editNotices) << c.what;
  }
  plug.eqControl = eq;
}

// --- Threads --------------------------------------------------------------------------------------

// A host's program thread changes presets while the UI thread draws the bar
// (its name) and runs the idle timer that carries the redraw over.
TEST(PresetBarThreads, PresetNameChangesOnAHostThreadWhileTheBarDraws) {
  Tarvo plug;
  plug.OnParamReset(kit::kReset);
  plug.OpenWindow(nullptr);
  auto* g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
  ASSERT_NE(g, nullptr);
  ASSERT_NE(plug.presetBar, nullptr);

  std::atomic<bool> done{false};
  std::thread programThread([&] {
    for (int i = 0; i < 200; ++i) {
      plug.RestorePreset(i % plug.NPresets());
      plug.presetName = (i % 2) ? "a much longer name than any preset has, to move the buffer" : "";
    }
    done = true;
  });
  int frames = 0;
  while (!done || frames < 5) {
    plug.presetBar->MarkDirty(false);
    g->AdvanceTime(20);
    ++frames;
  }
  programThread.join();
  g->AdvanceTime(20);
  plug.CloseWindow();
  EXPECT_GT(frames, 0);
}

}  // namespace
