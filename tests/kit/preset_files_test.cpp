// Program and bank files on a small plug-in: the bytes written, what loading
// changes, and that a refused file changes nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/core/Base64.h"
#include "kit/core/PresetFiles.h"
#include "tests/kit/state_test_plug.h"

namespace {

namespace fs = std::filesystem;
using kittest::StatePlug;

using Bytes = std::vector<uint8_t>;

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
Bytes ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// trunc makes a shorter write replace the old file entirely.
void WriteBytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// Reads a big-endian 32-bit value at byte offset at, the order in which the file fields are
// stored. The caller must keep at+3 inside b.
uint32_t BE(const Bytes& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// Appends v most significant byte first, the counterpart of BE.
void PutBE(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
// Copies exactly four characters, with no terminator.
void PutFourCC(Bytes& b, const char* cc) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(cc[i]));
}
// Writes a fixed 28-byte name field. At most 27 characters are copied, so byte 27 and every byte
// after the name stay zero.
void PutName(Bytes& b, const char* name) {
  char field[28] = {};
  std::strncpy(field, name, 27);
  for (char c : field) b.push_back(static_cast<uint8_t>(c));
}
// Stores the float's bit pattern, unchanged, in big-endian order.
void PutBEFloat(Bytes& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  PutBE(b, v);
}
Bytes ToBytes(const kit::IByteChunk& c) { return Bytes(c.GetData(), c.GetData() + c.Size()); }

// A parameter-form program record ('FxCk') with the given values.
Bytes ParamProgram(const char* name, const std::vector<float>& values, const char* id = "Tst1",
                   uint32_t nParams = 4) {
  // The size field counts every byte after itself. The 56-byte header minus the 8 bytes of magic
  // and size leaves 48, plus 4 per value, so two values give 56 and a 64-byte record. nParams is
  // written as given, so a record can claim a count that differs from the values it carries.
  Bytes b;
  PutFourCC(b, "CcnK");
  PutBE(b, static_cast<uint32_t>(48 + 4 * values.size()));
  PutFourCC(b, "FxCk");
  PutBE(b, 1);
  PutFourCC(b, id);
  PutBE(b, 1);
  PutBE(b, nParams);
  PutName(b, name);
  for (float v : values) PutBEFloat(b, v);
  return b;
}

class PresetFiles : public ::testing::Test {
protected:
  // Each test gets its own temporary directory and five presets. Preset 0 is the default. Preset
  // i, for i from 1 to 4, holds values {i, 10i} and parameters {0.25i, i%3, i%2, -i}, handed over
  // as Base64 text together with the decoded size.
  void SetUp() override {
    char tmpl[] = "/tmp/kit_preset_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    plug.MakeDefaultPreset("Default", 1);
    for (int i = 1; i < 5; ++i) {
      const kit::IByteChunk blob = StatePlug::Chunk({i, 10 * i}, {0.25 * i, double(i % 3), double(i % 2), double(-i)});
      const std::string text = kit::Base64Encode(blob.GetData(), blob.Size());
      plug.MakePresetFromBlob(("Preset " + std::to_string(i)).c_str(), text.c_str(), blob.Size());
    }
  }
  // Removes the directory and every file written into it.
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Loading file bytes must be refused with nothing changed.
  void ExpectRefused(bool (*load)(kit::IPluginBase&, const char*), const Bytes& bytes) {
    // Besides returning false, a refused load must leave the plug-in snapshot, the program-notice
    // count and the file bytes exactly as they were.
    const std::string path = Path("refused.bin");
    WriteBytes(path, bytes);
    const kittest::PlugSnapshot before = kittest::Snapshot(plug);
    const int notices = plug.programNotices;
    EXPECT_FALSE(load(plug, path.c_str()));
    EXPECT_EQ(kittest::Snapshot(plug), before);
    EXPECT_EQ(plug.programNotices, notices);
    EXPECT_EQ(ReadBytes(path), bytes) << "the file on disk is left as it was";
  }

  fs::path dir;
  StatePlug plug;
};

// A program file saves the live state under the current preset's name, not the stored record, so
// the unsaved values {42} are what the chunk holds. The layout checked is: magic; the size of
// everything after the first 8 bytes; form; version 1; plug-in ID; a version field; a count; the
// 28-byte name; the chunk size at 56; an 8-byte header at 60; and the state from 68.
TEST_F(PresetFiles, ProgramFileHoldsTheHeaderAndTheLiveStateUnderTheCurrentName) {
  ASSERT_TRUE(plug.RestorePreset(2));
  plug.ModifyCurrentPreset("A name longer than twenty-seven characters");
  plug.values = {42};  // a live edit not stored in the preset
  const std::string path = Path("p.fxp");
  ASSERT_TRUE(kit::SaveProgramFile(plug, path.c_str()));

  const Bytes b = ReadBytes(path);
  kit::IByteChunk state;
  plug.SerializePluginState(state);
  ASSERT_EQ(b.size(), 68u + state.Size());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CcnK");
  EXPECT_EQ(BE(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "FPCh");
  EXPECT_EQ(BE(b, 12), 1u);
  EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 20), "Tst1");
  EXPECT_EQ(BE(b, 20), 20103u);
  EXPECT_EQ(BE(b, 24), 4u);
  // The 43-character name is cut to its first 27 bytes, and byte 55, the last of the field, stays
  // zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[28])), "A name longer than twenty-s");
  EXPECT_EQ(b[55], 0);
  // The size at 56 counts the 8-byte header as well as the state.
  EXPECT_EQ(BE(b, 56), 8u + state.Size());
  const Bytes header{0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0};
  EXPECT_EQ(Bytes(b.begin() + 60, b.begin() + 68), header);
  EXPECT_EQ(Bytes(b.begin() + 68, b.end()), ToBytes(state));
}

// Names are cut so that no UTF-8 character is split. 26 bytes plus a 2-byte character needs 28, so
// the character is dropped and 26 bytes remain. 25 plus 2 fits 27 exactly. 24 plus a 4-byte
// character would need 28, leaving 24. Ten 3-byte characters (30 bytes) keep 9 (27 bytes). The
// rest of the field is zero-filled and the chunk offset does not move.
TEST_F(PresetFiles, ProgramNameIsCutAtACharacterBoundaryAndTheFieldKeepsItsSize) {
  const std::string z26(26, 'z');
  const struct {
    std::string name, stored;
  } cases[] = {
      {z26 + "\xC3\xA9", z26},                       // a 2-byte "é" across byte 27
      {std::string(25, 'z') + "\xC3\xA9", std::string(25, 'z') + "\xC3\xA9"},  // ends at byte 27
      {z26 + "\xE2\x82\xAC", z26},                  // "€"
      {std::string(24, 'z') + "\xF0\x9F\x8E\xB5", std::string(24, 'z')},  // a 4-byte character
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},  // 30 bytes: 9 whole
      {z26 + "ab", z26 + "a"},                          // plain text: 27 bytes
  };
  for (const auto& c : cases) {
    plug.ModifyCurrentPreset(c.name.c_str());
    const std::string path = Path("n.fxp");
    ASSERT_TRUE(kit::SaveProgramFile(plug, path.c_str()));
    const Bytes b = ReadBytes(path);
    ASSERT_GT(b.size(), 60u);
    const Bytes field(b.begin() + 28, b.begin() + 56);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.data()), c.stored.size()), c.stored) << c.name;
    EXPECT_EQ(Bytes(field.begin() + static_cast<long>(c.stored.size()), field.end()),
              Bytes(28 - c.stored.size(), 0))
        << "the rest of the field is zero: " << c.name;
    EXPECT_EQ(BE(b, 56) + 60, b.size()) << "the chunk still starts at 60";
    // Loading it back gives the shortened name, with no stray byte.
    ASSERT_TRUE(kit::LoadProgramFile(plug, path.c_str()));
    EXPECT_EQ(std::string(plug.GetPresetName(plug.GetCurrentPresetIdx())), c.stored) << c.name;
  }
}

// A bank file holds the stored preset list, so the unsaved {99, 99} are left out and loading
// brings back preset 3's stored {3, 30}. After the header come the preset count 5, the current
// preset 3 at 28, 124 zero bytes up to 156, the chunk size at 156, and the list from 168.
TEST_F(PresetFiles, BankFileHoldsTheStoredRecordsNotTheLiveState) {
  ASSERT_TRUE(plug.RestorePreset(3));
  plug.values = {99, 99};  // not stored
  const std::string path = Path("b.fxb");
  ASSERT_TRUE(kit::SaveBankFile(plug, path.c_str()));

  const Bytes b = ReadBytes(path);
  kit::IByteChunk list;
  plug.SerializePresets(list);
  ASSERT_EQ(b.size(), 168u + list.Size());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CcnK");
  EXPECT_EQ(BE(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "FBCh");
  EXPECT_EQ(BE(b, 12), 2u);
  EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 20), "Tst1");
  EXPECT_EQ(BE(b, 20), 20103u);
  EXPECT_EQ(BE(b, 24), 5u);
  EXPECT_EQ(BE(b, 28), 3u);
  EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 156), Bytes(124, 0));
  EXPECT_EQ(BE(b, 156), 8u + list.Size());
  EXPECT_EQ(Bytes(b.begin() + 168, b.end()), ToBytes(list));

  // Loading it back does not bring the unsaved edit back.
  StatePlug other;
  other.MakeDefaultPreset("x", 5);
  ASSERT_TRUE(other.RestorePreset(3));
  ASSERT_TRUE(kit::LoadBankFile(other, path.c_str()));
  EXPECT_EQ(other.values, (std::vector<int32_t>{3, 30}));
}

// Loading a program rewrites only the current preset. Slot 4 takes the file's name and chunk, and
// the live values become preset 1's {1, 10}. The other four records stay byte-for-byte unchanged.
// The plug-in gets one program notice, and the last event is "state restored".
TEST_F(PresetFiles, ProgramFileLoadsIntoTheCurrentPresetOnly) {
  ASSERT_TRUE(plug.RestorePreset(1));
  const std::string path = Path("p1.fxp");
  ASSERT_TRUE(kit::SaveProgramFile(plug, path.c_str()));
  const kit::IByteChunk saved = plug.GetPresetStore().Get(1)->mChunk;

  ASSERT_TRUE(plug.RestorePreset(4));
  kit::IByteChunk others;
  for (int i : {0, 1, 2, 3}) others.PutChunk(plug.GetPresetStore().Get(i)->mChunk);
  plug.events.clear();
  ASSERT_TRUE(kit::LoadProgramFile(plug, path.c_str()));

  EXPECT_EQ(plug.GetCurrentPresetIdx(), 4);
  EXPECT_STREQ(plug.GetPresetName(4), "Preset 1");
  EXPECT_EQ(plug.GetPresetStore().Get(4)->mChunk, saved);
  EXPECT_EQ(plug.values, (std::vector<int32_t>{1, 10}));
  kit::IByteChunk othersAfter;
  for (int i : {0, 1, 2, 3}) othersAfter.PutChunk(plug.GetPresetStore().Get(i)->mChunk);
  EXPECT_EQ(othersAfter, others);
  EXPECT_EQ(plug.programNotices, 1);
  EXPECT_EQ(plug.events.back(), "state restored");
}

// Builds a chunk-form program whose chunk has no 8-byte header. The size at 4 is 52 plus the state
// (60 bytes of header less 8), and the chunk size at 56 is the state alone. The loader is expected
// to read the state straight from offset 60.
TEST_F(PresetFiles, ChunkWithoutHeaderIsReadFromOffset60) {
  const kit::IByteChunk state = StatePlug::Chunk({5, 6, 7}, {2, 2, 1, 3});
  Bytes b;
  PutFourCC(b, "CcnK");
  PutBE(b, static_cast<uint32_t>(52 + state.Size()));
  PutFourCC(b, "FPCh");
  PutBE(b, 1);
  PutFourCC(b, "Tst1");
  PutBE(b, 1);
  PutBE(b, 4);
  PutName(b, "");
  PutBE(b, static_cast<uint32_t>(state.Size()));
  const Bytes s = ToBytes(state);
  b.insert(b.end(), s.begin(), s.end());
  const std::string path = Path("nohdr.fxp");
  WriteBytes(path, b);

  ASSERT_TRUE(kit::LoadProgramFile(plug, path.c_str()));
  EXPECT_EQ(plug.values, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(plug.ParamValues(), (std::vector<double>{2, 2, 1, 3}));
  EXPECT_STREQ(plug.GetPresetName(0), "Default") << "an empty file name keeps the preset's name";
}

// A parameter-form program sets only the parameters it carries. Normalised 1.0 and 0.5 become 2
// and 1 on the first two parameters, while the last two keep 0 and 2. The current preset takes the
// file's name and a record equal to the resulting live state.
TEST_F(PresetFiles, ParameterFormProgramSetsTheValuesItHolds) {
  plug.SetParams({0.5, 1, 0, 2});
  const std::string path = Path("params.fxp");
  WriteBytes(path, ParamProgram("Two", {1.0f, 0.5f}));
  ASSERT_TRUE(kit::LoadProgramFile(plug, path.c_str()));
  EXPECT_EQ(plug.ParamValues(), (std::vector<double>{2, 1, 0, 2}));
  EXPECT_STREQ(plug.GetPresetName(0), "Two");
  kit::IByteChunk live;
  plug.SerializePluginState(live);
  EXPECT_EQ(plug.GetPresetStore().Get(0)->mChunk, live);
}

// Each case is the saved good file with one change, loaded over live edits that must survive.
// Zeroing four bytes at 68 damages the start of the state itself, just past the 8-byte header. The
// 56-byte case ends before the chunk-size field.
TEST_F(PresetFiles, RefusedProgramFilesChangeNothing) {
  const std::string good = Path("good.fxp");
  ASSERT_TRUE(kit::SaveProgramFile(plug, good.c_str()));
  const Bytes b = ReadBytes(good);
  plug.values = {8, 8, 8};  // live edits must survive a refused load
  plug.SetParams({1.5, 2, 1, -1});

  // Returns a copy of the good file with four bytes at offset at replaced, so b stays intact for
  // the next case.
  auto with = [&](size_t at, const char* four) {
    Bytes c = b;
    std::memcpy(&c[at], four, 4);
    return c;
  };
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"another plug-in", with(16, "Othr")},
      {"format version 2", with(12, "\0\0\0\2")},
      {"wrong magic", with(0, "CcnJ")},
      {"unknown form", with(8, "FBCh")},
      {"empty file", {}},
      {"header only", Bytes(b.begin(), b.begin() + 56)},
      {"chunk cut short", Bytes(b.begin(), b.end() - 3)},
      {"state that does not read", with(68, "\0\0\0\0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(kit::LoadProgramFile, c.bytes);
  }
}

// A bank load replaces every stored record and name but keeps the plug-in on its own current
// preset, 2, and reapplies that slot's new record, giving {102}. The source's current preset 4 has
// no effect. One program notice follows the whole load.
TEST_F(PresetFiles, BankLoadReplacesEveryRecordAndReappliesTheCurrentPreset) {
  StatePlug source;
  source.MakeDefaultPreset("Src", 5);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(source.RestorePreset(i));
    source.values = {100 + i};
    source.ModifyCurrentPreset(("Bank " + std::to_string(i)).c_str());
  }
  ASSERT_TRUE(source.RestorePreset(4));  // the file's current program: ignored
  const std::string path = Path("bank.fxb");
  ASSERT_TRUE(kit::SaveBankFile(source, path.c_str()));

  ASSERT_TRUE(plug.RestorePreset(2));
  ASSERT_TRUE(kit::LoadBankFile(plug, path.c_str()));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::string(plug.GetPresetName(i)), "Bank " + std::to_string(i));
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
  EXPECT_EQ(plug.values, (std::vector<int32_t>{102}));
  EXPECT_EQ(plug.programNotices, 1);
}

// Besides damaged copies of a saved bank, a hand-made parameter-form bank with two records is
// tried. Its second record declares 3 parameters while carrying 4 values, so a refusal there also
// shows the first, good record was not kept.
TEST_F(PresetFiles, RefusedBankFilesChangeNothing) {
  const std::string good = Path("good.fxb");
  ASSERT_TRUE(kit::SaveBankFile(plug, good.c_str()));
  const Bytes b = ReadBytes(good);
  ASSERT_TRUE(plug.RestorePreset(1));
  plug.values = {8, 8, 8};

  auto with = [&](size_t at, const char* four) {
    Bytes c = b;
    std::memcpy(&c[at], four, 4);
    return c;
  };
  // A parameter-form bank whose second record is damaged.
  Bytes paramBank;
  PutFourCC(paramBank, "CcnK");
  // The size field is left at 0; the parameter-form bank in the next test also has 0 here and
  // still loads.
  PutBE(paramBank, 0);
  PutFourCC(paramBank, "FxBk");
  PutBE(paramBank, 2);
  PutFourCC(paramBank, "Tst1");
  PutBE(paramBank, 1);
  PutBE(paramBank, 2);
  PutBE(paramBank, 0);
  // Pads the bank header to 156 bytes, where the first program record begins.
  paramBank.resize(156, 0);
  const Bytes p0 = ParamProgram("First", {1, 1, 1, 1});
  const Bytes p1 = ParamProgram("Second", {0, 0, 0, 0}, "Tst1", 3);
  paramBank.insert(paramBank.end(), p0.begin(), p0.end());
  paramBank.insert(paramBank.end(), p1.begin(), p1.end());

  // The last case cuts at 156 + 92 + 20 = 268 bytes. The first record is 72 bytes and ends at 228,
  // so only 40 bytes of the second record's 56-byte header remain.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"another plug-in", with(16, "Othr")},
      {"wrong magic", with(0, "XcnK")},
      {"unknown form", with(8, "FPCh")},
      {"empty file", {}},
      {"list cut inside the third record", Bytes(b.begin(), b.end() - 200)},
      {"list cut at the chunk start", Bytes(b.begin(), b.begin() + 168)},
      {"parameter form with a bad record", paramBank},
      {"parameter form cut inside a record header", Bytes(paramBank.begin(), paramBank.begin() + 156 + 92 + 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(kit::LoadBankFile, c.bytes);
  }
}

// The bank holds seven records but the plug-in has five presets. The first five are stored by name
// and content, and the file's current program 1 is selected, unlike with a chunk-form bank. Each
// record's normalised first value 0.1i reads back near 0.2i, with a tolerance for float rounding,
// and 0.5 on the second parameter reads back as 1.
TEST_F(PresetFiles, ParameterFormBankStoresEachProgramAndSelectsTheFilesCurrentProgram) {
  Bytes b;
  PutFourCC(b, "CcnK");
  PutBE(b, 0);
  PutFourCC(b, "FxBk");
  PutBE(b, 2);
  PutFourCC(b, "Tst1");
  PutBE(b, 1);
  PutBE(b, 7);  // more programs than records: the extra ones have no record
  PutBE(b, 1);  // current program
  b.resize(156, 0);
  for (int i = 0; i < 7; ++i) {
    const Bytes p = ParamProgram(("Prog " + std::to_string(i)).c_str(), {0.1f * float(i), 0.5f, 1, 0.5f});
    b.insert(b.end(), p.begin(), p.end());
  }
  const std::string path = Path("params.fxb");
  WriteBytes(path, b);
  ASSERT_TRUE(kit::LoadBankFile(plug, path.c_str()));

  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(plug.GetPresetName(i)), "Prog " + std::to_string(i));
    StatePlug probe;
    // A fresh StatePlug decodes the stored record, so its values can be read without changing
    // plug.
    probe.UnserializePluginState(plug.GetPresetStore().Get(i)->mChunk, 0);
    EXPECT_NEAR(probe.ParamValues()[0], 0.2 * i, 0.011);
    EXPECT_EQ(probe.ParamValues()[1], 1.0);
  }
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
  EXPECT_EQ(plug.programNotices, 1);
}

// A null or empty path, a missing file, a missing directory, or a directory given in place of a
// file each makes the call return false.
TEST_F(PresetFiles, PathsThatCannotBeUsedFail) {
  EXPECT_FALSE(kit::SaveProgramFile(plug, nullptr));
  EXPECT_FALSE(kit::SaveProgramFile(plug, ""));
  EXPECT_FALSE(kit::SaveBankFile(plug, ""));
  EXPECT_FALSE(kit::LoadProgramFile(plug, ""));
  EXPECT_FALSE(kit::LoadBankFile(plug, nullptr));
  EXPECT_FALSE(kit::LoadProgramFile(plug, Path("missing.fxp").c_str()));
  EXPECT_FALSE(kit::SaveProgramFile(plug, Path("no/such/dir/p.fxp").c_str()));
  EXPECT_FALSE(kit::SaveBankFile(plug, dir.string().c_str())) << "a directory cannot be written";
  EXPECT_FALSE(kit::LoadBankFile(plug, dir.string().c_str())) << "nor read as a file";
}

// The UTF-8 name must be written and read back under the same string, so the file exists on disk
// at exactly that path.
TEST_F(PresetFiles, NonAsciiPathsRoundTrip) {
  const std::string path = Path("Pr\xC3\xA9r\xC3\xA9glage \xE9\x9F\xB3.fxp");  // UTF-8
  ASSERT_TRUE(kit::SaveProgramFile(plug, path.c_str()));
  EXPECT_TRUE(fs::exists(fs::path(path)));
  ASSERT_TRUE(kit::LoadProgramFile(plug, path.c_str()));
}

}  // namespace
