// The built-in presets: each blob must decode to a well-formed state chunk of
// the stated length whose curve and parameters follow the presets' rules.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kit/core/Base64.h"
#include "kit/core/IByteChunk.h"
#include "plugin/FactoryPresets.h"

namespace {

// One curve point as read from the chunk: a float hz followed by a float db.
struct Node {
  float hz;
  float db;
  bool operator==(const Node&) const = default;
};
using Nodes = std::vector<Node>;

// What Parse read. slot starts at -2 so that an unread value differs from the 0 and -1 the presets
// hold, and end is the position after the last read.
struct Parsed {
  Nodes nodes;
  int slot = -2;
  std::array<Nodes, 8> slots;
  std::array<double, 9> params{};
  int end = -1;
};

// Reads an int32 count, then that many hz and db float pairs appended to out. A failed count read,
// a negative count or a count above 10000 returns -1 before any pair is read.
int ReadList(const kit::IByteChunk& c, int pos, Nodes& out) {
  int32_t n = 0;
  pos = c.Get(&n, pos);
  if (pos < 0 || n < 0 || n > 10000) return -1;
  for (int i = 0; i < n && pos >= 0; ++i) {
    Node node{};
    pos = c.Get(&node.hz, pos);
    pos = c.Get(&node.db, pos);
    out.push_back(node);
  }
  return pos;
}

// An independent reader of the chunk layout.
Parsed Parse(const kit::IByteChunk& c) {
  // Layout: the current node list, an int32 slot field, eight further node lists only when that
  // field is 0 or more, then nine doubles.
  Parsed p;
  int pos = ReadList(c, 0, p.nodes);
  int32_t slot = -2;
  pos = c.Get(&slot, pos);
  p.slot = slot;
  if (pos >= 0 && slot >= 0)
    for (Nodes& s : p.slots) pos = ReadList(c, pos, s);
  for (double& v : p.params) pos = c.Get(&v, pos);
  p.end = pos;
  return p;
}

// Sizes the chunk to byteCount before decoding, so a decoder that produces fewer bytes fails the
// check for that blob.
kit::IByteChunk Decode(const TFactoryPresetBlob& blob) {
  kit::IByteChunk c;
  c.Resize(blob.byteCount);
  const int produced = kit::Base64Decode(blob.base64, c.GetData(), blob.byteCount);
  EXPECT_EQ(produced, blob.byteCount) << blob.name;
  return c;
}

// Rounds a frequency to two decimals, then to float. Example: 110 / 1.0292 = 106.879..., which
// gives 106.88.
float Cents(double hz) { return static_cast<float>(std::round(hz * 100.0) / 100.0); }

// The flat two-node curve that a comb slot holds when no comb is in it.
const Nodes kDefaultCurve{{10.f, 0.f}, {20000.f, 0.f}};

// One preset's expected values. rangeMax, rangeMin, logLevel and spline are four of the nine
// doubles that end the chunk.
struct Expect {
  const char* name;
  int bytes;
  double rangeMax, rangeMin;
  int logLevel, spline;
  int nodeCount;
  int combSlots;  // slots holding a comb (0 = no slot lists)
};

// The table of the 21 factory presets in order.
const Expect kTable[kFactoryPresetCount] = {
    {"2 Semitone Comb", 2704, 0, -150, 1, 0, 104, 2},
    {"3 Semitone Comb", 2464, 0, -150, 1, 0, 71, 3},
    {"4 Semitone Comb", 2416, 0, -150, 1, 0, 56, 4},
    {"A Major Classic Comb", 3928, 0, -150, 1, 0, 53, 8},
    {"A Minor Classic Comb", 3928, 0, -150, 1, 0, 53, 8},
    {"A Major Pentatonic Comb", 6736, 0, -150, 1, 0, 92, 8},
    {"A Minor Pentatonic Comb", 6736, 0, -150, 1, 0, 92, 8},
    {"AM Radio", 144, 0, -150, 0, 0, 8, 0},
    {"Cut 50 Hz Ground Loop", 312, 0, -150, 1, 0, 29, 0},
    {"Cut 60 Hz Ground Loop", 312, 0, -150, 1, 0, 29, 0},
    {"Cut Microphone Rumble", 112, 0, -150, 0, 0, 4, 0},
    {"Cut Subbass", 104, 0, -150, 1, 0, 3, 0},
    {"Cassette Tape", 136, 0, -150, 0, 1, 7, 0},
    {"Mastering Narrow", 120, 6, -18, 0, 0, 5, 0},
    {"Mastering Wide", 128, 6, -18, 0, 0, 6, 0},
    {"Psychedelic Voice", 544, 0, -150, 0, 0, 58, 0},
    {"RIAA", 336, 20, -20, 1, 0, 32, 0},
    {"Subbass", 120, 15, -15, 0, 1, 5, 0},
    {"Telephone", 128, 0, -150, 0, 0, 6, 0},
    {"Underwather", 112, 0, -150, 0, 1, 4, 0},
    {"Walkie-Talkie", 128, 0, -150, 0, 0, 6, 0},
};

// For each blob, the name, the length and the base64 text size must agree with the table. Example:
// 2704 bytes make 902 groups of three, which is 3608 characters.
TEST(FactoryPresets, EachBlobDecodesToAWholeChunkWithTheTableValues) {
  for (int i = 0; i < kFactoryPresetCount; ++i) {
    const TFactoryPresetBlob& blob = kFactoryPresetBlobs[i];
    const Expect& e = kTable[i];
    SCOPED_TRACE(e.name);
    EXPECT_STREQ(blob.name, e.name);
    ASSERT_EQ(blob.byteCount, e.bytes);
    // Standard padded base64: exactly the characters the length needs.
    EXPECT_EQ(std::strlen(blob.base64), static_cast<size_t>((e.bytes + 2) / 3 * 4));

    const kit::IByteChunk c = Decode(blob);
    const Parsed p = Parse(c);
    EXPECT_EQ(p.end, e.bytes) << "the chunk must end exactly at the blob's end";
    EXPECT_EQ(static_cast<int>(p.nodes.size()), e.nodeCount);
    // The slot field is 0 for comb presets and -1 for all others.
    EXPECT_EQ(p.slot, e.combSlots ? 0 : -1);

    // The other five of the nine doubles are the same in every preset.
    const std::array<double, 9> params{e.rangeMax, e.rangeMin, 7.0, 4.0,
                                       double(e.logLevel), double(e.spline), 1.0, 100.0, 0.0};
    EXPECT_EQ(p.params, params);

    if (e.combSlots) {
      EXPECT_EQ(p.nodes, p.slots[0]) << "the current curve is slot A";
      for (int s = 0; s < 8; ++s) {
        if (s < e.combSlots)
          EXPECT_EQ(static_cast<int>(p.slots[s].size()), e.nodeCount) << "slot " << s;
        else
          EXPECT_EQ(p.slots[s], kDefaultCurve) << "slot " << s;
      }
    }
  }
}

// MIDI note of a comb's pass band, checking the note and both edges follow
// the rounding rule (A4 = 440 Hz, 0.01 Hz, edges at / and * 1.0292).
int CheckPassBand(const Node& lo, const Node& note, const Node& hi) {
  // Rounds to the nearest MIDI note, then rebuilds that note's frequency to two decimals. For 110
  // Hz: 69 + 12 * log2(0.25) = 45, and 440 * 2^(-2) = 110.00.
  const int midi = static_cast<int>(std::lround(69 + 12 * std::log2(note.hz / 440.0)));
  const double exact = std::round(440.0 * std::pow(2.0, (midi - 69) / 12.0) * 100.0) / 100.0;
  EXPECT_EQ(note.hz, static_cast<float>(exact)) << "note " << midi;
  EXPECT_EQ(lo.hz, Cents(exact / 1.0292)) << "note " << midi;
  EXPECT_EQ(hi.hz, Cents(exact * 1.0292)) << "note " << midi;
  EXPECT_EQ(lo.db, -150.f);
  EXPECT_EQ(note.db, 0.f);
  EXPECT_EQ(hi.db, -150.f);
  return midi;
}

// The notes of a comb list: 10 Hz and 20000 Hz at the floor around triples.
std::vector<int> CombNotes(const Nodes& list) {
  std::vector<int> notes;
  // The 10 Hz and 20000 Hz nodes plus n triples make 3n + 2 nodes.
  EXPECT_EQ(list.size() % 3, 2u);
  if (list.size() < 2) return notes;
  EXPECT_EQ(list.front(), (Node{10.f, -150.f}));
  EXPECT_EQ(list.back(), (Node{20000.f, -150.f}));
  // Triples start at index 1, and the bound leaves out the last node: 104 nodes give 34 triples
  // starting at 1, 4, ..., 100.
  for (size_t i = 1; i + 3 < list.size(); i += 3)
    notes.push_back(CheckPassBand(list[i], list[i + 1], list[i + 2]));
  return notes;
}

// Repeats the pattern one octave higher each time it runs out, until count notes are made. Root 45
// with {0, 4, 7} gives 45, 49, 52, 57, 61 and so on.
std::vector<int> Expand(int root, const std::vector<int>& pattern, int count) {
  std::vector<int> notes;
  for (int i = 0; i < count; ++i)
    notes.push_back(root + 12 * (i / int(pattern.size())) + pattern[size_t(i) % pattern.size()]);
  return notes;
}

TEST(FactoryPresets, CombSlotsFollowTheirScalesFromEachRoot) {
  constexpr int A2 = 45, As2 = 46, B2 = 47, C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57;
  const std::vector<int> white{A2, B2, C3, D3, E3, F3, G3, A3};
  struct Comb {
    int preset;
    std::vector<int> roots;
    std::vector<int> pattern;
    int notes;
  };
  // Slot s of each preset is built on roots[s]. Slots past roots.size() are checked against the
  // default curve by the table check above.
  const Comb combs[] = {
      {0, {A2, As2}, {0, 2, 4, 6, 8, 10}, 34},  // whole tones
      {1, {A2, As2, B2}, {0, 3, 6, 9}, 23},     // diminished seventh
      {2, {A2, As2, B2, C3}, {0, 4, 8}, 18},    // augmented
      {3, white, {0, 4, 7}, 17},
      {4, white, {0, 3, 7}, 17},
      {5, white, {0, 2, 4, 7, 9}, 30},
      {6, white, {0, 3, 5, 7, 10}, 30},
  };
  for (const Comb& comb : combs) {
    const TFactoryPresetBlob& blob = kFactoryPresetBlobs[comb.preset];
    SCOPED_TRACE(blob.name);
    const Parsed p = Parse(Decode(blob));
    for (size_t s = 0; s < comb.roots.size(); ++s)
      EXPECT_EQ(CombNotes(p.slots[s]), Expand(comb.roots[s], comb.pattern, comb.notes))
          << "slot " << s;
  }
  // Spot checks of the musical end points: slot A of the whole-tone comb runs
  // from A2 = 110 Hz to D#8.
  const Parsed whole = Parse(Decode(kFactoryPresetBlobs[0]));
  // nodes[2] is the first note, after the 10 Hz node and that note's lower edge, and nodes[size -
  // 3] is the last note.
  EXPECT_EQ(whole.nodes[2].hz, 110.f);
  EXPECT_EQ(whole.nodes[whole.nodes.size() - 3].hz, 4978.03f);
}

// Presets whose curves are listed node by node. The indices follow kTable's order.
TEST(FactoryPresets, FixedCurvesHoldTheirNodes) {
  struct Fixed {
    int preset;
    Nodes nodes;
  };
  const Fixed fixed[] = {
      {7, {{10, -150}, {20, -150}, {50, -3}, {60, 0}, {4000, 0}, {5000, -9}, {6309.57f, -150},
           {20000, -150}}},
      {10, {{10, -150}, {80, -150}, {100, 0}, {20000, 0}}},
      {11, {{10, -150}, {40, 0}, {20000, 0}}},
      {12, {{10, -6}, {30, 0}, {60, 0}, {2818.38f, 0.04f}, {7980, 0}, {15800, -7.5f},
            {20000, -7.5f}}},
      {13, {{10, -18}, {40, 0}, {5000, 0}, {10000, 6}, {20000, 6}}},
      {14, {{10, -18}, {40, -18}, {80, 0}, {5000, 0}, {10000, 6}, {20000, 6}}},
      {16, {{10, 19.274f},     {20, 19.274f},     {25, 18.954f},     {31, 18.516f},
            {40, 17.792f},     {50, 16.946f},     {63, 15.852f},     {80, 14.506f},
            {100, 13},         {125, 11.563f},    {160, 9.8f},       {200, 8.219f},
            {250, 6.677f},     {315, 5.179f},     {400, 3.784f},     {500, 2.648f},
            {630, 1.642f},     {800, 0.751f},     {1000, 0},         {1250, -0.744f},
            {1600, -1.643f},   {2000, -2.589f},   {2500, -3.7f},     {3150, -5.038f},
            {4000, -6.605f},   {5000, -8.21f},    {6300, -9.98f},    {8000, -11.894f},
            {10000, -13.734f}, {12500, -15.609f}, {16000, -17.708f}, {20000, -20}}},
      {17, {{10, 12}, {20, 12}, {50, 0}, {100, 0}, {20000, 0}}},
      {18, {{10, -150}, {400, -150}, {500, 0}, {3200, 0}, {4000, -150}, {20000, -150}}},
      {19, {{10, 0}, {400, 0}, {1500, -150}, {20000, -150}}},
      {20, {{10, -150}, {100, -150}, {100, 0}, {2000, 0}, {2000, -150}, {20000, -150}}},
  };
  for (const Fixed& f : fixed) {
    SCOPED_TRACE(kFactoryPresetBlobs[f.preset].name);
    EXPECT_EQ(Parse(Decode(kFactoryPresetBlobs[f.preset])).nodes, f.nodes);
  }
}

// Both presets place a -150 notch at the base frequency and at each of eight doublings, with 0 dB
// edges at /1.0292 and *1.0292. That makes 1 + 27 + 1 = 29 nodes, the top notch being 60 * 256 =
// 15360 Hz.
TEST(FactoryPresets, GroundLoopNotchesSitOnEveryOctave) {
  for (int preset : {8, 9}) {
    const double base = preset == 8 ? 50 : 60;
    const Nodes nodes = Parse(Decode(kFactoryPresetBlobs[preset])).nodes;
    ASSERT_EQ(nodes.size(), 29u);
    EXPECT_EQ(nodes.front(), (Node{10.f, 0.f}));
    EXPECT_EQ(nodes.back(), (Node{20000.f, 0.f}));
    for (int k = 0; k < 9; ++k) {
      const double hz = base * (1 << k);
      EXPECT_EQ(nodes[1 + 3 * k], (Node{Cents(hz / 1.0292), 0.f})) << hz;
      EXPECT_EQ(nodes[2 + 3 * k], (Node{float(hz), -150.f})) << hz;
      EXPECT_EQ(nodes[3 + 3 * k], (Node{Cents(hz * 1.0292), 0.f})) << hz;
    }
  }
}

// Node 0, then 18 pass bands from MIDI 36 up in steps of 3 (nodes 1 to 54, the last at 36 + 3 * 17
// = 87), then a floor node, a step up to 0 and the 20000 Hz end: 58 nodes.
TEST(FactoryPresets, PsychedelicVoiceCombsUpToDSharp6ThenPassesFromFSharp6) {
  const Nodes nodes = Parse(Decode(kFactoryPresetBlobs[15])).nodes;
  ASSERT_EQ(nodes.size(), 58u);
  EXPECT_EQ(nodes[0], (Node{10.f, -150.f}));
  EXPECT_EQ(nodes[2].hz, 65.41f);  // C2
  std::vector<int> notes;
  for (size_t i = 1; i + 3 < nodes.size(); i += 3)
    notes.push_back(CheckPassBand(nodes[i], nodes[i + 1], nodes[i + 2]));
  std::vector<int> expected;
  for (int i = 0; i < 18; ++i) expected.push_back(36 + 3 * i);  // C2 .. D#6
  EXPECT_EQ(notes, expected);
  EXPECT_EQ(nodes[55], (Node{1437.99f, -150.f}));
  EXPECT_EQ(nodes[56], (Node{1479.98f, 0.f}));
  EXPECT_EQ(nodes[57], (Node{20000.f, 0.f}));
}

// Two flat nodes, the slot field -1 and nine doubles: 4 + 16 + 4 + 72 = 96 bytes.
TEST(FactoryPresets, DefaultBlobIsTheFreshPluginState) {
  kit::IByteChunk expected;
  expected.Put<int32_t>(2);
  expected.Put(10.f);
  expected.Put(0.f);
  expected.Put(20000.f);
  expected.Put(0.f);
  expected.Put<int32_t>(-1);
  for (double v : {15.0, -15.0, 4.0, 4.0, 1.0, 0.0, 1.0, 100.0, 0.0}) expected.Put(v);
  ASSERT_EQ(expected.Size(), 96);
  EXPECT_STREQ(kDefaultPresetBlob.name, "Default");
  EXPECT_EQ(Decode(kDefaultPresetBlob), expected);
}

}  // namespace
