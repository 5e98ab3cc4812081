#pragma once
// Ordered lists that own separately allocated items, and the curve node.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An ordered list of owned items. Items go in as raw pointers and the list
// deletes them; Remove hands an item back to the caller, who then owns it.
template <typename T>
class TOwningList {
public:
  TOwningList() = default;
  ~TOwningList() { Empty(); }
  TOwningList(const TOwningList&) = delete;
  TOwningList& operator=(const TOwningList&) = delete;

  int Count() const { return static_cast<int>(mItems.size()); }

  // The item at index, or nullptr when the index is out of range.
  T* Get(int index) const {
    return index >= 0 && index < Count() ? mItems[static_cast<size_t>(index)].get() : nullptr;
  }

  // Appends the item and takes ownership. Returns it.
  T* Add(T* item) {
    if (item) mItems.emplace_back(item);
    return item;
  }

  // Puts the item at index; later items move up one place. An index below 0
  // counts as 0, one beyond the end appends. Takes ownership; returns the item.
  T* Insert(int index, T* item) {
    if (!item) return nullptr;
    index = std::clamp(index, 0, Count());
    mItems.emplace(mItems.begin() + index, item);
    return item;
  }

  // Takes the item at index out of the list (later items move down one
  // place) and gives it to the caller. nullptr when the index is out of range.
  T* Remove(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    T* item = mItems[static_cast<size_t>(index)].release();
    mItems.erase(mItems.begin() + index);
    return item;
  }

  // Deletes every item, the last first.
  void Empty() {
    while (!mItems.empty()) mItems.pop_back();
  }

  // Makes this list a copy of other: a new item for each of other's items.
  void CopyFrom(const TOwningList& other) {
    if (&other == this) return;
    Empty();
    for (const auto& item : other.mItems) Add(new T(*item));
  }

  void Swap(TOwningList& other) noexcept { mItems.swap(other.mItems); }

private:
  std::vector<std::unique_ptr<T>> mItems;
};

// One curve node.
struct TEQNode {
  int32_t band;  // band-table row enclosing freq (FindBand), -1 when none does
  float freq;    // Hz
  float gain;    // dB
};

class TEQNodeList : public TOwningList<TEQNode> {};
