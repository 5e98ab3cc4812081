#pragma once
// The plug-in's processor part: sample rate, block size, channel lists with
// connected flags, bypass flag, latency, and the block entry the format
// wrappers call.
//
// Threading per call:
// - SetSampleRate, SetBlockSize, ResetProcessor, SetActive,
//   SetChannelConnections, SetLatencyFixed, SetBypassPassThrough: the thread
//   on which the host sets up processing, never while a block is being
//   processed (both plug-in formats promise this). ResetProcessor is the only
//   place where the processor part allocates.
// - ProcessBuffers: the audio thread. It never allocates, never locks and
//   never waits. It marks the thread as the audio thread (IsAudioThread) for
//   its duration.
// - SetBypassed / GetBypassed: any thread (an atomic flag: the editor's
//   bypass switch writes it on the UI thread, a VST3 host's "Bypass"
//   parameter on the audio thread).
// - SetLatency / GetLatency: any thread; the report to the host is made on the
//   UI thread (see IPlugAPIBase).
// - GetSampleRate / GetBlockSize / channel queries: any thread; they change
//   only during set-up.
//
// Hooks the plug-in overrides (all default to harmless behaviour):
// ProcessAudioBlock and ProcessSilentBlock (audio thread), GetTailSamples
// (any thread, see there), OnAudioReset and OnActiveChange (set-up thread),
// OnMidiMessage / OnSysexMessage (the thread that delivers MIDI: the audio
// thread for MIDI from the editor, the host's event thread for MIDI from the
// host).

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "kit/core/IPlugConfig.h"
#include "kit/core/IPlugConstants.h"
#include "kit/core/IPlugStructs.h"

namespace kit {

class IPlugProcessor {
public:
  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // --- Hooks ----------------------------------------------------------------------------
  // One block. inputs and outputs hold MaxNChannels(kInput / kOutput)
  // buffers of nFrames doubles each; inputs never share memory with outputs
  // and every pointer is valid (the kit substitutes silence for a missing
  // input and a scratch buffer for a missing output). The default copies
  // each input to the output of the same index and silences the others.
  virtual void ProcessAudioBlock(double** inputs, double** outputs, int nFrames);
  // Samples of silent input after which the plug-in's output is silent (its
  // latency and tail together) at the settings in force; -1 (the default)
  // when it cannot say. Formats that learn of silent input ask it on the
  // audio thread before each block, to skip the work whose result is known
  // to be silence; the format wrappers also tell it to the host, which asks
  // on its own threads at any time, also while a block is processed or the
  // settings change. So it must be safe to call from any thread at any
  // moment: an override reads a value published for it (an atomic), never
  // state the audio thread is changing. A plug-in whose value changes with
  // a new latency publishes it before it reports that latency, so that a
  // host that reads both again after the latency change sees the new value.
  virtual int GetTailSamples() const { return -1; }
  // A block of silent input once GetTailSamples() samples of silence have
  // gone in: the plug-in brings its state to where ProcessAudioBlock with
  // silent input would, writes silence to outputs, and may leave out any
  // work whose result is known to be silence. outputs as for
  // ProcessAudioBlock. The default runs ProcessAudioBlock on silent inputs.
  virtual void ProcessSilentBlock(double** outputs, int nFrames);
  // The sample rate or block size was set, or processing stopped.
  virtual void OnAudioReset() {}
  // Processing was activated (true) or deactivated (false).
  virtual void OnActiveChange(bool active) { (void)active; }
  virtual void OnMidiMessage(const IMidiMsg& msg) { (void)msg; }
  virtual bool OnSysexMessage(const ISysEx& msg) {
    (void)msg;
    return false;
  }

  // --- Set-up (wrappers) ----------------------------------------------------------------
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void SetBlockSize(int blockSize) { mBlockSize = blockSize > 0 ? blockSize : kDefaultBlockSize; }
  // Prepares the buffers for the block size and the latency in force, then
  // runs OnAudioReset. Wrappers call it after a new sample rate or block
  // size and when processing stops.
  void ResetProcessor();
  // Runs OnActiveChange; activation also clears the bypass delay.
  void SetActive(bool active);
  bool IsActive() const { return mActive.load(std::memory_order_relaxed); }
  // True on the thread that ran the latest block. Hosts that call other
  // entries (a VST2 set-parameter or event call) on their audio thread are
  // recognised by it.
  bool IsProcessingThread() const { return mProcessingThread.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

  // --- Blocks (audio thread) -------------------------------------------------------------
  // inputs / outputs: arrays of MaxNChannels(kInput / kOutput) channel
  // pointers (a null array or null channel is allowed). Runs the MIDI queued
  // by the editor, then either the kit's bypass pass-through (when bypassed
  // and the wrapper asked for it) or ProcessAudioBlock. Blocks longer than
  // the prepared block size are processed in pieces. inputSilent tells that
  // every input is silence (VST3 silence flags): once the plug-in's tail has
  // passed, ProcessSilentBlock runs instead, every output is set to zeros
  // and the result is true (the outputs are silent); otherwise false.
  bool ProcessBuffers(double** inputs, double** outputs, int nFrames, bool inputSilent = false);
  // The same for 32-bit hosts: samples are converted to doubles and back.
  bool ProcessBuffers(float** inputs, float** outputs, int nFrames, bool inputSilent = false);

  // --- State ----------------------------------------------------------------------------
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }

  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
  // The tail the format wrappers report to the host (any thread): samples
  // from the end of the input until the output is silent, the latency
  // included. That is GetTailSamples(), but never less than the latency:
  // the kit's bypass pass-through, and a plug-in that cannot say, still
  // delay the input by the latency.
  int GetTailForHost() const { return std::max(GetTailSamples(), GetLatency()); }
  // Stores the latency and reports it to the host. Never allocates: the
  // bypass delay grows to a new latency at the next ResetProcessor and until
  // then delays by as much as it holds.
  void SetLatency(int samples);

  // Formats whose host cannot follow latency changes after start-up (VST2)
  // set this: a plug-in whose latency depends on its settings then reports
  // its largest latency once and pads smaller delays itself.
  void SetLatencyFixed(bool fixed) { mLatencyFixed = fixed; }
  bool IsLatencyFixed() const { return mLatencyFixed; }

  bool GetBypassed() const { return mBypassed.load(std::memory_order_relaxed); }
  void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }
  // When set (VST3), a bypassed block is not given to the plug-in: the kit
  // copies each input to its output through a delay as long as the latency.
  void SetBypassPassThrough(bool passThrough) { mBypassPassThrough = passThrough; }
  bool GetBypassPassThrough() const { return mBypassPassThrough; }

  // --- Channels ---------------------------------------------------------------------------
  int MaxNChannels(ERoute direction) const { return direction == kInput ? mNInputs : mNOutputs; }
  bool IsChannelConnected(ERoute direction, int chIdx) const;
  int NChannelsConnected(ERoute direction) const;
  // Sets the connected flag of n channels from chIdx on (clipped to the list).
  void SetChannelConnections(ERoute direction, int chIdx, int n, bool connected);

protected:
  // The latency in force changed; the API base reports it to the host.
  virtual void OnLatencyChanged(int samples) { (void)samples; }
  // Start of every block on the audio thread, before anything else; the API
  // base runs the MIDI queued by the editor here.
  virtual void PreProcessBlock() {}

private:
  void PrepareScratch(int frames);
  void ProcessPiece(double** inputs, double** outputs, int offset, int nFrames, bool copyInputs);
  void PassThrough(double** inputs, double** outputs, int nFrames);
  void PassThrough(float** inputs, float** outputs, int nFrames);
  template <typename T>
  void PassThroughImpl(T** inputs, T** outputs, int nFrames);
  void ClearBypassDelay();
  // The silent path of ProcessBuffers, taken when the input is silent and
  // the tail has passed: true (and the block counted) when it ran.
  template <typename T>
  bool ProcessSilence(T** outputs, int nFrames, bool inputSilent);
  void CountInput(bool inputSilent, int nFrames);

  const int mNInputs;
  const int mNOutputs;
  double mSampleRate = kDefaultSampleRate;
  int mBlockSize = kDefaultBlockSize;
  bool mLatencyFixed = false;
  bool mBypassPassThrough = false;
  std::atomic<int> mLatency;
  std::atomic<bool> mBypassed{false};
  std::atomic<bool> mActive{false};
  std::atomic<std::thread::id> mProcessingThread{};
  std::unique_ptr<std::atomic<bool>[]> mInConnected;
  std::unique_ptr<std::atomic<bool>[]> mOutConnected;

  // Scratch storage, sized by ResetProcessor (never on the audio thread).
  int mScratchFrames = 0;
  std::vector<std::vector<double>> mInScratch;
  std::vector<std::vector<double>> mOutScratch;
  std::vector<double> mSilence;
  std::vector<double*> mInPtrs;
  std::vector<double*> mOutPtrs;
  std::vector<double*> mInScratchPtrs;
  std::vector<double*> mOutScratchPtrs;

  // Samples of silent input the plug-in has taken in a row since the last
  // activation or reset (audio thread).
  long long mSilentRun = 0;

  // The bypass pass-through delay: one ring per channel.
  int mDelayCapacity = 0;
  int mDelayPos = 0;
  std::vector<std::vector<double>> mDelay;
};

}  // namespace kit
