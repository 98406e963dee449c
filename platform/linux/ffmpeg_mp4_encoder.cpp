/*
 * Turns pictures and 16-bit sound into an MP4 of H.264 and AAC through FFmpeg's libraries. The
 * codecs are opened on construction, but the file only when the first picture arrives, whose time
 * becomes zero; sound sent earlier waits in memory. Each picture is converted or copied into one
 * reused YUV frame and encoded, its packets go to the muxer, and the sound gathered so far
 * follows. finish() flushes the encoders, writes the trailer and, for crash-safe recordings,
 * remuxes the fragmented file into its final form. Nothing in the encoder locks, so calls on one
 * object must not overlap.
 */
#include "platform/linux/ffmpeg_mp4_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/linux/ffmpeg_util.h"

namespace vantorel::platform {
namespace {

using ffmpeg::check;

// ultrafast keeps a 1080p30 recording well under one core next to grabbing and colour
// conversion; at the recording bit rates its pictures hold up on screen content.
constexpr const char* kX264Preset = "ultrafast";
// Sound captured before the first picture waits for the file; beyond this it is dropped oldest first.
constexpr double kMaxPendingAudioSeconds = 10.0;

// FFmpeg's free functions take the address of the pointer and null it; here that is only the
// deleter's own copy.
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

class FfmpegMp4Encoder : public VideoEncoder {
 public:
  FfmpegMp4Encoder(const VideoEncoderSettings& s, std::string path) : s_(s), path_(std::move(path)) {
    // 4:2:0 chroma has half the width and height of the picture, so odd sizes have no whole chroma
    // plane.
    if (s_.width == 0 || s_.height == 0 || s_.width % 2 != 0 || s_.height % 2 != 0)
      throw EncoderError("Unsupported frame size " + std::to_string(s_.width) + "x" + std::to_string(s_.height));
    if (s_.fps == 0) throw EncoderError("Unsupported frame rate 0");
    open_video();
    if (s_.audio) open_audio();
    packet_.reset(av_packet_alloc());
    if (!packet_) throw EncoderError("Out of memory");
  }

  ~FfmpegMp4Encoder() override { close_file(); }

  void send_frame(std::span<const std::uint8_t> bgra, std::int64_t time_hns) override {
    if (finished_) throw EncoderError("The encoder is already finished");
    const std::size_t row = static_cast<std::size_t>(s_.width) * 4;
    // A longer buffer is accepted and its tail ignored. At 1920x1080 a row is 7680 bytes and the
    // least size 8294400.
    if (bgra.size() < row * s_.height)
      throw EncoderError("Frame too small (" + std::to_string(bgra.size()) + " bytes, expected " +
                         std::to_string(row * s_.height) + ")");
    const std::int64_t tick = begin_picture(time_hns);
    // Bottom row first: start at the last row and walk upwards with a negative stride.
    const std::uint8_t* src[1] = {bgra.data() + row * (s_.height - 1)};
    const int stride[1] = {-static_cast<int>(row)};
    sws_scale(sws_.get(), src, stride, 0, static_cast<int>(s_.height), yuv_->data, yuv_->linesize);
    end_picture(tick);
  }

  // Takes planes that are already 4:2:0 and copies them unconverted, so they should hold the
  // BT.709 limited-range values the stream is labelled with. No sizes are passed to check against:
  // the planes must cover the full picture, the chroma ones at half its width and height.
  void send_yuv420(const std::uint8_t* const planes[3], const int strides[3], std::int64_t time_hns) override {
    if (finished_) throw EncoderError("The encoder is already finished");
    const std::int64_t tick = begin_picture(time_hns);
    const int w = static_cast<int>(s_.width), h = static_cast<int>(s_.height);
    const std::uint8_t* src[4] = {planes[0], planes[1], planes[2], nullptr};
    const int src_strides[4] = {strides[0], strides[1], strides[2], 0};
    av_image_copy(yuv_->data, yuv_->linesize, src, src_strides, AV_PIX_FMT_YUV420P, w, h);
    end_picture(tick);
  }

  void send_audio(std::span<const std::int16_t> samples) override {
    if (finished_) throw EncoderError("The encoder is already finished");
    if (!s_.audio) return;
    const std::size_t ch = s_.channels;
    if (samples.size() % ch != 0) throw EncoderError("Audio buffer is not a whole number of sample frames");
    const std::size_t n = samples.size() / ch;
    // Splits interleaved samples into one plane per channel, as the encoder's planar float format
    // needs. With two channels, samples 0 and 2 go to plane 0, and 1 and 3 to plane 1; -32768
    // becomes -1.0.
    for (std::size_t c = 0; c < ch; ++c) {
      auto& plane = pending_[c];
      plane.reserve(plane.size() + n);
      for (std::size_t i = 0; i < n; ++i) plane.push_back(static_cast<float>(samples[i * ch + c]) / 32768.0f);
    }
    // No file yet, so nothing can be encoded. At 48000 Hz the limit is 480000 samples a channel,
    // and whatever exceeds it is dropped from the front.
    if (fmt_ == nullptr) {
      const auto limit = static_cast<std::size_t>(kMaxPendingAudioSeconds * s_.sample_rate);
      if (pending_size() > limit) consume(pending_size() - limit);
      return;
    }
    encode_audio(false);
  }

  void finish() override {
    if (finished_) return;
    // Set before any step can throw, so a second call returns quietly even when the first one
    // failed.
    finished_ = true;
    if (fmt_ == nullptr) return;  // no picture ever came: no file
    std::string first_error;
    // Each step runs even if an earlier one failed, so the file gets as complete as it can; the
    // first error is the one reported at the end.
    const auto attempt = [&](auto&& step) {
      try {
        step();
      } catch (const EncoderError& e) {
        if (first_error.empty()) first_error = e.what();
      }
    };
    attempt([&] {
      // A null frame tells the encoder that no more input comes; drain then collects the pictures
      // it still held until it reports the end.
      check(avcodec_send_frame(video_.get(), nullptr), "Cannot flush the video encoder");
      drain(video_.get(), video_stream_);
    });
    if (audio_) {
      attempt([&] {
        encode_audio(true);
        check(avcodec_send_frame(audio_.get(), nullptr), "Cannot flush the audio encoder");
        drain(audio_.get(), audio_stream_);
      });
    }
    attempt([&] { check(av_write_trailer(fmt_), "Cannot complete the MP4 file"); });
    attempt([&] { check(avio_closep(&fmt_->pb), "Cannot close the MP4 file"); });
    // The file must be closed before it is remuxed and replaced. The muxer's output is already
    // closed and nulled here, so only the context and the descriptor remain.
    close_file();
    if (!first_error.empty()) throw EncoderError(first_error);
    if (s_.crash_safe) {
      // The temporary file lies beside the recording, hence on the same file system, where rename
      // can replace it in one step.
      const std::string tmp = path_ + ".remux.mp4";
      remux_to_faststart(path_, tmp);
      if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw EncoderError("Cannot replace the recording with its final form");
      }
    }
  }

  // Counts pictures the encoder accepted; some may still be inside it until finish() flushes them.
  std::uint64_t frames_written() const override { return frames_; }

 private:
  std::int64_t begin_picture(std::int64_t time_hns) {
    if (fmt_ == nullptr) {
      open_file();
      // Set only once the file is open: if opening throws, the next picture tries again and its
      // time becomes the zero point.
      first_hns_ = time_hns;
    }
    std::int64_t tick = to_tick(time_hns);
    // Timestamps must strictly rise. At 30 fps a second picture 100000 units after the first
    // rounds to tick 0 and is moved to 1. The frames_ test lets the first picture keep tick 0, as
    // last_tick_ starts at 0 too.
    if (frames_ > 0 && tick <= last_tick_) tick = last_tick_ + 1;
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
    // fresh one if so, and must come before new pixels are written.
    check(av_frame_make_writable(yuv_.get()), "Cannot prepare a picture");
    return tick;
  }

  void end_picture(std::int64_t tick) {
    yuv_->pts = tick;
    check(avcodec_send_frame(video_.get(), yuv_.get()), "Cannot encode a picture");
    drain(video_.get(), video_stream_);
    last_tick_ = tick;
    ++frames_;
    encode_audio(false);
  }

  void open_video() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) throw EncoderError("The H.264 encoder (libx264) is not available");
    video_.reset(avcodec_alloc_context3(codec));
    if (!video_) throw EncoderError("Out of memory");
    AVCodecContext* c = video_.get();
    c->width = static_cast<int>(s_.width);
    c->height = static_cast<int>(s_.height);
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame interval, the unit to_tick() counts in.
    c->time_base = AVRational{1, static_cast<int>(s_.fps)};
    c->framerate = AVRational{static_cast<int>(s_.fps), 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->bit_rate = s_.bit_rate;
    // Key frames every two seconds keep seeks in the editor short; fragments are cut every
    // second regardless (see open_file), which bounds what a crash can lose.
    c->gop_size = static_cast<int>(s_.fps) * 2;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    // x264's default of 1.5 threads a core spends more on switching than it gains here; four
    // keep a 1080p recording well ahead of real time on this preset.
    c->thread_count = static_cast<int>(s_.threads);
    // MP4 keeps the codec's parameter sets in its header, not in the packets, so the encoder must
    // put them in extradata.
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "preset", kX264Preset, 0);
    // The result is checked only after the dictionary is freed, since check throws and would skip
    // the free.
    const int r = avcodec_open2(c, codec, &opts);
    av_dict_free(&opts);
    check(r, "Cannot open the H.264 encoder");

    yuv_.reset(av_frame_alloc());
    if (!yuv_) throw EncoderError("Out of memory");
    yuv_->format = AV_PIX_FMT_YUV420P;
    yuv_->width = c->width;
    yuv_->height = c->height;
    check(av_frame_get_buffer(yuv_.get(), 0), "Cannot allocate a picture");
    sws_.reset(sws_getContext(c->width, c->height, AV_PIX_FMT_BGRA, c->width, c->height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws_) throw EncoderError("Cannot set up the colour conversion");
    // The file says BT.709, so the conversion must use its coefficients too.
    const int* coeffs = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range BGRA in (1), limited-range YUV out (0), matching the range set on the codec:
    // white at 255 becomes luma 235. The last three values are neutral brightness, contrast and
    // saturation, with 1 << 16 standing for 1.0.
    sws_setColorspaceDetails(sws_.get(), coeffs, 1, coeffs, 0, 0, 1 << 16, 1 << 16);
  }

  void open_audio() {
    if (s_.sample_rate == 0 || s_.channels == 0) throw EncoderError("Unsupported audio format");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) throw EncoderError("The AAC encoder is not available");
    audio_.reset(avcodec_alloc_context3(codec));
    if (!audio_) throw EncoderError("Out of memory");
    AVCodecContext* c = audio_.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = static_cast<int>(s_.sample_rate);
    av_channel_layout_default(&c->ch_layout, s_.channels);
    c->bit_rate = s_.audio_bit_rate;
    c->time_base = AVRational{1, c->sample_rate};
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(c, codec, nullptr), "Cannot open the AAC encoder");
    pending_.assign(s_.channels, {});
  }

  // The file is opened here, never through a link, and FFmpeg writes to that descriptor by its
  // /proc name: a link planted at the path (even a dangling one) cannot send the picture elsewhere.
  // Non-blocking so that a FIFO fails at once instead of waiting for a reader.
  std::string open_own_file() {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) throw EncoderError("Cannot write " + path_ + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw EncoderError("Cannot write " + path_ + ": not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Must stay open as long as FFmpeg uses the name returned below. The faststart option opens
    // that name again while the trailer is written.
    fd_ = fd;
    return "/proc/self/fd/" + std::to_string(fd);
  }

  void open_file() {
    const std::string url = open_own_file();
    check(avformat_alloc_output_context2(&fmt_, nullptr, "mp4", url.c_str()), "Cannot create the MP4 muxer");
    try {
      // Copies the parameters of codecs opened in the constructor, whose extradata is filled by
      // then.
      video_stream_ = add_stream(video_.get());
      if (audio_) audio_stream_ = add_stream(audio_.get());
      check(avio_open(&fmt_->pb, url.c_str(), AVIO_FLAG_WRITE), ("Cannot write " + path_).c_str());
      // Without this the interleaver holds pictures back for up to 10 s while a silent
      // microphone sends nothing, and a crash would lose them.
      fmt_->max_interleave_delta = 1'000'000;
      AVDictionary* opts = nullptr;
      if (s_.crash_safe) {
        // Cuts a fragment at key frames and also after 1000000 microseconds, and holds the index
        // back until the first fragment is ready. Flushing after each packet hands the data to the
        // system early.
        av_dict_set(&opts, "movflags", "+frag_keyframe+delay_moov+default_base_moof", 0);
        av_dict_set(&opts, "frag_duration", "1000000", 0);
        fmt_->flush_packets = 1;
      } else {
        av_dict_set(&opts, "movflags", "+faststart", 0);
      }
      const int r = avformat_write_header(fmt_, &opts);
      av_dict_free(&opts);
      check(r, "Cannot write the MP4 header");
    } catch (...) {
      // Nulls fmt_ again, which the rest of the class reads as "no file yet", and the half-made
      // file is removed.
      close_file();
      std::remove(path_.c_str());
      throw;
    }
  }

  AVStream* add_stream(AVCodecContext* c) {
    AVStream* st = avformat_new_stream(fmt_, nullptr);
    if (st == nullptr) throw EncoderError("Cannot add a stream to the MP4 muxer");
    check(avcodec_parameters_from_context(st->codecpar, c), "Cannot describe a stream");
    // Only a wish: the muxer may choose another time base when the header is written, which is why
    // drain() rescales. The stream belongs to fmt_ and goes with it.
    st->time_base = c->time_base;
    return st;
  }

  // Can be called repeatedly. The muxer's output is closed before the descriptor its name refers
  // to. No trailer is written here, so an encoder destroyed without finish() leaves the file
  // without one.
  void close_file() {
    if (fmt_ != nullptr) {
      if (fmt_->pb != nullptr) avio_closep(&fmt_->pb);
      avformat_free_context(fmt_);
      fmt_ = nullptr;
    }
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

  std::int64_t to_tick(std::int64_t time_hns) const {
    // Times are in units of 100 ns, 1e7 to the second. At 30 fps, 333333 units give 0.99999 and
    // round to tick 1; 1000000 give tick 3.
    const double ticks = std::round(static_cast<double>(time_hns - first_hns_) * s_.fps / 1e7);
    if (!(ticks > 0)) return 0;  // also NaN-safe: a time before the first picture clamps to zero
    // Casting a double beyond the integer's range is undefined; half the maximum also leaves room
    // for the + 1 in begin_picture().
    if (ticks >= static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2))
      return std::numeric_limits<std::int64_t>::max() / 2;
    return static_cast<std::int64_t>(ticks);
  }

  // Takes out all packets that are ready. EAGAIN means the encoder wants more input, EOF that a
  // flush is complete. Called after each frame sent, so the next send does not find the output
  // full.
  void drain(AVCodecContext* c, AVStream* st) {
    for (;;) {
      const int r = avcodec_receive_packet(c, packet_.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      check(r, "Cannot encode");
      // Pictures last one tick unless told otherwise, so the last one counts in the duration.
      if (c == video_.get() && packet_->duration == 0) packet_->duration = 1;
      // If the muxer picked 1/15360 for a 30 fps stream, tick 1 becomes 512.
      av_packet_rescale_ts(packet_.get(), c->time_base, st->time_base);
      packet_->stream_index = st->index;
      // Takes over the packet's data and leaves packet_ blank, ready for the next round.
      check(av_interleaved_write_frame(fmt_, packet_.get()), "Cannot write to the MP4 file");
    }
  }

  // Samples per channel not yet encoded. All planes have the same length, so the first speaks for
  // them.
  std::size_t pending_size() const { return pending_.empty() ? 0 : pending_[0].size() - pending_read_; }

  void consume(std::size_t n) {
    pending_read_ += n;
    // Compact now and then instead of erasing at the front on every frame.
    if (pending_read_ > 16384 && pending_read_ * 2 > pending_[0].size()) {
      for (auto& plane : pending_)
        plane.erase(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(pending_read_));
      pending_read_ = 0;
    }
  }

  // Sends whole encoder frames and keeps the rest for later. With 2500 samples and a frame size of
  // 1024, two frames go out and 452 wait; flush sends those as a short last frame.
  void encode_audio(bool flush) {
    if (!audio_ || fmt_ == nullptr) return;
    const std::size_t frame_size = audio_->frame_size > 0 ? static_cast<std::size_t>(audio_->frame_size) : 1024;
    while (pending_size() >= frame_size || (flush && pending_size() > 0)) {
      const std::size_t n = std::min(frame_size, pending_size());
      FramePtr f(av_frame_alloc());
      if (!f) throw EncoderError("Out of memory");
      f->format = AV_SAMPLE_FMT_FLTP;
      f->sample_rate = audio_->sample_rate;
      f->nb_samples = static_cast<int>(n);
      check(av_channel_layout_copy(&f->ch_layout, &audio_->ch_layout), "Cannot describe the sound");
      check(av_frame_get_buffer(f.get(), 0), "Cannot allocate a sound frame");
      for (std::size_t c = 0; c < pending_.size(); ++c)
        std::copy_n(pending_[c].data() + pending_read_, n, reinterpret_cast<float*>(f->data[c]));
      // Sound time is the count of samples encoded before, in the codec's 1/sample_rate base, not
      // a clock reading.
      f->pts = audio_pts_;
      audio_pts_ += static_cast<std::int64_t>(n);
      // Only after the copy above, since consume() may shift the planes and reset pending_read_.
      consume(n);
      check(avcodec_send_frame(audio_.get(), f.get()), "Cannot encode sound");
      drain(audio_.get(), audio_stream_);
    }
  }

  VideoEncoderSettings s_;
  std::string path_;
  CodecPtr video_;
  CodecPtr audio_;
  FramePtr yuv_;
  PacketPtr packet_;
  std::unique_ptr<SwsContext, SwsDeleter> sws_;
  // Non-null exactly while a file is open for packets; several methods branch on it.
  AVFormatContext* fmt_ = nullptr;
  int fd_ = -1;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  // One plane per channel; samples before pending_read_ are already used up. Stays empty without
  // sound.
  std::vector<std::vector<float>> pending_;
  std::size_t pending_read_ = 0;
  std::int64_t audio_pts_ = 0;
  std::int64_t first_hns_ = 0;
  std::int64_t last_tick_ = 0;
  std::uint64_t frames_ = 0;
  bool finished_ = false;
};

}  // namespace

// The log level is global to the process, so it is set once, at the first encoder made. Throws
// EncoderError if the settings or codecs do not serve.
std::unique_ptr<VideoEncoder> make_ffmpeg_mp4_encoder(const VideoEncoderSettings& settings, const std::string& path) {
  // The libraries' own chatter (x264's statistics at every close) is not for the app's output.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
  }();
  (void)quiet;
  return std::make_unique<FfmpegMp4Encoder>(settings, path);
}

}  // namespace vantorel::platform
