/*
 * Exercises the steps that media passes through on its way to an encoder. Frames are admitted by
 * elapsed time in 100 ns units, clock milliseconds become recording time, and float samples become
 * 16-bit ones. The queue tests depend on call order: push fills the pool, pop hands blocks out,
 * and recycle gives a buffer back before the next push.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "src/native_recorder/encoder_feed.h"

namespace vantorel::native_recorder {
namespace {

TEST(FrameGate, AcceptsFramesAtTheRateWithTwoMillisecondsOfTolerance) {
  struct Case {
    std::int64_t gap;
    bool accepted;
  };
  // Two milliseconds are 20,000 units, so 333,333 - 20,000 = 313,333 is the smallest gap accepted
  // at 30 fps.
  for (const Case c : {Case{313'333, true}, Case{313'332, false}, Case{333'333, true}, Case{0, false}}) {
    FrameGate gate(30);
    EXPECT_EQ(gate.frame_duration_hns(), 333'333);
    ASSERT_TRUE(gate.accept(1'000'000));  // the first frame always counts
    EXPECT_EQ(gate.accept(1'000'000 + c.gap), c.accepted) << c.gap;
  }
  // A dropped frame does not move the reference: the next one is measured from the last accepted.
  FrameGate gate(30);
  gate.accept(0);
  EXPECT_FALSE(gate.accept(200'000));
  // Measured from 0 this gap passes; measured from the dropped frame it would be 120,000 and fail.
  EXPECT_TRUE(gate.accept(320'000));
  EXPECT_EQ(FrameGate(0).frame_duration_hns(), 10'000'000);  // a rate of 0 counts as 1
}

TEST(RecordingTime, LeavesPausesOutAndNeverGoesNegative) {
  EXPECT_EQ(recording_time_hns(5'000, 3'000), 20'000'000);  // 3 s pause: 30,000,000 below the clock
  EXPECT_EQ(recording_time_hns(40, 0), 400'000);
  EXPECT_EQ(recording_time_hns(100, 200), 0);
  // Scaling milliseconds by 10,000 would overflow here, so the result stays at the maximum.
  EXPECT_EQ(recording_time_hns(std::numeric_limits<std::int64_t>::max(), 0), std::numeric_limits<std::int64_t>::max());
}

TEST(SampleConversion, ClampsScalesAndTruncates) {
  std::vector<std::int16_t> out;
  // The scale is 32767: 0.5 gives 16383.5, cut to 16383, and -2.0 is clamped to -1.0 first. NaN
  // becomes silence.
  to_s16(std::vector<float>{1.5f, -2.0f, 0.5f, -0.5f, std::nanf(""), 0.0f, 1.0f}, out);
  EXPECT_EQ(out, (std::vector<std::int16_t>{32767, -32767, 16383, -16383, 0, 0, 32767}));
}

TEST(AudioFeed, ABlockBeyondThePoolWhilePumpIsBlockedBecomesSilenceAheadOfTheNext) {
  AudioFeed feed;
  const std::vector<float> block(480, 0.25f);
  for (std::size_t i = 0; i < AudioFeed::kPoolSize; ++i) EXPECT_TRUE(feed.push(block)) << i;
  EXPECT_FALSE(feed.push(block));  // every buffer is in flight
  EXPECT_FALSE(feed.push(std::vector<float>(100, 0.5f)));

  std::vector<std::vector<float>> taken;
  for (std::size_t i = 0; i < AudioFeed::kPoolSize; ++i) {
    auto b = feed.pop();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->silence_before, 0u);
    EXPECT_EQ(b->samples, block);
    taken.push_back(std::move(b->samples));
  }
  feed.recycle(std::move(taken.back()));
  ASSERT_TRUE(feed.push(block));
  auto next = feed.pop();
  ASSERT_TRUE(next);
  // 480 + 100 = 580.
  EXPECT_EQ(next->silence_before, 580u);  // both dropped blocks, in samples
  feed.close();
  EXPECT_FALSE(feed.pop());
}

TEST(AudioFeed, BlocksLongerThanABufferGrowIt) {
  AudioFeed feed;
  std::vector<float> big(AudioFeed::kBufferSamples * 2);
  std::iota(big.begin(), big.end(), 0.0f);
  ASSERT_TRUE(feed.push(big));
  auto b = feed.pop();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->samples, big);
}

}  // namespace
}  // namespace vantorel::native_recorder
