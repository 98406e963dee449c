/*
 * Runs one recording at a time through the states Idle, Starting, Running, Stopping and back to
 * Idle. `start` makes a frame folder and launches the grabber thread, whose loop grabs the region,
 * draws the pointer, writes a numbered PNG and reports progress. `stop` joins that thread before
 * it lists and encodes the frames, while `cancel` joins it and discards the files. `mutex_` guards
 * the state, the session, the thread handle and the cancel flag of a start, and slow work such as
 * joining, encoding and deleting a finished session's files runs outside it. Pausing goes through
 * an atomic flag that the loop polls.
 */
#include "src/gif_recorder/gif_recorder.h"

#include <chrono>
#include <cstring>

#include "src/gif_recorder/frame_files.h"
#include "src/gif_recorder/gif_encoder.h"
#include "src/gif_recorder/gif_timing.h"
#include "src/gif_recorder/pointer_overlay.h"
#include "src/core/command_args.h"
#include "src/core/log.h"
#include "src/core/vocabulary.h"

namespace vantorel::gif_recorder {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

GifRegion read_gif_region(const nlohmann::json& v) {
  if (v.is_array()) {
    if (v.size() != 4)
      throw ArgMismatch("invalid length " + std::to_string(v.size()) + ", expected struct GifRegion with 4 elements");
    return {read_arg<std::int32_t>(v[0]), read_arg<std::int32_t>(v[1]), read_arg<std::uint32_t>(v[2]),
            read_arg<std::uint32_t>(v[3])};
  }
  if (!v.is_object()) throw ArgMismatch("invalid type: " + json_kind_text(v) + ", expected struct GifRegion");
  return {read_field<std::int32_t>(v, "x"), read_field<std::int32_t>(v, "y"), read_field<std::uint32_t>(v, "width"),
          read_field<std::uint32_t>(v, "height")};
}

nlohmann::ordered_json to_json(const GifResult& r) {
  return {{"file_path", r.file_path},     {"file_size", r.file_size}, {"frame_count", r.frame_count},
          {"duration_ms", r.duration_ms}, {"width", r.width},         {"height", r.height}};
}

namespace {

// Milliseconds since the Unix epoch, used to name files. A clock set before 1970 would give a
// negative count, which is turned into 0 rather than wrapping to a huge number.
std::uint64_t wall_ms() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// The region's pixels: what lies on the screen is grabbed, anything beyond it stays opaque black.
// Servers deliver an undefined fourth byte, so every pixel is made opaque here.
platform::RgbaImage grab_frame(platform::ScreenSource& screen, const GifRegion& region,
                               const platform::ScreenRect& bounds, std::stop_token stop) {
  platform::RgbaImage frame;
  frame.width = region.width;
  frame.height = region.height;
  // The cast comes first so that the product is computed in 64 bits on a 64-bit platform: 40000 x
  // 40000 x 4 bytes is 6.4 billion, more than 32 bits hold.
  frame.pixels.assign(static_cast<std::size_t>(region.width) * region.height * 4, 0);
  for (std::size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;

  const platform::ScreenRect wanted{region.x, region.y, region.width, region.height};
  const platform::ScreenRect visible = platform::intersect(wanted, bounds);
  if (visible.width == 0 || visible.height == 0) return frame;
  platform::RgbaImage part;
  // The fast grab takes the stop token; when it fails, the plain one gets a single try for the
  // same rectangle.
  try {
    part = screen.grab_fast(visible, stop);
  } catch (const platform::ScreenError&) {
    try {
      part = screen.grab_plain(visible);
    } catch (const platform::ScreenError&) {
      return frame;  // a failed grab leaves the frame black; the recording goes on
    }
  }
  // The copy below trusts the size of `part` to stay inside `frame`, so an image of another size
  // is dropped and the frame stays black.
  if (part.width != visible.width || part.height != visible.height) return frame;
  // Where the visible part begins inside the frame. With region.x = -10 and a screen starting at
  // 0, visible.x is 0 and ox is 10, so ten black columns stay on the left. The subtraction is done
  // in 64 bits because the difference of two 32-bit coordinates may not fit in 32.
  const std::size_t ox = static_cast<std::size_t>(std::int64_t{visible.x} - region.x);
  const std::size_t oy = static_cast<std::size_t>(std::int64_t{visible.y} - region.y);
  for (std::uint32_t y = 0; y < part.height; ++y) {
    std::uint8_t* dst = frame.row(static_cast<std::uint32_t>(oy + y)) + ox * 4;
    const std::uint8_t* src = part.row(y);
    std::memcpy(dst, src, std::size_t{part.width} * 4);
    for (std::uint32_t x = 0; x < part.width; ++x) dst[x * 4 + 3] = 255;
  }
  return frame;
}

}  // namespace

GifRecorder::GifRecorder(GifPlatform platform) : platform_(std::move(platform)) {}

// The handle is moved out under the lock but joined after it is released: the grabber calls the
// `emit` callback, and a callback that asks `recording()` would otherwise wait for this lock
// forever.
GifRecorder::~GifRecorder() {
  std::shared_ptr<Session> session;
  std::jthread grabber;
  {
    std::lock_guard lock(mutex_);
    session = session_;
    grabber = std::move(grabber_);
  }
  if (grabber.joinable()) {
    grabber.request_stop();
    grabber.join();
  }
  if (session) {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(session->config.frames_dir, ec);
  }
}

// True from the moment `start` claims the recorder until the files of a stopped or cancelled
// session are dealt with, so also while a GIF is being encoded.
bool GifRecorder::recording() const {
  std::lock_guard lock(mutex_);
  return state_ != State::Idle;
}

// Called from the grabber thread during a recording and from the thread in `stop` during encoding.
// On the grabber thread an escaping exception would end the whole process, so whatever the
// callback throws is logged and dropped.
void GifRecorder::emit(const std::string& event, const nlohmann::ordered_json& payload) {
  if (!platform_.emit) return;
  try {
    platform_.emit(event, payload);
  } catch (const std::exception& e) {
    // A window going away must not end the recording.
    write_log("WARN", "[gif] " + event + " was not delivered: " + e.what());
  } catch (...) {
    write_log("WARN", "[gif] " + event + " was not delivered: unknown error");
  }
}

void GifRecorder::start(const GifRegion& region, std::uint32_t fps) {
  {
    // Testing for Idle and claiming Starting happen under one lock, so of two simultaneous calls
    // only one gets through. The cancel flag is reset here so that a cancel meant for an earlier
    // start does not end this one.
    std::lock_guard lock(mutex_);
    if (state_ != State::Idle) throw GifRecorderError("Already recording");
    state_ = State::Starting;
    start_cancelled_ = false;
  }
  std::filesystem::path frames_dir;
  // Undoes a failed start. `frames_dir` stays empty until a folder has really been created, so
  // nothing is deleted before that. It takes the mutex itself and must not be called with the lock
  // held.
  const auto give_up = [&] {
    std::error_code ec;
    if (!frames_dir.empty()) std::filesystem::remove_all(frames_dir, ec);
    std::lock_guard lock(mutex_);
    state_ = State::Idle;
  };
  try {
    if (region.width == 0 || region.height == 0) throw GifRecorderError("Region is empty");
    if (fps == 0 || fps > kMaxGifFps) throw GifRecorderError("The frame rate must be between 1 and 60 FPS");
    platform::ScreenRect bounds;
    try {
      bounds = platform_.screen->bounds();
    } catch (const platform::ScreenError& e) {
      throw GifRecorderError(e.what());
    }
    // Every frame is allocated at the region's size: a region beyond the screen's is refused
    // rather than letting a bad request allocate without bound.
    if (region.width > bounds.width || region.height > bounds.height)
      throw GifRecorderError("Region " + std::to_string(region.width) + "x" + std::to_string(region.height) +
                             " is larger than the screen (" + std::to_string(bounds.width) + "x" +
                             std::to_string(bounds.height) + ")");
    // A region partly off the screen is accepted and padded with black by `grab_frame`; only one
    // with no visible pixel is refused.
    const platform::ScreenRect visible = platform::intersect({region.x, region.y, region.width, region.height}, bounds);
    if (visible.width == 0 || visible.height == 0)
      throw GifRecorderError("The recording region lies outside the screen");

    std::filesystem::path folder = platform_.temp_folder;
    if (folder.empty()) folder = std::filesystem::temp_directory_path();
    // A folder of its own: a name taken by an earlier recording moves on to the next millisecond.
    auto session = std::make_shared<Session>();
    std::error_code ec;
    // Both paths carry the same number, and a taken GIF name skips it as well as a taken folder
    // name. `create_directory` returns false without an error when the folder already exists,
    // which leads to the next number; a real error ends the search at once.
    for (std::uint64_t ms = wall_ms(), tries = 0; frames_dir.empty(); ++ms, ++tries) {
      session->config = Config{folder / ("gif_frames_" + std::to_string(ms)),
                               folder / ("gif_record_" + std::to_string(ms) + ".gif"), region, fps};
      if (std::filesystem::exists(session->config.output_path, ec)) continue;
      if (std::filesystem::create_directory(session->config.frames_dir, ec))
        frames_dir = session->config.frames_dir;
      else if (ec || tries > 1000)
        throw GifRecorderError(ec ? ec.message() : "No frame folder could be made");
    }

    // Held from the cancel check until the state is Running. A concurrent `cancel` therefore
    // either sets the flag before this check or finds a complete session with its grabber to stop.
    std::lock_guard lock(mutex_);
    if (start_cancelled_) {
      std::filesystem::remove_all(frames_dir, ec);
      state_ = State::Idle;
      throw GifRecorderError("Recording cancelled");
    }
    // A pause left over from before would hold the new loop at its gate, and the counter restarts
    // so that the first file is number 1.
    paused_ = false;
    frame_counter_ = 0;
    write_log("INFO", "Starting GIF recording: " + std::to_string(region.width) + "x" + std::to_string(region.height) +
                          " at " + std::to_string(region.x) + "," + std::to_string(region.y) + " (" +
                          std::to_string(fps) + " FPS)");
    session_ = session;
    // The thread gets its own copies of the configuration and the screen bounds, so it never reads
    // `session_` and needs no lock for them.
    grabber_ = std::jthread(
        [this, config = session->config, bounds](std::stop_token stop) { grab_loop(config, bounds, stop); });
    state_ = State::Running;
  } catch (const GifRecorderError& e) {
    // The cancelled path has already removed the folder and returned to Idle under the lock.
    // Cleaning up again could reset the state of another `start` that has begun since. For the
    // other errors, unwinding has released the lock before `give_up` takes it.
    if (std::string_view(e.what()) != "Recording cancelled") give_up();
    throw;
  } catch (...) {
    give_up();
    throw;
  }
}

void GifRecorder::grab_loop(Config config, platform::ScreenRect bounds, std::stop_token stop) {
  const auto interval = std::chrono::milliseconds(frame_interval_ms(config.fps));
  const Clock::time_point started = Clock::now();
  Clock::duration paused_total{};
  // Created on the grabber thread, which is also the one that uses and destroys it.
  std::unique_ptr<platform::PointerSource> pointer = platform_.pointer ? platform_.pointer() : nullptr;

  for (;;) {
    // Pause gate.
    std::optional<Clock::time_point> pause_start;
    for (;;) {
      // Stop is tested before the pause flag, so a paused recording can be ended without resuming
      // it.
      if (stop.stop_requested()) return;
      if (!paused_) break;
      if (!pause_start) pause_start = Clock::now();
      std::this_thread::sleep_for(50ms);
    }
    // Paused time is summed up and left out of the reported time: 10 s after the start with one 3
    // s pause, `elapsed_ms` is about 7000.
    if (pause_start) paused_total += Clock::now() - *pause_start;

    const Clock::time_point frame_start = Clock::now();
    platform::RgbaImage frame = grab_frame(*platform_.screen, config.region, bounds, stop);
    if (pointer) {
      if (auto p = pointer->pointer()) draw_pointer(frame, *p, config.region.x, config.region.y);
    }
    // The number is taken before the file is written. A failed write is only logged, so its number
    // is missing from the folder although the counter includes it.
    const std::uint64_t n = ++frame_counter_;
    if (auto error = write_frame_png(config.frames_dir / frame_file_name(n), frame))
      write_log("ERROR", "Failed to save GIF frame: " + *error);

    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started - paused_total);
    emit(std::string(events::kGifRecordProgress),
         {{"elapsed_ms", elapsed.count() < 0 ? 0 : static_cast<std::uint64_t>(elapsed.count())},
          {"frame_count", frame_counter_.load()},
          {"is_paused", false}});

    // Grabbing, writing and reporting all count towards the interval. At 10 FPS a frame that took
    // 30 ms is followed by a 70 ms sleep; one that took longer than 100 ms is followed by the next
    // at once, with no catching up.
    const auto spent = Clock::now() - frame_start;
    if (spent < interval) {
      // Sleep in slices so that stop and cancel never wait a whole slow interval.
      const Clock::time_point until = frame_start + interval;
      while (Clock::now() < until && !stop.stop_requested())
        std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), 20ms));
    }
  }
}

// Deletes the files first and goes Idle last, so no new recording can start while the old folder
// is being removed. The session is compared before the reset so that only the one being finished
// is cleared. Removal errors are ignored.
void GifRecorder::finish_session(const std::shared_ptr<Session>& session, bool keep_output) {
  std::error_code ec;
  std::filesystem::remove_all(session->config.frames_dir, ec);
  if (!keep_output) std::filesystem::remove(session->config.output_path, ec);
  std::lock_guard lock(mutex_);
  if (session_ == session) {
    session_.reset();
    state_ = State::Idle;
  }
}

namespace {

// Thrown from the encoder's progress report to end an encoding that a cancel overtook.
struct EncodingCancelled {};

}  // namespace

GifResult GifRecorder::stop() {
  std::shared_ptr<Session> session;
  std::jthread grabber;
  {
    // Moving to Stopping under the lock makes this call the sole owner of the grabber; a second
    // `stop` is refused, and a `cancel` from now on only sets the session's flag.
    std::lock_guard lock(mutex_);
    if (state_ != State::Running) throw GifRecorderError("Not recording");
    state_ = State::Stopping;
    session = session_;
    grabber = std::move(grabber_);
  }
  write_log("INFO", "Stopping GIF recording...");
  // The frame being written is completed before the join returns, so the folder no longer changes
  // when it is listed.
  if (grabber.joinable()) {
    grabber.request_stop();
    grabber.join();
  }
  const Config& config = session->config;
  bool keep_output = false;
  // Runs `finish_session` on every way out, including exceptions. It holds a reference to
  // `keep_output`, so the GIF is deleted unless the flag was set to true before leaving.
  struct Finish {
    GifRecorder& self;
    const std::shared_ptr<Session>& session;
    bool& keep;
    ~Finish() { self.finish_session(session, keep); }
  } finish{*this, session, keep_output};

  if (session->cancelled) throw GifRecorderError("Recording cancelled");
  std::vector<std::filesystem::path> frames;
  try {
    frames = list_frames(config.frames_dir);
  } catch (const std::filesystem::filesystem_error& e) {
    throw GifRecorderError(e.code().message());
  }
  if (frames.empty()) throw GifRecorderError("No frames captured");

  try {
    encode_gif(
        frames, config.output_path, config.fps,
        [this, &session](std::uint64_t current, std::uint64_t total) {
          // The flag is polled at each progress report, so a cancel takes effect at the next one.
          if (session->cancelled) throw EncodingCancelled{};
          emit(std::string(events::kGifEncodeProgress), {{"current", current}, {"total", total}});
        },
        platform_.encode_threads);
  } catch (const EncodingCancelled&) {
    throw GifRecorderError("Recording cancelled");
  } catch (const std::exception& e) {
    throw GifRecorderError(e.what());
  }
  // Catches a cancel that came after the last progress report, while the GIF can still be
  // discarded.
  if (session->cancelled) throw GifRecorderError("Recording cancelled");
  keep_output = true;

  GifResult result;
  std::error_code ec;
  result.file_path = config.output_path.string();
  const auto size = std::filesystem::file_size(config.output_path, ec);
  // A size that can't be read is reported as 0; the finished GIF is still a success.
  result.file_size = ec ? 0 : size;
  result.frame_count = frames.size();
  // Worked out from the frames, not measured: 45 frames at 15 FPS give 3000 ms, whatever the grabs
  // really took.
  result.duration_ms = gif_duration_ms(frames.size(), config.fps);
  result.width = config.region.width;
  result.height = config.region.height;
  write_log("INFO", "GIF recording stopped. Path: " + result.file_path + ", Size: " + std::to_string(result.file_size) +
                        " bytes, Frames: " + std::to_string(result.frame_count));
  return result;
}

void GifRecorder::cancel() {
  std::shared_ptr<Session> session;
  std::jthread grabber;
  {
    std::lock_guard lock(mutex_);
    // What a cancel does depends on who owns the session. While starting or stopping, the other
    // call does the cleanup and this one returns without waiting for it; only from Running does it
    // take over the grabber and clean up itself.
    switch (state_) {
      case State::Idle:
        return;
      case State::Starting:
        start_cancelled_ = true;
        return;
      case State::Stopping:
        // The stop in progress ends its encoding, removes the files and answers "Recording cancelled".
        if (session_) session_->cancelled = true;
        return;
      case State::Running:
        state_ = State::Stopping;
        session = session_;
        session->cancelled = true;
        grabber = std::move(grabber_);
        break;
    }
  }
  if (grabber.joinable()) {
    grabber.request_stop();
    grabber.join();
  }
  finish_session(session, false);
}

}  // namespace vantorel::gif_recorder
