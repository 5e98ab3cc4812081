#pragma once
// A fixed-capacity single-producer single-consumer ring.
//
// Threading: exactly one thread pushes and exactly one (other) thread pops at
// any time. Push and Pop never allocate, never lock and never wait: Push
// returns false when the ring is full (the element is dropped), Pop returns
// false when it is empty. The storage is allocated once, in the constructor.

#include <atomic>
#include <cstddef>
#include <memory>

namespace kit {

template <typename T>
class IPlugQueue {
public:
  explicit IPlugQueue(int capacity)
      : mSize(static_cast<size_t>(capacity > 0 ? capacity : 1) + 1),
        mBuffer(std::make_unique<T[]>(mSize)) {}

  IPlugQueue(const IPlugQueue&) = delete;
  IPlugQueue& operator=(const IPlugQueue&) = delete;

  // Producer side.
  bool Push(const T& item) {
    const size_t w = mWrite.load(std::memory_order_relaxed);
    const size_t next = Increment(w);
    if (next == mRead.load(std::memory_order_acquire)) return false;  // full
    mBuffer[w] = item;
    mWrite.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side.
  bool Pop(T& item) {
    const size_t r = mRead.load(std::memory_order_relaxed);
    if (r == mWrite.load(std::memory_order_acquire)) return false;  // empty
    item = mBuffer[r];
    mRead.store(Increment(r), std::memory_order_release);
    return true;
  }

  // Consumer side: removes the next element without copying it.
  bool Drop() {
    const size_t r = mRead.load(std::memory_order_relaxed);
    if (r == mWrite.load(std::memory_order_acquire)) return false;
    mRead.store(Increment(r), std::memory_order_release);
    return true;
  }

  // Consumer side: looks at the next element without taking it.
  const T* Peek() const {
    const size_t r = mRead.load(std::memory_order_relaxed);
    if (r == mWrite.load(std::memory_order_acquire)) return nullptr;
    return &mBuffer[r];
  }

  // Either side; a snapshot that may be out of date by the time it is used.
  int ElementsAvailable() const {
    const size_t w = mWrite.load(std::memory_order_acquire);
    const size_t r = mRead.load(std::memory_order_acquire);
    return static_cast<int>((w + mSize - r) % mSize);
  }

  int Capacity() const { return static_cast<int>(mSize - 1); }

private:
  size_t Increment(size_t i) const { return (i + 1) % mSize; }

  const size_t mSize;  // one slot stays empty to tell full from empty
  std::unique_ptr<T[]> mBuffer;
  alignas(64) std::atomic<size_t> mWrite{0};
  alignas(64) std::atomic<size_t> mRead{0};
};

}  // namespace kit
