// Writes small seed corpora for the fuzz targets: state chunks and curve
// sections of the factory presets, preset lists, program and bank files in
// both their chunk and parameter forms, band-list texts, host chunks and
// streams, and parameter texts.
//
// Usage: tarvo_fuzz_seeds <output dir>   (makes one folder per target)

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/core/PresetFiles.h"
#include "plugin/Tarvo.h"
#include "tests/kit/state_test_plug.h"

namespace fs = std::filesystem;

namespace {

bool Write(const fs::path& p, const void* data, size_t n) {
  FILE* f = std::fopen(p.string().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}
bool Write(const fs::path& p, const kit::IByteChunk& c) { return Write(p, c.GetData(), static_cast<size_t>(c.Size())); }
bool Write(const fs::path& p, const std::string& s) { return Write(p, s.data(), s.size()); }
// The bytes of c behind one leading byte.
bool WriteWithByte(const fs::path& p, uint8_t first, const kit::IByteChunk& c) {
  kit::IByteChunk b;
  b.PutBytes(&first, 1);
  b.PutChunk(c);
  return Write(p, b);
}

void BE(kit::IByteChunk& c, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v)};
  c.PutBytes(b, 4);
}
void BEFloat(kit::IByteChunk& c, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  BE(c, v);
}
uint32_t FourCC(const char* s) { return static_cast<uint32_t>(kit::MakeFourCC(s[0], s[1], s[2], s[3])); }

// A parameter-form program record ('FxCk') with the plug-in's values.
void PutParamProgram(kit::IByteChunk& c, kit::IPluginBase& p, const char* name) {
  BE(c, FourCC("CcnK"));
  BE(c, static_cast<uint32_t>(48 + 4 * p.NParams()));
  BE(c, FourCC("FxCk"));
  BE(c, 1);
  BE(c, static_cast<uint32_t>(p.GetUniqueID()));
  BE(c, static_cast<uint32_t>(p.GetPluginVersionDecimal()));
  BE(c, static_cast<uint32_t>(p.NParams()));
  char field[28] = {};
  std::strncpy(field, name, sizeof field - 1);
  c.PutBytes(field, 28);
  for (int i = 0; i < p.NParams(); ++i) BEFloat(c, static_cast<float>(p.GetParam(i)->GetNormalized()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  for (const char* d : {"plugin_state", "curve_section", "presets", "program_file", "bank_file", "band_list",
                        "vst2_chunk", "vst3_state", "param_text"})
    fs::create_directories(out / d);

  bool ok = true;
  Tarvo t;
  // A few presets of each kind: default, combs with slots, plain curves.
  for (int idx : {0, 1, 8, 9, 13, 15, 16, 17}) {
    const std::string n = "preset" + std::to_string(idx);
    ok &= t.RestorePreset(idx);
    const kit::IByteChunk& chunk = t.GetPresetStore().Get(idx)->mChunk;
    ok &= Write(out / "plugin_state" / n, chunk);
    kit::IByteChunk section;
    section.PutBytes(chunk.GetData(), chunk.Size() - 8 * kNumTarvoParams);
    ok &= Write(out / "curve_section" / n, section);
    kit::IByteChunk program;
    kit::PutChunkHeader(program);
    ok &= t.SerializePluginState(program);
    ok &= WriteWithByte(out / "vst2_chunk" / n, 1, program);
    kit::IByteChunk stream;
    ok &= t.SerializePluginState(stream);
    for (uint8_t mode = 0; mode < 4; ++mode)
      ok &= WriteWithByte(out / "vst3_state" / (n + "-noword-mode" + std::to_string(mode)), mode, stream);
    stream.Put<int32_t>(idx & 1);
    for (uint8_t mode = 0; mode < 4; ++mode)
      ok &= WriteWithByte(out / "vst3_state" / (n + "-mode" + std::to_string(mode)), mode, stream);
  }
  // Banks small enough for the inputs' size cap: every record a plain curve.
  for (int idx : {0, 12}) {
    ok &= t.RestorePreset(idx);
    const kit::IByteChunk plain = t.GetPresetStore().Get(idx)->mChunk;
    for (int i = 0; i < t.NPresets(); ++i) t.GetPresetStore().Get(i)->mChunk = plain;
    kit::IByteChunk bank;
    kit::PutChunkHeader(bank);
    ok &= t.SerializePresets(bank);
    ok &= WriteWithByte(out / "vst2_chunk" / ("bank" + std::to_string(idx)), 0, bank);
  }

  // Band-list texts as the writer makes them, and by hand.
  ok &= Write(out / "band_list" / "writer",
              std::string("// Lumo Zaverarev Bands data file\r\n// Format: Band Frequency [space or tab] Band Gain\r\n"
                          "10\t0\r\n1000\t-3.5\r\n12345.7\t6\r\n20000\t0\r\n"));
  ok &= Write(out / "band_list" / "by-hand", std::string("20 1e1 // a comment\n1000\n-2.5\n20000 0"));

  // Parameter texts: the index byte, then a text.
  const struct {
    int idx;
    const char* text;
  } texts[] = {{kParamRangeMax, "15.0"}, {kParamRangeMin, "-40 dB"}, {kParamFftSize, "2048"},
               {kParamWindowType, "Hanning"}, {kParamLogLevel, "on"}, {kParamDryWet, "55.5"}, {kParamSplineCurves, "1e-3"}};
  for (const auto& x : texts)
    ok &= Write(out / "param_text" / ("param" + std::to_string(x.idx)), std::string(1, static_cast<char>(x.idx)) + x.text);

  // The kit's small plug-in for the framing targets.
  kittest::StatePlug p;
  p.values = {3, 1, 4};
  p.MakeDefaultPreset("First", 2);
  p.values = {-2};
  p.SetParams({0.5, 2, 1, -3.3});
  p.MakeDefaultPreset("Second", 1);
  kit::IByteChunk list;
  ok &= p.SerializePresets(list);
  ok &= Write(out / "presets" / "list", list);
  ok &= kit::SaveProgramFile(p, (out / "program_file" / "chunk.fxp").string().c_str());
  ok &= kit::SaveBankFile(p, (out / "bank_file" / "chunk.fxb").string().c_str());
  kit::IByteChunk paramProgram;
  PutParamProgram(paramProgram, p, "Params");
  ok &= Write(out / "program_file" / "params.fxp", paramProgram);
  kit::IByteChunk paramBank;
  BE(paramBank, FourCC("CcnK"));
  BE(paramBank, 0);
  BE(paramBank, FourCC("FxBk"));
  BE(paramBank, 1);
  BE(paramBank, static_cast<uint32_t>(p.GetUniqueID()));
  BE(paramBank, static_cast<uint32_t>(p.GetPluginVersionDecimal()));
  BE(paramBank, 3);  // programs
  BE(paramBank, 1);  // current program
  const uint8_t reserved[124] = {};
  paramBank.PutBytes(reserved, sizeof reserved);
  for (const char* name : {"One", "Two", "Three"}) PutParamProgram(paramBank, p, name);
  ok &= Write(out / "bank_file" / "params.fxb", paramBank);
  return ok ? 0 : 1;
}
