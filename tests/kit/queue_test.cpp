// The single-producer single-consumer ring.
#include <gtest/gtest.h>

#include <thread>

#include "kit/core/IPlugQueue.h"
#include "kit/core/IPlugStructs.h"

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
    ASSERT_NE(q.Peek(), nullptr);
    EXPECT_EQ(*q.Peek(), round);
    EXPECT_TRUE(q.Drop());
    ASSERT_TRUE(q.Pop(v));
    EXPECT_EQ(v, round + 100);
  }
  EXPECT_FALSE(q.Drop());
}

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
