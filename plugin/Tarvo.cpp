#include "plugin/Tarvo.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "engine/BandTable.h"
#include "engine/EQCurve.h"
#include "engine/FFT.h"
#include "engine/Windows.h"
#include "plugin/HelpManual.h"

static_assert(kBandCount == TBandGainTable::kBandCount, "the processor's gain table covers the band table");
static_assert(kTarvoWindowSize == kWindowBufferSize, "the window buffer holds the largest FFT");

namespace {

constexpr std::align_val_t kWindowAlignment{64};

// Frees the window buffer, which is allocated on a cache line.
struct FreeWindow {
  void operator()(double* p) const { ::operator delete[](p, kWindowAlignment); }
};

TBandGainTable UnityGainTable() {
  TBandGainTable table{};
  std::fill(std::begin(table.bandGains), std::end(table.bandGains), 1.0);
  table.binsPerHz = static_cast<double>(kTarvoMaxFftSize) / 44100.0;
  return table;
}

}  // namespace

kit::Config MakeTarvoConfig() {
  kit::Config c;
  c.nParams = kNumTarvoParams;
  c.nPresets = kTarvoPresetCount;
  c.channelIOStr = "2-2";
  c.pluginName = "Lumo Zaverarev";
  c.productName = "";
  c.mfrName = "Orvane";
  c.vendorVersion = 0x00010000;
  c.uniqueID = kit::MakeFourCC("KPZW");
  c.mfrID = kit::MakeFourCC("Rkmq");
  c.latency = 0;
  c.plugDoesMidiIn = false;
  c.plugDoesMidiOut = false;
  c.plugDoesMPE = false;
  c.plugDoesChunks = true;
  c.plugType = 0;
  c.plugHasUI = true;
  c.plugWidth = 700;
  c.plugHeight = 450;
  c.bundleID = "";
  return c;
}

Tarvo::Tarvo(bool fixedLatency) : TarvoBase(MakeTarvoConfig()), audioGains(UnityGainTable()) {
  // Members start at their declared values (presetName empty until step 6).
  SetLatencyFixed(fixedLatency);

  // The transform tables are built once per process; every later call returns at once.
  FftInit();

  // Owned parts are held by smart pointers until all of them exist, so that a
  // failed allocation frees what was built, in reverse order.
  // The window starts on a cache line, as the processor's own buffers do.
  std::unique_ptr<double[], FreeWindow> windowBuffer(new (kWindowAlignment) double[kTarvoWindowSize]());

  GetParam(kParamRangeMax)->InitDouble("Range Max", 15.0, 0.0, 60.0, 0.1, "dB", kit::IParam::kFlagsNone, "",
                                       kit::IParam::kUnitDB);
  GetParam(kParamRangeMin)->InitDouble("Range Min", -15.0, -150.0, 0.0, 0.1, "dB", kit::IParam::kFlagsNone, "",
                                       kit::IParam::kUnitDB);
  GetParam(kParamFftSize)->InitEnum("FFT Size", 4, {"512", "1024", "2048", "4096", "8192"});
  GetParam(kParamWindowType)
      ->InitEnum("Window Type", 4, {"Welch", "Bartlett", "Hamming", "Hanning", "Blackman", "Nuttall", "Gaussian", "Kaiser"});
  GetParam(kParamLogLevel)->InitBool("Logarithmic Level", true);
  GetParam(kParamSplineCurves)->InitBool("Spline Curves", false);
  GetParam(kParamLimiter)->InitBool("Limiter", true);
  GetParam(kParamDryWet)->InitDouble("Dry/Wet Ratio", 100.0, 0.0, 100.0, 1.0, "%", kit::IParam::kFlagsNone, "",
                                     kit::IParam::kUnitPercentage);
  GetParam(kParamInternalChange)->InitBool("Internal Change", false, "", kit::IParam::kFlagCannotAutomate, "", "", "");

  presetName = "Default";

  // The curve model: two nodes at 10 Hz and 20 kHz, 0 dB, range +-15 dB, dB
  // interpolation, no spline, no slot selected; its eight slots reset.
  auto curveModel = std::make_unique<TEQCurve>(sampleRate, fftSize.load());
  curveModel->rangeMaxDB = static_cast<float>(rangeMax.load());
  curveModel->rangeMinDB = static_cast<float>(rangeMin.load());
  curveModel->rangeMaxAmp = TEQCurve::AmpFromDB(curveModel->rangeMaxDB);
  curveModel->rangeMinAmp = TEQCurve::AmpFromDB(curveModel->rangeMinDB);
  curveModel->logLevel = logLevel.load();
  curveModel->splineCurves = splineCurves.load();
  curveModel->currentSlot = -1;

  // The processor with its own construction values, then brought to ours.
  auto processor = std::make_unique<TSpectralProcessor>(fixedLatency);

  window = windowBuffer.release();
  curve = curveModel.release();
  engine = processor.release();

  MakeWindow();
  ConfigureProcessor();
  {
    auto lock = LockCurve();
    PublishBandGains();
  }

  AddPresets();

  // The editor: the kit makes the graphics object and lays it out at each opening.
  SetMakeGraphicsFunc([this] { return CreateEditorGraphics(); });
  SetLayoutFunc([this](kit::IGraphics* pGraphics) { LayoutEditor(pGraphics); });
}

Tarvo::~Tarvo() {
  if (engine) engine->Free();
  delete engine;
  delete curve;  // deletes the nodes of the current list and of the eight slots
  FreeWindow()(window);
  engine = nullptr;
  curve = nullptr;
  window = nullptr;
  ClearControlPointers();
  presetName.clear();
}

// --- Editor open and close, help menu --------------------------------------------------

void Tarvo::OnEditorOpen() {
  kit::IPlugAPIBase::OnEditorOpen();  // every parameter's value to the controls
  if (slotSelector) {
    int slot = -1;
    {
      auto lock = LockCurve();
      slot = curve->currentSlot;
    }
    EditorShowSlot(slot);
  }
}

void Tarvo::OnEditorClose() { ClearControlPointers(); }

// The controls belong to the graphics object: forget them before it deletes them.
void Tarvo::ClearControlPointers() {
  slotSelector = nullptr;
  presetDialog = nullptr;
  presetBar = nullptr;
  nodeDialog = nullptr;
  eqControl = nullptr;
  aboutBox = nullptr;
}

bool Tarvo::ShowAboutBox() {
  if (!aboutBox) return false;
  EditorShowAboutBox();
  return true;
}

// The help page, owned by the editor's window (none without an editor). The
// writer reports its own failures, so this always answers true. Outside
// Windows there is no help page.
bool Tarvo::ShowHelpManual() {
#ifdef _WIN32
  OpenHelpManual(GetNativeWindow());
  return true;
#else
  return false;
#endif
}

// --- Curve hand-over ------------------------------------------------------------------------

void Tarvo::PublishBandGains() {
  if (stateChangeDepth.load(std::memory_order_acquire) > 0) return;
  PublishCurveTraces();
}

void Tarvo::PublishCurveTraces() {
  curve->TraceAll(controlTraces.trace);
  PublishControlTraces();
}

void Tarvo::PublishControlTraces() {
  curveTraces.WriteBuffer() = controlTraces;
  curveTraces.Publish();
  std::copy(std::begin(curve->bandGains), std::end(curve->bandGains), publishedGains.begin());
}

void Tarvo::ComputeCurve() {
  auto lock = LockCurve();
  if (stateChangeDepth.load(std::memory_order_acquire) > 0 || curve->nodes.Count() < 2) {
    curve->Compute();
    PublishBandGains();
    return;
  }
  // TEQCurve::Compute and the publication with each trace made once (a
  // dense curve takes long to trace): the four traces from scratch; the
  // curve's own settings give its band gains from its trace, as Compute
  // does, and every trace goes over the control side's copy, as tracing
  // into it does (bands no node pair reaches keep their values in both).
  TCurveTraces& fresh = scratchTraces;
  for (auto& byLog : fresh.trace)
    for (TBandTrace& trace : byLog) std::fill(std::begin(trace.kind), std::end(trace.kind), TBandTrace::kUntouched);
  curve->TraceAll(fresh.trace);
  TEQCurve::ApplyRange(fresh.trace[curve->logLevel][curve->splineCurves], curve->Range(), curve->bandGains);
  for (int log = 0; log < 2; ++log)
    for (int spline = 0; spline < 2; ++spline) {
      const TBandTrace& from = fresh.trace[log][spline];
      TBandTrace& to = controlTraces.trace[log][spline];
      for (int b = 0; b < kBandCount; ++b)
        if (from.kind[b] != TBandTrace::kUntouched) {
          to.value[b] = from.value[b];
          to.kind[b] = from.kind[b];
        }
    }
  PublishControlTraces();
}

void Tarvo::SelectCurveSlot(int slot) {
  SetCurrentSlot(slot);
  // The EQ control redraws on every call, also when the slot did not change.
  RunEditorSteps(kStepCurve);
}

void Tarvo::SetCurrentSlot(int slot) {
  auto lock = LockCurve();
  // A value outside 0..7 deselects the slot.
  if (slot < 0 || slot >= TEQCurve::kSlotCount) slot = -1;
  if (slot == curve->currentSlot) return;
  curve->currentSlot = slot;
  if (slot >= 0) {
    // The nodes in force are not stored into the slot being left.
    curve->nodes.CopyFrom(curve->slots[slot]);
    ComputeCurve();
  }
}

void Tarvo::RunEditorSteps(unsigned steps) {
  if (steps == 0) return;
  if (!IsUIThread() || kit::IsAudioThread()) {
    editorSyncPending.fetch_or(steps, std::memory_order_acq_rel);
    return;
  }
  if (steps & kStepRange) EditorSyncRange();
  if (steps & kStepLevelMode) EditorSyncLevelMode();
  if (steps & kStepSpline) EditorSyncSpline();
  if (steps & kStepCurve) EditorCurveChanged();
  if (steps & kStepPreset) EditorPresetChanged();
  if (steps & kStepSlot) EditorShowCurrentSlot();
}

// --- Idle: work handed to the UI thread ----------------------------------------------------

int Tarvo::TakeMidiSlotRequest() {
  // Taking the request and carrying it out are one step under the lock, so
  // that a state change, which begins under the same lock, finds the
  // selection either still pending or already made, never in between. While
  // a change runs, a selection sent during it waits for the change to end.
  auto lock = LockCurve();
  if (stateChangeDepth.load(std::memory_order_acquire) > 0) return kNoSlotRequest;
  const int slot = midiSlotRequest.exchange(kNoSlotRequest);
  if (slot != kNoSlotRequest) SetCurrentSlot(slot);
  return slot;
}

void Tarvo::OnIdle() {
  // A curve slot chosen by MIDI on the audio thread.
  if (TakeMidiSlotRequest() != kNoSlotRequest) RunEditorSteps(kStepCurve | kStepSlot);

  // The curve model and the editor follow curve parameters that changed on
  // the audio thread (the audio already did; not while this thread is
  // inside a range refusal, e.g. in its message box).
  if (!GuardHeldByThisThread()) {
    const unsigned bits = deferredCurveParams.exchange(0u);
    for (int idx : {kParamRangeMax, kParamRangeMin, kParamLogLevel, kParamSplineCurves})
      if (bits & (1u << idx)) SyncCurveModel(idx);
  }

  // Editor steps of changes made on other threads.
  RunEditorSteps(editorSyncPending.exchange(0u));

  auto lock = LockCurve();
  // The curve model follows the FFT size the audio side applies.
  const int n = fftSize.load();
  if (curve->fftSize != n) {
    curve->fftSize = n;
    curve->binsPerHz = static_cast<double>(n) / curve->sampleRate;
  }
  // Edits made straight on the curve (the editor's node edits) reach the
  // audio thread here at the latest.
  if (!std::equal(std::begin(curve->bandGains), std::end(curve->bandGains), publishedGains.begin())) PublishBandGains();
}
