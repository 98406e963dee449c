/*
 * Controls the life of a screen recording: start checks the request and launches a thread for a
 * new Run, stop waits for that thread and judges its outcome, and cancel discards the file. The
 * state goes from Idle through Starting and Running to Stopping and back, guarded by mutex_, while
 * each Run guards its own outcome with its own mutex. Where both locks are held, mutex_ is taken
 * first; keep that order to avoid a deadlock. The recording thread reports back through
 * release_flag and finish_run, and progress_loop publishes the elapsed time meanwhile.
 */
#include "src/native_recorder/video_recorder.h"

#include <cstdio>
#include <system_error>

#include "src/core/log.h"
#include "src/core/vocabulary.h"
#include "src/native_recorder/run.h"

namespace vantorel::native_recorder {

void run_recording(VideoRecorder& recorder, std::shared_ptr<Run> run);

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t whole_ms(Clock::time_point from, Clock::time_point to) {
  // Without this check a negative difference would wrap to a huge unsigned number.
  if (to <= from) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

std::string output_path_in(const std::filesystem::path& folder) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // Wall-clock milliseconds go into the file name; a clock set before 1970 counts as 0.
  const auto ms = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
  return (folder / ("recording_" + std::to_string(ms) + ".mp4")).string();
}

}  // namespace

nlohmann::ordered_json to_json(const RecordingResult& r) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["file_path"] = r.file_path;
  j["file_size"] = r.file_size;
  j["duration_ms"] = r.duration_ms;
  j["audio_error"] = r.audio_error ? nlohmann::ordered_json(*r.audio_error) : nlohmann::ordered_json(nullptr);
  return j;
}

std::uint32_t bit_rate_for_quality(std::uint32_t quality) {
  // A lower number means better quality: 18 gives 20 Mbit/s, 19 to 23 give 12, and 24 upwards
  // gives 6.
  if (quality <= 18) return 20'000'000;
  if (quality <= 23) return 12'000'000;
  return 6'000'000;
}

VideoRecorder::VideoRecorder(RecorderPlatform platform) : platform_(std::move(platform)) {}

VideoRecorder::~VideoRecorder() {
  std::vector<std::shared_ptr<Run>> runs;
  {
    std::lock_guard lock(mutex_);
    if (run_) run_->request_stop(false);
    // The threads are joined after mutex_ is released, because release_flag and progress_loop take
    // that lock and a join under it could wait forever. They use this recorder by plain pointer,
    // so none may outlive it.
    runs = std::move(runs_);
  }
  for (auto& r : runs)
    if (r->thread.joinable()) r->thread.join();
}

bool VideoRecorder::is_recording() const {
  std::lock_guard lock(mutex_);
  return state_ != State::Idle;
}

void VideoRecorder::start(const VideoRegion& region, std::uint32_t fps, std::uint32_t quality,
                          std::optional<std::string> audio_device) {
  write_log("INFO", "[VIDEO DEBUG] start_video_recording received: x=" + std::to_string(region.x) +
                        ", y=" + std::to_string(region.y) + ", width=" + std::to_string(region.width) +
                        ", height=" + std::to_string(region.height) + ", fps=" + std::to_string(fps) +
                        ", quality=" + std::to_string(quality));
  std::vector<std::shared_ptr<Run>> ended;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Idle) throw RecorderError("Already recording");
    // Claims the recorder while the checks below run unlocked: another start is refused, stop
    // answers "Not recording" and cancel does nothing.
    state_ = State::Starting;
    // Recordings that ended since the last start have left their threads to be collected.
    std::erase_if(runs_, [&](const std::shared_ptr<Run>& r) {
      // A wait of zero only asks whether the run is done, so a recording still finishing stays in
      // the list and does not hold up this start.
      if (!r->wait_done(std::chrono::seconds(0))) return false;
      ended.push_back(r);
      return true;
    });
  }
  for (auto& r : ended)
    if (r->thread.joinable()) r->thread.join();
  // Gives the claim back before throwing; a check that threw directly would leave the recorder in
  // Starting and refuse every later start. It never returns, and the code after each check relies
  // on that.
  const auto refuse = [this](const std::string& why) {
    {
      std::lock_guard lock(mutex_);
      state_ = State::Idle;
    }
    throw RecorderError(why);
  };
  if (region.width < kMinRegion || region.height < kMinRegion)
    refuse("Region too small for video recording (minimum 64×64 pixels).");
  // Left of or above the primary monitor nothing can be cropped; refusing now beats a recording
  // that turns out empty at stop.
  if (region.x < 0 || region.y < 0)
    refuse("The recording region must start inside the primary monitor (x and y from 0).");
  if (fps > kMaxFps) refuse("The frame rate may be at most 60 FPS");
  // Every frame is allocated at the region's size: a region the screen cannot show is refused
  // before anything is allocated for it.
  std::unique_ptr<platform::FrameGrabber> grabber;
  // Without a grabber factory the screen checks are skipped and the run gets no grabber.
  if (platform_.grabber) {
    platform::ScreenRect primary, bounds;
    try {
      grabber = platform_.grabber();
      primary = grabber->primary_monitor();
      bounds = grabber->bounds();
    } catch (const std::exception& e) {
      refuse(e.what());
    }
    if (region.width > bounds.width || region.height > bounds.height)
      refuse("Region " + std::to_string(region.width) + "x" + std::to_string(region.height) +
             " is larger than the screen (" + std::to_string(bounds.width) + "x" + std::to_string(bounds.height) + ")");
    // The region counts from the primary monitor's corner, the bounds from the virtual screen's.
    // With the primary at x 1920, a region at 100 starts at 2020, inside a screen that spans 0 to
    // 3840. The sums are 64-bit so that large coordinates cannot overflow.
    const std::int64_t left = std::int64_t{primary.x} + region.x, top = std::int64_t{primary.y} + region.y;
    if (left >= std::int64_t{bounds.x} + bounds.width || top >= std::int64_t{bounds.y} + bounds.height)
      refuse("The recording region lies outside the screen");
  }

  auto run = std::make_shared<Run>();
  run->region = {region.x, region.y, align16(region.width), align16(region.height)};
  // Zero is raised to one frame per second, as in FrameGate.
  run->fps = fps == 0 ? 1 : fps;
  run->bit_rate = bit_rate_for_quality(quality);
  run->audio_device = std::move(audio_device);
  run->output_path = output_path_in(platform_.temp_folder);
  run->grabber = std::move(grabber);
  write_log("INFO", "Starting video recording: " + std::to_string(run->fps) + " fps, " +
                        std::to_string(run->region.width) + "x" + std::to_string(run->region.height) + " at " +
                        std::to_string(region.x) + "," + std::to_string(region.y) + " (bitrate " +
                        std::to_string(run->bit_rate) + " bps, H.264)");

  std::lock_guard lock(mutex_);
  // The counters and the pause state are reset before the thread exists, so it never sees those of
  // the previous recording.
  frame_count_ = 0;
  paused_total_ms_ = 0;
  is_paused_ = false;
  pause_started_at_.reset();
  if (run_) run_->request_stop(false);  // an older recording that outlived its stop must not linger on
  run_ = run;
  segment_start_ = Clock::now();
  accumulated_ms_ = 0;
  // The thread starts while mutex_ is held, so a recording that fails at once blocks in
  // release_flag until the state is Running. Otherwise its release would find Starting, do
  // nothing, and the state would then stay Running with no recording behind it.
  run->thread = std::thread([this, run] { run_recording(*this, run); });
  runs_.push_back(run);
  state_ = State::Running;
}

// The caller must hold mutex_. Finished segments are already summed and only the open one is
// measured: 3,000 ms, a pause, then 2,000 ms give 5,000.
std::uint64_t VideoRecorder::elapsed_ms_locked(Clock::time_point now) const {
  return accumulated_ms_ + (is_paused_ ? 0 : whole_ms(segment_start_, now));
}

void VideoRecorder::pause() {
  // The exchange lets just the first of several pauses through, so the start of the pause is not
  // moved forward by a repeat.
  if (is_paused_.exchange(true)) return;
  const auto now = Clock::now();
  std::lock_guard lock(mutex_);
  pause_started_at_ = now;
  if (run_) {
    // The open segment is added to the sum now, since elapsed_ms_locked leaves it out while
    // paused.
    accumulated_ms_ += whole_ms(segment_start_, now);
    segment_start_ = now;
  }
}

void VideoRecorder::resume() {
  if (!is_paused_.load()) return;
  const auto now = Clock::now();
  std::lock_guard lock(mutex_);
  is_paused_ = false;
  // A pause from 3,000 to 4,500 ms adds 1,500 here. Only finished pauses enter this total.
  if (pause_started_at_) paused_total_ms_ += whole_ms(*pause_started_at_, now);
  pause_started_at_.reset();
  // The new segment begins now, which keeps the pause out of the elapsed time.
  if (run_) segment_start_ = now;
}

RecordingResult VideoRecorder::stop() {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running || !run_) throw RecorderError("Not recording");
    // A second stop now fails and a start is refused until this one has finished waiting.
    state_ = State::Stopping;
    run = run_;
  }
  write_log("INFO", "Stopping video recording...");
  run->request_stop(false);
  // Completing the file rewrites it once (about 0.3 s per 100 MB here), so long recordings get
  // a longer wait.
  std::error_code size_ec;
  const auto written = std::filesystem::file_size(run->output_path, size_ec);
  // One second is added per full 50,000,000 bytes written, so a file of 400,000,000 bytes gets 8
  // more; an unreadable size adds none.
  const auto budget = stop_timeout + std::chrono::seconds(size_ec ? 0 : written / 50'000'000);
  const bool finished = run->wait_done(budget);

  RecordingResult result;
  {
    std::lock_guard lock(mutex_);
    // A cancel may have released this run during the wait and a new start may have taken its
    // place, which must not be reset.
    if (run_ == run) {
      run_.reset();
      state_ = State::Idle;
    }
  }
  result.file_path = run->output_path;
  if (finished) {
    // What the file holds: the wait for the encoder to drain and the file to be rewritten is no
    // part of the recording.
    std::lock_guard lock(run->mutex);
    result.duration_ms = run->recorded_ms;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(result.file_path, ec);
  // A failed size query counts as an empty file, which is rejected below.
  result.file_size = ec ? 0 : size;
  write_log("INFO", "Video recording stopped. Path: " + result.file_path +
                        ", Size: " + std::to_string(result.file_size) +
                        " bytes, Duration: " + std::to_string(result.duration_ms) + "ms");
  // Only a completed file is a recording: a file still being written is not playable yet.
  if (!finished) {
    write_log("ERROR", "Video recording did not finish within " +
                           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(budget).count()) +
                           " ms: " + result.file_path);
    throw RecorderError("Video recording failed: the recording did not finish in time");
  }
  std::lock_guard lock(run->mutex);
  // Checked before the empty-file test, so the caller learns the cause and not just that no data
  // came.
  if (run->error) throw RecorderError("Video recording failed: " + *run->error);
  if (run->frames_written == 0 || result.file_size == 0) {
    write_log("ERROR", "Video file empty or not found after stopping: " + result.file_path);
    throw RecorderError("Video recording failed: no data captured");
  }
  // A sound failure travels with the result and does not fail the recording.
  result.audio_error = run->audio_error;
  return result;
}

void VideoRecorder::cancel() {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    // Cleared even when there is nothing to cancel, so no pause is left over.
    is_paused_ = false;
    if (state_ == State::Idle || state_ == State::Starting || !run_) return;
    // A stop in progress keeps its state; the cancel only makes its file go.
    if (state_ == State::Running) state_ = State::Stopping;
    run = run_;
  }
  // The cancelled flag is set before the wait, so a thread that needs longer than the second still
  // knows to delete its file.
  run->request_stop(true);
  run->wait_done(std::chrono::seconds(1));
  {
    std::lock_guard lock(mutex_);
    if (run_ == run) {
      run_.reset();
      state_ = State::Idle;
    }
  }
  // The thread removes its file itself when it ends later than this.
  std::error_code ec;
  // The error code form keeps a file that is absent or cannot be removed from throwing.
  std::filesystem::remove(run->output_path, ec);
}

std::vector<std::string> VideoRecorder::audio_devices() {
  if (!platform_.microphone.list) return {};
  try {
    return platform_.microphone.list();
  } catch (const std::exception& e) {
    // Backend exceptions become RecorderError, the type the command layer handles; a platform
    // without a list function yields no devices.
    throw RecorderError(std::string("A backend-specific error has occurred: ") + e.what());
  }
}

void VideoRecorder::release_flag(const std::shared_ptr<Run>& run) {
  std::lock_guard lock(mutex_);
  // Only a run that ends by itself is released here. In Stopping, the stop or cancel under way
  // sets Idle itself, and a newer run is left alone.
  if (run_ == run && state_ == State::Running) state_ = State::Idle;
}

void VideoRecorder::finish_run(const std::shared_ptr<Run>& run) {
  std::lock_guard lock(run->mutex);
  // Everything else in the outcome must be written before this, because wait_done lets readers go
  // on as soon as it is set.
  run->done = true;
  run->changed.notify_all();
}

void VideoRecorder::progress_loop(std::shared_ptr<Run> run) {
  for (;;) {
    nlohmann::ordered_json payload;
    {
      std::lock_guard lock(mutex_);
      // Ends the loop once the recorder is idle or has moved on to another run, so an old ticker
      // cannot report a newer recording's numbers.
      if (state_ == State::Idle || run_ != run) return;
      payload = {{"elapsed_ms", elapsed_ms_locked(Clock::now())},
                 {"frame_count", frame_count_.load()},
                 {"is_paused", is_paused_.load()}};
    }
    // Emitted with no lock held, so a slow receiver does not block pause or stop.
    if (platform_.emit) platform_.emit(std::string(events::kVideoRecordingProgress), payload);
    std::unique_lock lock(run->mutex);
    // Waiting on the run's condition gives about ten reports a second, yet ticker_stop ends the
    // loop at once.
    if (run->changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return run->ticker_stop; })) return;
  }
}

}  // namespace vantorel::native_recorder
