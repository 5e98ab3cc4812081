// The single-producer single-consumer ring.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kit/core/IPlugQueue.h"
#include "kit/core/IPlugStructs.h"

// The queue holds all 4 requested elements. A push to a full queue returns false and leaves the
// contents in place, and they pop in push order.
TEST(IPlugQueue, HoldsCapacityElementsInOrderAndDropsWhenFull) {
  kit::IPlugQueue<int> q(4);
  EXPECT_EQ(q.Capacity(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.Push(i));
  EXPECT_FALSE(q.Push(99));
  EXPECT_EQ(q.ElementsAvailable(), 4);
  int v = -1;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(q.Pop(v));
    EXPECT_EQ(v, i);
  }
  EXPECT_FALSE(q.Pop(v));
  // Wrap around several times.
  for (int round = 0; round < 10; ++round) {
    EXPECT_TRUE(q.Push(round));
    EXPECT_TRUE(q.Push(round + 100));
    // Peek shows the oldest element without removing it and Drop removes it without copying, so
    // the following Pop returns the second push. Each round also moves the ring's positions on, so
    // ten rounds wrap them.
    ASSERT_NE(q.Peek(), nullptr);
    EXPECT_EQ(*q.Peek(), round);
    EXPECT_TRUE(q.Drop());
    ASSERT_TRUE(q.Pop(v));
    EXPECT_EQ(v, round + 100);
  }
  // Drop on an empty queue returns false.
  EXPECT_FALSE(q.Drop());
}

// One thread pushes 200000 tuples, yielding while the queue is full, and this thread pops them.
// Each must arrive once and in order, with its value matching its index.
TEST(IPlugQueueThreads, OneProducerOneConsumerSeeEverySequenceInOrder) {
  kit::IPlugQueue<kit::ParamTuple> q(kit::kParamQueueSize);
  constexpr int kCount = 200000;
  std::thread producer([&] {
    for (int i = 0; i < kCount;) {
      if (q.Push({i, i * 0.5})) ++i;
      else std::this_thread::yield();
    }
  });
  int expected = 0;
  kit::ParamTuple t;
  while (expected < kCount) {
    if (q.Pop(t)) {
      ASSERT_EQ(t.idx, expected);
      ASSERT_EQ(t.value, expected * 0.5);
      ++expected;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
}

// Data longer than kMaxSysExBytes is cut to that size with the offset kept. A null pointer with a
// size of 5 gives an empty copy.
TEST(SysExData, CopiesAndCutsToTheFixedStorage) {
  uint8_t big[kit::kMaxSysExBytes + 10];
  for (size_t i = 0; i < sizeof big; ++i) big[i] = static_cast<uint8_t>(i);
  kit::SysExData data(kit::ISysEx(3, big, static_cast<int>(sizeof big)));
  EXPECT_EQ(data.mSize, kit::kMaxSysExBytes);
  EXPECT_EQ(data.mOffset, 3);
  EXPECT_EQ(data.View().mData[100], 100);
  kit::SysExData empty(kit::ISysEx(0, nullptr, 5));
  EXPECT_EQ(empty.mSize, 0);
}

#include "kit/core/ITripleBuffer.h"

namespace {
struct Table {
  int generation;
  int values[64];
};
}  // namespace

// Publishing again before an Update replaces the pending value, so only generation 3 is seen.
// Update returns true once per new publication, then false, and the read buffer keeps the last
// value.
TEST(ITripleBuffer, ConsumerSeesOnlyTheNewestCompleteValue) {
  kit::ITripleBuffer<Table> tb;
  EXPECT_FALSE(tb.Update());
  for (int g = 1; g <= 3; ++g) {
    tb.WriteBuffer().generation = g;
    tb.Publish();
  }
  EXPECT_TRUE(tb.Update());
  EXPECT_EQ(tb.ReadBuffer().generation, 3);
  EXPECT_FALSE(tb.Update());
  EXPECT_EQ(tb.ReadBuffer().generation, 3);
}

// Every value in a table equals its generation when it is written, so a reader seeing mixed values
// read a table while it was being written. Generations must also never go back.
TEST(ITripleBufferThreads, ReaderNeverSeesAHalfWrittenTable) {
  kit::ITripleBuffer<Table> tb;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int g = 1; g <= 20000; ++g) {
      Table& t = tb.WriteBuffer();
      t.generation = g;
      for (int& v : t.values) v = g;
      tb.Publish();
    }
    done = true;
  });
  int last = 0;
  bool torn = false, backwards = false;
  for (;;) {
    // done is read before Update, so once it shows true one more Update still collects the last
    // publication, which must be generation 20000.
    const bool finished = done.load();
    if (tb.Update()) {
      const Table& t = tb.ReadBuffer();
      for (int v : t.values) torn |= v != t.generation;
      backwards |= t.generation < last;
      last = t.generation;
    }
    if (finished) break;
  }
  EXPECT_EQ(last, 20000);
  producer.join();
  EXPECT_FALSE(torn);
  EXPECT_FALSE(backwards);
}
