/*
 * These tests load band-list text files through TEQCurve::LoadBands and check which node lists and
 * band gains result. Each test gets its own temporary directory, and Write stores a text there and
 * returns its path. Customise puts kCustom into the node list and every slot and recomputes the
 * curve, so a refused load can be seen to leave all of it, and the gains, unchanged. Further tests
 * cover which texts are accepted or refused, unreadable paths, the slot a load fills, the writer's
 * own output read back, and lists at the node limit.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EQCurve.h"
#include "tests/engine/NodeLists.h"

namespace {

namespace fs = std::filesystem;

using namespace nodelists;

// None of these nodes equal the defaults, so a curve reset to kDefault is told apart from one left
// alone.
const std::vector<Node> kCustom{{10, 2}, {300, -4}, {20000, 1}};

class BandFile : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep parallel runs and separate tests out of each other's
    // directory. The remove_all clears anything left behind by an earlier run.
    dir = fs::temp_directory_path() / ("tarvo-bands-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = dir / name;
    // Binary mode writes CR, NUL and the byte-order mark bytes unchanged.
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    return path.string();
  }

  // A curve whose nodes and slots differ from the defaults.
  static void Customise(TEQCurve& curve) {
    SetNodes(curve.nodes, kCustom);
    for (TEQNodeList& slot : curve.slots) SetNodes(slot, kCustom);
    // Compute makes bandGains follow the custom nodes, which the refusal test compares afterwards.
    curve.Compute();
  }

  fs::path dir;
};

}  // namespace

TEST_F(BandFile, ReadsNodeLists) {
  const struct {
    const char* name;
    std::string text;
    std::vector<Node> nodes;
  } cases[] = {
      {"writer's format",
       "// Lumo Zaverarev Bands data file\r\n// Format: Band Frequency [space or tab] Band Gain\r\n10\t0\r\n20000\t0\r\n",
       kDefault},
      {"missing front node", "20 0\n20000 0\n", {{10, 0}, {20, 0}, {20000, 0}}},
      {"missing end nodes", "1000 3\n", {{10, 0}, {1000, 3}, {20000, 0}}},
      {"comment after a pair", "1000 3 // a boost\n20000 0\n", {{10, 0}, {1000, 3}, {20000, 0}}},
      {"comment touching a pair", "1000 3// a boost\n20000 0", {{10, 0}, {1000, 3}, {20000, 0}}},
      {"pair across lines", "10 0\n1000\n\n-2.5e0\n20000 0\n", {{10, 0}, {1000, -2.5f}, {20000, 0}}},
      {"final comment without line end", "10 0\n20000 0\n// end", kDefault},
      {"NUL ends the text", std::string("10 0\n20000 0\n") + '\0' + "junk 5 x\n", kDefault},
      {"mixed white space and line ends", "\t10 \t 0\r20000\v+0\f\r\n\n", kDefault},
      {"signed gain with exponent", "10 0\n1000 +1.5e1\n2000 -1E-1\n20000 0", {{10, 0}, {1000, 15}, {2000, -0.1f}, {20000, 0}}},
      {"values outside the limits", "5 70\n30000 -200\n", {{10, 60}, {20000, -150}}},
      {"equal frequencies", "10 0\n1000 1\n1000 2\n20000 0", {{10, 0}, {1000, 1}, {1000, 2}, {20000, 0}}},
      {"UTF-8 byte-order mark (Notepad)", "\xEF\xBB\xBF// Lumo Zaverarev Bands data file\r\n10\t0\r\n20000\t0\r\n", kDefault},
      {"byte-order mark before a pair", "\xEF\xBB\xBF" "1000 3\n", {{10, 0}, {1000, 3}, {20000, 0}}},
      {"exactly the size limit", [] {
         std::string text = "10 0\n20000 0\n";
         // The text is padded with spaces to exactly kMaxBandFileSize. The refused case of the
         // next test has 13 bytes more.
         text.resize(TEQCurve::kMaxBandFileSize, ' ');
         return text;
       }(), kDefault},
  };
  // Cases show the accepted rules. Missing nodes at 10 and 20000 Hz are added with gain 0, and
  // "//" starts a comment even right after a number. A pair may span lines, and a NUL ends the
  // text. Values are clamped, so "5 70" becomes {10, 60} and "30000 -200" becomes {20000, -150}.
  // Equal frequencies are both kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEQCurve curve(44100.0, 8192);
    Customise(curve);
    ASSERT_TRUE(curve.LoadBands(Write("curve.leb", c.text).c_str()));
    EXPECT_EQ(Nodes(curve.nodes), c.nodes);
  }
}

TEST_F(BandFile, RefusesUnusableFilesAndLeavesTheCurveAlone) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"comments only", "// Lumo Zaverarev Bands data file\r\n// nothing else\r\n"},
      {"decreasing", "10 0\n1000 0\n500 0\n20000 0\n"},
      {"NUL first", std::string(1, '\0') + "10 0\n20000 0\n"},
      {"word", "10 0\nfreq gain\n20000 0\n"},
      {"negative frequency", "10 0\n-100 3\n20000 0\n"},
      {"point before the frequency", ".5 0\n20000 0\n"},
      {"single comment slash", "10 0\n/ 3\n20000 0\n"},
      {"number without partner", "10 0\n20000"},
      {"partner not a number", "10 0\n1000 x\n20000 0\n"},
      {"NaN gain", "10 0\n1000 nan\n20000 0\n"},
      {"infinite gain", "10 0\n1000 -inf\n20000 0\n"},
      {"gain overflowing to infinity", "10 0\n1000 1e39\n20000 0\n"},
      {"frequency overflowing to infinity", "10 0\n1e39 0\n"},
      {"more nodes than a curve may hold", [] {
         std::string text;
         // This builds kMaxNodeCount + 1 lines, one node too many before any end node is added.
         for (int i = 0; i <= TEQCurve::kMaxNodeCount; ++i) text += "1000 0\n";
         return text;
       }()},
      {"more nodes than a curve may hold once the end nodes are added", [] {
         std::string text;
         // Exactly kMaxNodeCount nodes at 1000 Hz, which goes over the limit once the 10 and 20000
         // Hz end nodes are added.
         for (int i = 0; i < TEQCurve::kMaxNodeCount; ++i) text += "1000 0\n";
         return text;
       }()},
      {"larger than the size limit", "10 0\n20000 0\n" + std::string(TEQCurve::kMaxBandFileSize, ' ')},
      {"byte-order mark not at the start", "10 0\n\xEF\xBB\xBF" "20000 0\n"},
      {"byte-order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" "10 0\n20000 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEQCurve curve(44100.0, 8192);
    Customise(curve);
    // With slot 2 in use, a load that wrote anything before failing would show in slots[2], which
    // is compared below with every other slot.
    curve.currentSlot = 2;
    double gains[kBandCount];
    std::copy(std::begin(curve.bandGains), std::end(curve.bandGains), gains);

    EXPECT_FALSE(curve.LoadBands(Write("bad.leb", c.text).c_str()));
    EXPECT_EQ(Nodes(curve.nodes), kCustom);
    for (const TEQNodeList& slot : curve.slots) EXPECT_EQ(Nodes(slot), kCustom);
    EXPECT_TRUE(std::equal(std::begin(gains), std::end(gains), std::begin(curve.bandGains)));
  }
}

TEST_F(BandFile, RefusesPathsThatCannotBeRead) {
  TEQCurve curve(44100.0, 8192);
  Customise(curve);
  EXPECT_FALSE(curve.LoadBands((dir / "missing.leb").string().c_str()));
  EXPECT_FALSE(curve.LoadBands(dir.string().c_str()));  // a directory
  // This device never ends and the next one is empty. Both are refused like a missing file, a
  // directory, an empty path and a null path.
  EXPECT_FALSE(curve.LoadBands("/dev/zero"));            // endless
  EXPECT_FALSE(curve.LoadBands("/dev/null"));            // empty
  EXPECT_FALSE(curve.LoadBands(""));
  EXPECT_FALSE(curve.LoadBands(nullptr));
  EXPECT_EQ(Nodes(curve.nodes), kCustom);
}

TEST_F(BandFile, LoadComputesAndStoresIntoTheSlotInUse) {
  for (int slot : {-1, 5}) {
    SCOPED_TRACE(slot);
    TEQCurve curve(44100.0, 8192);
    curve.currentSlot = slot;
    ASSERT_TRUE(curve.LoadBands(Write("curve.leb", "10 6\n20000 6\n").c_str()));
    const std::vector<Node> loaded{{10, 6}, {20000, 6}};
    // A currentSlot of -1 sends the loaded nodes to slot 0. Slot 5 receives them itself, and every
    // other slot keeps the defaults of a new curve.
    const int target = slot < 0 ? 0 : slot;
    for (int s = 0; s < TEQCurve::kSlotCount; ++s) EXPECT_EQ(Nodes(curve.slots[s]), s == target ? loaded : kDefault);
    // A flat 6 dB curve makes every band gain the linear factor 10^(6/20), about 1.99526.
    for (double g : curve.bandGains) ASSERT_NEAR(g, 1.9952623149688795, 1e-12);
    EXPECT_EQ(curve.currentSlot, slot);
  }
}

TEST_F(BandFile, WhatTheWriterSavesLoadsBack) {
  // The writer rounds each value to 0.01 in single precision and prints it
  // with "%g\t%g\n" after its two comment lines.
  const std::vector<Node> nodes{{10, -3.5f}, {123.456f, 12.345f}, {12345.678f, -149.99f}, {19999.99f, 0.004f}, {20000, 60}};
  std::string text = "// Lumo Zaverarev Bands data file\r\n// Format: Band Frequency [space or tab] Band Gain\r\n";
  for (const Node& n : nodes) {
    char line[64];
    const float f = std::round(n.freq * 100.0f) / 100.0f;
    const float g = std::round(n.gain * 100.0f) / 100.0f;
    std::snprintf(line, sizeof line, "%g\t%g\r\n", static_cast<double>(f), static_cast<double>(g));
    text += line;
  }
  TEQCurve curve(44100.0, 8192);
  ASSERT_TRUE(curve.LoadBands(Write("saved.leb", text).c_str()));
  const std::vector<Node> back = Nodes(curve.nodes);
  ASSERT_EQ(back.size(), nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    // %g keeps six significant digits, so 12345.68 is written "12345.7" and 19999.99 "20000". The
    // frequency tolerance therefore grows with the value: 20000 × 5e-6 = 0.1 covers the 0.01 lost
    // there.
    EXPECT_NEAR(back[i].freq, nodes[i].freq, std::max(0.0051f, nodes[i].freq * 5e-6f)) << i;
    EXPECT_NEAR(back[i].gain, nodes[i].gain, 0.0051f) << i;
  }
}

namespace {

// A band-list text of count nodes from 10 Hz to 20 kHz, ascending, the way a
// measurement program exports them: many digits, CR LF, a header comment.
std::string DenseExport(int count) {
  std::string text = "// exported response, " + std::to_string(count) + " points\r\n";
  text.reserve(static_cast<size_t>(count) * 26 + 64);
  char line[64];
  for (int i = 0; i < count; ++i) {
    // Frequencies rise geometrically as 10·2000^(i/(count-1)). The last one is set to exactly
    // 20000 so rounding in pow cannot leave it slightly off 20000.
    const double f = i == count - 1 ? 20000.0 : 10.0 * std::pow(2000.0, i / static_cast<double>(count - 1));
    // Gains 6·sin(0.001·i) stay within ±6 dB. A line such as "20000.000000\t-5.999999\r\n" is 24
    // bytes, within the 26 reserved per line.
    std::snprintf(line, sizeof line, "%.6f\t%.6f\r\n", f, 6.0 * std::sin(i * 0.001));
    text += line;
  }
  return text;
}

}  // namespace

// Band lists up to the node limit load, the size limit leaves room for a
// full list in a generous format, and a list at the limit comes back whole.
TEST_F(BandFile, ListsUpToTheNodeLimitLoad) {
  for (int count : {100000, TEQCurve::kMaxNodeCount}) {
    SCOPED_TRACE(count);
    const std::string text = DenseExport(count);
    ASSERT_LE(text.size(), TEQCurve::kMaxBandFileSize);
    TEQCurve curve(44100.0, 8192);
    ASSERT_TRUE(curve.LoadBands(Write("dense.leb", text).c_str()));
    ASSERT_EQ(curve.nodes.Count(), count);
    EXPECT_EQ(curve.nodes.Get(0)->freq, 10.0f);
    EXPECT_EQ(curve.nodes.Get(count - 1)->freq, 20000.0f);
    // After the round trip through single precision, the middle node's gain must still match to
    // 1e-5.
    EXPECT_NEAR(curve.nodes.Get(count / 2)->gain, 6.0 * std::sin((count / 2) * 0.001), 1e-5);
    EXPECT_EQ(curve.slots[0].Count(), count);
  }
  // The limit in lines of 64 bytes, the most the size limit is made for.
  EXPECT_GE(TEQCurve::kMaxBandFileSize, static_cast<size_t>(TEQCurve::kMaxNodeCount) * 64);
}
