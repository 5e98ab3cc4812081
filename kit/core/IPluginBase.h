#pragma once
// The plug-in's API side: its identity from the configuration record, the
// initialisation of the parameters and the hooks around state, presets and
// the editor's help menu.
//
// Threading per call:
// - The identity getters: any thread (fixed after construction).
// - OnParamReset: the thread on which the host initialises the plug-in (VST3
//   initialize, VST2 open): the UI thread as a rule.
// - SerializePluginState / UnserializePluginState / OnStateRestored /
//   OnPresetChange: the thread that saves or applies a state or preset: the
//   host's state thread (UI or main thread as a rule) or the editor's UI thread.
// - ShowAboutBox / ShowHelpManual / OnIdle: UI thread.
// - InformHostOfPresetChange: any thread (see IPlugAPIBase).
//
// The preset store and the state framing (SerializeParams, presets) are
// implemented in IPresets.cpp on top of these hooks.

#include <string>

#include "kit/core/IByteChunk.h"
#include "kit/core/IEditorDelegate.h"
#include "kit/core/IPlugConfig.h"
#include "kit/core/IPresets.h"

namespace kit {

class IPluginBase : public IEditorDelegate {
public:
  explicit IPluginBase(const Config& config);
  ~IPluginBase() override;

  // --- Identity ------------------------------------------------------------------
  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  int GetPluginVersion() const { return mVersion; }
  // Version as "major.minor.patch" (0x00010000 -> "1.0.0").
  std::string GetPluginVersionStr() const;
  // Version for formats that count major x 10000 + minor x 100 + patch.
  int GetPluginVersionDecimal() const;
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  int NPresets() const { return mNPresets; }
  int GetPluginType() const { return mPluginType; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool DoesMidiIn() const { return mDoesMidiIn; }
  bool DoesMidiOut() const { return mDoesMidiOut; }
  bool DoesMPE() const { return mDoesMPE; }
  bool HasUI() const { return mHasUI; }
  // The format whose wrapper drives the plug-in (the wrapper sets it when it
  // takes the plug-in; kAPIUnknown without one).
  EAPI GetAPI() const { return mAPI; }
  void SetAPI(EAPI api) { mAPI = api; }

  // --- Parameters -----------------------------------------------------------------
  // Runs the dispatcher for every parameter in index order with the given
  // source (the kit's initialisation uses kReset).
  void OnParamReset(EParamSource source);

  // A parameter value towards the editor from the plug-in side, from any
  // thread. On the UI thread it reaches the controls at once; from another
  // thread the API base queues it for the idle timer. Values are in real
  // units unless normalized is set.
  virtual void SendParameterValueFromAPI(int paramIdx, double value, bool normalized) {
    SendParameterValueFromDelegate(paramIdx, value, normalized);
  }

  // --- State hooks (the plug-in overrides) ------------------------------------------
  // Appends the plug-in's state chunk; false when there is nothing to write.
  virtual bool SerializePluginState(IByteChunk& chunk) {
    (void)chunk;
    return false;
  }
  // Reads a state chunk from startPos and applies it; returns the position
  // after it, or -1 when it does not read.
  virtual int UnserializePluginState(const IByteChunk& chunk, int startPos) {
    (void)chunk;
    (void)startPos;
    return -1;
  }
  // UnserializePluginState with a way back, for restores a host or a file
  // asks for: a state reader may change part of the live state before it
  // finds that the chunk is damaged, so when the chunk does not read, the
  // live state from before the call is put back (see IStateRollback).
  // Same result as UnserializePluginState; no other hook runs.
  int UnserializePluginStateOrRollBack(const IByteChunk& chunk, int startPos);
  // UnserializePresets with a way back: when the list does not read, the
  // records, the current index and the live state are put back as they were
  // and OnPresetChange / OnStateRolledBack run. Same result.
  int UnserializePresetsOrRollBack(const IByteChunk& chunk, int startPos);

  // The whole live state, for putting it back after a refused restore: by
  // default the state chunk. A plug-in whose state chunk leaves out part of
  // what it holds writes all of it here. Never stored outside the process.
  virtual bool SerializeLiveState(IByteChunk& chunk) { return SerializePluginState(chunk); }
  // Puts back what SerializeLiveState wrote. By default the state chunk is
  // applied twice: a plug-in may refuse a value that conflicts with another
  // value still left from the refused chunk (a range whose ends would meet);
  // on the second pass every other value is back to its own.
  virtual void UnserializeLiveState(const IByteChunk& chunk) {
    UnserializePluginState(chunk, 0);
    UnserializePluginState(chunk, 0);
  }
  // A refused load put the live state back (after OnPresetChange): by
  // default the same as after a restore.
  virtual void OnStateRolledBack() { OnStateRestored(); }

  // A state change of several steps (a restore, a preset or bank load, a
  // rollback) begins or ends; calls nest, and only the outermost pair
  // counts. A plug-in can hold back work that must see the state complete
  // (what the audio thread hears) until the end. Thread of the change.
  virtual void OnStateChangeBegin() {}
  virtual void OnStateChangeEnd() {}
  // A state or preset has been applied. The base work sends every
  // parameter's normalised value to the editor (SendParameterValueFromAPI); plug-ins that override call it first.
  virtual void OnStateRestored();
  // The current preset changed or got a new name.
  virtual void OnPresetChange() {}
  // The program-changed notice towards the host (the API base passes it on).
  virtual void InformHostOfPresetChange() {}

  // --- Presets and state framing (IPresets.cpp) ---------------------------------------
  // The parameter block: every parameter's value as float64, index order.
  bool SerializeParams(IByteChunk& chunk);
  // Reads the parameter block from startPos: a value that does not fit sets
  // that parameter to 0.0 (constrained) and ends the reading with -1. Then
  // runs the dispatcher for every parameter with kPresetRecall. Returns the
  // position after the block, or -1.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  int GetCurrentPresetIdx() const;
  // The name of a record; the empty text outside the store.
  const char* GetPresetName(int idx) const;
  // Applies record idx (an uninitialised one becomes "user preset N" holding
  // the live state); on success makes it current and runs OnPresetChange and
  // OnStateRestored. False (nothing changed) for an index outside the store.
  bool RestorePreset(int idx);
  // Re-captures the live state into the current record and, when name is
  // given and not empty, renames it (cut to 255 characters).
  void ModifyCurrentPreset(const char* name = nullptr);
  // Fills up to nPresets uninitialised records with name and the live state.
  void MakeDefaultPreset(const char* name, int nPresets);
  // Fills the first uninitialised record with name and the state chunk of
  // byteCount bytes decoded from base64 (bytes not produced stay zero).
  void MakePresetFromBlob(const char* name, const char* base64, int byteCount);
  // The preset list: every record in index order.
  bool SerializePresets(IByteChunk& chunk);
  // Reads a preset list from startPos, applying each preset to find its end
  // and storing a fresh capture of it; then restores the current preset.
  int UnserializePresets(const IByteChunk& chunk, int startPos);
  IPresetStore& GetPresetStore() { return mPresetStore; }
  const IPresetStore& GetPresetStore() const { return mPresetStore; }

  // --- Help menu hooks (UI thread) ---------------------------------------------------
  virtual bool ShowAboutBox() { return false; }
  virtual bool ShowHelpManual() { return false; }

  // --- Idle (UI thread) ------------------------------------------------------------------
  // Called by the idle timer after it delivered the queued values to the
  // editor: work that other threads handed to the UI thread runs here.
  virtual void OnIdle() {}

private:
  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  std::string mBundleID;
  int mVersion;
  int mUniqueID;
  int mMfrID;
  int mNPresets;
  int mPluginType;
  bool mStateChunks;
  bool mDoesMidiIn;
  bool mDoesMidiOut;
  bool mDoesMPE;
  bool mHasUI;
  EAPI mAPI = kAPIUnknown;

  // Empties the record's state and captures the live state into it.
  bool CapturePreset(IPreset& preset);
  IPresetStore mPresetStore{mNPresets};
};

// Brackets a state change of several steps (see OnStateChangeBegin).
class IStateChangeScope {
public:
  explicit IStateChangeScope(IPluginBase& plug) : mPlug(plug) { mPlug.OnStateChangeBegin(); }
  ~IStateChangeScope() { mPlug.OnStateChangeEnd(); }
  IStateChangeScope(const IStateChangeScope&) = delete;
  IStateChangeScope& operator=(const IStateChangeScope&) = delete;

private:
  IPluginBase& mPlug;
};

// A copy of a plug-in's live state (SerializeLiveState), taken before a
// restore that may be refused half-way, to put the live state back then.
// Runs on the thread that saves or applies state, like the state hooks.
class IStateRollback {
public:
  explicit IStateRollback(IPluginBase& plug);
  // False when the plug-in wrote no state: there is nothing to put back.
  bool Ready() const { return mReady; }
  // Applies the copy again (UnserializeLiveState; callers decide about
  // OnPresetChange / OnStateRolledBack). Does nothing unless Ready().
  void Undo();

private:
  IPluginBase& mPlug;
  IByteChunk mLiveState;
  bool mReady = false;
};

// What a load of presets may change: the live state and the preset store.
// Taken before the load starts changing them and put back when it is refused
// half-way.
class IPresetsRollback {
public:
  explicit IPresetsRollback(IPluginBase& plug) : mPlug(plug), mStore(plug.GetPresetStore()), mLiveState(plug) {}
  bool Ready() const { return mLiveState.Ready(); }
  // Puts the records, the current index and the live state back, then runs
  // OnPresetChange and OnStateRolledBack.
  void Undo();

private:
  IPluginBase& mPlug;
  IPresetStore mStore;
  IStateRollback mLiveState;
};

}  // namespace kit
