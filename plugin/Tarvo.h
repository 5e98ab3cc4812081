#pragma once
// The plug-in class: one object per plug-in instance.
//
// The kit drives it from the host through the hooks below. The object owns
// the curve model, the spectral processor, the window buffer and the current
// preset's name; while the editor is open it keeps non-owning pointers to six
// of the editor's controls.
//
// Threads and hand-over (how every object here is shared):
// - The audio side (the audio thread during blocks; the set-up thread in
//   OnAudioReset / OnActiveChange, when no block runs) is the only writer of
//   the spectral processor, the window buffer and the gain table the
//   processor reads. Other threads never touch them: they post requests
//   (FFT size, window type, limiter, dry/wet) into atomics, and the audio
//   side applies them between two blocks, at the start of the next block.
// - The curve model (nodes, slots, Compute) belongs to the "control" side:
//   the UI thread and any host thread that sets parameters or restores
//   state. Those threads serialise their curve work with LockCurve(); the
//   audio thread never takes that lock. After a Compute the curve's traces
//   (its band values before the range limits, for both level modes with and
//   without splines: all that depends on the nodes) are published through a
//   triple buffer.
// - The audio thread makes the band gains it processes with: at the start
//   of each block it takes the newest traces and, when they or the range,
//   level mode or spline setting changed, limits the trace of the mode in
//   force to the range in force (TEQCurve::ApplyRange; no lock, no
//   allocation). So parameter changes reach the audio in the block they
//   arrive with, whatever the UI thread does.
// - Range, level mode and spline changes take effect in the members
//   (rangeMax, rangeMin, logLevel, splineCurves) on the thread they arrive
//   on, in their order; a range change is judged against the value in force
//   then. The curve model and the editor follow on the control side: at
//   once on other threads, at the next idle tick (OnIdle) for changes made
//   on the audio thread. MIDI curve-slot selections are carried out by the
//   idle timer too.
// - Editor controls are touched only on the UI thread.
// - The current preset's name (presetName) is a locked copy: see TPresetName.

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "engine/EQCurve.h"
#include "engine/SpectralProcessor.h"
#include "kit/core/IPlugAPIBase.h"
#include "kit/core/IPlugThreads.h"
#include "kit/core/ITripleBuffer.h"
#include "kit/graphics/IGraphicsEditorDelegate.h"

class TPresetSelectorControl;
class TModifyerPreset;
class TPresetControl;
class TModifyerNode;
class TEQControl;
class TAboutBox;

// Parameter indexes.
enum ETarvoParam {
  kParamRangeMax = 0,
  kParamRangeMin,
  kParamFftSize,
  kParamWindowType,
  kParamLogLevel,
  kParamSplineCurves,
  kParamLimiter,
  kParamDryWet,
  kParamInternalChange,
  kNumTarvoParams
};

constexpr int kTarvoPresetCount = 22;
constexpr int kTarvoFftSizeCount = 5;
constexpr int kTarvoFftSizes[kTarvoFftSizeCount] = {512, 1024, 2048, 4096, 8192};
constexpr int kTarvoMaxFftSize = 8192;
constexpr int kTarvoWindowSize = 8192;
constexpr int kWindowTypeMax = 7;

// The kit configuration the plug-in is built with.
kit::Config MakeTarvoConfig();

// The current preset's name. Preset changes write it on whatever thread the
// host uses for its program calls (or the UI thread); the editor reads it on
// the UI thread. A short lock keeps each read and write whole; the audio
// thread never touches it.
class TPresetName {
public:
  std::string Get() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mName;
  }
  void Set(std::string name) {
    std::lock_guard<std::mutex> lock(mMutex);
    mName.swap(name);
  }
  TPresetName& operator=(std::string name) {
    Set(std::move(name));
    return *this;
  }
  void clear() { Set(std::string()); }

private:
  mutable std::mutex mMutex;
  std::string mName;
};

// The kit's plug-in class with the editor's life (graphics object, window).
using TarvoBase = kit::IGraphicsEditorDelegate<kit::IPlugAPIBase>;

class Tarvo : public TarvoBase {
public:
  // fixedLatency: the format cannot follow latency changes (VST2); the
  // processor then pads every FFT size to 8192 samples and the plug-in
  // reports 8192 once.
  explicit Tarvo(bool fixedLatency = false);
  ~Tarvo() override;

  // --- Hooks (API side) -------------------------------------------------------------
  void OnEditorOpen() override;                    // UI thread
  void OnEditorClose() override;                   // UI thread
  void OnParamChange(int paramIdx) override;       // any thread
  bool ShowAboutBox() override;                    // UI thread
  bool ShowHelpManual() override;                  // UI thread
  void OnIdle() override;                          // UI thread, every idle tick

  // --- State and presets (TarvoState.cpp); the thread that saves or applies -----------
  bool SerializePluginState(kit::IByteChunk& chunk) override;
  int UnserializePluginState(const kit::IByteChunk& chunk, int startPos) override;
  void OnStateRestored() override;
  void OnPresetChange() override;
  // The live state for a rollback: the curve model whole (all eight slots,
  // also when none is selected) and the parameter block.
  bool SerializeLiveState(kit::IByteChunk& chunk) override;
  void UnserializeLiveState(const kit::IByteChunk& chunk) override;
  void OnStateRolledBack() override;
  // While a state change runs, no band-gain table reaches the audio thread;
  // at its end the complete curve is computed and published once.
  void OnStateChangeBegin() override;
  void OnStateChangeEnd() override;

  // --- Editor (editor/EditorLayout.cpp), UI thread ---------------------------------------
  // The graphics factory and the layout function, installed by the constructor.
  kit::IGraphics* CreateEditorGraphics();
  void LayoutEditor(kit::IGraphics* pGraphics);
  // Action of the editor's Bypass switch: the kit's bypass flag follows the
  // switch's first value. No parameter, no report to the host.
  void BypassAction(kit::IControl* pControl);

  // --- Hooks (processor part) ---------------------------------------------------------
  void ProcessAudioBlock(double** inputs, double** outputs, int nFrames) override;  // audio thread
  // The engine's delay plus one frame (the latency included) for the settings
  // the engine is configured with, as ConfigureProcessor published it. After
  // it the kit skips the transforms of silent blocks, and the host learns
  // from it where the output ends.
  int GetTailSamples() const override;                                 // any thread
  void ProcessSilentBlock(double** outputs, int nFrames) override;     // audio thread
  void OnMidiMessage(const kit::IMidiMsg& msg) override;  // the thread that delivers MIDI
  void OnAudioReset() override;                    // set-up thread, no block running
  void OnActiveChange(bool active) override;       // set-up thread, no block running

  // Makes a curve slot current (0..7; -1 or any other value deselects).
  // Control side (UI thread, or a thread holding LockCurve()).
  void SelectCurveSlot(int slot);

  // Audio side only (audio thread between blocks, or set-up hooks).
  void MakeWindow();
  void ConfigureProcessor();

  // --- Curve access for the control side ------------------------------------------------
  // Every thread but the audio thread holds this lock while it reads or
  // edits the curve model's nodes or slots or calls TEQCurve::Compute. It is
  // recursive: the hooks take it too.
  std::unique_lock<std::recursive_mutex> LockCurve() { return std::unique_lock<std::recursive_mutex>(curveMutex); }
  // Hands the curve's traces (what its nodes give in each level and spline
  // mode) to the audio thread as one complete set. Call with LockCurve()
  // held, after TEQCurve::Compute. (The idle timer also publishes any change
  // it finds, so an edit is never lost.)
  // Does nothing while a state change runs (its end publishes).
  void PublishBandGains();
  // TEQCurve::Compute followed by PublishBandGains, under the lock.
  void ComputeCurve();

  // --- Members ---------------------------------------------------------------------------
  TPresetSelectorControl* slotSelector = nullptr;
  TModifyerPreset* presetDialog = nullptr;
  TPresetControl* presetBar = nullptr;
  TModifyerNode* nodeDialog = nullptr;
  TEQControl* eqControl = nullptr;
  TAboutBox* aboutBox = nullptr;
  TEQCurve* curve = nullptr;
  int channelCount = 2;                     // audio side
  int overlap = 6;
  std::atomic<int> fftSize{8192};           // from "FFT Size" (the size asked for; the audio side follows)
  std::atomic<bool> logLevel{true};
  std::atomic<bool> splineCurves{false};
  std::atomic<bool> paramGuard{false};      // re-entrancy guard of OnParamChange (see paramGuardOwner)
  double sampleRate = 44100.0;              // audio side
  std::atomic<double> rangeMax{15.0};
  std::atomic<double> rangeMin{-15.0};
  double* window = nullptr;                 // kTarvoWindowSize doubles, audio side
  std::atomic<int> windowType{4};           // from "Window Type" (asked for; the audio side follows)
  TSpectralProcessor* engine = nullptr;
  TPresetName presetName;                  // see TPresetName for its threads

private:
  void ClearControlPointers();
  // Adds "Default" and the factory presets (construction only).
  void AddPresets();

  // The curve-related parameters (range, level mode, spline): OnCurveParam
  // judges and takes the change on the calling thread; SyncCurveModel brings
  // the curve model and the editor in line with the members (control side).
  void OnCurveParam(int paramIdx, double v);
  void SyncCurveModel(int paramIdx);
  void RefuseRange(int paramIdx, bool fromAudioThread);
  bool GuardHeldByThisThread() const;

  // Audio side: applies FFT size, window type, limiter and dry/wet requests.
  void ApplyEngineRequests();
  // Audio side: the band gains of the newest traces under the settings in force.
  void TakeBandGains();
  // Audio side: one block through the engine; inputs null for silence.
  void RunEngine(const double* const* inputs, double** outputs, int nFrames);

  // Editor steps, UI thread only; each does nothing while its control is null.
  void EditorSyncRange();
  void EditorSyncLevelMode();
  void EditorSyncSpline();
  void EditorCurveChanged();
  void EditorShowSlot(int slot);
  void EditorShowCurrentSlot();
  void EditorShowAboutBox();
  void EditorPresetChanged();
  // Editor steps by bit: run now on the UI thread, or left to the idle timer.
  enum EEditorStep : unsigned {
    kStepRange = 1u,
    kStepLevelMode = 2u,
    kStepSpline = 4u,
    kStepCurve = 8u,
    kStepPreset = 16u,
    kStepSlot = 32u,  // the selector shows the curve's current slot
  };
  void RunEditorSteps(unsigned steps);

  std::recursive_mutex curveMutex;
  std::atomic<std::thread::id> paramGuardOwner{};

  // Requests towards the audio side.
  std::atomic<bool> limiterOnRequest{true};
  std::atomic<unsigned> limiterSetCount{0};
  std::atomic<double> dryWetRequest{100.0};

  // State of the audio side.
  int engineFftSize = 8192;
  int engineWindowType = 4;
  unsigned engineLimiterSetCount = 0;
  double engineDryWet = -1.0;
  // The engine's silent tail (TSpectralProcessor::SilentTail) for the
  // configuration in force: written by ConfigureProcessor, read on any
  // thread by GetTailSamples, which must not read the engine's fields while
  // the audio side reconfigures it.
  std::atomic<int> engineSilentTail{0};

  // The curve's traces by [logLevel][splineCurves].
  struct TCurveTraces {
    TBandTrace trace[2][2];
  };
  // The settings the audio side made its gains with.
  struct TCurveSettings {
    double rangeMax, rangeMin;
    bool logLevel, splineCurves;
    bool operator==(const TCurveSettings&) const = default;
  };

  // Traces on their way to the audio thread; the control side's own copy
  // (bands no node pair reaches keep their last value); the band gains of
  // the last publication, to find edits made straight on the curve.
  kit::ITripleBuffer<TCurveTraces> curveTraces;
  TCurveTraces controlTraces;
  std::atomic<int> stateChangeDepth{0};  // state changes running (OnStateChangeBegin)
  // PublishBandGains without the state-change hold (its end publishes so).
  void PublishCurveTraces();
  // Hands controlTraces to the audio thread.
  void PublishControlTraces();
  // ComputeCurve's fresh traces (kept here: they are too large for the stack
  // of every caller).
  TCurveTraces scratchTraces;
  std::array<double, TBandGainTable::kBandCount> publishedGains{};

  // Audio side: the gain table the processor reads and what it was made of.
  TBandGainTable audioGains{};
  TCurveSettings audioCurveSettings{};
  bool audioGainsValid = false;

  // The curve-slot part of SelectCurveSlot (nodes, current slot, band
  // gains), without the editor.
  void SetCurrentSlot(int slot);
  // Carries out a curve-slot selection that MIDI left pending, on the
  // control side; returns the slot, or kNoSlotRequest when none was pending
  // or a state change is running (the selection then waits for its end).
  int TakeMidiSlotRequest();

  // Work handed to the UI thread. A MIDI slot selection waits here for the
  // idle timer; a state change that begins first carries it out before it
  // applies anything, so a selection never lands after a later restore.
  static constexpr int kNoSlotRequest = -1000;
  std::atomic<int> midiSlotRequest{kNoSlotRequest};
  std::atomic<unsigned> deferredCurveParams{0};
  std::atomic<unsigned> editorSyncPending{0};  // EEditorStep bits left for the UI thread
};
