// The plug-in's state chunk and its 22 presets.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/EQCurve.h"
#include "kit/core/Base64.h"
#include "plugin/FactoryPresets.h"
#include "plugin/Tarvo.h"

namespace {

kit::IByteChunk Capture(Tarvo& t) {
  kit::IByteChunk c;
  // A failed write is reported as a test failure, but the chunk is still returned.
  EXPECT_TRUE(t.SerializePluginState(c));
  return c;
}

kit::IByteChunk Decode(const TFactoryPresetBlob& blob) {
  kit::IByteChunk c;
  // The chunk is sized to the blob's byte count before the decode fills it.
  c.Resize(blob.byteCount);
  kit::Base64Decode(blob.base64, c.GetData(), blob.byteCount);
  return c;
}

// The values come in parameter index order, so two vectors compare parameter by parameter.
std::vector<double> Params(Tarvo& t) {
  std::vector<double> v;
  for (int i = 0; i < kNumTarvoParams; ++i) v.push_back(t.GetParam(i)->Value());
  return v;
}

// The nodes are copied as values, so lists held by different curves or slots compare by content.
std::vector<std::pair<float, float>> Nodes(const TEQNodeList& list) {
  std::vector<std::pair<float, float>> v;
  for (int i = 0; i < list.Count(); ++i) v.emplace_back(list.Get(i)->freq, list.Get(i)->gain);
  return v;
}

TEST(TarvoState, FreshPluginWritesThe96ByteDefaultChunk) {
  Tarvo t;
  kit::IByteChunk expected;
  expected.Put<int32_t>(2);
  expected.Put(10.f);
  expected.Put(0.f);
  expected.Put(20000.f);
  expected.Put(0.f);
  expected.Put<int32_t>(-1);
  for (double v : {15.0, -15.0, 4.0, 4.0, 1.0, 0.0, 1.0, 100.0, 0.0}) expected.Put(v);
  // 96 = 4 (count) + 16 (two nodes of two floats) + 4 (slot) + 72 (nine doubles).
  ASSERT_EQ(expected.Size(), 96);
  EXPECT_EQ(Capture(t), expected);
  EXPECT_EQ(t.GetPresetStore().Get(0)->mChunk, expected);
  EXPECT_EQ(Decode(kDefaultPresetBlob), expected);
}

TEST(TarvoState, ConstructorAddsDefaultAndTheFactoryPresetsWithoutApplyingThem) {
  Tarvo t;
  const kit::IByteChunk live = Capture(t);
  EXPECT_EQ(t.GetCurrentPresetIdx(), 0);
  EXPECT_EQ(t.presetName.Get(), "Default");
  EXPECT_STREQ(t.GetPresetName(0), "Default");
  for (int i = 0; i < kFactoryPresetCount; ++i) {
    const kit::IPreset& p = *t.GetPresetStore().Get(i + 1);
    // Store index i + 1, because index 0 holds Default.
    EXPECT_TRUE(p.mInitialized);
    EXPECT_STREQ(p.mName, kFactoryPresetBlobs[i].name);
    EXPECT_EQ(p.mChunk, Decode(kFactoryPresetBlobs[i]));
  }
  // The live state did not change, so adding the presets applied none of them.
  EXPECT_EQ(Capture(t), live);
}

TEST(TarvoState, EveryFactoryPresetRestoresToItsChunkWithFftSizeHeldToTheLastItem) {
  for (int i = 1; i <= kFactoryPresetCount; ++i) {
    Tarvo t;
    const char* name = t.GetPresetName(i);
    SCOPED_TRACE(name);
    ASSERT_TRUE(t.RestorePreset(i));
    EXPECT_EQ(t.GetCurrentPresetIdx(), i);
    EXPECT_EQ(t.presetName.Get(), name);
    EXPECT_EQ(t.GetParam(kParamFftSize)->Value(), 4.0);
    // Item 4 gives 8192: 512 doubled four times.
    EXPECT_EQ(t.fftSize.load(), 8192);

    // What the preset restores is its own chunk, "FFT Size" 7 read as 4.
    kit::IByteChunk expected = Decode(kFactoryPresetBlobs[i - 1]);
    const double four = 4.0;
    // The nine doubles are the last 72 bytes, and FFT Size is the third of them, 16 bytes in.
    std::memcpy(expected.GetData() + expected.Size() - 72 + 2 * 8, &four, 8);
    EXPECT_EQ(Capture(t), expected);
  }
}

TEST(TarvoState, CombPresetSelectsSlotAAndAmRadioStoresIntoSlotAWithoutSelecting) {
  Tarvo t;
  ASSERT_TRUE(t.RestorePreset(1));  // "2 Semitone Comb"
  EXPECT_EQ(t.curve->currentSlot, 0);
  EXPECT_EQ(t.curve->nodes.Count(), 104);
  EXPECT_EQ(Nodes(t.curve->slots[1]).size(), 104u);

  ASSERT_TRUE(t.RestorePreset(8));  // "AM Radio"
  EXPECT_EQ(t.curve->currentSlot, -1);
  EXPECT_EQ(t.curve->nodes.Count(), 8);
  // Slot A holds a copy of the live nodes, and the slot stays deselected at -1.
  EXPECT_EQ(Nodes(t.curve->slots[0]), Nodes(t.curve->nodes));
  // The other slots were reset by the restore.
  EXPECT_EQ(Nodes(t.curve->slots[1]), (std::vector<std::pair<float, float>>{{10.f, 0.f}, {20000.f, 0.f}}));
}

TEST(TarvoState, ParameterBlockCutAfterTheFourthValue) {
  Tarvo t;
  // Values the cut block must leave alone.
  t.GetParam(kParamSplineCurves)->Set(1);
  t.GetParam(kParamLimiter)->Set(0);
  t.GetParam(kParamDryWet)->Set(40);
  t.OnParamReset(kit::kHost);
  kit::IByteChunk chunk;
  chunk.Put<int32_t>(2);
  for (float f : {10.f, 0.f, 20000.f, 0.f}) chunk.Put(f);
  chunk.Put<int32_t>(-1);
  for (double v : {12.0, -20.0, 2.0, 1.0}) chunk.Put(v);

  // The short block is refused with -1, yet the four values read are applied.
  EXPECT_EQ(t.UnserializePluginState(chunk, 0), -1);
  // The fifth value, Log Level, is zeroed; the last four keep the values set above.
  EXPECT_EQ(Params(t), (std::vector<double>{12, -20, 2, 1, 0, 1, 0, 40, 0}));
  // The hooks ran for the values read and for the one zeroed.
  EXPECT_EQ(t.rangeMax.load(), 12.0);
  EXPECT_EQ(t.rangeMin.load(), -20.0);
  EXPECT_EQ(t.fftSize.load(), 2048);
  EXPECT_EQ(t.windowType.load(), 1);
  EXPECT_FALSE(t.logLevel.load());
}

TEST(TarvoState, RestoringAnIndexOutsideTheStoreChangesNothing) {
  Tarvo t;
  ASSERT_TRUE(t.RestorePreset(3));
  const kit::IByteChunk live = Capture(t);
  for (int idx : {22, -1}) {
    // 22 is one past the last index, and -1 is below the first.
    EXPECT_FALSE(t.RestorePreset(idx));
    EXPECT_EQ(t.GetCurrentPresetIdx(), 3);
    EXPECT_EQ(Capture(t), live);
    EXPECT_EQ(t.presetName.Get(), t.GetPresetName(3));
  }
}

TEST(TarvoState, PresetListRoundTripKeepsNamesAndEquivalentStates) {
  Tarvo source;
  ASSERT_TRUE(source.RestorePreset(13));
  source.ModifyCurrentPreset("Renamed");
  kit::IByteChunk list;
  ASSERT_TRUE(source.SerializePresets(list));

  Tarvo target;
  ASSERT_TRUE(target.RestorePreset(5));
  // The whole list is consumed: the returned position equals its size.
  EXPECT_EQ(target.UnserializePresets(list, 0), list.Size());
  EXPECT_EQ(target.GetCurrentPresetIdx(), 5);
  for (int i = 0; i < kTarvoPresetCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(target.GetPresetName(i), source.GetPresetName(i));
    // The stored state is what restoring the source's preset gives.
    ASSERT_TRUE(source.RestorePreset(i));
    // The stored record is compared with a fresh capture, not with the blob, since restoring may
    // change values such as FFT Size.
    EXPECT_EQ(target.GetPresetStore().Get(i)->mChunk, Capture(source));
  }
  // The current preset was applied again at the end.
  EXPECT_EQ(Capture(target), target.GetPresetStore().Get(5)->mChunk);
  EXPECT_EQ(target.presetName.Get(), source.GetPresetName(5));
}

TEST(TarvoState, EmptyCurveIsNotWritten) {
  Tarvo t;
  {
    auto lock = t.LockCurve();
    t.curve->nodes.Empty();
  }
  kit::IByteChunk c;
  // With no nodes the write is refused and the chunk stays empty.
  EXPECT_FALSE(t.SerializePluginState(c));
  EXPECT_EQ(c.Size(), 0);
  t.curve->Reset();
}

}  // namespace
