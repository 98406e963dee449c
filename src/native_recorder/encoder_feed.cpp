/*
 * Paces and stamps a recording's frames, turns its sound into 16-bit samples, and hands microphone
 * blocks from the audio thread to the pump. In AudioFeed a block moves through push, pop and
 * recycle, with one mutex over pool, queue and drop count. The sound that push had to drop travels
 * with the next queued block, or is collected through dropped_pending when none follows.
 */
#include "src/native_recorder/encoder_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantorel::native_recorder {

bool FrameGate::accept(std::int64_t t) {
  // The distance is measured from the last accepted frame, so refused ones do not shift it: at 30
  // fps a frame lasts 333,333 units and the next passes from 313,333 on.
  if (accepted_any_ && t - last_ < duration_hns_ - kFrameToleranceHns) return false;
  accepted_any_ = true;
  last_ = t;
  return true;
}

std::int64_t recording_time_hns(std::int64_t ms_since_start, std::uint64_t paused_total_ms) {
  const std::int64_t paused = paused_total_ms > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : static_cast<std::int64_t>(paused_total_ms);
  // With 5,000 ms since the start and 1,500 ms paused this gives 3,500 ms, or 35,000,000 units;
  // results too large for 64 bits saturate.
  const std::int64_t ms = ms_since_start > paused ? ms_since_start - paused : 0;
  constexpr std::int64_t kHnsPerMs = 10'000;
  if (ms > std::numeric_limits<std::int64_t>::max() / kHnsPerMs) return std::numeric_limits<std::int64_t>::max();
  return ms * kHnsPerMs;
}

std::int64_t sound_lead_frames(std::int64_t sound_hns, std::int64_t zero_hns, std::uint32_t sample_rate) {
  // At 48,000 Hz a sound 500,000 units (50 ms) after the first picture gives 2,400 frames, one as
  // much before it -2,400.
  const double frames = static_cast<double>(sound_hns - zero_hns) * sample_rate / static_cast<double>(kHnsPerSecond);
  return static_cast<std::int64_t>(std::llround(frames));
}

std::uint64_t frames_for(std::int64_t hns, std::uint32_t sample_rate) {
  if (hns <= 0) return 0;
  return static_cast<std::uint64_t>(
      std::llround(static_cast<double>(hns) * sample_rate / static_cast<double>(kHnsPerSecond)));
}

std::int16_t to_s16(float s) {
  // NaN passes through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(s)) return 0;
  const float v = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
  return static_cast<std::int16_t>(std::trunc(v));
}

void to_s16(std::span<const float> in, std::vector<std::int16_t>& out) {
  out.resize(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = to_s16(in[i]);
}

AudioFeed::AudioFeed() {
  pool_.reserve(kPoolSize);
  for (std::size_t i = 0; i < kPoolSize; ++i) pool_.emplace_back(kBufferSamples, 0.0f);
}

bool AudioFeed::push(std::span<const float> samples, std::chrono::steady_clock::time_point captured_at) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  if (pool_.empty()) {
    // Counts samples, not blocks: two lost blocks of 1,920 give the next queued one a
    // silence_before of 3,840.
    dropped_ += samples.size();
    return false;
  }
  Block block{std::move(pool_.back()), dropped_, captured_at};
  pool_.pop_back();
  dropped_ = 0;
  block.samples.assign(samples.begin(), samples.end());
  queue_.push_back(std::move(block));
  cv_.notify_one();
  return true;
}

void AudioFeed::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  cv_.notify_all();
}

std::optional<AudioFeed::Block> AudioFeed::pop() {
  std::unique_lock lock(mutex_);
  // The queue is tested before the end is reported, so blocks queued before close still come out.
  cv_.wait(lock, [&] { return !queue_.empty() || closed_; });
  if (queue_.empty()) return std::nullopt;
  Block b = std::move(queue_.front());
  queue_.pop_front();
  return b;
}

void AudioFeed::recycle(std::vector<float> buffer) {
  std::lock_guard lock(mutex_);
  if (pool_.size() < kPoolSize) pool_.push_back(std::move(buffer));
}

std::size_t AudioFeed::dropped_pending() {
  std::lock_guard lock(mutex_);
  const std::size_t n = dropped_;
  // Reading clears the count, so the same gap is not filled twice.
  dropped_ = 0;
  return n;
}

}  // namespace vantorel::native_recorder
