// The queue between a page's pushes and an encoder thread, bounded by count and by weight.
#include "src/core/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vantorel {
namespace {

using Bytes = std::vector<char>;

BoundedQueue<Bytes> weighed(std::size_t count, std::size_t bytes) {
  return BoundedQueue<Bytes>(count, bytes, [](const Bytes& b) { return b.size(); });
}

TEST(BoundedQueue, WeightBoundsWhatWaitsAndAHeavyItemPassesAlone) {
  auto q = weighed(16, 100);
  Bytes a(60), b(40), c(1);
  EXPECT_TRUE(q.try_push(a));
  EXPECT_TRUE(q.try_push(b));
  EXPECT_FALSE(q.try_push(c));  // full by weight long before the count
  EXPECT_EQ(c.size(), 1u);      // a refused item is left to its caller
  ASSERT_TRUE(q.pop());         // 60 bytes leave, 40 stay
  EXPECT_TRUE(q.try_push(c));
  Bytes huge(1000);
  EXPECT_FALSE(q.try_push(huge));
  q.pop();
  q.pop();
  EXPECT_TRUE(q.try_push(huge));  // heavier than the budget, but alone
}

TEST(BoundedQueue, AWaitingPushGoesOnOnceTheConsumerMakesRoom) {
  auto q = weighed(16, 100);
  Bytes first(100);
  ASSERT_TRUE(q.try_push(first));
  std::atomic<bool> pushed{false};
  std::thread producer([&] { pushed = q.push(Bytes(50)); });
  const auto popped = q.pop();
  ASSERT_TRUE(popped);
  EXPECT_EQ(popped->size(), 100u);
  producer.join();
  EXPECT_TRUE(pushed);
  // Closing releases a producer that waits for room.
  std::thread late([&] { pushed = q.push(Bytes(100)); });
  q.close();
  late.join();
  EXPECT_FALSE(pushed);
}

}  // namespace
}  // namespace vantorel
