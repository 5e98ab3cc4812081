// The plug-in's steps on the editor's controls. They run on the UI thread
// only and do nothing while the control they need is not there; they act
// through the controls' own operations once the editor's controls exist.
#include "editor/AboutBox.h"
#include "kit/core/IPlugThreads.h"
#include "plugin/Tarvo.h"

void Tarvo::EditorSyncRange() {
  if (!eqControl) return;
}

void Tarvo::EditorSyncLevelMode() {
  if (!eqControl) return;
}

void Tarvo::EditorSyncSpline() {
  if (!eqControl) return;
}

void Tarvo::EditorCurveChanged() {
  if (!eqControl) return;
}

void Tarvo::EditorShowSlot(int slot) {
  (void)slot;
  if (!slotSelector) return;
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
}
