// The processor-part hooks: reset, activation, blocks, MIDI, and the
// hand-over of settings and band gains to the audio side.
#include <algorithm>
#include <cmath>

#include "engine/EQCurve.h"
#include "engine/Windows.h"
#include "plugin/Tarvo.h"

void Tarvo::MakeWindow() { ::MakeWindow(window, engineFftSize, engineWindowType); }

void Tarvo::ConfigureProcessor() {
  // A new channel count within the buffers the processor already holds (it
  // holds them for the full layout) clears the audio state instead of
  // reallocating, so that the audio thread never allocates.
  if (engine->channelCount != channelCount && channelCount >= 0 &&
      channelCount <= static_cast<int>(engine->inputFrame.size())) {
    engine->channelCount = channelCount;
    engine->Clear();
  }
  TProcessorSettings settings;
  settings.channelCount = channelCount;
  settings.sampleRate = sampleRate;
  settings.overlap = overlap;
  settings.fftSize = engineFftSize;
  settings.windowType = engineWindowType;
  ::ConfigureProcessor(*engine, settings);
  // Before any latency report that follows: a host reads both again then.
  engineSilentTail.store(engine->SilentTail(), std::memory_order_release);
}

void Tarvo::ApplyEngineRequests() {
  const int n = fftSize.load();
  const int w = windowType.load();
  if (n != engineFftSize || w != engineWindowType) {
    const bool newSize = n != engineFftSize;
    engineFftSize = n;
    engineWindowType = w;
    MakeWindow();
    ConfigureProcessor();
    // Formats that follow latency changes hear of the new size; the padded
    // processor keeps its total delay at the largest size.
    if (newSize && !engine->IsPadded()) SetLatency(n);
  }

  const unsigned limiterSets = limiterSetCount.load(std::memory_order_acquire);
  if (limiterSets != engineLimiterSetCount) {
    engineLimiterSetCount = limiterSets;
    engine->limiterOn = limiterOnRequest.load();
    engine->limiterEnv = 0.0;
  }

  const double ratio = dryWetRequest.load();
  if (ratio != engineDryWet) {
    engineDryWet = ratio;
    const double theta = std::clamp(ratio * 0.01, 0.0, 1.0) * 1.5707963267948966;
    engine->dryGain = std::cos(theta);
    engine->wetGain = std::sin(theta);
  }
}

void Tarvo::TakeBandGains() {
  // While a restore or load runs, the audio keeps hearing the state from
  // before it: the settings and the traces it changes go over together at
  // its end.
  const bool held = stateChangeDepth.load(std::memory_order_acquire) > 0 && audioGainsValid;
  const bool fresh = !held && curveTraces.Update();
  const TCurveSettings now{rangeMax.load(), rangeMin.load(), logLevel.load(), splineCurves.load()};
  const double binsPerHz = static_cast<double>(engine->fftSize) / engine->sampleRate;
  // The processor works out its per-bin gains for every table handed to it,
  // so the table goes to it only when something in it changed.
  bool changed = engine->BandGains() != &audioGains || audioGains.binsPerHz != binsPerHz;
  if (!held && (fresh || !audioGainsValid || now != audioCurveSettings)) {
    audioCurveSettings = now;
    audioGainsValid = true;
    const float maxDB = static_cast<float>(now.rangeMax);
    const float minDB = static_cast<float>(now.rangeMin);
    const TGainRange range{minDB, maxDB, TEQCurve::AmpFromDB(minDB), TEQCurve::AmpFromDB(maxDB)};
    TEQCurve::ApplyRange(curveTraces.ReadBuffer().trace[now.logLevel][now.splineCurves], range, audioGains.bandGains);
    // A gain that is not a finite number would make every sample so: it goes out as 1.
    for (double& g : audioGains.bandGains)
      if (!std::isfinite(g)) g = 1.0;
    changed = true;
  }
  if (changed) {
    audioGains.binsPerHz = binsPerHz;
    engine->SetBandGains(&audioGains);
  }
}

void Tarvo::OnAudioReset() {
  ApplyEngineRequests();
  const double r = GetSampleRate();
  // Only a usable rate is taken over: anything else would make the band
  // edges' bin positions meaningless.
  if (r != sampleRate && std::isfinite(r) && r > 0.0) {
    sampleRate = r;
    {
      auto lock = LockCurve();
      curve->sampleRate = r;
      curve->binsPerHz = static_cast<double>(curve->fftSize) / r;
    }
    ConfigureProcessor();
  }
  const int latency = engine->IsPadded() ? kTarvoMaxFftSize : engineFftSize;
  if (GetLatency() != latency) SetLatency(latency);
}

void Tarvo::OnActiveChange(bool active) {
  if (active) {
    ApplyEngineRequests();
    engine->Clear();
  } else {
    engine->peakMeters[0].store(0.0);
    engine->peakMeters[1].store(0.0);
  }
}

void Tarvo::ProcessAudioBlock(double** inputs, double** outputs, int nFrames) {
  RunEngine(inputs, outputs, nFrames);
}

int Tarvo::GetTailSamples() const { return engineSilentTail.load(std::memory_order_acquire); }

// Any change of FFT size or channel count that the block brings clears the
// engine, so that its frames stay silent whatever the tail was before.
void Tarvo::ProcessSilentBlock(double** outputs, int nFrames) { RunEngine(nullptr, outputs, nFrames); }

void Tarvo::RunEngine(const double* const* inputs, double** outputs, int nFrames) {
  ApplyEngineRequests();
  const int connected = NChannelsConnected(kit::kOutput);
  if (connected != channelCount) {
    channelCount = connected;
    ConfigureProcessor();
  }
  TakeBandGains();
  engine->Process(inputs, outputs, window, nFrames, GetBypassed());
}

void Tarvo::OnMidiMessage(const kit::IMidiMsg& msg) {
  if (msg.StatusMsg() != kit::IMidiMsg::kControlChange || msg.mData1 != 16) return;
  // Values 0-15 give slot A, 16-31 B, ... 112-127 H. The selection is
  // carried out on the UI thread by the idle timer.
  midiSlotRequest.store(std::min(msg.mData2 >> 4, 7));
}
