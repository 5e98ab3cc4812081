/*
 * Keeps a per-thread flag that AudioThreadScope raises and restores, so nested scopes unwind
 * correctly.
 */
#include "kit/core/IPlugThreads.h"

namespace kit {

namespace {
thread_local bool tIsAudioThread = false;
}

bool IsAudioThread() { return tIsAudioThread; }

AudioThreadScope::AudioThreadScope() : mPrevious(tIsAudioThread) { tIsAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { tIsAudioThread = mPrevious; }

}  // namespace kit
