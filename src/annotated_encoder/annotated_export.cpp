/*
 * Runs one export at a time on an encoder thread and feeds it from the page's calls. A start
 * checks the paths and sizes, builds the Session for its kind of input and launches it with a
 * bounded Channel. Pushes turn the page's bytes into messages on the calling thread; the session
 * receives them in order and writes the file. finish and cancel both take the export out of
 * active_ and join the thread, but finish alone sends a FinishMessage first. mutex_ guards
 * active_, and pushes and joins wait without holding it.
 */
#include "src/annotated_encoder/annotated_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <variant>

#include "src/annotated_encoder/annotation_layer.h"
#include "src/core/bounded_queue.h"
#include "src/core/log.h"

namespace vantorel::annotated_encoder {

namespace fs = std::filesystem;

// A whole picture painted by the page, already in the byte and row order the encoder takes: BGRA,
// last row first.
struct FrameMessage {
  std::vector<std::uint8_t> bgra_bottom_up;
  double seconds = 0;
};
// Sound as the page sent it, in floats; the session converts it to 16-bit samples on the encoder
// thread.
struct AudioMessage {
  std::vector<float> samples;
  double seconds = 0;
};
// A frame over the recording: the layer to show from now on, or none to keep the last one.
struct LayerMessage {
  // Set for recordings, while rgba is set for animations. When both are null and keep is false,
  // the message clears the layer shown so far.
  std::shared_ptr<const AnnotationLayer> layer;
  std::shared_ptr<const RgbaLayer> rgba;  // over an animation's RGBA frames
  // Leaves the session's current layer in place; both pointers are then null.
  bool keep = false;
  double seconds = 0;
  // How many frames this one message stands for: frame k is shown at seconds + k * step_seconds.
  std::uint32_t frames = 1;
  double step_seconds = 0;
};
// Marks an export as complete. A channel that closes without it means a cancel, which is how the
// layer sessions tell the two apart.
struct FinishMessage {};
using Message = std::variant<FrameMessage, AudioMessage, LayerMessage, FinishMessage>;

// The size a message counts for against the queue's byte limit. Layer messages count as 0, so the
// number of messages is what limits them.
std::size_t message_bytes(const Message& m) {
  if (const auto* f = std::get_if<FrameMessage>(&m)) return f->bgra_bottom_up.size();
  if (const auto* a = std::get_if<AudioMessage>(&m)) return a->samples.size() * sizeof(float);
  return 0;
}

// Bounded to 16 messages and kMaxQueuedBytes: a push that finds it full waits, which paces the
// page. Commands run on worker threads, so that wait never holds up the windows.
struct Channel : BoundedQueue<Message> {
  // The capacity is a number of messages; the byte limit is the same for every kind of session.
  explicit Channel(std::size_t capacity = 16) : BoundedQueue(capacity, kMaxQueuedBytes, message_bytes) {}
  // False means that nobody will read the message any more; the pushes turn that into an error for
  // the page.
  bool send(Message m) { return push(std::move(m)); }
  std::optional<Message> receive() { return pop(); }
};

// How the encoder thread ended. The thread writes it and finish() reads it after joining, so it
// needs no lock. An error is a failure the session reported itself; panicked means that an
// exception escaped from run().
struct ThreadOutcome {
  std::optional<std::string> error;
  bool panicked = false;
};

// One export's work on the encoder thread: it reads the channel until the finish message (or the
// channel's close, a cancel) and completes or abandons its file. Failure: the text for the page.
struct Session {
  virtual ~Session() = default;
  virtual std::optional<std::string> run(Channel& channel) = 0;
};

namespace {

// Maps -1..1 to -32767..32767, cutting towards zero: 0.5 gives 16383 and 2.0 is limited to 32767.
// NaN has to be caught first, because clamp lets it through and converting it to an integer is
// undefined.
std::int16_t to_pcm16(float s) {
  if (std::isnan(s)) return 0;
  return static_cast<std::int16_t>(std::trunc(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}

// Log text for the sound settings, such as "Some((48000, 2))", or "None" without sound.
std::string audio_text(bool on, std::uint32_t rate, std::uint32_t channels) {
  return on ? "Some((" + std::to_string(rate) + ", " + std::to_string(channels) + "))" : "None";
}

// Copies of decoded pictures: the source's own buffers last only until its next call, and one
// picture may serve several frames of the export.
struct HeldPicture {
  // The planes are stored without padding: each stride equals the plane's width in bytes.
  std::vector<std::uint8_t> data[3];
  int strides[3] = {0, 0, 0};
  double seconds = 0;

  void take(const platform::Yuv420Picture& p) {
    // Chroma sides are rounded up, so a picture 5 pixels wide has chroma rows of 3 bytes.
    const std::uint32_t rows[3] = {p.height, (p.height + 1) / 2, (p.height + 1) / 2};
    const std::uint32_t cols[3] = {p.width, (p.width + 1) / 2, (p.width + 1) / 2};
    for (int i = 0; i < 3; ++i) {
      strides[i] = static_cast<int>(cols[i]);
      data[i].resize(std::size_t{cols[i]} * rows[i]);
      // Copied row by row because the source's stride may differ from the row's width. The offset
      // is computed signed, so a negative stride also works.
      for (std::uint32_t y = 0; y < rows[i]; ++y)
        std::memcpy(data[i].data() + std::size_t{y} * cols[i],
                    p.planes[i] + static_cast<std::ptrdiff_t>(y) * p.strides[i], cols[i]);
    }
    seconds = p.seconds;
  }
};

// The recording's pictures for ascending frame times: the last picture shown at or before each.
class PictureClock {
 public:
  // Keeps references only: the source and the encoder must outlive the clock.
  PictureClock(platform::VideoSource& source, platform::VideoEncoder& encoder) : source_(source), encoder_(encoder) {}

  // Within a millisecond counts as reached: frame times come from the page as decimal text.
  const HeldPicture& at(double seconds) {
    // Moves forward until the picture after the current one lies beyond the asked time. With
    // pictures at 0, 0.04 and 0.08 s, asking for 0.05 makes 0.04 current and leaves 0.08 waiting
    // in next_. Pictures are not read again, so the times asked for must not go backwards.
    for (;;) {
      // Once the source has reported its end, ended_ keeps it from being asked again. Reading a
      // picture also sends the sound met on the way to the encoder.
      if (!have_next_ && !ended_) {
        if (const auto* p = source_.next(sound())) {
          next_.take(*p);
          have_next_ = true;
        } else {
          ended_ = true;
        }
      }
      // The first picture is taken whatever its time, so a frame that lies before it still has
      // something to show.
      if (have_next_ && (!have_current_ || next_.seconds <= seconds + 1e-3)) {
        // Swapping reuses the plane buffers of both pictures instead of allocating new ones for
        // each picture.
        std::swap(current_, next_);
        have_current_ = true;
        have_next_ = false;
        continue;
      }
      break;
    }
    // Reached only when the source ended without giving a single picture.
    if (!have_current_) throw platform::EncoderError("The recording has no pictures");
    // The reference holds until the next call, which may swap another picture into its place.
    return current_;
  }

  // Reads to the end for the sound after the last frame, as the page's export gives it too.
  void drain() {
    // The pictures read here are thrown away; the calls matter for the sound they hand to the
    // encoder.
    while (!ended_ && source_.next(sound()) != nullptr) {
    }
    ended_ = true;
  }

 private:
  // The callback given to the source on each read: it passes the recording's samples straight on
  // to the encoder.
  std::function<void(std::span<const std::int16_t>)> sound() {
    return [this](std::span<const std::int16_t> pcm) { encoder_.send_audio(pcm); };
  }

  platform::VideoSource& source_;
  platform::VideoEncoder& encoder_;
  HeldPicture current_, next_;
  bool have_current_ = false;
  bool have_next_ = false;
  bool ended_ = false;
};

// Returns null and sets the error text when the factory throws, so that a session can hand the
// text back as its result.
std::unique_ptr<platform::VideoEncoder> open_encoder(const platform::VideoEncoderFactory& factory,
                                                     const platform::VideoEncoderSettings& settings,
                                                     const std::string& path, std::optional<std::string>& error) {
  write_log("INFO", "[annotated] creating Windows H.264 encoder " + std::to_string(settings.width) + "x" +
                        std::to_string(settings.height) + " @ " + std::to_string(settings.fps) +
                        "fps audio=" + (settings.audio ? "true" : "false"));
  try {
    auto encoder = factory(settings, path);
    write_log("INFO", "[annotated] Windows encoder created → " + path);
    return encoder;
  } catch (const std::exception& e) {
    error = std::string("Failed to create H.264 encoder: ") + e.what();
    return nullptr;
  }
}

// Turns a failure to complete the file into the text that a session returns; an empty result means
// success.
std::optional<std::string> finish_encoder(platform::VideoEncoder& encoder) {
  try {
    encoder.finish();
  } catch (const std::exception& e) {
    return std::string("Encoder finish() failed: ") + e.what();
  }
  return std::nullopt;
}

// The settings every MP4 export shares.
platform::VideoEncoderSettings mp4_settings(std::uint32_t w, std::uint32_t h, std::uint32_t fps, bool audio,
                                            std::uint32_t rate, std::uint16_t channels) {
  platform::VideoEncoderSettings s;
  s.width = w;
  s.height = h;
  s.fps = fps;
  s.bit_rate = 12'000'000;
  s.audio = audio;
  // Without sound the fields still get ordinary values, 48000 Hz and two channels, in place of the
  // zeros the caller passes.
  s.sample_rate = audio ? rate : 48'000;
  s.channels = audio ? channels : 2;
  s.audio_bit_rate = 192'000;
  return s;
}

// The page paints every frame and sends the recording's sound: both go to the encoder as they come.
class PageFramesSession : public Session {
 public:
  PageFramesSession(platform::VideoEncoderFactory factory, platform::VideoEncoderSettings settings, std::string path)
      : factory_(std::move(factory)), settings_(settings), path_(std::move(path)) {}

  // Works through the messages in arrival order. A finish message and a closed channel both leave
  // the loop and lead to the same finalizing step; only a failed frame leaves without it.
  std::optional<std::string> run(Channel& channel) override {
    std::optional<std::string> error;
    auto encoder = open_encoder(factory_, settings_, path_, error);
    if (!encoder) return error;
    std::uint64_t frames = 0, audio_buffers = 0;
    std::int64_t last_audio_hns = 0;
    std::vector<std::int16_t> pcm;
    while (auto m = channel.receive()) {
      if (std::holds_alternative<FinishMessage>(*m)) break;
      if (auto* f = std::get_if<FrameMessage>(&*m)) {
        try {
          encoder->send_frame(f->bgra_bottom_up, seconds_to_hns(f->seconds));
        } catch (const std::exception& e) {
          // Dropped without finishing: the file is abandoned, the queue discarded.
          encoder.reset();
          // Tells the sending side that nobody reads any more, so that later pushes fail instead
          // of queueing frames for an encoder that is gone.
          channel.drop_receiver();
          return "Encoder send_frame_buffer failed @ frame " + std::to_string(frames) + ": " + e.what();
        }
        if (++frames == 1) write_log("INFO", "[annotated] first video frame encoded");
        continue;
      }
      auto* audio = std::get_if<AudioMessage>(&*m);
      // Layer messages have no meaning in this session and are skipped.
      if (audio == nullptr) continue;
      pcm.resize(audio->samples.size());
      std::transform(audio->samples.begin(), audio->samples.end(), pcm.begin(), to_pcm16);
      // Used for the log text below alone: the encoder gets samples without a time, so sound must
      // be pushed in playing order and without gaps.
      last_audio_hns = std::max(last_audio_hns, seconds_to_hns(audio->seconds));
      try {
        encoder->send_audio(pcm);
        ++audio_buffers;
      } catch (const std::exception& e) {
        // A failed sound buffer is logged and skipped while the export goes on, whereas a failed
        // frame ends it.
        write_log("WARN",
                  "[annotated] send_audio_buffer failed @ " + std::to_string(last_audio_hns) + "hns: " + e.what());
      }
    }
    write_log("INFO", "[annotated] finalizing Windows encoder (" + std::to_string(frames) + " frames, " +
                          std::to_string(audio_buffers) + " audio buffers) …");
    if (auto failed = finish_encoder(*encoder)) return failed;
    write_log("INFO", "[annotated] Windows encoder finalized OK");
    return std::nullopt;
  }

 private:
  // The factory and its arguments are kept because the encoder is made in run(), on the encoder
  // thread, not when the export is started.
  platform::VideoEncoderFactory factory_;
  platform::VideoEncoderSettings settings_;
  std::string path_;
};

// The back end reads the recording's pictures and sound; the page sends the layers over them.
class RecordingSession : public Session {
 public:
  RecordingSession(platform::VideoEncoderFactory factory, platform::VideoEncoderSettings settings, std::string path,
                   std::unique_ptr<platform::VideoSource> source)
      : factory_(std::move(factory)), settings_(settings), path_(std::move(path)), source_(std::move(source)) {}

  std::optional<std::string> run(Channel& channel) override {
    std::optional<std::string> error;
    auto encoder = open_encoder(factory_, settings_, path_, error);
    if (!encoder) return error;
    // A failure drops the encoder without finishing it. The clock inside encode(), which refers to
    // the encoder, is gone by then.
    if (auto failed = encode(channel, *encoder)) {
      encoder.reset();
      return failed;
    }
    return finish_encoder(*encoder);
  }

 private:
  std::optional<std::string> encode(Channel& channel, platform::VideoEncoder& encoder) {
    PictureClock clock(*source_, encoder);
    // The layer shown now. It outlives its message, as later messages may ask to keep it.
    std::shared_ptr<const AnnotationLayer> layer;
    HeldPicture out;
    std::uint64_t frames = 0;
    bool finishing = false;
    while (auto m = channel.receive()) {
      if (std::holds_alternative<FinishMessage>(*m)) {
        finishing = true;
        break;
      }
      auto* f = std::get_if<LayerMessage>(&*m);
      if (f == nullptr) continue;  // sound comes from the recording itself
      // A message that neither keeps nor brings a layer sets this to null, which takes the
      // annotations off the picture.
      if (!f->keep) layer = f->layer;
      for (std::uint32_t k = 0; k < f->frames; ++k) {
        // Computed from the start of the run each time, so rounding errors do not add up: from 2.0
        // s with a step of 0.04 s, frame 3 is at 2.12 s.
        const double seconds = f->seconds + k * f->step_seconds;
        try {
          const HeldPicture& picture = clock.at(seconds);
          // Blending is done on a copy because the clock's picture may serve the next frame too,
          // and a second blend over the first would make translucent annotations denser. Without a
          // layer the held picture goes to the encoder directly, saving the copy.
          if (layer && !layer->empty()) {
            for (int i = 0; i < 3; ++i) {
              out.data[i] = picture.data[i];
              out.strides[i] = picture.strides[i];
            }
            std::uint8_t* planes[3] = {out.data[0].data(), out.data[1].data(), out.data[2].data()};
            layer->blend(planes, out.strides);
            const std::uint8_t* const in[3] = {planes[0], planes[1], planes[2]};
            encoder.send_yuv420(in, out.strides, seconds_to_hns(seconds));
          } else {
            const std::uint8_t* const in[3] = {picture.data[0].data(), picture.data[1].data(), picture.data[2].data()};
            encoder.send_yuv420(in, picture.strides, seconds_to_hns(seconds));
          }
        } catch (const std::exception& e) {
          // From here pushes fail at once, so the page learns of the failure before it calls
          // finish, which then reports this text.
          channel.drop_receiver();
          return "Encoder send_frame_buffer failed @ frame " + std::to_string(frames) + ": " + e.what();
        }
        if (++frames == 1) write_log("INFO", "[annotated] first video frame encoded");
      }
    }
    if (!finishing) return std::nullopt;  // cancelled: the rest of the recording is not wanted
    try {
      // All frames are encoded by now, so a failure while reading the remaining sound is logged
      // and the file is still completed.
      clock.drain();
    } catch (const std::exception& e) {
      write_log("WARN", std::string("[annotated] the recording's last sound could not be read: ") + e.what());
    }
    return std::nullopt;
  }

  platform::VideoEncoderFactory factory_;
  platform::VideoEncoderSettings settings_;
  std::string path_;
  // Owned by the session, so the recording stays open until the encoder thread destroys the
  // session.
  std::unique_ptr<platform::VideoSource> source_;
};

// An animation in, the same animation out: each of its frames, with its own delay, under the
// layer the page sent for it.
class AnimationSession : public Session {
 public:
  AnimationSession(AnimationWriterFactory writer, std::string path, std::unique_ptr<AnimationSource> source)
      : writer_(std::move(writer)), path_(std::move(path)), source_(std::move(source)) {}

  std::optional<std::string> run(Channel& channel) override {
    std::unique_ptr<AnimationWriter> out;
    try {
      // Opened before the first message is read, so a path that cannot be written ends the session
      // without waiting for a layer.
      out = writer_(path_);
    } catch (const std::exception& e) {
      return std::string("Cannot write the animation: ") + e.what();
    }
    std::shared_ptr<const RgbaLayer> layer;
    std::uint64_t frames = 0;
    bool finishing = false;
    while (auto m = channel.receive()) {
      if (std::holds_alternative<FinishMessage>(*m)) {
        finishing = true;
        break;
      }
      auto* f = std::get_if<LayerMessage>(&*m);
      if (f == nullptr) continue;
      if (!f->keep) layer = f->rgba;
      for (std::uint32_t k = 0; k < f->frames; ++k) {
        try {
          // Every frame of a run takes the next frame of the animation, in order. The message's
          // times are not used, since each frame brings its own delay.
          auto frame = source_->next();
          // Leaves the run but not the message loop: further messages are still received, so the
          // page's pushes do not get stuck on a full queue.
          if (!frame) break;  // a page that sends more layers than frames: the extra are nothing's
          // Drawn straight into the frame's pixels: unlike a recording's picture, each frame is
          // written once and then dropped.
          if (layer) layer->over(frame->image.pixels.data());
          out->add(frame->image, frame->delay_ms);
        } catch (const std::exception& e) {
          channel.drop_receiver();
          return "Animation frame " + std::to_string(frames) + " failed: " + e.what();
        }
        if (++frames == 1) write_log("INFO", "[annotated] first animation frame written");
      }
    }
    // Cancelled: the writer is destroyed without its finish() being called.
    if (!finishing) return std::nullopt;
    try {
      // Frames the page sent no layer for are still the animation's: they go as they are.
      while (auto frame = source_->next()) {
        // The last layer in force also covers these frames; they are written unchanged only when
        // no layer is set.
        if (layer) layer->over(frame->image.pixels.data());
        out->add(frame->image, frame->delay_ms);
        ++frames;
      }
      out->finish();
    } catch (const std::exception& e) {
      return std::string("Cannot complete the animation: ") + e.what();
    }
    write_log("INFO", "[annotated] animation written (" + std::to_string(frames) + " frames)");
    return std::nullopt;
  }

 private:
  AnimationWriterFactory writer_;
  std::string path_;
  std::unique_ptr<AnimationSource> source_;
};

// The body of the encoder thread. It owns the session and shares the channel and outcome with the
// export, so both last as long as either side needs them.
void session_thread(std::unique_ptr<Session> session, std::shared_ptr<Channel> channel,
                    std::shared_ptr<ThreadOutcome> outcome) {
  try {
    outcome->error = session->run(*channel);
    if (outcome->error) write_log("ERROR", "[annotated] " + *outcome->error);
  } catch (const std::exception& e) {
    write_log("ERROR", std::string("[annotated] the encoder thread failed: ") + e.what());
    outcome->panicked = true;
  } catch (...) {
    // Nothing may escape from here: an exception leaving a thread's function ends the whole
    // process.
    write_log("ERROR", "[annotated] the encoder thread failed with an unknown error");
    outcome->panicked = true;
  }
  // Destroyed before the thread ends, so the session's source and writer are released by the time
  // a join returns. Dropping the receiver afterwards makes pushes fail even when the session ended
  // without an error.
  session.reset();
  channel->drop_receiver();
}

// The encoder opens its output only at the first frame and never through a link; a link (even
// one pointing nowhere) or something other than a file already at the path would fail there, after
// the person has waited. Told at start instead.
void refuse_unusable_output(const std::string& output_path) {
  // lstat looks at the link itself instead of following it, which is what lets a link that points
  // nowhere be noticed.
  struct stat st {};
  if (::lstat(output_path.c_str(), &st) != 0) return;  // nothing there yet: the usual case
  if (S_ISLNK(st.st_mode)) throw ExportError("The export cannot be written through a link: " + output_path);
  if (!S_ISREG(st.st_mode)) throw ExportError("The export cannot replace something that is not a file: " + output_path);
}

void check_output(const ExportPlatform& platform, const std::string& output_path) {
  // An absent path_allowed callback refuses every path. The permission is asked first, so the file
  // system is not touched for a path that is refused.
  if (!platform.path_allowed || !platform.path_allowed(output_path))
    throw ExportError("The export may only be written to a file chosen in the save dialog: " + output_path);
  refuse_unusable_output(output_path);
}

// The lower limit of 16 also keeps the rounding in start() from reaching zero: 17 becomes 16,
// while 15 would become 0 and is refused.
void check_side(std::uint32_t w, std::uint32_t h) {
  if (w < 16 || h < 16) throw ExportError("Video dimensions are too small to encode");
  if (w > kMaxSide || h > kMaxSide) throw ExportError("Video dimensions are too large to encode");
}

}  // namespace

AnnotatedExport::AnnotatedExport(ExportPlatform platform) : platform_(std::move(platform)) {}

// Stops a running export first, because destroying a std::thread that has not been joined ends the
// process.
AnnotatedExport::~AnnotatedExport() { cancel(); }

// Called with the lock held and no export active. The thread gets its own references to the
// channel and outcome, so it does not depend on active_, which is set after it has started.
void AnnotatedExport::launch(Active a, std::unique_ptr<Session> session, std::size_t queue) {
  a.channel = std::make_shared<Channel>(queue);
  a.outcome = std::make_shared<ThreadOutcome>();
  a.thread = std::thread(session_thread, std::move(session), a.channel, a.outcome);
  active_ = std::move(a);
}

AnnotatedExport::Size AnnotatedExport::start(const std::string& output_path, std::uint32_t width, std::uint32_t height,
                                             std::uint32_t fps, std::optional<AudioConfig> audio) {
  std::lock_guard lock(mutex_);
  if (active_) throw ExportError("An annotated export is already in progress");
  // Clears the low four bits, rounding each side down to a multiple of 16. The frames pushed later
  // are read at this size, with no padding between rows, so the page has to paint at the answered
  // size and not at the one it asked for.
  const std::uint32_t w = width & ~15u, h = height & ~15u;
  check_side(width, height);
  check_output(platform_, output_path);
  // A rate or channel count of zero is treated as no sound at all, not as an error.
  const bool with_audio = audio && audio->sample_rate != 0 && audio->channels != 0;
  // Checked now rather than when the encoder opens at the first frame or at finish, after every
  // frame was pushed.
  if (with_audio && audio->channels > kMaxAudioChannels)
    throw ExportError("The export's sound may have at most 8 channels, not " + std::to_string(audio->channels));
  if (with_audio && (audio->sample_rate < kMinSampleRate || audio->sample_rate > kMaxSampleRate))
    throw ExportError("The export's sound rate must be between 8000 and 96000 Hz, not " +
                      std::to_string(audio->sample_rate));
  // Rates outside the range are adjusted, not refused: 0 becomes 1 and 120 becomes 60.
  const std::uint32_t clamped_fps = std::clamp<std::uint32_t>(fps, 1, 60);
  write_log("INFO", "[annotated] start: path=" + output_path + " req=" + std::to_string(width) + "x" +
                        std::to_string(height) + " aligned=" + std::to_string(w) + "x" + std::to_string(h) +
                        " fps=" + std::to_string(clamped_fps) + " audio=" +
                        audio_text(with_audio, with_audio ? audio->sample_rate : 0, with_audio ? audio->channels : 0));
  const auto settings = mp4_settings(w, h, clamped_fps, with_audio, with_audio ? audio->sample_rate : 0,
                                     static_cast<std::uint16_t>(with_audio ? audio->channels : 0));
  Active a;
  a.output_path = output_path;
  a.input = Input::Pictures;
  a.audio = with_audio;
  a.width = w;
  a.height = h;
  launch(std::move(a), std::make_unique<PageFramesSession>(platform_.encoder, settings, output_path), 16);
  return {w, h};
}

AnnotatedExport::Size AnnotatedExport::start_over_source(const std::string& output_path, const std::string& source_path,
                                                         std::uint32_t fps) {
  std::lock_guard lock(mutex_);
  if (active_) throw ExportError("An annotated export is already in progress");
  check_output(platform_, output_path);
  // Without a source factory or a permission callback every recording is refused.
  if (!platform_.source || !platform_.source_allowed || !platform_.source_allowed(source_path))
    throw ExportError("This recording cannot be read here: " + source_path);
  // The lock is still held across this call. An animation keeps its own frame delays, so fps plays
  // no part there.
  if (platform_.is_animation && platform_.is_animation(source_path))
    return start_over_animation(output_path, source_path);
  std::unique_ptr<platform::VideoSource> source;
  try {
    // Opened on the caller's thread, so that an unreadable recording fails the start itself and
    // its size can be answered.
    source = platform_.source(source_path);
  } catch (const std::exception& e) {
    throw ExportError(std::string("Cannot read the recording: ") + e.what());
  }
  // Used as the source gives it, without the rounding to 16 that start() applies; the page's
  // layers must cover exactly this size.
  const std::uint32_t w = source->width(), h = source->height();
  const double duration = source->duration();
  check_side(w, h);
  const bool with_audio = source->sample_rate() != 0 && source->channels() != 0;
  const std::uint32_t clamped_fps = std::clamp<std::uint32_t>(fps, 1, 60);
  write_log("INFO", "[annotated] start over " + source_path + ": path=" + output_path + " " + std::to_string(w) + "x" +
                        std::to_string(h) + " fps=" + std::to_string(clamped_fps) +
                        " audio=" + audio_text(with_audio, source->sample_rate(), source->channels()));
  // Everything needed from the source is read before it is moved into the session below.
  auto settings = mp4_settings(w, h, clamped_fps, with_audio, source->sample_rate(), source->channels());
  // An export is waited for: every core may help, unlike a recording's encoder beside the grabber.
  settings.threads = 0;
  Active a;
  a.output_path = output_path;
  a.input = Input::Layers;
  a.width = w;
  a.height = h;
  // A push stands for many frames here: two queued keep the page's progress near the encoder's.
  launch(std::move(a), std::make_unique<RecordingSession>(platform_.encoder, settings, output_path, std::move(source)),
         2);
  return {w, h, duration};
}

// Lock held.
AnnotatedExport::Size AnnotatedExport::start_over_animation(const std::string& output_path,
                                                            const std::string& source_path) {
  if (!platform_.animation_source || !platform_.animation_writer)
    throw ExportError("Animations cannot be exported here: " + source_path);
  Size size;
  std::unique_ptr<AnimationSource> source;
  try {
    // One pass for the frame times the page paints at, a fresh one for the export itself.
    auto timing = platform_.animation_source(source_path);
    // The size comes from the timing pass, as do the frame times and the duration.
    size.width = timing->width();
    size.height = timing->height();
    std::uint64_t ms = 0;
    while (auto frame = timing->next()) {
      // A frame starts where the delays before it end: delays of 100, 50 and 200 ms give times 0,
      // 0.1 and 0.15 s and a duration of 0.35 s. The sum is kept in whole milliseconds so that it
      // does not drift.
      size.frame_times.push_back(static_cast<double>(ms) / 1000.0);
      ms += frame->delay_ms;
    }
    size.duration = static_cast<double>(ms) / 1000.0;
    // The timing pass has used up its source, so the session needs another that starts at the
    // first frame.
    source = platform_.animation_source(source_path);
  } catch (const std::exception& e) {
    throw ExportError(std::string("Cannot read the recording: ") + e.what());
  }
  if (size.frame_times.empty()) throw ExportError("The recording has no pictures");
  // Only the upper limit applies: an animation smaller than 16 pixels is accepted, unlike a video.
  if (size.width > kMaxSide || size.height > kMaxSide) throw ExportError("Video dimensions are too large to encode");
  write_log("INFO", "[annotated] start over animation " + source_path + ": path=" + output_path + " " +
                        std::to_string(size.width) + "x" + std::to_string(size.height) +
                        " frames=" + std::to_string(size.frame_times.size()));
  Active a;
  a.output_path = output_path;
  a.input = Input::AnimationLayers;
  a.width = size.width;
  a.height = size.height;
  launch(std::move(a), std::make_unique<AnimationSession>(platform_.animation_writer, output_path, std::move(source)),
         4);
  return size;
}

// Checks and converts one push on the calling thread, then queues it. What the body holds depends
// on how the export was started: a layer over an animation or a recording, or a whole picture. For
// whole pictures the change, frame count and step are not used.
void AnnotatedExport::push_frame(std::span<const std::uint8_t> rgba, double ts_ms, LayerChange change,
                                 std::uint32_t frames, double step_ms) {
  std::shared_ptr<Channel> channel;
  std::uint32_t w = 0, h = 0;
  Input input = Input::Pictures;
  {
    // The lock covers just this copying. Sending may wait for room in the queue, and holding the
    // lock meanwhile would keep cancel() from reaching the export. The shared pointer keeps the
    // channel alive even if the export is taken away.
    std::lock_guard lock(mutex_);
    if (!active_) throw ExportError("No active annotated export");
    channel = active_->channel;
    w = active_->width;
    h = active_->height;
    input = active_->input;
  }
  // 64-bit throughout: sizes come from the page.
  const std::uint64_t row = std::uint64_t{w} * 4;
  // Four bytes per pixel without padding: 1920x1080 needs 7680 * 1080 = 8294400 bytes.
  const std::uint64_t expected = row * h;
  if (input == Input::AnimationLayers) {
    if (frames == 0 || frames > kMaxFramesPerPush) throw ExportError("push_annotated_frame: bad frame run");
    LayerMessage m;
    m.seconds = ts_ms / 1000.0;
    m.frames = frames;
    m.keep = change == LayerChange::Keep;
    try {
      // Three outcomes besides keep: tiles build a layer from their parts, a full body becomes a
      // layer as it stands, and an empty body leaves the pointer null, which clears the layer.
      if (change == LayerChange::ReplaceTiles) {
        m.rgba = std::make_shared<const RgbaLayer>(RgbaLayer::from_tiles(rgba, w, h));
      } else if (!m.keep && !rgba.empty()) {
        if (rgba.size() < expected)
          throw ExportError("push_annotated_frame: layer too small (" + std::to_string(rgba.size()) +
                            " bytes, expected " + std::to_string(expected) + ")");
        RgbaLayer layer;
        layer.width = w;
        layer.height = h;
        // Copied because the body belongs to the caller, while the message may still be queued
        // after this call returns. Bytes beyond the expected size are ignored.
        layer.rgba.assign(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(expected));
        layer.empty = false;
        m.rgba = std::make_shared<const RgbaLayer>(std::move(layer));
      }
    } catch (const std::invalid_argument& e) {
      throw ExportError(std::string("push_annotated_frame: bad layer tiles: ") + e.what());
    }
    if (!channel->send(std::move(m))) throw ExportError("Encoder thread is no longer running");
    return;
  }
  if (input == Input::Layers) {
    // The negated comparison refuses a NaN step too. The step is checked here but not for
    // animations, which do not use it.
    if (frames == 0 || frames > kMaxFramesPerPush || !(step_ms >= 0) || !std::isfinite(step_ms))
      throw ExportError("push_annotated_frame: bad frame run");
    LayerMessage m;
    m.seconds = ts_ms / 1000.0;
    m.frames = frames;
    m.step_seconds = step_ms / 1000.0;
    m.keep = change == LayerChange::Keep;
    if (change == LayerChange::ReplaceTiles) {
      try {
        m.layer = std::make_shared<const AnnotationLayer>(AnnotationLayer::from_tiles(rgba, w, h));
      } catch (const std::invalid_argument& e) {
        throw ExportError(std::string("push_annotated_frame: bad layer tiles: ") + e.what());
      }
    } else if (!m.keep && !rgba.empty()) {
      if (rgba.size() < expected)
        throw ExportError("push_annotated_frame: layer too small (" + std::to_string(rgba.size()) +
                          " bytes, expected " + std::to_string(expected) + ")");
      // Converted here, on the page's call, so the encoder thread only blends.
      m.layer = std::make_shared<const AnnotationLayer>(rgba, w, h);
    }
    if (!channel->send(std::move(m))) throw ExportError("Encoder thread is no longer running");
    return;
  }
  if (rgba.size() < expected)
    throw ExportError("push_annotated_frame: frame too small (" + std::to_string(rgba.size()) + " bytes, expected " +
                      std::to_string(expected) + ")");
  // One pass: RGBA to BGRA, written bottom row first as the encoder takes it.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(expected));
  // Row y lands at h - 1 - y, so with 1080 rows the first goes to row 1079 and the last to row 0.
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* src = rgba.data() + row * y;
    std::uint8_t* dst = out.data() + row * (h - 1 - y);
    for (std::uint32_t x = 0; x < w; ++x, src += 4, dst += 4) {
      // Red and blue change places; green and alpha stay where they are.
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
    }
  }
  if (!channel->send(FrameMessage{std::move(out), ts_ms / 1000.0}))
    throw ExportError("Encoder thread is no longer running");
}

void AnnotatedExport::push_audio(const std::string& pcm_base64, double timestamp_ms) {
  std::shared_ptr<Channel> channel;
  {
    std::lock_guard lock(mutex_);
    if (!active_) throw ExportError("No active annotated export");
    // Over a recording the sound is read from the file itself.
    if (!active_->audio || active_->input != Input::Pictures) return;
    channel = active_->channel;
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = platform_.decode_base64(pcm_base64);
  } catch (const std::exception& e) {
    throw ExportError(std::string("Audio base64 decode failed: ") + e.what());
  }
  // Four bytes make one sample, and an incomplete one at the end is ignored: 10 bytes give 2
  // samples. Nothing is queued when no whole sample is left.
  const std::size_t n = bytes.size() / 4;
  if (n == 0) return;
  std::vector<float> samples(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Put together from the lowest byte up, so the result does not depend on the machine's byte
    // order: 00 00 80 3F gives 0x3F800000, which is 1.0. memcpy then reinterprets the bits without
    // breaking the aliasing rules.
    const std::uint32_t bits = std::uint32_t{bytes[4 * i]} | std::uint32_t{bytes[4 * i + 1]} << 8 |
                               std::uint32_t{bytes[4 * i + 2]} << 16 | std::uint32_t{bytes[4 * i + 3]} << 24;
    std::memcpy(&samples[i], &bits, 4);
  }
  if (!channel->send(AudioMessage{std::move(samples), timestamp_ms / 1000.0}))
    throw ExportError("Encoder thread is no longer running");
}

// Hands the export to exactly one caller: if finish and cancel race, the second finds nothing.
std::optional<AnnotatedExport::Active> AnnotatedExport::take() {
  std::lock_guard lock(mutex_);
  std::optional<Active> a = std::move(active_);
  // Moving from an optional leaves it engaged with an emptied value, so without this reset the
  // export would still look active.
  active_.reset();
  return a;
}

void AnnotatedExport::finish() {
  auto a = take();
  if (!a) throw ExportError("No active annotated export");
  write_log("INFO", "[annotated] finish requested → " + a->output_path);
  // The result is not checked: if the session has already stopped, its outcome tells why. The
  // message must go in before the close, or the session would take the end for a cancel.
  a->channel->send(FinishMessage{});
  a->channel->close();
  // Waits until everything queued has been encoded and the file is completed. After it the outcome
  // can be read without a lock.
  a->thread.join();
  if (a->outcome->panicked) throw ExportError("Encoder thread panicked");
  std::error_code ec;
  // Serves the log alone; whether the call succeeds is decided by the thread's outcome.
  const auto size = fs::file_size(a->output_path, ec);
  if (!ec) {
    write_log("INFO", "[annotated] output exists: " + a->output_path + " (" + std::to_string(size) + " bytes)");
  } else {
    write_log("ERROR", "[annotated] output MISSING after finish: " + a->output_path);
  }
  if (a->outcome->error) {
    write_log("ERROR", "[annotated] finish error: " + *a->outcome->error);
    throw ExportError(*a->outcome->error);
  }
  write_log("INFO", "[annotated] finish complete");
}

void AnnotatedExport::cancel() {
  auto a = take();
  if (!a) return;
  write_log("WARN", "[annotated] cancel requested → " + a->output_path);
  // Closing without a finish message is what tells the layer sessions that the export is
  // cancelled. The join then waits until the session has let go of its files.
  a->channel->close();
  if (a->thread.joinable()) a->thread.join();
}

}  // namespace vantorel::annotated_encoder
