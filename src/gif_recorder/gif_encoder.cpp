/*
 * Splits GIF making between worker threads and the calling thread, which is the sole writer.
 * Workers claim frame numbers in rising order, prepare the frames outside the pipeline's lock and
 * park the results by number; the caller takes them in sequence and appends them. A worker's
 * failure travels as text inside its result, so it surfaces when that frame's turn comes, after
 * the earlier frames were written.
 */
#include "src/gif_recorder/gif_encoder.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "src/gif_recorder/frame_files.h"
#include "src/gif_recorder/gif_timing.h"
#include "src/gif_recorder/gif_writer.h"
#include "src/gif_recorder/indexed_frame.h"
#include "src/gif_recorder/scale.h"

namespace vantorel::gif_recorder {

namespace {

// A null frame marks a failure, and error then holds the reason.
struct Prepared {
  std::shared_ptr<const IndexedFrame> frame;
  std::string error;
};

// Recordings of a still screen repeat frames; quantising is deterministic, so a frame equal to
// one seen a moment ago takes that one's result instead of learning its palette again.
class RecentFrames {
 public:
  // The sizes are compared as well as the bytes, since a 2x8 and a 4x4 picture have equally long
  // pixel data. The shared_ptr keeps a returned frame alive after it drops out of the list.
  std::shared_ptr<const IndexedFrame> find(const platform::RgbaImage& image) {
    std::lock_guard lock(mutex_);
    for (const auto& [pixels, frame] : recent_)
      if (frame->width == image.width && frame->height == image.height && pixels == image.pixels) return frame;
    return nullptr;
  }
  void add(platform::RgbaImage image, std::shared_ptr<const IndexedFrame> frame) {
    std::lock_guard lock(mutex_);
    recent_.emplace_back(std::move(image.pixels), std::move(frame));
    if (recent_.size() > kKept) recent_.pop_front();
  }

 private:
  static constexpr std::size_t kKept = 4;
  std::mutex mutex_;
  std::deque<std::pair<std::vector<std::uint8_t>, std::shared_ptr<const IndexedFrame>>> recent_;
};

Prepared prepare(const std::filesystem::path& path, RecentFrames& recent) {
  Prepared p;
  platform::RgbaImage image;
  try {
    image = read_frame_png(path);
  } catch (const std::exception& e) {
    p.error = "Failed to read frame " + path.string() + ": " + e.what();
    return p;
  }
  const FrameSize size = gif_frame_size(image.width, image.height);
  if (size.width != image.width || size.height != image.height) image = resize_triangle(image, size.width, size.height);
  // The lookup comes after scaling, so the stored pixels and the compared ones are both at output
  // size. Two workers may miss on the same picture at once and each quantise it; the results are
  // equal, so this costs time and a slot in the list.
  if ((p.frame = recent.find(image))) return p;
  p.frame = std::make_shared<const IndexedFrame>(index_frame(image));
  recent.add(std::move(image), p.frame);
  return p;
}

// Frames handed from the preparing threads to the writer, in any order, taken in order.
class Pipeline {
 public:
  Pipeline(const std::vector<std::filesystem::path>& frames, std::size_t window) : frames_(frames), window_(window) {}

  void work() {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex_);
        // The window bounds how far workers run ahead of the writer. With a window of 8 and
        // nothing taken, frames 0 to 7 can be claimed; taking frame 0 opens frame 8. The frame the
        // writer waits for lies inside the window, so the two sides cannot block each other.
        cv_.wait(lock, [&] { return aborted_ || next_ >= frames_.size() || next_ < taken_ + window_; });
        if (aborted_ || next_ >= frames_.size()) return;
        i = next_++;
      }
      Prepared p;
      try {
        p = prepare(frames_[i], recent_);
      } catch (const std::exception& e) {
        p.error = e.what();  // out of memory, most likely: the writer fails with it
      }
      std::lock_guard lock(mutex_);
      ready_.emplace(i, std::move(p));
      cv_.notify_all();
    }
  }

  // Must be called with 0, 1, 2 and so on, because taken_ moves the window to just after i. It
  // does not watch aborted_: encode_gif calls both take and abort from its own thread.
  Prepared take(std::size_t i) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return ready_.count(i) > 0; });
    Prepared p = std::move(ready_.at(i));
    ready_.erase(i);
    taken_ = i + 1;
    cv_.notify_all();
    return p;
  }

  void abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    cv_.notify_all();
  }

 private:
  const std::vector<std::filesystem::path>& frames_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::size_t, Prepared> ready_;
  RecentFrames recent_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  bool aborted_ = false;
};

}  // namespace

void encode_gif(const std::vector<std::filesystem::path>& frames, const std::filesystem::path& output,
                std::uint32_t fps, const EncodeProgress& progress, unsigned threads) {
  // Tested before the writer is made, so an empty list leaves the output path alone.
  if (frames.empty()) throw GifError("No frames to encode");
  GifWriter writer(output);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // More threads than frames would have nothing to do: 3 frames on 8 processors give 3 threads and
  // a window of 6.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(1, frames.size())));

  Pipeline pipeline(frames, std::size_t{threads} * 2);
  std::vector<std::jthread> workers;
  struct Stop {
    Pipeline& p;
    ~Stop() { p.abort(); }
  } stop_on_exit{pipeline};  // declared after the workers: they are told to stop, then joined
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back([&pipeline] { pipeline.work(); });

  const std::uint16_t delay = gif_delay_cs(fps);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Prepared p = pipeline.take(i);
    if (!p.frame) throw std::runtime_error(p.error);
    writer.add(*p.frame, delay);
    if (progress) progress(i + 1, frames.size());
  }
  writer.finish();
}

}  // namespace vantorel::gif_recorder
