#pragma once
// Buffers of doubles that start on a cache line, so that the transforms'
// full-width loads and stores never straddle two lines.

#include <cstddef>
#include <new>
#include <vector>

template <typename T>
struct TCacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};

  TCacheLineAllocator() = default;
  template <typename U>
  TCacheLineAllocator(const TCacheLineAllocator<U>&) {}

  T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }

  template <typename U>
  bool operator==(const TCacheLineAllocator<U>&) const {
    return true;
  }
};

using TAlignedBuffer = std::vector<double, TCacheLineAllocator<double>>;
