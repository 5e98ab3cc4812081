// Writes small seed corpora for the fuzz targets from the plug-in's own
// presets: state chunks, a preset list, program files and a bank file.
//
// Usage: tarvo_fuzz_seeds <output dir>   (makes one folder per target)

#include <cstdio>
#include <filesystem>
#include <string>

#include "kit/core/PresetFiles.h"
#include "plugin/Tarvo.h"

namespace fs = std::filesystem;

static bool Write(const fs::path& p, const kit::IByteChunk& c) {
  FILE* f = std::fopen(p.string().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(c.GetData(), 1, static_cast<size_t>(c.Size()), f) == static_cast<size_t>(c.Size());
  return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  for (const char* d : {"plugin_state", "presets", "program_file", "bank_file"}) fs::create_directories(out / d);

  Tarvo t;
  bool ok = true;
  // A few presets of each kind: default, combs with slots, plain curves.
  for (int idx : {0, 1, 6, 8, 15, 17}) {
    ok &= t.RestorePreset(idx);
    ok &= Write(out / "plugin_state" / ("preset" + std::to_string(idx)), t.GetPresetStore().Get(idx)->mChunk);
    ok &= kit::SaveProgramFile(t, (out / "program_file" / ("preset" + std::to_string(idx) + ".fxp")).string().c_str());
  }
  kit::IByteChunk list;
  ok &= t.SerializePresets(list);
  ok &= Write(out / "presets" / "factory", list);
  ok &= t.RestorePreset(0);
  ok &= kit::SaveBankFile(t, (out / "bank_file" / "factory.fxb").string().c_str());
  return ok ? 0 : 1;
}
