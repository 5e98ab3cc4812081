// The node edit dialog in the real editor, opened the way the EQ control
// opens it, driven through the kit's mouse, key and text-entry dispatch.

#include "editor/ModifyerNode.h"
#include "editor/ModifyerPreset.h"
#include "engine/BandTable.h"
#include "engine/EQCurve.h"
#include "tests/editor/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Where the fields and buttons of the node dialog are pressed.
constexpr float kFreqX = 368.f, kFreqY = 196.f;
constexpr float kGainX = 368.f, kGainY = 226.f;
constexpr float kOKX = 300.f, kOKY = 265.f;
constexpr float kCancelX = 390.f, kCancelY = 265.f;

class NodeDialog : public dialogtest::EditorFixture {
protected:
  NodeDialog() : d(*plug.nodeDialog) {
    SetNodes({{10.f, 0.f}, {1000.f, -3.f}, {5000.f, 6.f}, {20000.f, 0.f}});
  }

  void SetNodes(std::initializer_list<std::pair<float, float>> nodes) {
    auto lock = plug.LockCurve();
    plug.curve->nodes.Empty();
    for (const auto& [f, gain] : nodes)
      plug.curve->nodes.Add(new TEQNode{FindBand(f), f, gain});
  }
  const TEQNode& Node(int i) { return *plug.curve->nodes.Get(i); }

  // What the EQ control does for its selected node.
  void OpenOn(int i) {
    d.nodeIndex = i;
    d.curve = plug.curve;
    d.freq = Node(i).freq;
    d.gain = Node(i).gain;
    d.Hide(false);
    Frames();
    g->MouseMove(300, 150); // over the dialog, away from its fields
  }

  // The host edit notices (parameter 8 reported at 0 outside a gesture) since the last call.
  int TakeEditNotices() {
    const int n = host.paramChanges;
    host.paramChanges = 0;
    EXPECT_TRUE(n == 0 || (host.lastParam == kParamInternalChange && host.lastValue == 0.0));
    return n;
  }

  // Band gains that a recomputation would overwrite.
  void MarkBandGains() { std::fill(std::begin(plug.curve->bandGains), std::end(plug.curve->bandGains), -7.0); }
  bool Recomputed() const { return plug.curve->bandGains[0] != -7.0; }

  TModifyerNode& d;
};

TEST_F(NodeDialog, AttachedHiddenWithItsStartingValues) {
  EXPECT_TRUE(d.IsHidden());
  EXPECT_EQ(d.curve, nullptr);
  EXPECT_EQ(d.freq, 20.f);
  EXPECT_EQ(d.gain, 0.f);
  EXPECT_EQ(d.nodeIndex, -1);
  EXPECT_EQ(d.NVals(), 2);
  EXPECT_EQ(d.buttonCount, 4);
  EXPECT_EQ(d.GetBitmap().GetResourceName(), "modifyer_node.png");
  EXPECT_EQ(d.okBitmap.GetResourceName(), "btn_ok.png");
  EXPECT_EQ(d.cancelBitmap.GetResourceName(), "btn_cancel.png");
  // Above the preset name dialog (drawn after it, hit before it).
  EXPECT_LT(g->GetControlIdx(plug.presetDialog), g->GetControlIdx(&d));
}

TEST_F(NodeDialog, DisplayTexts) {
  struct Case {
    float value;
    int len;
    const char* text;
  };
  const Case cases[] = {
      {1234.5678f, 10, "1234.57"}, {12345.67f, 10, "12345.7"}, {19999.99f, 10, "20000"},
      {-3.456f, 8, "-3.46"},       {0.004f, 8, "0"},           {-0.005f, 8, "-0.01"},
      {1234567.f, 10, "1.23457e+0"}, {1234567.f, 8, "1.23457e"}, {-150.f, 8, "-150"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TModifyerNode::DisplayText(c.value, c.len), c.text) << c.value;
}

// Typed texts on the interior node 1 (1000 Hz, -3 dB, neighbours 10 and 5000 Hz).
TEST_F(NodeDialog, TypedValuesAreReadAndHeld) {
  struct Case {
    int field; // 0 frequency, 1 gain
    const char* typed;
    float freq, gain;
  };
  const std::string huge = "1" + std::string(400, '0'); // beyond a double
  const std::string minusHuge = "-" + huge;
  const Case cases[] = {
      {0, "50", 50.f, -3.f},
      {0, "5", 10.f, -3.f},          // below the lower neighbour
      {0, "9000", 5000.f, -3.f},     // above the upper neighbour
      {0, "5000", 5000.f, -3.f},     // equal to a neighbour is allowed
      {0, "abc", 10.f, -3.f},        // no number reads 0, held to the lower neighbour
      {1, "100", 1000.f, 60.f},
      {1, "-500", 1000.f, -150.f},
      {1, "abc", 1000.f, 0.f},
      {1, "  -3.456 dB", 1000.f, -3.456f},
      {1, "1e300", 1000.f, 60.f},    // beyond a float: held to the limit
      {1, "1e400", 1000.f, 60.f},    // beyond a double: held to the limit
      {1, "-1e400", 1000.f, -150.f},
      {1, huge.c_str(), 1000.f, 60.f},
      {1, minusHuge.c_str(), 1000.f, -150.f},
      {0, "1e400", 5000.f, -3.f},
      {0, huge.c_str(), 5000.f, -3.f},
      {1, "1e-400", 1000.f, 0.f},    // too small for a double: 0
      {1, "1,5", 1000.f, 1.5f},      // a decimal comma
      {0, "1234,5", 1234.5f, -3.f},
      {1, "nan", 1000.f, -3.f},      // not a number: the field keeps its value
      {1, "inf", 1000.f, -3.f},
      {0, "-inf", 1000.f, -3.f},
      {0, "nan", 1000.f, -3.f},
  };
  for (const Case& c : cases) {
    OpenOn(1);
    TypeInto(c.field == 0 ? kFreqX : kGainX, c.field == 0 ? kFreqY : kGainY, c.typed);
    EXPECT_FLOAT_EQ(d.freq, c.freq) << c.typed;
    EXPECT_FLOAT_EQ(d.gain, c.gain) << c.typed;
    EXPECT_TRUE(std::isfinite(d.freq) && std::isfinite(d.gain));
    // Until OK the node is untouched.
    EXPECT_EQ(Node(1).freq, 1000.f);
    EXPECT_EQ(Node(1).gain, -3.f);
    Esc();
    Frames();
  }
}

TEST_F(NodeDialog, OKWritesTheNodeAndRecomputes) {
  TakeEditNotices();
  OpenOn(2);
  TypeInto(kFreqX, kFreqY, "1234.5");
  TypeInto(kGainX, kGainY, "-12");
  MarkBandGains();
  g->Click(kOKX, kOKY);
  EXPECT_EQ(Node(2).freq, 1234.5f);
  EXPECT_EQ(Node(2).band, FindBand(1234.5f));
  EXPECT_NE(Node(2).band, FindBand(5000.f));
  EXPECT_EQ(Node(2).gain, -12.f);
  EXPECT_TRUE(Recomputed());
  EXPECT_EQ(TakeEditNotices(), 1);
  EXPECT_TRUE(d.fadingOut);
  Frames();
  EXPECT_TRUE(d.IsHidden());
}

TEST_F(NodeDialog, EndNodeFrequencyIsNeitherEditableNorChanged) {
  TakeEditNotices();
  for (int i : {0, 3}) {
    OpenOn(i);
    g->Click(kFreqX, kFreqY);
    EXPECT_FALSE(g->TextEntryIsShown()) << i;
    d.freq = 777.f; // whatever the dialog holds, OK keeps the end node's frequency
    TypeInto(kGainX, kGainY, "4");
    EXPECT_EQ(d.freq, Node(i).freq);
    Enter(); // OK
    EXPECT_EQ(Node(i).freq, i == 0 ? 10.f : 20000.f);
    EXPECT_EQ(Node(i).gain, 4.f);
    Frames();
  }
}

// The frequency text of an end node is drawn in the dim colour.
TEST_F(NodeDialog, EndNodeFrequencyDrawnDim) {
  auto brightest = [this] {
    int best = 0;
    for (int y = 188; y < 206; ++y)
      for (int x = 338; x < 399; ++x)
        best = std::max(best, static_cast<int>(g->GetFrame().At(x, y)[0]));
    return best;
  };
  OpenOn(1);
  const int interior = brightest();
  Esc();
  Frames();
  OpenOn(0);
  const int end = brightest();
  EXPECT_GT(interior, 190);
  EXPECT_LT(end, 120);
  EXPECT_GT(end, 60);
}

TEST_F(NodeDialog, UnchangedOKChangesAndRecomputesNothing) {
  TakeEditNotices();
  OpenOn(1);
  MarkBandGains();
  g->Click(kOKX, kOKY);
  EXPECT_FALSE(Recomputed());
  EXPECT_EQ(TakeEditNotices(), 0);
  EXPECT_TRUE(d.fading && d.fadingOut);
}

TEST_F(NodeDialog, EnterOnTheShownFrequencyRoundsIt) {
  TakeEditNotices();
  SetNodes({{10.f, 0.f}, {12345.67f, 2.f}, {20000.f, 0.f}});
  OpenOn(1);
  g->Click(kFreqX, kFreqY);
  ASSERT_TRUE(g->TextEntryIsShown());
  Enter(); // commits "12345.7"
  EXPECT_EQ(d.freq, 12345.7f);
  MarkBandGains();
  g->MouseMove(300, 150);
  Enter(); // OK
  EXPECT_EQ(Node(1).freq, 12345.7f);
  EXPECT_TRUE(Recomputed());
  EXPECT_EQ(TakeEditNotices(), 1);
}

TEST_F(NodeDialog, CancelEscAndCancelReleaseLeaveTheNode) {
  for (int way = 0; way < 3; ++way) {
    OpenOn(1);
    TypeInto(kGainX, kGainY, "9");
    if (way == 0)
      g->Click(kCancelX, kCancelY);
    else if (way == 1)
      Esc();
    else {
      g->MouseDown(kCancelX, kCancelY);
      g->MouseUp(100, 100); // released elsewhere
    }
    EXPECT_TRUE(d.fadingOut) << way;
    EXPECT_EQ(Node(1).gain, -3.f) << way;
    EXPECT_EQ(TakeEditNotices(), 0) << way;
    Frames();
  }
}

TEST_F(NodeDialog, NodeListReplacedWhileOpen) {
  TakeEditNotices();
  // Too few nodes for the index: OK closes without change.
  OpenOn(2);
  TypeInto(kGainX, kGainY, "7");
  SetNodes({{10.f, 1.f}, {20000.f, 2.f}});
  MarkBandGains();
  g->Click(kOKX, kOKY);
  EXPECT_TRUE(d.fadingOut);
  EXPECT_FALSE(Recomputed());
  EXPECT_EQ(plug.curve->nodes.Count(), 2);
  EXPECT_EQ(TakeEditNotices(), 0);
  EXPECT_EQ(Node(0).gain, 1.f);
  EXPECT_EQ(Node(1).gain, 2.f);
  Frames();

  // A text committed after the list lost the node: closes, changes nothing.
  SetNodes({{10.f, 0.f}, {1000.f, -3.f}, {5000.f, 6.f}, {20000.f, 0.f}});
  OpenOn(2);
  g->Click(kGainX, kGainY);
  SetNodes({{10.f, 1.f}, {20000.f, 2.f}});
  g->TypeText("5");
  Enter();
  EXPECT_TRUE(d.fadingOut);
  EXPECT_EQ(d.gain, 6.f);
  Frames();

  // Enough nodes: the values go to the node now at the index, clamped anew.
  SetNodes({{10.f, 0.f}, {1000.f, -3.f}, {5000.f, 6.f}, {20000.f, 0.f}});
  OpenOn(2); // 5000 Hz
  SetNodes({{10.f, 0.f}, {100.f, 0.f}, {200.f, 1.f}, {300.f, 0.f}, {20000.f, 0.f}});
  Enter();
  EXPECT_EQ(Node(2).freq, 300.f);
  EXPECT_EQ(Node(2).band, FindBand(300.f));
  EXPECT_EQ(Node(2).gain, 6.f);
}

// A preset recalled while the dialog is open replaces the node list.
TEST_F(NodeDialog, PresetRecallWhileOpen) {
  OpenOn(2);
  ASSERT_TRUE(plug.RestorePreset(0));
  ASSERT_LT(plug.curve->nodes.Count(), 3);
  std::string before;
  for (int i = 0; i < plug.curve->nodes.Count(); ++i)
    before += std::to_string(Node(i).freq) + "/" + std::to_string(Node(i).gain) + " ";
  g->Click(kOKX, kOKY);
  std::string after;
  for (int i = 0; i < plug.curve->nodes.Count(); ++i)
    after += std::to_string(Node(i).freq) + "/" + std::to_string(Node(i).gain) + " ";
  EXPECT_EQ(before, after);
  EXPECT_TRUE(d.fadingOut);
}

} // namespace
