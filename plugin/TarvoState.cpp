// The plug-in's state chunk and its presets.
//
// State chunk: the curve section (nodes, current slot, the slot lists when a
// slot is selected) followed by the parameter block (nine float64 values).
// Writing and reading the curve take the curve lock, as every control-side
// use of the curve does; the parameter hooks that a read runs take it again
// (it is recursive).
#include "engine/EQCurve.h"
#include "plugin/FactoryPresets.h"
#include "plugin/Tarvo.h"

void Tarvo::AddPresets() {
  // "Default" is the freshly built plug-in's own state; the factory presets
  // follow in their fixed order. Nothing is applied.
  MakeDefaultPreset("Default", 1);
  for (const TFactoryPresetBlob& blob : kFactoryPresetBlobs)
    MakePresetFromBlob(blob.name, blob.base64, blob.byteCount);
}

bool Tarvo::SerializePluginState(kit::IByteChunk& chunk) {
  {
    auto lock = LockCurve();
    if (curve->nodes.Count() == 0) return false;
    curve->Serialize(chunk);
  }
  return SerializeParams(chunk);
}

int Tarvo::UnserializePluginState(const kit::IByteChunk& chunk, int startPos) {
  auto lock = LockCurve();
  const int pos = curve->Unserialize(chunk, startPos);
  return UnserializeParams(chunk, pos);
}

void Tarvo::OnStateRestored() {
  kit::IPlugAPIBase::OnStateRestored();  // every parameter's value to the editor
  auto lock = LockCurve();
  curve->Compute();
  curve->StoreToSlot();
  PublishBandGains();
  lock.unlock();
  // The EQ control shows the restored nodes.
  RunEditorSteps(kStepCurve);
}

bool Tarvo::SerializeLiveState(kit::IByteChunk& chunk) {
  {
    auto lock = LockCurve();
    curve->SerializeLive(chunk);
  }
  return SerializeParams(chunk);
}

void Tarvo::UnserializeLiveState(const kit::IByteChunk& chunk) {
  auto lock = LockCurve();
  // The parameters first (twice, as the kit does: a range end refused on the
  // first pass, while the other end still held the refused chunk's value, is
  // taken on the second), then the curve, computed once with them.
  TEQCurve probe(curve->sampleRate, curve->fftSize);
  const int pos = probe.UnserializeLive(chunk, 0);
  if (pos < 0) return;
  UnserializeParams(chunk, pos);
  UnserializeParams(chunk, pos);
  curve->UnserializeLive(chunk, 0);
}

void Tarvo::OnStateRolledBack() {
  // As after a restore, but nothing is stored into a slot: the slots are
  // back as they were.
  kit::IPlugAPIBase::OnStateRestored();
  {
    auto lock = LockCurve();
    curve->Compute();
    PublishBandGains();
  }
  RunEditorSteps(kStepCurve);
}

void Tarvo::OnStateChangeBegin() {
  auto lock = LockCurve();
  // A curve-slot selection that MIDI sent before this change is carried
  // out first, so that the change (a program change, a restore) overrides
  // it as their order says; the editor shows the outcome at its idle tick.
  if (TakeMidiSlotRequest() != kNoSlotRequest)
    editorSyncPending.fetch_or(kStepCurve | kStepSlot, std::memory_order_acq_rel);
  stateChangeDepth.fetch_add(1, std::memory_order_acq_rel);
}

void Tarvo::OnStateChangeEnd() {
  auto lock = LockCurve();
  // The last change to end publishes, before the audio side may take it.
  if (stateChangeDepth.load(std::memory_order_acquire) == 1) {
    curve->Compute();
    PublishCurveTraces();
  }
  stateChangeDepth.fetch_sub(1, std::memory_order_acq_rel);
}

void Tarvo::OnPresetChange() {
  presetName = GetPresetName(GetCurrentPresetIdx());  // empty outside the store
  EditorPresetChanged();
}
