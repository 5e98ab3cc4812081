#pragma once
// Preset records and the preset store, and the byte formats that carry state
// chunks: the chunk header and the preset list.
//
// The store's operations that need the plug-in (capture, restore, the
// preset list reader and writer, the parameter block) are members of
// IPluginBase, implemented in IPresets.cpp.
//
// Formats (all little-endian):
// - chunk header: uint32 tag 0x70666674 ("tffp"), uint32 version 0x00010000.
// - parameter block: one float64 per parameter, in index order, in the
//   parameter's own units.
// - preset list: per record in index order: int32 name length L, L name bytes
//   (no terminator), uint8 initialised flag, and only when initialised the
//   record's state chunk (no length before it: its reader finds the end).
//
// Threading: no locks. Every operation runs on the thread that calls it (the
// host's state thread or the editor's UI thread); callers keep them apart.

#include <cstdint>
#include <vector>

#include "kit/core/IByteChunk.h"

namespace kit {

inline constexpr uint32_t kChunkHeaderTag = 0x70666674;
inline constexpr uint32_t kChunkHeaderVersion = 0x00010000;
inline constexpr int kChunkHeaderSize = 8;
inline constexpr int kMaxPresetNameLen = 255;

// Empties the buffer and writes the chunk header into it.
void PutChunkHeader(IByteChunk& chunk);

// True when the four bytes at pos hold the chunk header's tag.
bool HasChunkHeaderTag(const IByteChunk& chunk, int pos);

struct IPreset {
  bool mInitialized = false;
  char mName[kMaxPresetNameLen + 1] = "empty";
  IByteChunk mChunk;  // a state chunk

  // Copies name (nullptr counts as empty), cut to kMaxPresetNameLen bytes
  // without leaving part of a UTF-8 character.
  void SetName(const char* name);
};

// The ordered records and the current preset index. Records are made by the
// constructor and never added or removed; the store can be copied whole
// (file loaders keep a copy to put back when they refuse a file).
class IPresetStore {
public:
  explicit IPresetStore(int nPresets) : mPresets(static_cast<size_t>(nPresets > 0 ? nPresets : 0)) {}

  int NPresets() const { return static_cast<int>(mPresets.size()); }
  bool IsValidIdx(int idx) const { return idx >= 0 && idx < NPresets(); }

  // The record at idx, or nullptr outside the store.
  IPreset* Get(int idx) { return IsValidIdx(idx) ? &mPresets[static_cast<size_t>(idx)] : nullptr; }
  const IPreset* Get(int idx) const {
    return IsValidIdx(idx) ? &mPresets[static_cast<size_t>(idx)] : nullptr;
  }
  // The first record that is not initialised, or nullptr.
  IPreset* FirstUninitialized();

  int CurrentIdx() const { return mCurrentIdx; }
  void SetCurrentIdx(int idx) { mCurrentIdx = idx; }

private:
  std::vector<IPreset> mPresets;
  int mCurrentIdx = 0;
};

}  // namespace kit
