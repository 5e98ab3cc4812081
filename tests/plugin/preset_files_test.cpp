// Program and bank files written and read by the plug-in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/EQCurve.h"
#include "kit/core/PresetFiles.h"
#include "plugin/Tarvo.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The whole file is read byte for byte in binary mode, with no newline translation.
Bytes ReadBytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// The file is truncated first, so writing a shorter copy of a file leaves no old bytes behind its
// end.
void WriteBytes(const std::string& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// Reads four bytes at `at`, most significant first; for example 00 00 00 9C gives 156.
uint32_t BE(const Bytes& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// Copies exactly n bytes, embedded NULs included, so a padded name field compares with its
// padding.
std::string Text(const Bytes& b, size_t at, size_t n) { return std::string(b.begin() + at, b.begin() + at + n); }

// The return value of SerializePluginState is dropped here, so a refused write shows up only as an
// empty chunk.
kit::IByteChunk Capture(Tarvo& t) {
  kit::IByteChunk c;
  t.SerializePluginState(c);
  return c;
}

// The defaulted equality compares all four members, so a load that changes any preset record, the
// index or the name breaks equality.
struct Everything {
  kit::IByteChunk live, presets;
  int current;
  std::string name;
  bool operator==(const Everything&) const = default;
};
// The live state in full: the curve with all eight slots (the state chunk
// leaves them out while no slot is selected) and the parameters.
Everything Snapshot(Tarvo& t) {
  // The index and name are read before the two chunks are written, all from the same unchanged
  // plug-in.
  Everything e{{}, {}, t.GetCurrentPresetIdx(), t.presetName.Get()};
  t.SerializeLiveState(e.live);
  t.SerializePresets(e.presets);
  return e;
}

// Slot B edited, then no slot selected: what the slots hold is in no chunk.
void EditSlotBThenDeselect(Tarvo& t) {
  t.SelectCurveSlot(1);
  {
    // The node is added while the curve lock is held, and the inner scope releases the lock before
    // the next selection call.
    auto lock = t.LockCurve();
    t.curve->AddNode(2000.f, -7.f);
  }
  t.SelectCurveSlot(-1);
}

// Its four bytes are copied over stored floats to make a value that is not a number.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class TarvoPresetFiles : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tarvo_preset_files_XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the directory, so each test gets its own
    // directory; a failed assert here stops the test.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // Removes the directory together with every file a test wrote into it.
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(TarvoPresetFiles, ProgramFileAfterConstructionIs164Bytes) {
  Tarvo t;
  const std::string path = Path("default.fxp");
  ASSERT_TRUE(kit::SaveProgramFile(t, path.c_str()));
  const Bytes b = ReadBytes(path);
  // 164 bytes: the header fields up to 56, the size at 56, then 104 bytes from 60, which are an
  // 8-byte prefix and the 96-byte default state chunk from 68.
  ASSERT_EQ(b.size(), 164u);
  EXPECT_EQ(Text(b, 0, 4), "CcnK");
  // The size counts everything after the first eight bytes: 164 - 8 = 156.
  EXPECT_EQ(BE(b, 4), 156u);
  EXPECT_EQ(Text(b, 8, 4), "FPCh");
  EXPECT_EQ(BE(b, 12), 1u);
  EXPECT_EQ(Text(b, 16, 4), "KPZW");
  EXPECT_EQ(BE(b, 20), 10000u);
  EXPECT_EQ(BE(b, 24), 9u);
  // The name field is 28 bytes: the 7 letters of "Default" and 21 NULs.
  EXPECT_EQ(Text(b, 28, 28), std::string("Default") + std::string(21, '\0'));
  EXPECT_EQ(BE(b, 56), 104u);
  EXPECT_EQ(Bytes(b.begin() + 60, b.begin() + 68), (Bytes{0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0}));
  const kit::IByteChunk state = Capture(t);
  // Everything from 68 to the end is exactly the plug-in's own state chunk, byte for byte.
  EXPECT_EQ(Bytes(b.begin() + 68, b.end()), Bytes(state.GetData(), state.GetData() + state.Size()));
}

TEST_F(TarvoPresetFiles, BankFileAfterConstructionIs32346Bytes) {
  Tarvo t;
  const std::string path = Path("factory.fxb");
  ASSERT_TRUE(kit::SaveBankFile(t, path.c_str()));
  const Bytes b = ReadBytes(path);
  ASSERT_EQ(b.size(), 32346u);
  EXPECT_EQ(Text(b, 0, 4), "CcnK");
  // As in the program file, the size leaves out the first eight bytes: 32346 - 8 = 32338.
  EXPECT_EQ(BE(b, 4), 32338u);
  EXPECT_EQ(Text(b, 8, 4), "FBCh");
  EXPECT_EQ(BE(b, 12), 2u);
  EXPECT_EQ(Text(b, 16, 4), "KPZW");
  EXPECT_EQ(BE(b, 20), 10000u);
  // The program count, 22, is the preset store's size: Default and the factory presets.
  EXPECT_EQ(BE(b, 24), 22u);
  // The current program field is 0, the index a freshly built plug-in starts at.
  EXPECT_EQ(BE(b, 28), 0u);
  // The 124 bytes from 32 up to the chunk size at 156 are all zero.
  EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 156), Bytes(124, 0));
  // The chunk size counts the bytes from 160 to the end: 32346 - 160 = 32186.
  EXPECT_EQ(BE(b, 156), 32186u);
  EXPECT_EQ(Bytes(b.begin() + 160, b.begin() + 168), (Bytes{0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0}));
}

TEST_F(TarvoPresetFiles, ProgramFileFromOnePresetLoadsIntoAnother) {
  Tarvo t;
  ASSERT_TRUE(t.RestorePreset(17));  // "RIAA"
  const std::string path = Path("riaa.fxp");
  ASSERT_TRUE(kit::SaveProgramFile(t, path.c_str()));
  const kit::IByteChunk riaa = Capture(t);

  ASSERT_TRUE(t.RestorePreset(2));
  ASSERT_TRUE(kit::LoadProgramFile(t, path.c_str()));
  // A program file goes into the current preset and does not move the index.
  EXPECT_EQ(t.GetCurrentPresetIdx(), 2);
  EXPECT_STREQ(t.GetPresetName(2), "RIAA");
  EXPECT_EQ(t.presetName.Get(), "RIAA");
  // Preset 2's stored chunk and the live state both become the RIAA state.
  EXPECT_EQ(t.GetPresetStore().Get(2)->mChunk, riaa);
  EXPECT_EQ(Capture(t), riaa);
  Tarvo fresh;
  // Every other record must still equal a fresh plug-in's, so the load wrote only into the current
  // preset.
  for (int i = 0; i < kTarvoPresetCount; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(t.GetPresetStore().Get(i)->mChunk, fresh.GetPresetStore().Get(i)->mChunk) << i;
  }
}

TEST_F(TarvoPresetFiles, RefusedProgramFilesLeaveEverythingAsItWas) {
  Tarvo t;
  const std::string path = Path("p.fxp");
  ASSERT_TRUE(kit::SaveProgramFile(t, path.c_str()));
  const Bytes good = ReadBytes(path);
  ASSERT_TRUE(t.RestorePreset(9));
  EditSlotBThenDeselect(t);
  t.GetParam(kParamRangeMax)->Set(0.0);  // allowed while "Range Min" is below 0
  // The reset runs the parameter hooks, so the atomic copy of Range Max follows the value just
  // set.
  t.OnParamReset(kit::kHost);
  ASSERT_EQ(t.rangeMax.load(), 0.0);
  {
    auto lock = t.LockCurve();
    t.curve->nodes.Get(1)->gain = 3.f;  // an unsaved edit
  }

  // Returns a copy of the good file with n bytes overwritten from `at`; `at` throws instead of
  // writing past the end.
  auto with = [&](size_t at, const char* bytes, size_t n) {
    Bytes b = good;
    for (size_t i = 0; i < n; ++i) b.at(at + i) = static_cast<uint8_t>(bytes[i]);
    return b;
  };
  // A chunk whose parameter block stops after "Range Max" 6 and "Range Min"
  // 0: both are applied before the block runs out, and putting the old
  // range back must not trip over the refused pair (0, 0).
  Bytes cut(good.begin(), good.begin() + 68 + 24);
  for (double v : {6.0, 0.0}) {
    uint8_t d[8];
    std::memcpy(d, &v, 8);
    // The doubles go in with memcpy, in the machine's own byte order; the size fields in the
    // header are left as they were.
    cut.insert(cut.end(), d, d + 8);
  }
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"another plug-in", with(16, "KPZX", 4)},
      {"format version 2", with(12, "\0\0\0\2", 4)},
      {"parameter block cut after the range", cut},
      // The default curve's chunk starts at 68: its first node's gain at 76,
      // its second node's frequency at 80.
      {"a node gain that is not a number", with(76, reinterpret_cast<const char*>(&kNaN), 4)},
      {"a node frequency that is not a number", with(80, reinterpret_cast<const char*>(&kNaN), 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    // Each case is measured from the state left by the case before it, so every refusal must leave
    // that state as it was as well.
    const Everything before = Snapshot(t);
    EXPECT_FALSE(kit::LoadProgramFile(t, path.c_str()));
    EXPECT_EQ(Snapshot(t), before);
    EXPECT_EQ(t.rangeMax.load(), 0.0);
    EXPECT_EQ(t.curve->nodes.Get(1)->gain, 3.f);
    // A refused load leaves the file on disk as it was written.
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

TEST_F(TarvoPresetFiles, ParameterFormWithFourValuesSetsOnlyTheFirstFour) {
  Tarvo t;
  t.GetParam(kParamDryWet)->Set(30);
  Bytes b;
  auto put = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  };
  for (char c : std::string("CcnK")) b.push_back(static_cast<uint8_t>(c));
  // The size counts the 72 bytes that follow the first eight: 56 header bytes plus four 4-byte
  // values, 72 - 8 = 64.
  put(64);
  // The four placeholder bytes sit at 12 to 16, where the next line writes version 1.
  for (char c : std::string("FxCkxxxxKPZW")) b.push_back(static_cast<uint8_t>(c));
  std::memcpy(&b[12], "\0\0\0\1", 4);
  put(10000);
  // The count claims nine values, but only four follow.
  put(9);
  b.resize(56, 0);
  // These normalized values come out as Range Max 30, Range Min -75, FFT Size item 1 and Window
  // Type 7, as the checks below show.
  for (float f : {0.5f, 0.5f, 0.25f, 1.0f}) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put(bits);
  }
  const std::string path = Path("four.fxp");
  WriteBytes(path, b);
  ASSERT_TRUE(kit::LoadProgramFile(t, path.c_str()));
  EXPECT_EQ(t.GetParam(kParamRangeMax)->Value(), 30.0);
  EXPECT_EQ(t.GetParam(kParamRangeMin)->Value(), -75.0);
  EXPECT_EQ(t.GetParam(kParamFftSize)->Value(), 1.0);
  EXPECT_EQ(t.GetParam(kParamWindowType)->Value(), 7.0);
  // Log Level keeps its default 1 and Dry/Wet keeps 30, because the four values end before either.
  EXPECT_EQ(t.GetParam(kParamLogLevel)->Value(), 1.0);
  EXPECT_EQ(t.GetParam(kParamDryWet)->Value(), 30.0);
  // FFT Size item 1 gives 1024: item 0 is 512, and each item doubles it.
  EXPECT_EQ(t.fftSize.load(), 1024);
}

TEST_F(TarvoPresetFiles, RefusedBankFilesLeaveEverythingAsItWas) {
  Tarvo source;
  ASSERT_TRUE(source.RestorePreset(8));
  source.ModifyCurrentPreset("Changed");
  const std::string path = Path("b.fxb");
  ASSERT_TRUE(kit::SaveBankFile(source, path.c_str()));
  const Bytes good = ReadBytes(path);

  // Where the eighth record's chunk starts: the list begins at 168, after
  // the file header and the chunk header; every record is its name, a flag
  // and its state chunk.
  kit::IByteChunk list;
  source.SerializePresets(list);
  size_t eighth = 168;
  for (int i = 0; i < 7; ++i) eighth += 4 + std::strlen(source.GetPresetName(i)) + 1 + source.GetPresetStore().Get(i)->mChunk.Size();
  eighth += 4 + std::strlen(source.GetPresetName(7)) + 1;
  Bytes nanGain = good;
  // The gain sits 8 bytes into the record's chunk, after the node count and the first frequency,
  // as 76 = 68 + 8 in the program file.
  std::memcpy(&nanGain[eighth + 8], &kNaN, 4);  // the first node's gain
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"cut inside the eighth record", Bytes(good.begin(), good.begin() + static_cast<long>(eighth + 10))},
      {"cut one byte short", Bytes(good.begin(), good.end() - 1)},
      {"a node gain that is not a number in the eighth record", nanGain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new plug-in, set to preset 3 with unsaved slot edits, so no case leans on
    // an earlier one.
    Tarvo t;
    ASSERT_TRUE(t.RestorePreset(3));
    EditSlotBThenDeselect(t);
    WriteBytes(path, c.bytes);
    const Everything before = Snapshot(t);
    EXPECT_FALSE(kit::LoadBankFile(t, path.c_str()));
    EXPECT_EQ(Snapshot(t), before);
  }
}

TEST_F(TarvoPresetFiles, BankLoadReappliesTheCurrentPresetAndLeavesOutUnsavedEdits) {
  Tarvo source;
  ASSERT_TRUE(source.RestorePreset(12));  // "Cut Subbass", 3 nodes
  source.ModifyCurrentPreset("Stored");
  {
    auto lock = source.LockCurve();
    source.curve->AddNode(1000.f, 5.f);  // edited but not stored into the preset
  }
  ASSERT_TRUE(source.RestorePreset(20));  // the file's current program: ignored on load
  const std::string path = Path("bank.fxb");
  ASSERT_TRUE(kit::SaveBankFile(source, path.c_str()));

  Tarvo target;
  ASSERT_TRUE(target.RestorePreset(12));
  ASSERT_TRUE(kit::LoadBankFile(target, path.c_str()));
  // The file's current program, 20, is not taken over; the target keeps its own index 12.
  EXPECT_EQ(target.GetCurrentPresetIdx(), 12);
  EXPECT_EQ(target.presetName.Get(), "Stored");
  // Three nodes: the stored "Cut Subbass" curve, without the node added after storing.
  EXPECT_EQ(target.curve->nodes.Count(), 3);
  // The current preset is applied again after the load, so the live state equals its stored
  // record.
  EXPECT_EQ(Capture(target), target.GetPresetStore().Get(12)->mChunk);
}

}  // namespace
