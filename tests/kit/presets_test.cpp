// The preset store, the parameter block and the preset list, on a small
// plug-in whose state is a list of integers and its four parameters.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/core/Base64.h"
#include "kit/core/IPresets.h"
#include "tests/kit/state_test_plug.h"

namespace {

using kittest::StatePlug;

// Builds the event list a preset recall is expected to log: one "param i recall" entry for each
// index from 0 to n-1, in index order, which is the text StatePlug::OnParamChange writes when the
// change source is kPresetRecall.
std::vector<std::string> NineHooks(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back("param " + std::to_string(i) + " recall");
  return v;
}

// PutChunkHeader replaces whatever the chunk held rather than appending: the int32 written first
// is gone, because the size afterwards is 8 and not 12.
TEST(ChunkHeader, IsTagThenVersionLittleEndianAndEmptiesTheBuffer) {
  kit::IByteChunk c;
  c.Put<int32_t>(99);
  kit::PutChunkHeader(c);
  const uint8_t expected[] = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
  ASSERT_EQ(c.Size(), 8);
  EXPECT_EQ(std::memcmp(c.GetData(), expected, 8), 0);
  // HasChunkHeaderTag matches only at the offset where the tag starts; offset 4 lands in the
  // version bytes and offset 6 has too few bytes left, so both fail.
  EXPECT_TRUE(kit::HasChunkHeaderTag(c, 0));
  EXPECT_FALSE(kit::HasChunkHeaderTag(c, 4));
  EXPECT_FALSE(kit::HasChunkHeaderTag(c, 6));
}

// SerializeParams writes one raw double per parameter in index order, 8 bytes each, so four
// parameters take 32 bytes. Values stay in each parameter's own units: 1.5 on the 0..2 gain, 2 for
// the third enum item and -3.3 on the -10..10 offset, none of them normalised.
TEST(ParamBlock, WritesEachValueInItsOwnUnits) {
  StatePlug plug;
  plug.SetParams({1.5, 2, 1, -3.3});
  kit::IByteChunk c;
  EXPECT_TRUE(plug.SerializeParams(c));
  ASSERT_EQ(c.Size(), 32);
  double v[4];
  std::memcpy(v, c.GetData(), 32);
  EXPECT_EQ(v[0], 1.5);
  EXPECT_EQ(v[1], 2.0);
  EXPECT_EQ(v[2], 1.0);
  EXPECT_EQ(v[3], -3.3);
}

TEST(ParamBlock, ShortBlockZeroesTheFirstMissingValueAndKeepsTheRest) {
  // A block cut after k values: parameters before k take the new values,
  // parameter k gets 0.0 constrained into its range, the later ones keep
  // theirs, and every hook still runs.
  const std::vector<double> before{0.5, 2, 1, 7};
  const std::vector<double> block{1.25, 1, 0, -4};
  // In each case valuesHeld doubles of block follow an 8-byte prefix. With all four present the
  // result is the position after the last double, 8 + 4 * 8 = 40; with fewer it is -1. Example
  // with valuesHeld 1: Gain takes 1.25, Mode gets 0.0 (its first item), and Switch and Offset keep
  // 1 and 7.
  const struct {
    int valuesHeld;
    std::vector<double> after;
    int result;
  } cases[] = {
      {4, {1.25, 1, 0, -4}, 40},
      {3, {1.25, 1, 0, 0}, -1},
      {2, {1.25, 1, 0, 7}, -1},
      {1, {1.25, 0, 1, 7}, -1},
      {0, {0, 2, 1, 7}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.valuesHeld);
    StatePlug plug;
    plug.SetParams(before);
    kit::IByteChunk chunk;
    chunk.Put<int64_t>(0);  // the block starts at 8
    for (int i = 0; i < c.valuesHeld; ++i) chunk.Put(block[static_cast<size_t>(i)]);
    EXPECT_EQ(plug.UnserializeParams(chunk, 8), c.result);
    EXPECT_EQ(plug.ParamValues(), c.after);
    // The hook list is the same in every case, including valuesHeld 0, and each entry is tagged as
    // a recall.
    EXPECT_EQ(plug.events, NineHooks(4));
  }
}

// Reading four doubles from position 0 returns 32. Gain's 5.0 is clamped to its 2.0 maximum and
// Offset's -99 to its -10 minimum, so values read from a block are not stored as they are.
TEST(ParamBlock, ReadValuesAreSteppedAndClamped) {
  StatePlug plug;
  kit::IByteChunk chunk;
  for (double v : {5.0, 1.5, -0.5, -99.0}) chunk.Put(v);
  EXPECT_EQ(plug.UnserializeParams(chunk, 0), 32);
  // 1.5 rounds half away from zero to item 2; -0.5 to -1, clamped to 0.
  EXPECT_EQ(plug.ParamValues(), (std::vector<double>{2.0, 2.0, 0.0, -10.0}));
}

// A start position of -1 is what UnserializePluginState passes on when the count does not read. No
// value is taken from the chunk, the result stays -1, each parameter keeps its value, and
// OnParamChange still runs once per parameter as a recall.
TEST(ParamBlock, FailedPositionReadsNothingButRunsEveryHook) {
  StatePlug plug;
  plug.SetParams({0.5, 2, 1, 7});
  kit::IByteChunk chunk;
  for (double v : {1.0, 1.0, 1.0, 1.0}) chunk.Put(v);
  EXPECT_EQ(plug.UnserializeParams(chunk, -1), -1);
  EXPECT_EQ(plug.ParamValues(), (std::vector<double>{0.5, 2, 1, 7}));
  EXPECT_EQ(plug.events, NineHooks(4));
}

// A new plug-in has one record per configured preset (5 in StateTestConfig), each named "empty",
// uninitialised and holding no bytes, and the current index is 0. Indices outside 0..4 give an
// empty name instead of failing.
TEST(PresetStore, StartsWithEmptyUninitialisedRecords) {
  StatePlug plug;
  EXPECT_EQ(plug.GetPresetStore().NPresets(), 5);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(plug.GetPresetName(i), "empty");
    EXPECT_FALSE(plug.GetPresetStore().Get(i)->mInitialized);
    EXPECT_EQ(plug.GetPresetStore().Get(i)->mChunk.Size(), 0);
  }
  EXPECT_STREQ(plug.GetPresetName(-1), "");
  EXPECT_STREQ(plug.GetPresetName(5), "");
}

// MakeDefaultPreset captures the live state into the next unfilled records, and MakePresetFromBlob
// decodes base64 text into the next one. Neither applies the record, so no hook runs and values
// stay {1, 2}.
TEST(PresetStore, DefaultAndBlobPresetsFillRecordsInOrderWithoutApplyingThem) {
  StatePlug plug;
  plug.MakeDefaultPreset("Default", 1);
  const kit::IByteChunk blob = StatePlug::Chunk({7, 8, 9}, {2, 1, 1, 5});
  const std::string text = kit::Base64Encode(blob.GetData(), blob.Size());
  plug.MakePresetFromBlob("Blob", text.c_str(), blob.Size());
  // A text shorter than the count leaves the rest zero.
  plug.MakePresetFromBlob("Short", text.substr(0, 8).c_str(), 10);

  const auto& store = plug.GetPresetStore();
  EXPECT_STREQ(plug.GetPresetName(0), "Default");
  kit::IByteChunk live;
  plug.SerializePluginState(live);
  // Record 0 is a copy of the serialised live state taken when the default was made.
  EXPECT_EQ(store.Get(0)->mChunk, live);
  EXPECT_STREQ(plug.GetPresetName(1), "Blob");
  EXPECT_EQ(store.Get(1)->mChunk, blob);
  // The first eight base64 characters decode to six bytes: the count 3 as a little-endian int32,
  // then the low two bytes of the first value 7. The last four of the ten requested bytes stay
  // zero.
  const uint8_t shortBytes[10] = {3, 0, 0, 0, 7, 0, 0, 0, 0, 0};
  ASSERT_EQ(store.Get(2)->mChunk.Size(), 10);
  EXPECT_EQ(std::memcmp(store.Get(2)->mChunk.GetData(), shortBytes, 10), 0);
  EXPECT_TRUE(plug.events.empty()) << "nothing is applied";
  EXPECT_EQ(plug.values, (std::vector<int32_t>{1, 2}));

  // The rest is filled up; blobs beyond the store are dropped.
  plug.MakeDefaultPreset("Empty", 10);
  // With a count of 10, MakeDefaultPreset fills only the two records still free, 3 and 4.
  EXPECT_STREQ(plug.GetPresetName(3), "Empty");
  EXPECT_STREQ(plug.GetPresetName(4), "Empty");
  plug.MakePresetFromBlob("Dropped", text.c_str(), blob.Size());
  for (int i = 0; i < 5; ++i) EXPECT_STRNE(plug.GetPresetName(i), "Dropped");
}

// RestorePreset unserialises record 1 into the plug-in and makes it current. The recall hooks come
// first, one per parameter, then OnPresetChange, then OnStateRestored.
TEST(PresetStore, RestoreAppliesTheRecordThenRunsPresetChangeAndStateRestored) {
  StatePlug plug;
  plug.MakeDefaultPreset("Default", 1);
  const kit::IByteChunk blob = StatePlug::Chunk({7, 8, 9}, {2, 1, 1, 5});
  const std::string text = kit::Base64Encode(blob.GetData(), blob.Size());
  plug.MakePresetFromBlob("Blob", text.c_str(), blob.Size());

  EXPECT_TRUE(plug.RestorePreset(1));
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
  EXPECT_EQ(plug.values, (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(plug.ParamValues(), (std::vector<double>{2, 1, 1, 5}));
  std::vector<std::string> expected = NineHooks(4);
  expected.push_back("preset change");
  expected.push_back("state restored");
  EXPECT_EQ(plug.events, expected);
}

// Index -1, the count 5 and anything larger return false, leave the current index at 0 and run no
// hook, even when every record is filled.
TEST(PresetStore, RestoreOutsideTheStoreChangesNothing) {
  StatePlug plug;
  plug.MakeDefaultPreset("Default", 5);
  for (int idx : {-1, 5, 22}) {
    EXPECT_FALSE(plug.RestorePreset(idx));
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  }
  EXPECT_TRUE(plug.events.empty());
}

TEST(PresetStore, UnreadableRecordFailsWithoutHooksOrIndexChange) {
  StatePlug plug;
  plug.MakePresetFromBlob("Broken", "AAAA", 3);  // count 0: does not read
  plug.MakeDefaultPreset("Default", 1);
  ASSERT_TRUE(plug.RestorePreset(1));
  plug.events.clear();
  // The live state is captured before the refused restore so it can be compared afterwards: a
  // record that does not read must leave the state byte for byte as it was.
  kit::IByteChunk before;
  plug.SerializePluginState(before);
  EXPECT_FALSE(plug.RestorePreset(0));
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
  // The refused record's recall, then the live state put back (two passes);
  // no preset-change or state-restored hook.
  std::vector<std::string> expected = NineHooks(4);
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<std::string> recall = NineHooks(4);
    expected.insert(expected.end(), recall.begin(), recall.end());
  }
  EXPECT_EQ(plug.events, expected);
  kit::IByteChunk after;
  plug.SerializePluginState(after);
  EXPECT_EQ(after, before);
}

// Restoring a record that was never initialised does not fail. It stores the live state ({4, 4}
// here) into that record, names it "user preset N" and makes it current. Only record 0 is filled,
// so restoring 3 and then 1 gives user presets 1 and 2.
TEST(PresetStore, RestoringAnEmptyRecordMakesANumberedUserPreset) {
  StatePlug plug;
  plug.MakeDefaultPreset("Default", 1);
  plug.values = {4, 4};
  EXPECT_TRUE(plug.RestorePreset(3));
  EXPECT_STREQ(plug.GetPresetName(3), "user preset 1");
  EXPECT_TRUE(plug.RestorePreset(1));
  EXPECT_STREQ(plug.GetPresetName(1), "user preset 2");
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
  kit::IByteChunk live;
  plug.SerializePluginState(live);
  EXPECT_EQ(plug.GetPresetStore().Get(3)->mChunk, live);
}

// ModifyCurrentPreset stores the live state into the current record only. Called with no name or
// with an empty name, it keeps the record's old name.
TEST(PresetStore, ModifyCurrentPresetRecapturesAndRenames) {
  StatePlug plug;
  plug.MakeDefaultPreset("Default", 5);
  ASSERT_TRUE(plug.RestorePreset(2));
  plug.values = {5, 6, 7};
  plug.ModifyCurrentPreset();
  EXPECT_STREQ(plug.GetPresetName(2), "Default");
  kit::IByteChunk live;
  plug.SerializePluginState(live);
  EXPECT_EQ(plug.GetPresetStore().Get(2)->mChunk, live);
  // Record 1 still holds the default capture, so only the current record changed.
  EXPECT_NE(plug.GetPresetStore().Get(1)->mChunk, live);

  plug.ModifyCurrentPreset("");
  EXPECT_STREQ(plug.GetPresetName(2), "Default");
  const std::string longName(300, 'x');
  // A 300-byte ASCII name keeps its first 255 bytes.
  plug.ModifyCurrentPreset(longName.c_str());
  EXPECT_EQ(std::string(plug.GetPresetName(2)), longName.substr(0, 255));
}

// SerializePresets writes every record. Loading that list into a plug-in whose records differ and
// serialising again must give the same bytes, and UnserializePresets returns the position after
// the list, here its whole size.
TEST(PresetList, RoundTripGivesTheSameNamesAndStatesAndRestoresTheCurrentPreset) {
  StatePlug source;
  source.MakeDefaultPreset("Default", 1);
  for (int i = 1; i < 5; ++i) {
    // Each source record i holds values {i, 10i} and its own parameter values, so a record landing
    // in the wrong place changes the list serialised again below.
    const kit::IByteChunk blob = StatePlug::Chunk({i, i * 10}, {0.5 * i, double(i % 3), double(i % 2), double(-i)});
    const std::string text = kit::Base64Encode(blob.GetData(), blob.Size());
    const std::string name = std::string("P").append(std::to_string(i));
    source.MakePresetFromBlob(name.c_str(), text.c_str(), blob.Size());
  }
  kit::IByteChunk list;
  EXPECT_TRUE(source.SerializePresets(list));

  StatePlug target;
  target.MakeDefaultPreset("x", 5);
  ASSERT_TRUE(target.RestorePreset(3));
  // The earlier restore's hooks are cleared so that only the list load's events remain.
  target.events.clear();
  EXPECT_EQ(target.UnserializePresets(list, 0), list.Size());

  kit::IByteChunk again;
  target.SerializePresets(again);
  EXPECT_EQ(again, list);
  // The in-memory current preset (3) is applied at the end.
  EXPECT_EQ(target.GetCurrentPresetIdx(), 3);
  // Source record 3 was made with i = 3, hence {3, 30}.
  EXPECT_EQ(target.values, (std::vector<int32_t>{3, 30}));
  ASSERT_GE(target.events.size(), 2u);
  EXPECT_EQ(target.events.back(), "state restored");
}

// UnserializePresets updates records one at a time. A list cut inside record 2 returns -1 after
// records 0 and 1 have taken their new names, and records 3 and 4 keep theirs.
TEST(PresetList, CutListUpdatesRecordsBeforeTheCutOnly) {
  StatePlug source;
  source.MakeDefaultPreset("New", 5);
  kit::IByteChunk list;
  source.SerializePresets(list);
  // Each source record has the same name and the same state, so each takes exactly a fifth of the
  // list.
  const int recordSize = list.Size() / 5;
  kit::IByteChunk cut;
  cut.PutBytes(list.GetData(), recordSize * 2 + 4);  // records 0, 1 and the length of 2

  StatePlug target;
  target.MakeDefaultPreset("Old", 5);
  EXPECT_EQ(target.UnserializePresets(cut, 0), -1);
  EXPECT_STREQ(target.GetPresetName(0), "New");
  EXPECT_STREQ(target.GetPresetName(1), "New");
  EXPECT_STREQ(target.GetPresetName(3), "Old");
  EXPECT_STREQ(target.GetPresetName(4), "Old");
}

// Each list entry starts with a name string and a one-byte flag. A 0 flag gives the record its new
// name and marks it uninitialised, but keeps its old bytes.
TEST(PresetList, UninitialisedFlagKeepsTheRecordsBytesAndHugeLengthsStop) {
  StatePlug plug;
  plug.MakeDefaultPreset("Default", 5);
  ASSERT_TRUE(plug.RestorePreset(2));  // re-applied at the end
  const kit::IByteChunk kept = plug.GetPresetStore().Get(0)->mChunk;

  kit::IByteChunk list;
  list.PutStr("Gone");
  list.Put<uint8_t>(0);
  list.Put<int32_t>(0x7FFFFFF0);  // a name far longer than the data
  list.PutBytes("abc", 3);
  // The second name's length runs far past the four bytes that follow, so reading stops with -1
  // instead of reading beyond the data.
  EXPECT_EQ(plug.UnserializePresets(list, 0), -1);
  EXPECT_STREQ(plug.GetPresetName(0), "Gone");
  EXPECT_FALSE(plug.GetPresetStore().Get(0)->mInitialized);
  EXPECT_EQ(plug.GetPresetStore().Get(0)->mChunk, kept);
  // The record whose name does not read takes the name before it; the later
  // ones are untouched.
  EXPECT_STREQ(plug.GetPresetName(1), "Gone");
  EXPECT_TRUE(plug.GetPresetStore().Get(1)->mInitialized);
  EXPECT_STREQ(plug.GetPresetName(2), "Default");
}

// A name read from a list is cut to 255 bytes, as a rename is. The list holds only record 0, and
// its result is not checked.
TEST(PresetList, NamesFromTheListAreCutTo255) {
  StatePlug plug;
  plug.MakeDefaultPreset("Default", 5);
  ASSERT_TRUE(plug.RestorePreset(2));
  kit::IByteChunk list;
  list.PutStr(std::string(400, 'n'));
  list.Put<uint8_t>(0);
  plug.UnserializePresets(list, 0);
  EXPECT_EQ(std::string(plug.GetPresetName(0)), std::string(255, 'n'));
}

TEST(PresetStore, NamesAreCutTo255BytesWithoutSplittingACharacter) {
  // Names of 2-, 3- and 4-byte characters across byte 255, from every way a
  // name reaches a record: a rename, a preset list, a default and a blob.
  const std::string e2 = "\xC3\xA9", e3 = "\xE2\x82\xAC", e4 = "\xF0\x9F\x8E\xB5";
  // Each case places a character across byte 255 in a different way. Example: 254 ASCII bytes plus
  // a 2-byte character would end at byte 256, so the whole character is dropped and 254 bytes
  // remain. With 253 ASCII bytes the same character ends at byte 255 and is kept.
  const struct {
    std::string name;
    std::string want;
  } cases[] = {
      {std::string(255, 'n') + "x", std::string(255, 'n')},
      {std::string(254, 'n') + e2, std::string(254, 'n')},
      {std::string(253, 'n') + e2 + "x", std::string(253, 'n') + e2},
      {std::string(253, 'n') + e3, std::string(253, 'n')},
      {std::string(254, 'n') + e3, std::string(254, 'n')},
      {std::string(252, 'n') + e4 + e4, std::string(252, 'n')},
      {std::string(251, 'n') + e4 + e4, std::string(251, 'n') + e4},
      {e2 + e3 + e4, e2 + e3 + e4},
  };
  // Any four bytes serve as the blob, because only the record's name is compared.
  const uint8_t bytes[] = {1, 2, 3, 4};
  const std::string blob = kit::Base64Encode(bytes, 4);
  for (const auto& c : cases) {
    StatePlug plug;
    plug.MakeDefaultPreset(c.name.c_str(), 1);
    EXPECT_EQ(std::string(plug.GetPresetName(0)), c.want) << "default preset, " << c.name.size();
    plug.MakePresetFromBlob(c.name.c_str(), blob.c_str(), 4);
    EXPECT_EQ(std::string(plug.GetPresetName(1)), c.want) << "blob, " << c.name.size();
    // Records 0 and 1 are taken by now, so a count of 5 fills records 2 to 4 and gives the rename
    // a current record at index 2.
    plug.MakeDefaultPreset("Default", 5);
    ASSERT_TRUE(plug.RestorePreset(2));
    plug.ModifyCurrentPreset(c.name.c_str());
    EXPECT_EQ(std::string(plug.GetPresetName(2)), c.want) << "rename, " << c.name.size();

    kit::IByteChunk list;
    // A one-entry list: the name with a 0 flag, so only record 0's name changes.
    list.PutStr(c.name);
    list.Put<uint8_t>(0);
    plug.UnserializePresets(list, 0);
    EXPECT_EQ(std::string(plug.GetPresetName(0)), c.want) << "preset list, " << c.name.size();
  }
}

}  // namespace
