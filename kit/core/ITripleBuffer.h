#pragma once
// Hands complete values from one producer thread to one consumer thread
// without locks: three buffers, one owned by each side and one in between.
//
// Threading: one producer at a time (several producer threads must be
// serialised by their own lock) and one consumer thread. Neither side ever
// waits or allocates. The producer fills WriteBuffer() and calls Publish();
// the consumer calls Update() and then reads ReadBuffer(), which stays
// unchanged and owned by the consumer until its next Update() - however
// often the producer publishes meanwhile. Only the newest published value is
// kept; older unread ones are skipped.

#include <atomic>
#include <cstdint>

namespace kit {

template <typename T>
class ITripleBuffer {
public:
  ITripleBuffer() = default;
  explicit ITripleBuffer(const T& initial) {
    for (auto& b : mBuffers) b = initial;
  }
  ITripleBuffer(const ITripleBuffer&) = delete;
  ITripleBuffer& operator=(const ITripleBuffer&) = delete;

  // Producer side.
  T& WriteBuffer() { return mBuffers[mBack]; }
  void Publish() {
    mBack = static_cast<uint8_t>(mMiddle.exchange(static_cast<uint8_t>(mBack | kFresh), std::memory_order_acq_rel) &
                                 kIndexMask);
  }

  // Consumer side: takes the newest published value, if there is one since
  // the last call. Returns true when ReadBuffer() changed.
  bool Update() {
    if ((mMiddle.load(std::memory_order_acquire) & kFresh) == 0) return false;
    mFront = static_cast<uint8_t>(mMiddle.exchange(mFront, std::memory_order_acq_rel) & kIndexMask);
    return true;
  }
  T& ReadBuffer() { return mBuffers[mFront]; }
  const T& ReadBuffer() const { return mBuffers[mFront]; }

private:
  static constexpr uint8_t kIndexMask = 3;
  static constexpr uint8_t kFresh = 4;

  T mBuffers[3] = {};
  uint8_t mBack = 0;                 // producer's
  uint8_t mFront = 1;                // consumer's
  std::atomic<uint8_t> mMiddle{2};   // in between, with the fresh bit
};

}  // namespace kit
