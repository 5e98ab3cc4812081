#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/EQCurve.h"
#include "tests/engine/NodeLists.h"

// Allocation accounting for the reader's worst case: under a sanitizer through
// its allocation hooks, otherwise through a replacement operator new.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<size_t> gAllocated{0};
void Count(size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocated.fetch_add(size, std::memory_order_relaxed);
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t size) { Count(size); }
void OnFree(const volatile void*) {}
[[maybe_unused]] const bool gHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
}  // namespace
#else
// The replacement pair below is malloc/free underneath; GCC's check cannot
// see that once they are inlined into this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  Count(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

namespace {

// Bytes allocated while fn runs.
template <typename Fn>
size_t AllocatedBy(Fn&& fn) {
  gAllocated = 0;
  gCounting = true;
  fn();
  gCounting = false;
  return gAllocated;
}

using namespace nodelists;

std::vector<uint8_t> Bytes(const kit::IByteChunk& chunk) {
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

// Builds a chunk from int32 and float32 values.
struct ChunkBuilder {
  kit::IByteChunk chunk;
  ChunkBuilder& I(int32_t v) {
    chunk.Put(v);
    return *this;
  }
  ChunkBuilder& F(float freq, float gain) {
    chunk.Put(freq);
    chunk.Put(gain);
    return *this;
  }
};

// Every node list of the curve has at least two nodes, from 10 Hz to 20 kHz.
void ExpectUsableLists(const TEQCurve& curve) {
  auto usable = [](const TEQNodeList& list) {
    return list.Count() >= 2 && list.Get(0)->freq == 10.0f && list.Get(list.Count() - 1)->freq == 20000.0f;
  };
  EXPECT_TRUE(usable(curve.nodes));
  for (int s = 0; s < TEQCurve::kSlotCount; ++s) EXPECT_TRUE(usable(curve.slots[s])) << "slot " << s;
}

// The section of a default curve: 2 nodes, 10 Hz and 20 kHz at 0 dB.
const std::vector<uint8_t> kDefaultNodes{
    0x02, 0x00, 0x00, 0x00,                          // n = 2
    0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00,  // 10.0, 0.0
    0x00, 0x40, 0x9C, 0x46, 0x00, 0x00, 0x00, 0x00,  // 20000.0, 0.0
};

}  // namespace

TEST(CurveSection, DefaultCurveWithoutSlotIs24Bytes) {
  TEQCurve curve(44100.0, 8192);
  kit::IByteChunk chunk;
  curve.Serialize(chunk);
  std::vector<uint8_t> expected = kDefaultNodes;
  expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF});  // no slot
  EXPECT_EQ(Bytes(chunk), expected);

  TEQCurve back(44100.0, 8192);
  back.currentSlot = 5;
  EXPECT_EQ(back.Unserialize(chunk, 0), 24);
  EXPECT_EQ(Nodes(back.nodes), kDefault);
  EXPECT_EQ(back.currentSlot, -1);
}

TEST(CurveSection, DefaultCurveWithSlotAIs184Bytes) {
  TEQCurve curve(44100.0, 8192);
  curve.currentSlot = 0;
  kit::IByteChunk chunk;
  curve.Serialize(chunk);
  std::vector<uint8_t> expected = kDefaultNodes;
  expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x00});  // slot A
  for (int s = 0; s < 8; ++s) expected.insert(expected.end(), kDefaultNodes.begin(), kDefaultNodes.end());
  ASSERT_EQ(expected.size(), 184u);
  EXPECT_EQ(Bytes(chunk), expected);

  TEQCurve back(44100.0, 8192);
  EXPECT_EQ(back.Unserialize(chunk, 0), 184);
  EXPECT_EQ(back.currentSlot, 0);
  kit::IByteChunk again;
  back.Serialize(again);
  EXPECT_EQ(Bytes(again), expected);
}

TEST(CurveSection, SlotIndexOutsideTheSlotsWritesNoLists) {
  for (int32_t slot : {8, 100, -7}) {
    SCOPED_TRACE(slot);
    TEQCurve curve(44100.0, 8192);
    curve.currentSlot = slot;
    kit::IByteChunk chunk;
    curve.Serialize(chunk);
    chunk.Put(2.5);  // the parameter block follows
    ASSERT_EQ(chunk.Size(), 24 + 8);
    TEQCurve back(44100.0, 8192);
    EXPECT_EQ(back.Unserialize(chunk, 0), 24);
    EXPECT_EQ(back.currentSlot, -1);
  }
}

TEST(CurveSection, CustomCurveAndSlotsRoundTripInsideALargerChunk) {
  TEQCurve curve(44100.0, 8192);
  SetNodes(curve.nodes, {{10, -3}, {125.5f, 7.25f}, {4000, -60}, {20000, 2}});
  SetNodes(curve.slots[2], {{10, 1}, {99, -150}, {20000, 60}});
  SetNodes(curve.slots[7], {{10, 0}, {1000, 0}, {1000, 3}, {20000, 0}});
  curve.currentSlot = 2;

  kit::IByteChunk chunk;
  chunk.Put(int32_t{12345});  // something before the section
  curve.Serialize(chunk);
  const int end = chunk.Size();
  chunk.Put(1.5);  // the parameter block would follow

  TEQCurve back(44100.0, 8192);
  EXPECT_EQ(back.Unserialize(chunk, 4), end);
  EXPECT_EQ(Nodes(back.nodes), Nodes(curve.nodes));
  EXPECT_EQ(back.nodes.Get(1)->band, FindBand(125.5f));
  for (int s = 0; s < TEQCurve::kSlotCount; ++s) EXPECT_EQ(Nodes(back.slots[s]), Nodes(curve.slots[s])) << s;
  EXPECT_EQ(back.currentSlot, 2);
}

TEST(CurveSection, ZeroOrNegativeCountResetsEverythingButTheSlotIndex) {
  for (int32_t n : {0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(n);
    ChunkBuilder b;
    b.I(n).F(1000, 5).I(3);  // what follows the count belongs to the parameter block
    TEQCurve curve(44100.0, 8192);
    SetNodes(curve.nodes, {{10, 4}, {20000, 4}});
    for (TEQNodeList& slot : curve.slots) SetNodes(slot, {{10, 4}, {20000, 4}});
    curve.currentSlot = 6;
    curve.Compute();
    EXPECT_EQ(curve.Unserialize(b.chunk, 0), 4);
    EXPECT_EQ(Nodes(curve.nodes), kDefault);
    for (const TEQNodeList& slot : curve.slots) EXPECT_EQ(Nodes(slot), kDefault);
    EXPECT_EQ(curve.currentSlot, 6);
    for (double g : curve.bandGains) ASSERT_EQ(g, 1.0);
  }
}

TEST(CurveSection, SlotFieldOutsideTheSlotsReadsNoLists) {
  for (int32_t s : {9, 8, -2, 1000}) {
    SCOPED_TRACE(s);
    ChunkBuilder b;
    b.I(2).F(10, 1).F(20000, 2).I(s).I(2).F(10, 7).F(20000, 7);
    TEQCurve curve(44100.0, 8192);
    curve.currentSlot = 4;
    EXPECT_EQ(curve.Unserialize(b.chunk, 0), 24);
    EXPECT_EQ(curve.currentSlot, -1);
    EXPECT_EQ(Nodes(curve.nodes), (std::vector<Node>{{10, 1}, {20000, 2}}));
    for (const TEQNodeList& slot : curve.slots) EXPECT_EQ(Nodes(slot), kDefault);
  }
}

TEST(CurveSection, HugeCountOverFewRecordsReadsWhatIsThere) {
  ChunkBuilder b;
  b.I(TEQCurve::kMaxNodeCount).F(10, 1).F(100, 2).F(1000, 3).F(10000, 4).F(20000, 5);
  ASSERT_EQ(b.chunk.Size(), 44);

  TEQCurve curve(44100.0, 8192);
  int pos = 0;
  const size_t bytes = AllocatedBy([&] { pos = curve.Unserialize(b.chunk, 0); });
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(Nodes(curve.nodes), (std::vector<Node>{{10, 1}, {100, 2}, {1000, 3}, {10000, 4}, {20000, 5}}));
  // The reset and the five nodes take a few hundred bytes; the count must
  // not be turned into storage.
  EXPECT_LT(bytes, 16384u);
}

TEST(CurveSection, CountsAboveTheCapAreRefused) {
  for (int32_t count : {TEQCurve::kMaxNodeCount + 1, 1000000, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(count);
    // As the current list, and as a slot list; one above the cap with all
    // its records there.
    const int records = count == TEQCurve::kMaxNodeCount + 1 ? count : 2;
    ChunkBuilder current;
    current.I(count);
    for (int i = 0; i < records; ++i) current.F(10.f + static_cast<float>(i), 1);
    current.I(-1);
    ChunkBuilder slot;
    slot.I(2).F(10, 1).F(20000, 5).I(0).I(count);
    for (int i = 0; i < records; ++i) slot.F(10.f + static_cast<float>(i), 1);
    for (int s = 1; s < 8; ++s) slot.I(2).F(10, 0).F(20000, 0);
    for (const ChunkBuilder* b : {&current, &slot}) {
      TEQCurve curve(44100.0, 8192);
      EXPECT_EQ(curve.Unserialize(b->chunk, 0), -1);
      ExpectUsableLists(curve);
    }
  }
}

namespace {

// count nodes from 10 Hz to 20 kHz, ascending, with gains that differ.
void FillAscending(TEQNodeList& list, int count, float gainOffset) {
  list.Empty();
  for (int i = 0; i < count; ++i) {
    const float f = i == count - 1 ? 20000.0f
                                   : static_cast<float>(10.0 * std::pow(2000.0, i / static_cast<double>(count - 1)));
    list.Add(new TEQNode{FindBand(f), f, gainOffset + static_cast<float>(i % 97) * 0.5f - 24.0f});
  }
}

}  // namespace

// Every list the curve can hold (up to the node limit, in the current list
// and in every slot) is read back as it was written.
TEST(CurveSection, EverySizeThatCanBeHeldLoadsBack) {
  for (int count : {2, 3, 1024, 1025, 1232, 100000, TEQCurve::kMaxNodeCount}) {
    SCOPED_TRACE(count);
    TEQCurve curve(44100.0, 8192);
    FillAscending(curve.nodes, count, 0.0f);
    for (int s = 0; s < TEQCurve::kSlotCount; ++s) FillAscending(curve.slots[s], count, static_cast<float>(s));
    curve.currentSlot = 3;
    kit::IByteChunk chunk;
    curve.Serialize(chunk);

    TEQCurve back(44100.0, 8192);
    ASSERT_EQ(back.Unserialize(chunk, 0), chunk.Size());
    EXPECT_EQ(back.currentSlot, 3);
    EXPECT_TRUE(Nodes(back.nodes) == Nodes(curve.nodes));
    for (int s = 0; s < TEQCurve::kSlotCount; ++s) EXPECT_TRUE(Nodes(back.slots[s]) == Nodes(curve.slots[s])) << s;
  }
}

// A list that validation would take beyond the node limit (its end nodes
// missing) is refused like one that claims too many nodes, and leaves no
// list longer than the limit.
TEST(CurveSection, ListsBeyondTheLimitOnceValidatedAreRefused) {
  const int n = TEQCurve::kMaxNodeCount;
  ChunkBuilder current;
  current.I(n);
  for (int i = 0; i < n; ++i) current.F(1000.0f, 1.0f);
  current.I(-1);
  ChunkBuilder slot;
  slot.I(2).F(10, 1).F(20000, 5).I(0).I(n);
  for (int i = 0; i < n; ++i) slot.F(1000.0f, 1.0f);
  for (int s = 1; s < 8; ++s) slot.I(2).F(10, 0).F(20000, 0);
  for (const ChunkBuilder* b : {&current, &slot}) {
    TEQCurve curve(44100.0, 8192);
    EXPECT_EQ(curve.Unserialize(b->chunk, 0), -1);
    ExpectUsableLists(curve);
    EXPECT_LE(curve.nodes.Count(), TEQCurve::kMaxNodeCount);
    for (const TEQNodeList& list : curve.slots) EXPECT_LE(list.Count(), TEQCurve::kMaxNodeCount);
  }
}

TEST(CurveSection, AllocationCountingWorks) {
  const size_t bytes = AllocatedBy([] {
    auto* v = new std::vector<char>(100000);
    delete v;
  });
  EXPECT_GE(bytes, 100000u);
}

TEST(CurveSection, EveryTruncationLeavesUsableLists) {
  TEQCurve curve(44100.0, 8192);
  SetNodes(curve.nodes, {{10, -3}, {125, 7}, {4000, -6}, {20000, 2}});
  SetNodes(curve.slots[0], {{10, 1}, {99, -15}, {20000, 6}});
  SetNodes(curve.slots[1], {{500, 1}});
  curve.currentSlot = 1;
  kit::IByteChunk full;
  curve.Serialize(full);

  for (int size = 0; size < full.Size(); ++size) {
    SCOPED_TRACE(size);
    kit::IByteChunk cut;
    cut.PutBytes(full.GetData(), size);
    TEQCurve back(44100.0, 8192);
    EXPECT_EQ(back.Unserialize(cut, 0), -1);
    ExpectUsableLists(back);
  }
  // A section cut inside a record keeps the complete records before it.
  kit::IByteChunk cut;
  cut.PutBytes(full.GetData(), 4 + 8 + 8 + 4);
  TEQCurve back(44100.0, 8192);
  EXPECT_EQ(back.Unserialize(cut, 0), -1);
  EXPECT_EQ(Nodes(back.nodes), (std::vector<Node>{{10, -3}, {125, 7}, {20000, 0}}));
}

TEST(CurveSection, StartBeyondTheChunkGivesTheDefaultCurve) {
  ChunkBuilder b;
  b.I(2).F(10, 1).F(20000, 2).I(-1);
  for (int start : {-1, 24, 1000}) {
    TEQCurve curve(44100.0, 8192);
    SetNodes(curve.nodes, {{10, 4}, {20000, 4}});
    EXPECT_EQ(curve.Unserialize(b.chunk, start), -1);
    EXPECT_EQ(Nodes(curve.nodes), kDefault);
  }
}

TEST(CurveSection, ListsAreNormalisedAfterReading) {
  ChunkBuilder b;
  b.I(2).F(5, 70).F(100, -200);  // current: below 10 Hz, no 20 kHz node
  b.I(3);                         // slot D
  b.I(2).F(20, 1).F(30, 2);       // A: no end nodes
  b.I(0);                         // B: empty
  b.I(-4);                        // C: negative count
  b.I(2).F(1000, 0).F(500, 0);    // D: out of order, taken as it is
  for (int s = 4; s < 8; ++s) b.I(2).F(10, 0).F(20000, 0);
  TEQCurve curve(44100.0, 8192);
  EXPECT_EQ(curve.Unserialize(b.chunk, 0), b.chunk.Size());
  EXPECT_EQ(curve.currentSlot, 3);
  EXPECT_EQ(Nodes(curve.nodes), (std::vector<Node>{{10, 60}, {100, -150}, {20000, 0}}));
  EXPECT_EQ(curve.nodes.Get(0)->band, 0);
  EXPECT_EQ(Nodes(curve.slots[0]), (std::vector<Node>{{10, 0}, {20, 1}, {30, 2}, {20000, 0}}));
  EXPECT_EQ(Nodes(curve.slots[1]), kDefault);
  EXPECT_EQ(Nodes(curve.slots[2]), kDefault);
  EXPECT_EQ(Nodes(curve.slots[3]), (std::vector<Node>{{10, 0}, {1000, 0}, {500, 0}, {20000, 0}}));
}

TEST(CurveSection, ValuesThatAreNotFiniteAreRefused) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float freq, gain;
    bool inSlot;  // in slot C's list instead of the current one
  } cases[] = {
      {"NaN frequency", kNaN, 3, false},  {"NaN gain", 1000, kNaN, false},
      {"infinite gain", 1000, kInf, false}, {"minus infinite frequency", -kInf, 0, false},
      {"NaN gain in a slot", 1000, kNaN, true}, {"infinite frequency in a slot", kInf, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkBuilder b;
    if (c.inSlot) {
      b.I(2).F(10, 0).F(20000, 0).I(2);
      for (int s = 0; s < 8; ++s) {
        if (s == 2)
          b.I(3).F(10, 0).F(c.freq, c.gain).F(20000, 0);
        else
          b.I(2).F(10, 0).F(20000, 0);
      }
    } else {
      b.I(3).F(10, 0).F(c.freq, c.gain).F(20000, 0).I(-1);
    }
    TEQCurve curve(44100.0, 8192);
    EXPECT_EQ(curve.Unserialize(b.chunk, 0), -1);
    ExpectUsableLists(curve);
    auto finite = [](const TEQNodeList& list) {
      for (int i = 0; i < list.Count(); ++i)
        if (!std::isfinite(list.Get(i)->freq) || !std::isfinite(list.Get(i)->gain)) return false;
      return true;
    };
    EXPECT_TRUE(finite(curve.nodes));
    for (const TEQNodeList& slot : curve.slots) EXPECT_TRUE(finite(slot));
    curve.Compute();
    for (double g : curve.bandGains) ASSERT_TRUE(std::isfinite(g));
  }
}

TEST(CurveSection, LiveFormPutsEverythingBackExactly) {
  TEQCurve curve(44100.0, 8192);
  SetNodes(curve.nodes, {{10, -3}, {125, 7}, {4000, -6}, {20000, 2}});
  SetNodes(curve.slots[1], {{10, 1}, {99, -15}, {20000, 6}});
  curve.nodes.Get(1)->band = 17;  // held as it is, not found again
  curve.currentSlot = -1;         // the state chunk would carry no slot lists
  kit::IByteChunk live;
  curve.SerializeLive(live);

  TEQCurve back(44100.0, 8192);
  EXPECT_EQ(back.UnserializeLive(live, 0), live.Size());
  EXPECT_EQ(back.currentSlot, -1);
  EXPECT_EQ(Nodes(back.nodes), Nodes(curve.nodes));
  EXPECT_EQ(back.nodes.Get(1)->band, 17);
  for (int s = 0; s < TEQCurve::kSlotCount; ++s) EXPECT_EQ(Nodes(back.slots[s]), Nodes(curve.slots[s])) << s;

  // Cut short, it changes nothing.
  kit::IByteChunk cut;
  cut.PutBytes(live.GetData(), live.Size() - 1);
  TEQCurve untouched(44100.0, 8192);
  EXPECT_EQ(untouched.UnserializeLive(cut, 0), -1);
  EXPECT_EQ(Nodes(untouched.nodes), kDefault);
}
