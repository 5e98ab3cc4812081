#pragma once
// Which thread is running: the kit marks the audio thread for the duration of
// every block (and of the per-block parameter changes a wrapper applies), so
// that code reached from both threads can tell where it runs.

namespace kit {

// True while the calling thread is inside an AudioThreadScope.
bool IsAudioThread();

// Marks the calling thread as the audio thread until the scope ends. Scopes
// nest. Wrappers put one at the top of their process call.
class AudioThreadScope {
public:
  AudioThreadScope();
  ~AudioThreadScope();
  AudioThreadScope(const AudioThreadScope&) = delete;
  AudioThreadScope& operator=(const AudioThreadScope&) = delete;

private:
  bool mPrevious;
};

}  // namespace kit
