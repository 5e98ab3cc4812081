// Editing the EQ curve in the editor on the headless backend, through the
// kit's real event dispatch: presses, drags, double clicks, the Delete key
// and the context menu, with the host edit notices each sequence sends, the
// curve slot it stores and the band gains it leaves.

#include "editor/ModifyerNode.h"
#include "editor/TEQControl.h"
#include "engine/BandTable.h"
#include "engine/EQCurve.h"
#include "kit/core/IHostCallbacks.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Records what the plug-in reports to its host.
class RecordingHost : public kit::IHostCallbacks {
public:
  void InformHostOfParamChange(int idx, double value) override { informs.emplace_back(idx, value); }
  void BeginInformHostOfParamChange(int idx) override { gestures.push_back("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChange(int idx) override { gestures.push_back("end " + std::to_string(idx)); }
  void InformHostOfLatencyChange(int) override {}
  void InformHostOfPresetChange() override {}

  // Host edit notices: informs of "Internal Change" with 0.0, nothing else.
  int Notices() const {
    int n = 0;
    for (const auto& [idx, value] : informs) n += idx == kParamInternalChange && value == 0.0;
    return n;
  }
  void Clear() {
    informs.clear();
    gestures.clear();
  }

  std::vector<std::pair<int, double>> informs;
  std::vector<std::string> gestures;
};

struct NodeValues {
  float freq, gain;
};

class EQEditing : public ::testing::Test {
protected:
  void SetUp() override {
    plug.SetHostCallbacks(&host);
    plug.OpenWindow(nullptr);
    g = dynamic_cast<kit::IGraphicsHeadless*>(plug.GetUI());
    ASSERT_NE(g, nullptr);
    eq = plug.eqControl;
    ASSERT_NE(eq, nullptr);
    g->RenderFrame();
  }
  void TearDown() override { plug.CloseWindow(); }

  // Replaces the curve's nodes (as a preset recall would) and redraws.
  void SetNodes(const std::vector<NodeValues>& values) {
    {
      auto lock = plug.LockCurve();
      plug.curve->nodes.Empty();
      for (const NodeValues& v : values) plug.curve->nodes.Add(new TEQNode{FindBand(v.freq), v.freq, v.gain});
      plug.ComputeCurve();
    }
    eq->InvalidateLayers();
    eq->MarkDirty(false);
    g->RenderFrame();
  }
  int Count() const { return plug.curve->nodes.Count(); }
  const TEQNode& Node(int i) const { return *plug.curve->nodes.Get(i); }
  // Centre of a node's handle as drawn.
  float HX(int i) const { return TEQControl::FreqToX(Node(i).freq) + 0.5f; }
  float HY(int i) const { return eq->GainToY(Node(i).gain) + 0.5f; }

  // Presses and releases, then draws the frame (which records the handles).
  void Press(float x, float y, bool right = false) {
    g->MouseDown(x, y, kit::IMouseMod(!right, right));
    g->MouseUp(x, y, kit::IMouseMod(!right, right));
    g->RenderFrame();
  }
  void Drag(float x, float y, float toX, float toY) {
    g->MouseDown(x, y);
    g->MouseMove(toX, toY, kit::IMouseMod(true));
    g->MouseUp(toX, toY);
    g->RenderFrame();
  }
  std::vector<std::pair<std::string, int>> MenuItems() const {
    std::vector<std::pair<std::string, int>> items;
    const kit::IPopupMenu* menu = g->GetPopupMenuControl()->GetMenu();
    if (!menu) return items;
    for (int i = 0; i < menu->NItems(); ++i) items.emplace_back(menu->GetItem(i)->GetText(), menu->GetItem(i)->GetTag());
    return items;
  }
  // Chooses the open menu's item with the text by clicking it.
  void Choose(const std::string& text) {
    kit::IPopupMenuControl* popup = g->GetPopupMenuControl();
    const kit::IPopupMenu* menu = popup->GetMenu();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < menu->NItems(); ++i)
      if (text == menu->GetItem(i)->GetText()) {
        const kit::IRECT r = popup->GetItemRECT(i);
        g->Click(r.MW(), r.MH());
        g->RenderFrame();
        return;
      }
    FAIL() << "no item " << text;
  }
  std::vector<double> Gains() const { return {plug.curve->bandGains, plug.curve->bandGains + kBandCount}; }

  Tarvo plug;
  RecordingHost host;
  kit::IGraphicsHeadless* g = nullptr;
  TEQControl* eq = nullptr;
};

TEST_F(EQEditing, ControlIsAttachedAsTheFirstControlWithItsTag) {
  EXPECT_EQ(g->GetControlWithTag(22), eq);
  EXPECT_EQ(g->GetControlIdx(eq), 1);
  EXPECT_EQ(eq->GetRECT(), kit::IRECT(10.f, 40.f, 601.f, 348.f));
  EXPECT_EQ(eq->GetTargetRECT(), eq->GetRECT());
  EXPECT_EQ(eq->curve, plug.curve);
  EXPECT_EQ(eq->selected, -1);
  ASSERT_EQ(eq->handleRects.size(), 2u);
}

TEST_F(EQEditing, LeftPressOnAnEmptySpotAddsASelectedNodeAndStoresTheSlot) {
  const float x = 345.f, y = 120.f;
  Press(x, y);
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(eq->selected, 1);
  EXPECT_FLOAT_EQ(Node(1).freq, static_cast<float>(kBandTable[160][kBandCentre]));  // 1 kHz
  EXPECT_EQ(Node(1).band, 160);
  EXPECT_FLOAT_EQ(Node(1).gain, eq->YToGain(y));
  // The current slot (A, as none is selected) holds the new list.
  ASSERT_EQ(plug.curve->slots[0].Count(), 3);
  EXPECT_FLOAT_EQ(plug.curve->slots[0].Get(1)->gain, Node(1).gain);
  // The band gains follow, and the host heard of it once, outside any gesture.
  EXPECT_NEAR(20.0 * std::log10(plug.curve->bandGains[160]), Node(1).gain, 1e-3);
  EXPECT_EQ(host.Notices(), 1);
  EXPECT_EQ(host.informs.size(), 1u);
  EXPECT_TRUE(host.gestures.empty());
  EXPECT_EQ(plug.GetParam(kParamInternalChange)->Value(), 0.0);
  // Its handle is drawn centred on the node.
  ASSERT_EQ(eq->handleRects.size(), 3u);
  EXPECT_FLOAT_EQ(eq->handleRects[1].MW(), HX(1));
  EXPECT_FLOAT_EQ(eq->handleRects[1].MH(), HY(1));
}

TEST_F(EQEditing, PressesThatAddNothing) {
  struct Case {
    float x, y;
    bool right;
  };
  // Outside the plot, and on an end node's handle.
  for (const Case& c : {Case{15.f, 100.f, false}, Case{300.f, 330.f, false}, Case{24.5f, 188.f, false}}) {
    Press(c.x, c.y, c.right);
    EXPECT_EQ(Count(), 2) << c.x << "," << c.y;
  }
  EXPECT_EQ(host.Notices(), 0);
}

// A curve at the node limit takes no node more, by a press or by the menu:
// the state it would make could not be loaded back.
TEST_F(EQEditing, ACurveAtTheNodeLimitTakesNoMoreNodes) {
  {
    auto lock = plug.LockCurve();
    plug.curve->nodes.Empty();
    plug.curve->nodes.Add(new TEQNode{FindBand(10.f), 10.f, 0.f});
    for (int i = 0; i < TEQCurve::kMaxNodeCount - 3; ++i) plug.curve->nodes.Add(new TEQNode{FindBand(15.f), 15.f, 0.f});
    plug.curve->nodes.Add(new TEQNode{FindBand(20000.f), 20000.f, 0.f});
    plug.ComputeCurve();
  }
  // One below the limit: the press adds the last node the curve may hold.
  const float x = 345.f, y = 120.f;
  g->MouseDown(x, y);
  g->MouseUp(x, y);
  ASSERT_EQ(Count(), TEQCurve::kMaxNodeCount);
  EXPECT_EQ(host.Notices(), 1);
  // At the limit: nothing more, and no notice.
  g->MouseDown(x + 40.f, y);
  g->MouseUp(x + 40.f, y);
  g->MouseDown(x + 60.f, y, kit::IMouseMod(false, true));
  g->MouseUp(x + 60.f, y, kit::IMouseMod(false, true));
  Choose("Add Node");
  EXPECT_EQ(Count(), TEQCurve::kMaxNodeCount);
  EXPECT_EQ(plug.curve->slots[0].Count(), TEQCurve::kMaxNodeCount);
  EXPECT_EQ(host.Notices(), 1);
}

TEST_F(EQEditing, DraggingAnInteriorNodeSnapsToBandsBetweenItsNeighbours) {
  SetNodes({{10.f, 0.f}, {200.f, 0.f}, {1000.f, 0.f}, {5000.f, 0.f}, {20000.f, 0.f}});
  const float x = HX(2), y = HY(2);
  g->MouseDown(x + 1.f, y - 1.f);  // off-centre: the grab offset is kept
  EXPECT_EQ(eq->selected, 2);
  struct Step {
    float toX, toY;
    int band;  // expected band of the node, -1: held to a neighbour's frequency
    float freq;
  };
  const float prev = Node(1).freq, next = Node(3).freq;
  const std::vector<Step> steps = {
      {x + 1.f + 21.f, y - 1.f - 30.f, TEQControl::BandAtX(x + 21.f), 0.f},
      {x + 1.f - 200.f, y - 1.f + 10.f, -1, prev},  // past the left neighbour
      {x + 1.f + 300.f, y - 1.f, -1, next},         // past the right neighbour
  };
  int notices = 0;
  for (const Step& s : steps) {
    g->MouseMove(s.toX, s.toY, kit::IMouseMod(true));
    const float expectedFreq = s.band >= 0 ? static_cast<float>(kBandTable[s.band][kBandCentre]) : s.freq;
    EXPECT_FLOAT_EQ(Node(2).freq, expectedFreq);
    EXPECT_EQ(Node(2).band, FindBand(expectedFreq));
    EXPECT_FLOAT_EQ(Node(2).gain, eq->YToGain(s.toY - eq->grabOffset[1]));
    EXPECT_EQ(host.Notices(), ++notices);
  }
  // A drag event that changes nothing sends nothing.
  g->MouseMove(steps.back().toX, steps.back().toY, kit::IMouseMod(true));
  EXPECT_EQ(host.Notices(), notices);
  g->MouseUp(steps.back().toX, steps.back().toY);
  // Dragging stores nothing into the slot.
  EXPECT_EQ(plug.curve->slots[0].Count(), 2);
  EXPECT_TRUE(host.gestures.empty());
}

TEST_F(EQEditing, EndNodesMoveOnlyVerticallyAndStay) {
  for (int end : {0, 1}) {
    // The last handle's centre lies half a unit right of the plot; it is
    // grabbed a unit left of it (the whole box hits, see below).
    const float x = HX(end) - (end == 1 ? 1.f : 0.f), y = HY(end);
    const float freq = Node(end).freq;
    Drag(x, y, x + (end == 0 ? 80.f : -80.f), y - 60.f);
    EXPECT_EQ(Node(end).freq, freq);
    EXPECT_FLOAT_EQ(Node(end).gain, eq->YToGain(y - 60.f - eq->grabOffset[1]));
    // The Delete key leaves it.
    g->MouseMove(x, HY(end));
    EXPECT_EQ(g->GetMouseCursor(), kit::ECursor::SIZENS);
    host.Clear();
    EXPECT_FALSE(g->KeyDown(kit::IKeyPress("", kit::kVK_DELETE)));  // not used: the host gets it
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(host.Notices(), 0);
  }
}

TEST_F(EQEditing, DeleteKeyDeletesASelectedInteriorNodeAndStores) {
  SetNodes({{10.f, 0.f}, {1000.f, 6.f}, {20000.f, 0.f}});
  Press(HX(1), HY(1));
  EXPECT_EQ(eq->selected, 1);
  EXPECT_EQ(host.Notices(), 0);  // selecting sends nothing
  // The key that deleted the node is used up: the host must not delete a clip or track with it.
  EXPECT_TRUE(g->KeyDown(kit::IKeyPress("", kit::kVK_DELETE)));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(eq->selected, -1);
  EXPECT_EQ(plug.curve->slots[0].Count(), 2);
  EXPECT_EQ(host.Notices(), 1);
  EXPECT_NEAR(plug.curve->bandGains[160], 1.0, 1e-9);
  // Nothing selected: the key does nothing and goes on to the host, as do keys the control never uses.
  EXPECT_FALSE(g->KeyDown(kit::IKeyPress("", kit::kVK_DELETE)));
  EXPECT_EQ(host.Notices(), 1);
  for (int vk : {int(kit::kVK_SPACE), int(kit::kVK_BACK), int('A'), int(kit::kVK_RETURN)})
    EXPECT_FALSE(g->KeyDown(kit::IKeyPress("", vk))) << vk;
}

TEST_F(EQEditing, CursorShowsWhatAPressWouldDo) {
  SetNodes({{10.f, 0.f}, {1000.f, 6.f}, {20000.f, 0.f}});
  struct Case {
    float x, y;
    kit::ECursor cursor;
  };
  const std::vector<Case> cases = {
      {HX(1), HY(1), kit::ECursor::SIZEALL}, {HX(0), HY(0), kit::ECursor::SIZENS}, {HX(2) - 1.f, HY(2), kit::ECursor::SIZENS},
      {HX(2) + 3.4f, HY(2), kit::ECursor::SIZENS},  // the handle's part right of the plot
      {HX(2) + 3.6f, HY(2), kit::ECursor::ARROW},   // right of the handle and of the plot
      {200.f, 100.f, kit::ECursor::CROSS},   {15.f, 100.f, kit::ECursor::ARROW},
  };
  for (const Case& c : cases) {
    g->MouseMove(c.x, c.y);
    EXPECT_EQ(g->GetMouseCursor(), c.cursor) << c.x << "," << c.y;
  }
  g->MouseMove(200.f, 100.f);
  g->MouseMove(650.f, 420.f);  // off the control
  EXPECT_EQ(g->GetMouseCursor(), kit::ECursor::ARROW);
}

TEST_F(EQEditing, HandlesAtThePlotsEdgesHitOverTheirWholeBox) {
  // Nodes on every edge of the plot (24..554 x 54..321): the 20 kHz node at
  // the minimum (a handle centred on 554.5, 321.5), the 10 Hz node at the
  // maximum, an interior node at each end of the range.
  SetNodes({{10.f, 15.f}, {100.f, -15.f}, {1000.f, 15.f}, {20000.f, -15.f}});
  ASSERT_EQ(eq->handleRects.size(), 4u);
  EXPECT_NEAR(HX(3), 554.5f, 1e-3f);
  EXPECT_NEAR(HY(3), 321.5f, 1e-3f);
  int outsidePlot = 0;
  for (int node = 0; node < 4; ++node) {
    const kit::IRECT box = eq->handleRects[static_cast<std::size_t>(node)];
    const float xs[] = {box.L, box.L + 0.5f, box.MW(), box.R - 0.5f, box.R};
    const float ys[] = {box.T, box.T + 0.5f, box.MH(), box.B - 0.5f, box.B};
    for (float x : xs)
      for (float y : ys) {
        outsidePlot += !eq->plotRect.Contains(x, y);
        SCOPED_TRACE(testing::Message() << "node " << node << " at " << x << "," << y);
        g->MouseMove(x, y);
        EXPECT_EQ(g->GetMouseCursor(), node == 0 || node == 3 ? kit::ECursor::SIZENS : kit::ECursor::SIZEALL);
        Press(x, y);
        EXPECT_EQ(eq->selected, node);
        EXPECT_EQ(Count(), 4);  // a press on a handle adds nothing
        EXPECT_FLOAT_EQ(eq->grabOffset[0], x - box.MW());
        EXPECT_FLOAT_EQ(eq->grabOffset[1], y - box.MH());
      }
  }
  EXPECT_GE(outsidePlot, 4 * 10);  // at least two rows or columns of each box lie outside
  // Just beyond a box outside the plot: nothing is hit, nothing added.
  for (const auto& [x, y] : {std::pair{558.5f, 321.5f}, std::pair{554.5f, 325.5f}, std::pair{20.5f, 54.5f}}) {
    Press(x, y);
    EXPECT_EQ(eq->selected, -1) << x << "," << y;
    EXPECT_EQ(Count(), 4) << x << "," << y;
  }
  EXPECT_EQ(host.Notices(), 0);
}

TEST_F(EQEditing, NodeAtTheMinimumIsDraggedFromItsBoxCornerOutsideThePlot) {
  // "Set to Minimum" on the 20 kHz node, then a drag grabbed at the box's
  // bottom right corner, right of and below the plot.
  Press(HX(1) - 1.f, HY(1), true);
  Choose("Set to Minimum");
  EXPECT_FLOAT_EQ(Node(1).gain, -15.f);
  g->RenderFrame();
  const float x = HX(1) + 3.f, y = HY(1) + 3.f;
  ASSERT_FALSE(eq->plotRect.Contains(x, y));
  host.Clear();
  Drag(x, y, x - 40.f, y - 89.f);
  EXPECT_EQ(Node(1).freq, 20000.f);
  // The handle's centre moved by the mouse's path: 89 units up from 321.5.
  EXPECT_FLOAT_EQ(Node(1).gain, eq->YToGain(321.5f - 89.f));
  EXPECT_NEAR(Node(1).gain, -5.f, 0.1f);
  EXPECT_EQ(host.Notices(), 1);
}

using Items = std::vector<std::pair<std::string, int>>;

TEST_F(EQEditing, ContextMenusForAHandleAndForAnEmptySpot) {
  SetNodes({{10.f, 0.f}, {1000.f, 6.f}, {20000.f, 0.f}});
  const Items interior = {{"Edit Node...", 0}, {"Delete Node", 2}, {"", -1},   {"Set to 0 dB", 3},
                          {"Set to Maximum", 4}, {"Set to Minimum", 5}, {"", -1}, {"Reset", 6}};
  const Items end = {{"Edit Node...", 0}, {"", -1}, {"Set to 0 dB", 3}, {"Set to Maximum", 4},
                     {"Set to Minimum", 5}, {"", -1}, {"Reset", 6}};
  const Items empty = {{"Add Node", 1}, {"", -1}, {"Reset", 6}};
  struct Case {
    float x, y;
    Items items;
  };
  for (const Case& c : {Case{HX(1), HY(1), interior}, Case{HX(0), HY(0), end}, Case{200.f, 100.f, empty}}) {
    g->MouseDown(c.x, c.y, kit::IMouseMod(false, true));
    g->MouseUp(c.x, c.y, kit::IMouseMod(false, true));
    EXPECT_TRUE(g->PopupMenuIsShown());
    EXPECT_EQ(MenuItems(), c.items) << c.x << "," << c.y;
    const kit::IPopupMenu* menu = g->GetPopupMenuControl()->GetMenu();
    for (int i = 0; i < menu->NItems(); ++i)
      EXPECT_EQ(menu->GetItem(i)->GetFlags(), menu->GetItem(i)->GetText()[0] ? 0 : 8);
    EXPECT_EQ(menu->GetPrefix(), 0);
    g->KeyDown(kit::IKeyPress("", kit::kVK_ESCAPE));
    EXPECT_FALSE(g->PopupMenuIsShown());
  }
  // A right press on an empty spot adds nothing by itself.
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(host.Notices(), 0);
}

TEST_F(EQEditing, MenuChoices) {
  struct Case {
    const char* item;
    float nodeGain;        // gain of the interior node before the choice
    int notices;           // host edit notices the choice sends
    int countAfter;        // nodes after it
    float gainAfter;       // interior node's gain after it (when it still exists)
    bool slotStored;       // the slot holds the list after the choice
  };
  const std::vector<Case> cases = {
      {"Set to 0 dB", 0.f, 0, 3, 0.f, false},  // already there: nothing sent
      {"Set to 0 dB", 6.f, 1, 3, 0.f, false},
      {"Set to Maximum", 6.f, 1, 3, 15.f, false},
      {"Set to Minimum", 6.f, 1, 3, -15.f, false},
      {"Delete Node", 6.f, 1, 2, 0.f, true},
      {"Reset", 6.f, 1, 2, 0.f, true},
  };
  for (const Case& c : cases) {
    SetNodes({{10.f, 0.f}, {1000.f, c.nodeGain}, {20000.f, 3.f}});
    {
      auto lock = plug.LockCurve();
      plug.curve->slots[0].Empty();
    }
    host.Clear();
    const std::vector<double> before = Gains();
    g->MouseDown(HX(1), HY(1), kit::IMouseMod(false, true));
    g->MouseUp(HX(1), HY(1), kit::IMouseMod(false, true));
    Choose(c.item);
    EXPECT_EQ(host.Notices(), c.notices) << c.item;
    EXPECT_TRUE(host.gestures.empty());
    ASSERT_EQ(Count(), c.countAfter) << c.item;
    if (c.countAfter == 3) {
      EXPECT_FLOAT_EQ(Node(1).gain, c.gainAfter) << c.item;
    }
    EXPECT_EQ(plug.curve->slots[0].Count(), c.slotStored ? c.countAfter : 0) << c.item;
    // The band gains change exactly when the host hears of it.
    EXPECT_EQ(Gains() != before, c.notices > 0) << c.item;
  }
  // Reset: the two default nodes, nothing selected.
  EXPECT_EQ(eq->selected, -1);
  EXPECT_EQ(Node(0).freq, 10.f);
  EXPECT_EQ(Node(1).freq, 20000.f);
  EXPECT_EQ(Node(1).gain, 0.f);
}

TEST_F(EQEditing, AddNodeFromTheMenuAddsAtTheRightClickPoint) {
  g->MouseDown(200.f, 100.f, kit::IMouseMod(false, true));
  g->MouseUp(200.f, 100.f, kit::IMouseMod(false, true));
  Choose("Add Node");
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Node(1).band, TEQControl::BandAtX(200.f));
  EXPECT_FLOAT_EQ(Node(1).gain, eq->YToGain(100.f));
  EXPECT_EQ(host.Notices(), 1);
  EXPECT_EQ(plug.curve->slots[0].Count(), 3);
  // Outside the plot (on the frame, inside the control): nothing.
  g->MouseDown(590.f, 340.f, kit::IMouseMod(false, true));
  g->MouseUp(590.f, 340.f, kit::IMouseMod(false, true));
  Choose("Add Node");
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(host.Notices(), 1);
}

TEST_F(EQEditing, DoubleClickOnAnEmptySpotAddsThenOpensTheDialogForIt) {
  ASSERT_EQ(eq->nodeDialog, plug.nodeDialog);
  ASSERT_TRUE(plug.nodeDialog->IsHidden());
  g->MouseDown(200.f, 100.f);
  g->MouseUp(200.f, 100.f);
  g->RenderFrame();
  g->DoubleClick(200.f, 100.f);
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(eq->selected, 1);
  EXPECT_EQ(host.Notices(), 1);
  EXPECT_FALSE(plug.nodeDialog->IsHidden());
  EXPECT_EQ(plug.nodeDialog->nodeIndex, 1);
  EXPECT_EQ(plug.nodeDialog->curve, plug.curve);
  EXPECT_EQ(plug.nodeDialog->freq, Node(1).freq);
  EXPECT_EQ(plug.nodeDialog->gain, Node(1).gain);
  // The release of the double click reached the control: a later move is no drag.
  EXPECT_EQ(g->GetCapturedControl(), nullptr);
  g->MouseMove(300.f, 200.f);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(host.Notices(), 1);
}

TEST_F(EQEditing, DoubleClickOutsideThePlotOpensNothingAndEditNodeOpensTheDialog) {
  g->DoubleClick(300.f, 335.f);
  EXPECT_TRUE(plug.nodeDialog->IsHidden());
  EXPECT_EQ(Count(), 2);
  g->MouseDown(HX(0), HY(0), kit::IMouseMod(false, true));
  g->MouseUp(HX(0), HY(0), kit::IMouseMod(false, true));
  Choose("Edit Node...");
  EXPECT_FALSE(plug.nodeDialog->IsHidden());
  EXPECT_EQ(plug.nodeDialog->nodeIndex, 0);
  EXPECT_EQ(plug.nodeDialog->freq, 10.f);
  EXPECT_EQ(host.Notices(), 0);
}

// The node dialog takes Enter and Esc wherever the pointer rests: over the
// plot, a field, a switch, the knob, the preset bar or the slot selector.
TEST_F(EQEditing, EnterAndEscReachTheNodeDialogWhereverThePointerIs) {
  const struct {
    float x, y;
  } places[] = {{300.f, 200.f}, {80.f, 390.f}, {500.f, 16.f}, {300.f, 16.f}, {650.f, 420.f}};
  for (const auto& at : places) {
    for (int vk : {int(kit::kVK_RETURN), int(kit::kVK_ESCAPE)}) {
      SetNodes({{10.f, 0.f}, {1000.f, 6.f}, {20000.f, 0.f}});
      Press(HX(1), HY(1));
      g->DoubleClick(HX(1), HY(1));
      ASSERT_FALSE(plug.nodeDialog->IsHidden());
      plug.nodeDialog->gain = -3.f;
      g->AdvanceTime(500);
      g->MouseMove(at.x, at.y);
      EXPECT_TRUE(g->KeyDown(kit::IKeyPress("", vk))) << at.x << "," << at.y << " key " << vk;
      EXPECT_TRUE(plug.nodeDialog->fadingOut) << at.x << "," << at.y << " key " << vk;
      EXPECT_EQ(Node(1).gain, vk == kit::kVK_RETURN ? -3.f : 6.f) << at.x << "," << at.y;
      g->AdvanceTime(1000);
      ASSERT_TRUE(plug.nodeDialog->IsHidden());
    }
  }
}

TEST_F(EQEditing, NodeDialogOkRedrawsTheCurveAndNotifiesTheHost) {
  SetNodes({{10.f, 0.f}, {1000.f, 6.f}, {20000.f, 0.f}});
  eq->selected = 1;
  eq->OpenNodeDialog();
  plug.nodeDialog->gain = -3.f;
  const int recordings = eq->curveRecordings;
  plug.nodeDialog->OnOK();
  EXPECT_EQ(Node(1).gain, -3.f);
  EXPECT_EQ(host.Notices(), 1);
  g->RenderFrame();
  EXPECT_EQ(eq->curveRecordings, recordings + 1);
  EXPECT_NEAR(20.0 * std::log10(plug.curve->bandGains[160]), -3.0, 1e-3);
}

TEST_F(EQEditing, ReplacedNodeListKeepsTheIndexAndEveryOperationChecksIt) {
  SetNodes({{10.f, 0.f}, {100.f, 3.f}, {1000.f, 6.f}, {5000.f, -3.f}, {20000.f, 0.f}});
  Press(HX(3), HY(3));
  ASSERT_EQ(eq->selected, 3);
  host.Clear();
  // A curve of three nodes arrives from elsewhere (a preset, a MIDI slot change).
  SetNodes({{10.f, 0.f}, {1000.f, 6.f}, {20000.f, 0.f}});
  EXPECT_EQ(eq->selected, 3);
  g->MouseMove(200.f, 100.f);
  g->KeyDown(kit::IKeyPress("", kit::kVK_DELETE));
  eq->SetSelectedGain(0.f);
  eq->dragPoint[0] = 300.f;
  eq->dragPoint[1] = 300.f;
  eq->MoveNode();
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(host.Notices(), 0);
  // With a longer list again the same index names an interior node, which the key deletes.
  SetNodes({{10.f, 0.f}, {100.f, 3.f}, {1000.f, 6.f}, {5000.f, -3.f}, {8000.f, 1.f}, {20000.f, 0.f}});
  g->KeyDown(kit::IKeyPress("", kit::kVK_DELETE));
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(Node(3).freq, 8000.f);
  EXPECT_EQ(host.Notices(), 1);
}

TEST_F(EQEditing, SlotChangeOnTheUIThreadRedrawsTheCurve) {
  const int before = eq->curveRecordings;
  plug.SelectCurveSlot(2);
  g->RenderFrame();
  EXPECT_EQ(eq->curveRecordings, before + 1);
  EXPECT_EQ(host.Notices(), 0);
}

TEST_F(EQEditing, PluginPushesRangeLevelModeAndSpline) {
  const int grid = eq->gridRecordings;
  plug.SetParameterValue(kParamRangeMax, plug.GetParam(kParamRangeMax)->ToNormalized(6.0));
  plug.SetParameterValue(kParamRangeMin, plug.GetParam(kParamRangeMin)->ToNormalized(-6.0));
  EXPECT_FLOAT_EQ(eq->rangeMaxDB, 6.f);
  EXPECT_FLOAT_EQ(eq->rangeMinDB, -6.f);
  EXPECT_EQ(eq->gridValues.size(), 13u);
  plug.SetParameterValue(kParamLogLevel, 0.0);
  EXPECT_FALSE(eq->logLevel);
  plug.SetParameterValue(kParamSplineCurves, 1.0);
  EXPECT_TRUE(eq->splineCurves);
  g->RenderFrame();
  EXPECT_EQ(eq->gridRecordings, grid + 1);
  // None of these is a curve edit.
  EXPECT_EQ(host.Notices(), 0);
}

TEST_F(EQEditing, EditorStepsWithoutAnEditorDoNothing) {
  plug.CloseWindow();
  EXPECT_EQ(plug.eqControl, nullptr);
  plug.SetParameterValue(kParamRangeMax, plug.GetParam(kParamRangeMax)->ToNormalized(6.0));
  plug.SetParameterValue(kParamLogLevel, 0.0);
  plug.SetParameterValue(kParamSplineCurves, 1.0);
  plug.SelectCurveSlot(1);
  plug.OnPresetChange();
  EXPECT_EQ(host.Notices(), 0);
}

}  // namespace
