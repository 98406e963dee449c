#pragma once
// The pieces that carry a recording's pictures and sound to the encoder: frame pacing and
// stamping, row order, sample conversion, and the microphone's buffer circulation. None of them
// waits on the encoder from the capture thread or the audio library's thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace vantorel::native_recorder {

// 100-ns units per second.
inline constexpr std::int64_t kHnsPerSecond = 10'000'000;
// A frame may come this much early and still count for the requested rate.
inline constexpr std::int64_t kFrameToleranceHns = 20'000;

// Decides whether an arrived frame comes too soon for the frame rate.
class FrameGate {
 public:
  explicit FrameGate(std::uint32_t fps) : duration_hns_(kHnsPerSecond / (fps == 0 ? 1 : fps)) {}
  std::int64_t frame_duration_hns() const { return duration_hns_; }
  // `t` is the frame's arrival time in 100-ns units of any steady clock.
  bool accept(std::int64_t t);

 private:
  std::int64_t duration_hns_;
  bool accepted_any_ = false;
  std::int64_t last_ = 0;
};

// A frame's place in the recording: the time since the session began less the finished pauses,
// counted in whole milliseconds and given in 100-ns units; never negative.
std::int64_t recording_time_hns(std::int64_t ms_since_start, std::uint64_t paused_total_ms);

// Sample frames between the first picture (`zero_hns`) and a sound heard at `sound_hns`, both in
// recording time: positive when the sound came later (silence goes first), negative when it was
// heard before the first picture (that much of its head is cut).
std::int64_t sound_lead_frames(std::int64_t sound_hns, std::int64_t zero_hns, std::uint32_t sample_rate);

// Sample frames that last as long as `hns`, rounded to the nearest.
std::uint64_t frames_for(std::int64_t hns, std::uint32_t sample_rate);

// Float samples to signed 16-bit: clamped to [-1, 1], scaled by 32767, truncated; NaN gives 0.
std::int16_t to_s16(float sample);
void to_s16(std::span<const float> in, std::vector<std::int16_t>& out);

// The microphone's side of the recording. The audio library's thread hands blocks in without
// ever waiting; the pump takes them out in order. Buffers circulate through a fixed pool, and a
// block that finds the pool empty is dropped but remembered, so the pump can put silence of the
// same length in its place and the sound stays in step with the pictures.
class AudioFeed {
 public:
  // Two and a half seconds of the server's 40 ms blocks: an encoder busy with a large picture
  // holds the pump up that long without a sample being lost.
  static constexpr std::size_t kPoolSize = 64;
  static constexpr std::size_t kBufferSamples = 4096;

  AudioFeed();

  // Audio thread. `captured_at` is when the block's first sample was heard. Returns false when
  // the block was dropped for want of a free buffer.
  bool push(std::span<const float> samples, std::chrono::steady_clock::time_point captured_at = {});
  // No more blocks will come; the pump drains what is queued and then sees the end.
  void close();

  struct Block {
    std::vector<float> samples;
    std::size_t silence_before = 0;  // samples of dropped blocks to fill ahead of these
    std::chrono::steady_clock::time_point captured_at;
  };
  // Pump thread: waits for the next block; nothing once closed and drained.
  std::optional<Block> pop();
  // Gives a block's buffer back to the pool.
  void recycle(std::vector<float> buffer);
  // Samples dropped that no block has carried yet (silence owed at the end).
  std::size_t dropped_pending();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::vector<float>> pool_;
  std::deque<Block> queue_;
  std::size_t dropped_ = 0;
  bool closed_ = false;
};

}  // namespace vantorel::native_recorder
