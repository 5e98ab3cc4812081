// The plug-in's steps on the editor's controls. They run on the UI thread
// only and do nothing while the control they need is not there; they act
// through the controls' own operations once the editor's controls exist.
#include "editor/AboutBox.h"
#include "editor/PresetControl.h"
#include "editor/TEQControl.h"
#include "editor/TPresetSelectorControl.h"
#include "engine/EQCurve.h"
#include "kit/core/IPlugThreads.h"
#include "plugin/Tarvo.h"

// The EQ control follows "Range Max" and "Range Min" (as floats).
void Tarvo::EditorSyncRange() {
  if (!eqControl) return;
  const float maxDB = static_cast<float>(rangeMax.load());
  const float minDB = static_cast<float>(rangeMin.load());
  if (maxDB == eqControl->rangeMaxDB && minDB == eqControl->rangeMinDB) return;
  eqControl->rangeMaxDB = maxDB;
  eqControl->rangeMinDB = minDB;
  eqControl->SetRange();
}

// The EQ control's gain axis follows "Logarithmic Level".
void Tarvo::EditorSyncLevelMode() {
  if (!eqControl) return;
  const bool b = logLevel.load();
  if (b == eqControl->logLevel) return;
  eqControl->logLevel = b;
  eqControl->BuildGrid();
  eqControl->InvalidateLayers();
  eqControl->MarkDirty(false);
}

// The EQ control draws the smoothed curve while "Spline Curves" is on.
void Tarvo::EditorSyncSpline() {
  if (!eqControl) return;
  const bool b = splineCurves.load();
  if (b == eqControl->splineCurves) return;
  eqControl->splineCurves = b;
  eqControl->InvalidateLayers();
  eqControl->MarkDirty(false);
}

// The node list was replaced (curve slot, state): the EQ control redraws.
void Tarvo::EditorCurveChanged() {
  if (!eqControl) return;
  eqControl->InvalidateLayers();
  eqControl->MarkDirty(false);
}

void Tarvo::EditorShowSlot(int slot) {
  if (!slotSelector) return;
  slotSelector->Select(slot);
}

void Tarvo::EditorShowAboutBox() {
  if (!aboutBox) return;
  aboutBox->Hide(false);
}

// Callable from any thread: off the UI thread it is left to the idle timer.
void Tarvo::EditorPresetChanged() {
  if (!IsUIThread() || kit::IsAudioThread()) {
    editorSyncPending.fetch_or(kStepPreset, std::memory_order_acq_rel);
    return;
  }
  if (!presetBar && !eqControl && !slotSelector) return;
  if (eqControl) {
    eqControl->InvalidateLayers();
    eqControl->MarkDirty(false);
  }
  if (presetBar) presetBar->MarkDirty(false);  // the new name
  EditorShowCurrentSlot();
}

void Tarvo::EditorShowCurrentSlot() {
  if (!slotSelector) return;
  int slot = -1;
  {
    auto lock = LockCurve();
    slot = curve->currentSlot;
  }
  EditorShowSlot(slot);
}
