/*
 * Implements the preset store and the state framing on top of the plug-in's state hooks. Capturing
 * a record runs SerializePluginState into its cleared chunk, and applying one runs
 * UnserializePluginState on it. A preset list is written per record as an int32 name length, the
 * name bytes, a one-byte flag and, for initialised records, the state chunk. Loads that may fail
 * half-way first copy the live state (and, for lists, the store) and put it back when the reader
 * returns a negative position.
 */
#include "kit/core/IPresets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/core/Base64.h"
#include "kit/core/IPluginBase.h"
#include "kit/core/TextUTF8.h"

namespace kit {

// --- Records and framing ------------------------------------------------------------

void PutChunkHeader(IByteChunk& chunk) {
  chunk.Clear();
  chunk.Put(kChunkHeaderTag);
  chunk.Put(kChunkHeaderVersion);
}

bool HasChunkHeaderTag(const IByteChunk& chunk, int pos) {
  uint32_t tag = 0;
  // A chunk too short to hold the tag reads as negative and counts as no header.
  return chunk.Get(&tag, pos) >= 0 && tag == kChunkHeaderTag;
}

void IPreset::SetName(const char* name) { CopyUTF8(mName, sizeof mName, name); }

IPreset* IPresetStore::FirstUninitialized() {
  // Index order means the lowest free slot is taken; null once every slot is initialised.
  for (IPreset& p : mPresets)
    if (!p.mInitialized) return &p;
  return nullptr;
}

// --- Parameter block ------------------------------------------------------------------

bool IPluginBase::SerializeParams(IByteChunk& chunk) {
  bool ok = true;
  for (int i = 0; i < NParams() && ok; ++i) {
    chunk.Put(GetParam(i)->Value());
    ok = chunk.Size() > 0;
  }
  return ok;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    double v = 0.0;
    pos = chunk.Get(&v, pos);
    // A value that does not read becomes 0.0, and the negative position ends the loop after this
    // parameter, so later parameters keep their values.
    if (pos < 0) v = 0.0;
    // Rounds a stepped parameter to its step and clamps into the range.
    GetParam(i)->Set(v);
  }
  // Runs for every parameter even when reading stopped early.
  for (int i = 0; i < NParams(); ++i) OnParamChange(i, kPresetRecall);
  return pos;
}

// --- Preset store -----------------------------------------------------------------------

int IPluginBase::GetCurrentPresetIdx() const { return mPresetStore.CurrentIdx(); }

const char* IPluginBase::GetPresetName(int idx) const {
  const IPreset* p = mPresetStore.Get(idx);
  return p ? p->mName : "";
}

bool IPluginBase::CapturePreset(IPreset& preset) {
  preset.mChunk.Clear();
  return SerializePluginState(preset.mChunk);
}

bool IPluginBase::RestorePreset(int idx) {
  IPreset* preset = mPresetStore.Get(idx);
  if (!preset) return false;

  IStateChangeScope change(*this);
  bool ok = false;
  if (preset->mInitialized) {
    // A record that does not read leaves the live state as it was.
    ok = UnserializePluginStateOrRollBack(preset->mChunk, 0) > 0;
  } else {
    // An empty slot becomes a new user preset holding the live state.
    preset->mInitialized = true;
    // Counts every record whose name contains "user preset" anywhere; with two such names the new
    // one becomes "user preset 3".
    int nUser = 0;
    for (int i = 0; i < mPresetStore.NPresets(); ++i)
      if (std::strstr(mPresetStore.Get(i)->mName, "user preset")) ++nUser;
    char name[64];
    std::snprintf(name, sizeof name, "%s %d", "user preset", nUser + 1);
    preset->SetName(name);
    // With the default hook writing nothing, ok stays false and the current index does not move.
    ok = CapturePreset(*preset);
  }

  if (ok) {
    // The index moves before the notifications, so handlers already see the new current record.
    mPresetStore.SetCurrentIdx(idx);
    OnPresetChange();
    OnStateRestored();
  }
  return ok;
}

void IPluginBase::ModifyCurrentPreset(const char* name) {
  IPreset* preset = mPresetStore.Get(mPresetStore.CurrentIdx());
  if (!preset) return;
  CapturePreset(*preset);
  if (name && name[0]) preset->SetName(name);
}

void IPluginBase::MakeDefaultPreset(const char* name, int nPresets) {
  for (int i = 0; i < nPresets; ++i) {
    IPreset* preset = mPresetStore.FirstUninitialized();
    // Stops early once every record is initialised, so at most nPresets slots are filled.
    if (!preset) return;
    preset->mInitialized = true;
    preset->SetName(name);
    CapturePreset(*preset);
  }
}

void IPluginBase::MakePresetFromBlob(const char* name, const char* base64, int byteCount) {
  IByteChunk chunk;
  chunk.Resize(std::max(byteCount, 0));
  if (base64) Base64Decode(base64, chunk.GetData(), chunk.Size());

  IPreset* preset = mPresetStore.FirstUninitialized();
  // The blob is decoded even when no slot is free; it is then discarded.
  if (!preset) return;
  preset->mInitialized = true;
  preset->SetName(name);
  preset->mChunk = std::move(chunk);
}

bool IPluginBase::SerializePresets(IByteChunk& chunk) {
  bool ok = true;
  for (int i = 0; i < mPresetStore.NPresets() && ok; ++i) {
    const IPreset& preset = *mPresetStore.Get(i);
    // The name is written without a terminator; the reader rebuilds it from length and bytes.
    const int32_t len = static_cast<int32_t>(std::strlen(preset.mName));
    chunk.Put(len);
    chunk.PutBytes(preset.mName, len);
    chunk.Put(static_cast<uint8_t>(preset.mInitialized ? 1 : 0));
    if (preset.mInitialized) {
      chunk.PutChunk(preset.mChunk);
      ok = chunk.Size() > 0;
    }
  }
  return ok;
}

// --- Restores with a way back -----------------------------------------------------------

IStateRollback::IStateRollback(IPluginBase& plug) : mPlug(plug) { mReady = plug.SerializeLiveState(mLiveState); }

void IStateRollback::Undo() {
  if (mReady) mPlug.UnserializeLiveState(mLiveState);
}

void IPresetsRollback::Undo() {
  // Records and current index come back from the constructor's copy before the live state is
  // reapplied.
  mPlug.GetPresetStore() = mStore;
  mLiveState.Undo();
  mPlug.OnPresetChange();
  mPlug.OnStateRolledBack();
}

int IPluginBase::UnserializePluginStateOrRollBack(const IByteChunk& chunk, int startPos) {
  IStateChangeScope change(*this);
  // The copy is taken before the reader can touch the live state.
  IStateRollback rollback(*this);
  const int pos = UnserializePluginState(chunk, startPos);
  if (pos < 0) rollback.Undo();
  return pos;
}

int IPluginBase::UnserializePresetsOrRollBack(const IByteChunk& chunk, int startPos) {
  IStateChangeScope change(*this);
  IPresetsRollback rollback(*this);
  // Without a live-state copy nothing could be put back, so the load is refused before anything
  // changes.
  if (!rollback.Ready()) return -1;
  const int pos = UnserializePresets(chunk, startPos);
  if (pos < 0) rollback.Undo();
  return pos;
}

// --- The preset list ----------------------------------------------------------------------

int IPluginBase::UnserializePresets(const IByteChunk& chunk, int startPos) {
  IStateChangeScope change(*this);
  int pos = startPos;
  std::string name;  // a record whose name does not read takes the one before
  for (int i = 0; i < mPresetStore.NPresets() && pos >= 0; ++i) {
    IPreset& preset = *mPresetStore.Get(i);

    int32_t len = 0;
    const int afterLen = chunk.Get(&len, pos);
    if (afterLen < 0) {
      pos = -1;
    } else if (len <= 0) {
      // An empty name; a negative length is taken as empty too.
      name.clear();
      pos = afterLen;
    } else if (len > chunk.Size() - afterLen) {
      // The name runs past the end: nothing further can be read.
      pos = -1;
    } else {
      // With len 5 and 5 bytes left after it the name reads and pos moves 5 bytes on; with only 4
      // left the list ends.
      name.assign(reinterpret_cast<const char*>(chunk.GetData()) + afterLen, static_cast<size_t>(len));
      pos = afterLen + len;
    }
    // Runs on every path, so a record whose name fails takes the previous record's name, or an
    // empty one for the first.
    preset.SetName(name.c_str());

    uint8_t initialized = 0;
    pos = chunk.Get(&initialized, pos);
    if (pos < 0) break;  // the record keeps its flag
    preset.mInitialized = initialized != 0;

    if (preset.mInitialized) {
      // Applying the state is how its end is found; the record then holds a
      // fresh capture of what was applied.
      pos = UnserializePluginState(chunk, pos);
      // Only a positive end position is captured; a negative one ends the loop and the record
      // keeps its old chunk but the new flag.
      if (pos > 0) CapturePreset(preset);
    }
  }
  // Re-applies the current record whether or not the list read; its result does not change the
  // returned position.
  RestorePreset(mPresetStore.CurrentIdx());
  return pos;
}

}  // namespace kit
