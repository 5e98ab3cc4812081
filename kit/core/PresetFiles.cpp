#include "kit/core/PresetFiles.h"

#include <climits>
#include <cstring>
#include <string>

#include "kit/core/FileUTF8.h"
#include "kit/core/IPluginBase.h"
#include "kit/core/IPresets.h"
#include "kit/core/TextUTF8.h"

namespace kit {

namespace {

constexpr uint32_t FourCC(const char (&s)[5]) {
  return (uint32_t{static_cast<unsigned char>(s[0])} << 24) | (uint32_t{static_cast<unsigned char>(s[1])} << 16) |
         (uint32_t{static_cast<unsigned char>(s[2])} << 8) | uint32_t{static_cast<unsigned char>(s[3])};
}

constexpr uint32_t kMagic = FourCC("CcnK");
constexpr uint32_t kProgramChunkForm = FourCC("FPCh");
constexpr uint32_t kProgramParamForm = FourCC("FxCk");
constexpr uint32_t kBankChunkForm = FourCC("FBCh");
constexpr uint32_t kBankParamForm = FourCC("FxBk");

constexpr int kNameSize = 28;         // program name field, zero-filled
constexpr int kProgramNameAt = 28;
constexpr int kProgramDataAt = 56;    // chunk size (chunk form) or the values
constexpr int kProgramChunkAt = 60;
constexpr int kBankReservedSize = 124;
constexpr int kBankChunkAt = 160;
constexpr int kBankProgramsAt = 156;  // parameter form: the program records
// Larger files are refused, which keeps every offset arithmetic far from
// overflow (a real bank is a few tens of kilobytes).
constexpr int kMaxFileSize = INT_MAX / 2;

void PutBE32(IByteChunk& out, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  out.PutBytes(bytes, 4);
}

// A big-endian 32-bit field; false (value 0) when it is not in the file.
bool GetBE32(const IByteChunk& in, int pos, uint32_t& v) {
  uint8_t b[4];
  v = 0;
  if (in.GetBytes(b, 4, pos) < 0) return false;
  v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  return true;
}

uint32_t BE32At(const IByteChunk& in, int pos) {
  uint32_t v = 0;
  GetBE32(in, pos, v);
  return v;
}

bool GetBEFloat(const IByteChunk& in, int pos, float& f) {
  uint32_t bits = 0;
  if (!GetBE32(in, pos, bits)) return false;
  std::memcpy(&f, &bits, sizeof f);
  return true;
}

// The zero-filled 28-byte name field for a name, cut to 27 bytes without
// leaving part of a character.
void PutProgramName(IByteChunk& out, const char* name) {
  char field[kNameSize] = {};
  CopyUTF8(field, kNameSize, name);
  out.PutBytes(field, kNameSize);
}

// A program name field at pos up to its first zero byte; empty when the file
// does not hold the whole field.
std::string ProgramNameAt(const IByteChunk& in, int pos) {
  char field[kNameSize + 1] = {};
  if (in.GetBytes(field, kNameSize, pos) < 0) return {};
  return field;
}

bool WriteWholeFile(const char* path, const IByteChunk& bytes) {
  FILE* f = OpenFileUTF8(path, "wb");
  if (!f) return false;
  const size_t n = static_cast<size_t>(bytes.Size());
  bool ok = std::fwrite(bytes.GetData(), 1, n, f) == n;
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool ReadWholeFile(const char* path, IByteChunk& bytes) {
  FILE* f = OpenFileUTF8(path, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long len = ok ? std::ftell(f) : -1;
  ok = ok && len >= 0 && len <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.Resize(static_cast<int>(len));
    ok = bytes.Size() == len &&
         std::fread(bytes.GetData(), 1, static_cast<size_t>(len), f) == static_cast<size_t>(len);
  }
  std::fclose(f);
  return ok;
}

// Sets parameters from normalised big-endian float32 values at pos, in index
// order, stopping at the first value the file does not hold.
void SetParamsFromValues(IPluginBase& plug, const IByteChunk& file, int pos) {
  for (int i = 0; i < plug.NParams(); ++i) {
    float v = 0.f;
    if (!GetBEFloat(file, pos + 4 * i, v)) break;
    plug.GetParam(i)->SetNormalized(v);
  }
}

}  // namespace

// --- Saving -----------------------------------------------------------------------------

bool SaveProgramFile(IPluginBase& plug, const char* path) {
  if (!path || !path[0]) return false;

  IByteChunk chunk;
  PutChunkHeader(chunk);
  plug.SerializePluginState(chunk);  // on false the chunk is the header alone

  IByteChunk file;
  PutBE32(file, kMagic);
  PutBE32(file, static_cast<uint32_t>(52 + chunk.Size()));
  PutBE32(file, kProgramChunkForm);
  PutBE32(file, 1);
  PutBE32(file, static_cast<uint32_t>(plug.GetUniqueID()));
  PutBE32(file, static_cast<uint32_t>(plug.GetPluginVersionDecimal()));
  PutBE32(file, static_cast<uint32_t>(plug.NParams()));
  PutProgramName(file, plug.GetPresetName(plug.GetCurrentPresetIdx()));
  PutBE32(file, static_cast<uint32_t>(chunk.Size()));
  file.PutChunk(chunk);
  return WriteWholeFile(path, file);
}

bool SaveBankFile(IPluginBase& plug, const char* path) {
  if (!path || !path[0]) return false;

  IByteChunk chunk;
  PutChunkHeader(chunk);
  plug.SerializePresets(chunk);

  IByteChunk file;
  PutBE32(file, kMagic);
  PutBE32(file, static_cast<uint32_t>(152 + chunk.Size()));
  PutBE32(file, kBankChunkForm);
  PutBE32(file, 2);
  PutBE32(file, static_cast<uint32_t>(plug.GetUniqueID()));
  PutBE32(file, static_cast<uint32_t>(plug.GetPluginVersionDecimal()));
  PutBE32(file, static_cast<uint32_t>(plug.NPresets()));
  PutBE32(file, static_cast<uint32_t>(plug.GetCurrentPresetIdx()));
  const uint8_t reserved[kBankReservedSize] = {};
  file.PutBytes(reserved, kBankReservedSize);
  PutBE32(file, static_cast<uint32_t>(chunk.Size()));
  file.PutChunk(chunk);
  return WriteWholeFile(path, file);
}

// --- Loading ----------------------------------------------------------------------------

bool LoadProgramFile(IPluginBase& plug, const char* path) {
  if (!path || !path[0]) return false;
  IByteChunk file;
  return ReadWholeFile(path, file) && LoadProgramFileData(plug, file);
}

bool LoadBankFile(IPluginBase& plug, const char* path) {
  if (!path || !path[0]) return false;
  IByteChunk file;
  return ReadWholeFile(path, file) && LoadBankFileData(plug, file);
}

bool LoadProgramFileData(IPluginBase& plug, const IByteChunk& file) {
  if (file.Size() > kMaxFileSize) return false;
  const uint32_t form = BE32At(file, 8);
  if (BE32At(file, 0) != kMagic || BE32At(file, 12) != 1 ||
      BE32At(file, 16) != static_cast<uint32_t>(plug.GetUniqueID()))
    return false;
  if (form != kProgramChunkForm && form != kProgramParamForm) return false;

  const std::string name = ProgramNameAt(file, kProgramNameAt);
  IStateChangeScope change(plug);
  IPresetsRollback rollback(plug);
  if (!rollback.Ready()) return false;

  if (form == kProgramChunkForm) {
    // The chunk size field is not needed: the state chunk's reader finds its end.
    const int start = HasChunkHeaderTag(file, kProgramChunkAt) ? kProgramChunkAt + kChunkHeaderSize
                                                               : kProgramChunkAt;
    if (plug.UnserializePluginState(file, start) < 0) {
      rollback.Undo();
      return false;
    }
  } else {
    SetParamsFromValues(plug, file, kProgramDataAt);
  }

  plug.ModifyCurrentPreset(name.empty() ? nullptr : name.c_str());
  plug.RestorePreset(plug.GetCurrentPresetIdx());
  plug.InformHostOfPresetChange();
  return true;
}

bool LoadBankFileData(IPluginBase& plug, const IByteChunk& file) {
  if (file.Size() > kMaxFileSize) return false;
  const uint32_t form = BE32At(file, 8);
  if (BE32At(file, 0) != kMagic || BE32At(file, 16) != static_cast<uint32_t>(plug.GetUniqueID()))
    return false;
  if (form != kBankChunkForm && form != kBankParamForm) return false;

  IStateChangeScope change(plug);
  IPresetsRollback rollback(plug);
  if (!rollback.Ready()) return false;

  if (form == kBankChunkForm) {
    // The file's current program is not used: the preset that was current
    // before the load is applied again.
    const int start =
        HasChunkHeaderTag(file, kBankChunkAt) ? kBankChunkAt + kChunkHeaderSize : kBankChunkAt;
    if (plug.UnserializePresets(file, start) < 0) {
      rollback.Undo();
      return false;
    }
  } else {
    const int nPrograms = static_cast<int>(BE32At(file, 24));
    const int currentProgram = static_cast<int>(BE32At(file, 28));
    const int recordSize = kProgramDataAt + 4 * plug.NParams();
    int pos = kBankProgramsAt;
    for (int i = 0; i < nPrograms; ++i, pos += recordSize) {
      uint32_t magic = 0, size = 0, recordForm = 0, version = 0, id = 0, pluginVersion = 0, nParams = 0;
      const bool whole = GetBE32(file, pos, magic) && GetBE32(file, pos + 4, size) &&
                         GetBE32(file, pos + 8, recordForm) && GetBE32(file, pos + 12, version) &&
                         GetBE32(file, pos + 16, id) && GetBE32(file, pos + 20, pluginVersion) &&
                         GetBE32(file, pos + 24, nParams);
      if (!whole || magic != kMagic || recordForm != kProgramParamForm || version != 1 ||
          nParams != static_cast<uint32_t>(plug.NParams())) {
        rollback.Undo();
        return false;
      }
      // A program beyond the store has no record to go into.
      if (!plug.RestorePreset(i)) continue;
      const std::string name = ProgramNameAt(file, pos + kProgramNameAt);
      SetParamsFromValues(plug, file, pos + kProgramDataAt);
      plug.ModifyCurrentPreset(name.empty() ? nullptr : name.c_str());
    }
    plug.RestorePreset(currentProgram);
  }

  plug.InformHostOfPresetChange();
  return true;
}

}  // namespace kit
