/*
 * Runs the processor side of a plug-in. ResetProcessor allocates the scratch buffers and the
 * bypass delay; the audio path only reuses them. ProcessBuffers marks the audio thread, runs
 * PreProcessBlock, then takes one of three paths: the bypass delay line, the silent path once the
 * tail has passed, or ProcessAudioBlock in pieces no longer than the scratch size. The float entry
 * converts through the scratch buffers. Channel connected flags are atomics, set during set-up and
 * read from any thread.
 */
#include "kit/core/IPlugProcessor.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "kit/core/IPlugThreads.h"

namespace kit {

namespace {

// Text that cannot be parsed gives 0 channels in both directions.
int ChannelsOf(const Config& config, ERoute direction) {
  int nIn = 0, nOut = 0;
  ParseChannelIOStr(config.channelIOStr, nIn, nOut);
  return direction == kInput ? nIn : nOut;
}

// True when [a, a + n) and [b, b + n) share memory.
template <typename T>
bool Overlap(const T* a, const T* b, int n) {
  if (!a || !b) return false;
  // std::less gives a total order even for pointers into unrelated arrays, where the built-in <
  // does not; adjacent ranges, b == a + n, do not overlap.
  std::less<const T*> less;
  return less(a, b + n) && less(b, a + n);
}

}  // namespace

IPlugProcessor::IPlugProcessor(const Config& config)
    : mNInputs(ChannelsOf(config, kInput)),
      mNOutputs(ChannelsOf(config, kOutput)),
      mLatency(config.latency > 0 ? config.latency : 0),
      mInConnected(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(mNInputs))),
      mOutConnected(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(mNOutputs))) {
  for (int i = 0; i < mNInputs; ++i) mInConnected[static_cast<size_t>(i)].store(true);
  for (int i = 0; i < mNOutputs; ++i) mOutConnected[static_cast<size_t>(i)].store(true);
  mInPtrs.resize(static_cast<size_t>(mNInputs));
  mOutPtrs.resize(static_cast<size_t>(mNOutputs));
  mInScratch.resize(static_cast<size_t>(mNInputs));
  mOutScratch.resize(static_cast<size_t>(mNOutputs));
  mInScratchPtrs.resize(static_cast<size_t>(mNInputs));
  mOutScratchPtrs.resize(static_cast<size_t>(mNOutputs));
  mDelay.resize(static_cast<size_t>(mNOutputs));
  // mScratchFrames is 0 here, so buffers of kDefaultBlockSize frames exist before the first
  // ResetProcessor.
  PrepareScratch(kDefaultBlockSize);
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::PrepareScratch(int frames) {
  // Buffers only ever grow: a smaller block size keeps the larger buffers.
  if (frames <= mScratchFrames) return;
  // Everything is allocated before anything is replaced: when an allocation
  // fails, the buffers in force and their size stay as they were.
  const auto n = static_cast<size_t>(frames);
  std::vector<std::vector<double>> in(mInScratch.size(), std::vector<double>(n, 0.0));
  std::vector<std::vector<double>> out(mOutScratch.size(), std::vector<double>(n, 0.0));
  std::vector<double> silence(n, 0.0);
  mInScratch.swap(in);
  mOutScratch.swap(out);
  mSilence.swap(silence);
  // The swapped vectors own new memory, so the raw pointer arrays must be refreshed, or they would
  // point into freed buffers.
  for (size_t c = 0; c < mInScratch.size(); ++c) mInScratchPtrs[c] = mInScratch[c].data();
  for (size_t c = 0; c < mOutScratch.size(); ++c) mOutScratchPtrs[c] = mOutScratch[c].data();
  mScratchFrames = frames;
}

void IPlugProcessor::ResetProcessor() {
  // The buffers are sized before the hook runs, so OnAudioReset already sees them for the new
  // block size.
  PrepareScratch(mBlockSize);
  OnAudioReset();
  // The hook may have reported a new latency: grow the bypass delay to it.
  const int latency = GetLatency();
  // The delay only grows; a lower latency keeps the larger line.
  if (latency > mDelayCapacity) {
    std::vector<std::vector<double>> delay(mDelay.size(), std::vector<double>(static_cast<size_t>(latency), 0.0));
    mDelay.swap(delay);
    mDelayCapacity = latency;
  }
  // Old audio in the delay and an old run of silence do not carry over a reset.
  ClearBypassDelay();
  mSilentRun = 0;
}

void IPlugProcessor::SetActive(bool active) {
  mActive.store(active, std::memory_order_relaxed);
  if (active) {
    // Only activation clears; deactivation leaves the delay and count for the next reset or
    // activation.
    ClearBypassDelay();
    mSilentRun = 0;
  }
  OnActiveChange(active);
}

void IPlugProcessor::ClearBypassDelay() {
  for (auto& line : mDelay) std::fill(line.begin(), line.end(), 0.0);
  mDelayPos = 0;
}

void IPlugProcessor::SetLatency(int samples) {
  // Negative latency is stored as 0; OnLatencyChanged lets the API base report or defer it.
  if (samples < 0) samples = 0;
  mLatency.store(samples, std::memory_order_relaxed);
  OnLatencyChanged(samples);
}

bool IPlugProcessor::IsChannelConnected(ERoute direction, int chIdx) const {
  const int n = MaxNChannels(direction);
  // An index outside the list reads as not connected.
  if (chIdx < 0 || chIdx >= n) return false;
  const auto& flags = direction == kInput ? mInConnected : mOutConnected;
  return flags[static_cast<size_t>(chIdx)].load(std::memory_order_relaxed);
}

int IPlugProcessor::NChannelsConnected(ERoute direction) const {
  int count = 0;
  for (int i = 0; i < MaxNChannels(direction); ++i) count += IsChannelConnected(direction, i) ? 1 : 0;
  return count;
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int chIdx, int n, bool connected) {
  const int max = MaxNChannels(direction);
  auto& flags = direction == kInput ? mInConnected : mOutConnected;
  // The range is clipped on both ends: chIdx -2 with n 4 on 2 channels sets channels 0 and 1.
  for (int i = std::max(chIdx, 0); i < std::min(chIdx + n, max); ++i)
    flags[static_cast<size_t>(i)].store(connected, std::memory_order_relaxed);
}

void IPlugProcessor::ProcessAudioBlock(double** inputs, double** outputs, int nFrames) {
  for (int c = 0; c < mNOutputs; ++c) {
    if (c < mNInputs)
      std::memcpy(outputs[c], inputs[c], sizeof(double) * static_cast<size_t>(nFrames));
    else
      std::fill(outputs[c], outputs[c] + nFrames, 0.0);
  }
}

void IPlugProcessor::ProcessSilentBlock(double** outputs, int nFrames) {
  // Every input points at the shared zero buffer, which holds mScratchFrames samples, so nFrames
  // must not exceed that; ProcessSilence calls this in pieces no longer than it.
  for (int c = 0; c < mNInputs; ++c) mInPtrs[static_cast<size_t>(c)] = mSilence.data();
  ProcessAudioBlock(mInPtrs.data(), outputs, nFrames);
}

void IPlugProcessor::CountInput(bool inputSilent, int nFrames) {
  // Held far below overflow: any count beyond every tail is as good.
  mSilentRun = inputSilent ? std::min(mSilentRun + nFrames, 1LL << 40) : 0;
}

template <typename T>
bool IPlugProcessor::ProcessSilence(T** outputs, int nFrames, bool inputSilent) {
  // Non-silent input or a tail of -1 never skips. With tail 1000 and 512-frame silent blocks,
  // blocks 1 and 2 run normally (counts 0 and 512 before them) and block 3 takes this path. A tail
  // of 0 skips from the first silent block.
  const int tail = inputSilent ? GetTailSamples() : -1;
  if (tail < 0 || mSilentRun < tail) return false;
  for (int done = 0; done < nFrames;) {
    const int n = std::min(nFrames - done, mScratchFrames);
    // The plug-in writes into scratch outputs; the host's buffers are zeroed separately below, so
    // nothing it writes reaches them.
    ProcessSilentBlock(mOutScratchPtrs.data(), n);
    done += n;
  }
  for (int c = 0; c < mNOutputs; ++c) {
    T* out = outputs ? outputs[c] : nullptr;
    if (out) std::fill(out, out + nFrames, T(0));
  }
  CountInput(true, nFrames);
  return true;
}

void IPlugProcessor::ProcessPiece(double** inputs, double** outputs, int offset, int nFrames, bool copyInputs) {
  for (int c = 0; c < mNInputs; ++c) {
    const double* src = inputs ? inputs[c] : nullptr;
    // A null input array or channel becomes silence.
    if (!src) {
      mInPtrs[static_cast<size_t>(c)] = mSilence.data();
    } else if (copyInputs) {
      // Copied when the host's buffers overlap, so writing outputs cannot change input not yet
      // read.
      std::memcpy(mInScratchPtrs[static_cast<size_t>(c)], src + offset, sizeof(double) * static_cast<size_t>(nFrames));
      mInPtrs[static_cast<size_t>(c)] = mInScratchPtrs[static_cast<size_t>(c)];
    } else {
      mInPtrs[static_cast<size_t>(c)] = const_cast<double*>(src + offset);
    }
  }
  for (int c = 0; c < mNOutputs; ++c) {
    double* dst = outputs ? outputs[c] : nullptr;
    // A missing output writes to scratch, and that result is discarded.
    mOutPtrs[static_cast<size_t>(c)] = dst ? dst + offset : mOutScratchPtrs[static_cast<size_t>(c)];
  }
  ProcessAudioBlock(mInPtrs.data(), mOutPtrs.data(), nFrames);
}

bool IPlugProcessor::ProcessBuffers(double** inputs, double** outputs, int nFrames, bool inputSilent) {
  AudioThreadScope audioThread;
  // Recorded for IsProcessingThread, which lets later host calls on this thread outside a block be
  // treated as audio-thread calls.
  mProcessingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  PreProcessBlock();
  if (nFrames <= 0) return false;
  // The pass-through leaves the plug-in as it was: its count of silence stays.
  if (mBypassPassThrough && GetBypassed()) {
    // Returns false without counting silence, so bypass does not advance the silent run.
    PassThrough(inputs, outputs, nFrames);
    return false;
  }
  if (ProcessSilence(outputs, nFrames, inputSilent)) return true;
  // Hosts may process in place: then the plug-in gets a copy of the input.
  bool aliased = false;
  // One overlapping pair of any input and any output is enough to copy every input.
  for (int i = 0; i < mNInputs && inputs && !aliased; ++i)
    for (int o = 0; o < mNOutputs && outputs && !aliased; ++o) aliased = Overlap(inputs[i], outputs[o], nFrames);

  for (int done = 0; done < nFrames;) {
    // 1200 frames with 512 prepared are processed as 512, 512 and 176.
    const int n = std::min(nFrames - done, mScratchFrames);
    ProcessPiece(inputs, outputs, done, n, aliased);
    done += n;
  }
  CountInput(inputSilent, nFrames);
  return false;
}

bool IPlugProcessor::ProcessBuffers(float** inputs, float** outputs, int nFrames, bool inputSilent) {
  AudioThreadScope audioThread;
  mProcessingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  PreProcessBlock();
  if (nFrames <= 0) return false;
  if (mBypassPassThrough && GetBypassed()) {
    PassThrough(inputs, outputs, nFrames);
    return false;
  }
  if (ProcessSilence(outputs, nFrames, inputSilent)) return true;
  // No overlap check is needed: each piece's input is converted into scratch before any output is
  // written back.
  for (int done = 0; done < nFrames;) {
    const int n = std::min(nFrames - done, mScratchFrames);
    for (int c = 0; c < mNInputs; ++c) {
      double* dst = mInScratchPtrs[static_cast<size_t>(c)];
      const float* src = inputs ? inputs[c] : nullptr;
      if (src)
        for (int s = 0; s < n; ++s) dst[s] = static_cast<double>(src[done + s]);
      else
        std::fill(dst, dst + n, 0.0);
      mInPtrs[static_cast<size_t>(c)] = dst;
    }
    for (int c = 0; c < mNOutputs; ++c) mOutPtrs[static_cast<size_t>(c)] = mOutScratchPtrs[static_cast<size_t>(c)];
    ProcessAudioBlock(mInPtrs.data(), mOutPtrs.data(), n);
    for (int c = 0; c < mNOutputs; ++c) {
      float* dst = outputs ? outputs[c] : nullptr;
      if (!dst) continue;
      const double* src = mOutScratchPtrs[static_cast<size_t>(c)];
      for (int s = 0; s < n; ++s) dst[done + s] = static_cast<float>(src[s]);
    }
    done += n;
  }
  CountInput(inputSilent, nFrames);
  return false;
}

void IPlugProcessor::PassThrough(double** inputs, double** outputs, int nFrames) {
  PassThroughImpl(inputs, outputs, nFrames);
}
void IPlugProcessor::PassThrough(float** inputs, float** outputs, int nFrames) {
  PassThroughImpl(inputs, outputs, nFrames);
}

template <typename T>
void IPlugProcessor::PassThroughImpl(T** inputs, T** outputs, int nFrames) {
  // A latency raised since the last ResetProcessor delays only by the capacity: latency 300 with
  // capacity 256 delays 256.
  const int delay = std::min(GetLatency(), mDelayCapacity);
  for (int c = 0; c < mNOutputs; ++c) {
    T* out = outputs ? outputs[c] : nullptr;
    const T* in = (inputs && c < mNInputs) ? inputs[c] : nullptr;
    if (!out) continue;
    if (delay == 0) {
      if (in)
        std::memmove(out, in, sizeof(T) * static_cast<size_t>(nFrames));
      else
        std::fill(out, out + nFrames, T(0));
      continue;
    }
    double* line = mDelay[static_cast<size_t>(c)].data();
    // Each channel starts from the same position; the shared position advances once after all
    // channels.
    int pos = mDelayPos;
    for (int s = 0; s < nFrames; ++s) {
      // Read before write, so that in and out may be the same buffer.
      const double x = in ? static_cast<double>(in[s]) : 0.0;
      // With capacity 4 and delay 4, pos 1 reads slot 1, the sample written four frames ago, just
      // before overwriting it.
      int readPos = pos - delay;
      if (readPos < 0) readPos += mDelayCapacity;
      const double y = line[readPos];
      line[pos] = x;
      out[s] = static_cast<T>(y);
      if (++pos == mDelayCapacity) pos = 0;
    }
  }
  // The sum is taken in long long so it cannot overflow; delay > 0 implies capacity > 0, so the
  // modulo is defined.
  if (delay > 0) mDelayPos = static_cast<int>((static_cast<long long>(mDelayPos) + nFrames) % mDelayCapacity);
}

}  // namespace kit
