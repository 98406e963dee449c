/*
 * Turns a recording into pictures and 16-bit sound by pulling packets through FFmpeg's demuxer and
 * decoders. The constructor opens the file and its decoders, then the caller repeats next(), which
 * reads just far enough to return one picture and hands any sound met on the way to a callback.
 * Pictures already in 8-bit 4:2:0 are passed on by reference, others are converted first. Both
 * decoders fill the same frame and packet, so the code relies on one call at a time and on each
 * being emptied before its next use.
 */
#include "platform/linux/ffmpeg_video_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

#include "platform/linux/ffmpeg_util.h"

namespace vantorel::platform {
namespace {

using ffmpeg::check;

// Sound beyond this many channels is folded down: the encoder's AAC layouts stop there.
constexpr int kMaxChannels = 8;

// FFmpeg's free functions mostly take the address of a pointer and null it; here that is only the
// deleter's own copy, as unique_ptr has already let go.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

class FfmpegVideoSource : public VideoSource {
 public:
  // Throws EncoderError when there is no usable picture stream, while a sound stream that fails to
  // open is dropped. Members already filled are released by their deleters on a throw.
  explicit FfmpegVideoSource(const std::string& path) {
    AVFormatContext* fmt = nullptr;
    check(avformat_open_input(&fmt, path.c_str(), nullptr, nullptr), "Cannot open the recording");
    // Owned only after the open succeeded: avformat_open_input frees the context itself on
    // failure.
    fmt_.reset(fmt);
    check(avformat_find_stream_info(fmt, nullptr), "Cannot read the recording");
    video_index_ = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video_index_ < 0) throw EncoderError("The recording has no pictures");
    video_ = open_decoder(fmt->streams[video_index_]);
    // Pictures decode on several threads: one decoder thread would be the export's slowest step.
    width_ = static_cast<std::uint32_t>(video_->width) & ~1u;
    // Clearing the lowest bit makes both sizes even, because 4:2:0 colour planes are half as wide
    // and high: 1081 becomes 1080, and 1 becomes 0, which is refused next.
    height_ = static_cast<std::uint32_t>(video_->height) & ~1u;
    if (width_ == 0 || height_ == 0) throw EncoderError("The recording's pictures have no size");
    // Passing the picture stream prefers sound from the same programme. A negative result means no
    // sound and matches no packet's stream index.
    audio_index_ = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, video_index_, nullptr, 0);
    if (audio_index_ >= 0) {
      try {
        audio_ = open_decoder(fmt->streams[audio_index_]);
        open_resampler();
      } catch (const EncoderError&) {
        // A picture-only export still beats no export.
        audio_.reset();
        // With the index at -1, next() discards the sound packets, and the null decoder makes
        // sample_rate() and channels() report 0.
        audio_index_ = -1;
      }
    }
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!frame_ || !packet_) throw EncoderError("Out of memory");
  }

  std::uint32_t width() const override { return width_; }
  std::uint32_t height() const override { return height_; }
  // The file's own length, as a player reports it; the picture stream's only when it has none.
  double duration() const override {
    // The container counts in microseconds, so 2,500,000 gives 2.5 seconds.
    if (fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0)
      return static_cast<double>(fmt_->duration) / AV_TIME_BASE;
    const AVStream* st = fmt_->streams[video_index_];
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      return static_cast<double>(st->duration) * av_q2d(st->time_base);
    return 0;
  }
  std::uint32_t sample_rate() const override { return audio_ ? static_cast<std::uint32_t>(audio_->sample_rate) : 0; }
  std::uint16_t channels() const override { return audio_ ? static_cast<std::uint16_t>(out_channels_) : 0; }

  // Returns null at the end of the recording. The picture lives in a member that the next call
  // overwrites, and `sound` may run several times, or not at all, before the return.
  const Yuv420Picture* next(const std::function<void(std::span<const std::int16_t>)>& sound) override {
    for (;;) {
      // The decoder is asked for output before it gets more input; a packet is sent only after
      // EAGAIN, when it has room for one.
      const int r = avcodec_receive_frame(video_.get(), frame_.get());
      if (r == 0) return picture();
      if (r == AVERROR_EOF) {
        // The last sound arrives during the call that returns null, so that call needs a working
        // callback too.
        if (audio_ && !audio_flushed_) flush_audio(sound);
        return nullptr;
      }
      if (r != AVERROR(EAGAIN)) check(r, "Cannot decode the recording");
      if (input_done_) {
        // An empty packet starts draining: the decoder gives up the pictures it still holds for
        // reordering or threading, then answers EOF, so this is sent once.
        check(avcodec_send_packet(video_.get(), nullptr), "Cannot decode the recording");
        continue;
      }
      const int read = av_read_frame(fmt_.get(), packet_.get());
      if (read == AVERROR_EOF) {
        input_done_ = true;
        continue;
      }
      check(read, "Cannot read the recording");
      if (packet_->stream_index == video_index_) {
        const int sent = avcodec_send_packet(video_.get(), packet_.get());
        av_packet_unref(packet_.get());
        // A damaged packet costs its picture, not the export.
        if (sent < 0 && sent != AVERROR_INVALIDDATA) check(sent, "Cannot decode the recording");
      } else if (packet_->stream_index == audio_index_) {
        // Borrows frame_, which holds nothing here because the picture decoder has just answered
        // EAGAIN.
        decode_audio(packet_.get(), sound);
        av_packet_unref(packet_.get());
      } else {
        av_packet_unref(packet_.get());
      }
    }
  }

 private:
  static std::unique_ptr<AVCodecContext, CodecFreer> open_decoder(AVStream* st) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (codec == nullptr) throw EncoderError("No decoder for the recording's format");
    std::unique_ptr<AVCodecContext, CodecFreer> c(avcodec_alloc_context3(codec));
    if (!c) throw EncoderError("Out of memory");
    check(avcodec_parameters_to_context(c.get(), st->codecpar), "Cannot read the recording's format");
    c->pkt_timebase = st->time_base;
    // Zero lets FFmpeg choose the thread count; it must be set before the decoder is opened.
    c->thread_count = 0;
    check(avcodec_open2(c.get(), codec, nullptr), "Cannot open the recording's decoder");
    return c;
  }

  // Needs audio_ open. Sample format and channel layout may change, the sample rate stays as it
  // is: 12 channels become 8, stereo stays stereo.
  void open_resampler() {
    out_channels_ = std::min(audio_->ch_layout.nb_channels, kMaxChannels);
    if (out_channels_ <= 0) throw EncoderError("The sound has no channels");
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, out_channels_);
    SwrContext* swr = nullptr;
    const int r = swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_S16, audio_->sample_rate, &audio_->ch_layout,
                                      audio_->sample_fmt, audio_->sample_rate, 0, nullptr);
    // Released ahead of the check, which may throw.
    av_channel_layout_uninit(&out_layout);
    check(r, "Cannot set up the sound conversion");
    swr_.reset(swr);
    check(swr_init(swr), "Cannot set up the sound conversion");
  }

  void decode_audio(const AVPacket* packet, const std::function<void(std::span<const std::int16_t>)>& sound) {
    if (avcodec_send_packet(audio_.get(), packet) < 0) return;  // lost sound is silence, not a failure
    receive_audio(sound);
  }

  void flush_audio(const std::function<void(std::span<const std::int16_t>)>& sound) {
    // Set first, so that calling next() again after the end does not drain the sound twice.
    audio_flushed_ = true;
    avcodec_send_packet(audio_.get(), nullptr);
    receive_audio(sound);
  }

  // Any non-zero answer ends the loop, be it a need for input, the end or an error, so bad sound
  // never stops the pictures.
  void receive_audio(const std::function<void(std::span<const std::int16_t>)>& sound) {
    while (avcodec_receive_frame(audio_.get(), frame_.get()) == 0) {
      const int room = swr_get_out_samples(swr_.get(), frame_->nb_samples);
      // `room` is an upper bound per channel: 1024 stereo samples need 2048 values. A negative
      // error code becomes 0 rather than a huge size.
      pcm_.resize(static_cast<std::size_t>(std::max(room, 0)) * static_cast<std::size_t>(out_channels_));
      std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(pcm_.data())};
      const int got = swr_convert(swr_.get(), out, room, const_cast<const std::uint8_t**>(frame_->extended_data),
                                  frame_->nb_samples);
      av_frame_unref(frame_.get());
      // Only the samples really produced are passed, interleaved. The span points into pcm_, which
      // the next frame reuses, so the callback must copy what it keeps.
      if (got > 0) sound(std::span<const std::int16_t>(pcm_.data(), static_cast<std::size_t>(got) * out_channels_));
    }
  }

  const Yuv420Picture* picture() {
    AVStream* st = fmt_->streams[video_index_];
    const std::int64_t pts = frame_->best_effort_timestamp;
    const std::int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    // Time counts from the stream's own start: timestamp 93000 with start 3000 and a 1/90000 time
    // base gives 1 second. A picture without a timestamp repeats the previous one's time.
    picture_.seconds = pts == AV_NOPTS_VALUE ? last_seconds_ : static_cast<double>(pts - start) * av_q2d(st->time_base);
    last_seconds_ = picture_.seconds;
    picture_.width = width_;
    picture_.height = height_;
    if (frame_->format == AV_PIX_FMT_YUV420P || frame_->format == AV_PIX_FMT_YUVJ420P) {
      for (int i = 0; i < 3; ++i) {
        picture_.planes[i] = frame_->data[i];
        picture_.strides[i] = frame_->linesize[i];
      }
      // Kept referenced until the next call, as the interface promises.
      held_.reset(av_frame_clone(frame_.get()));
      av_frame_unref(frame_.get());
      if (!held_) throw EncoderError("Out of memory");
      // The planes must point into held_, which now keeps the buffers alive; the strides set above
      // still apply.
      for (int i = 0; i < 3; ++i) picture_.planes[i] = held_->data[i];
      return &picture_;
    }
    convert_to_yuv420();
    av_frame_unref(frame_.get());
    return &picture_;
  }

  // Other layouts (4:4:4, RGB, 10-bit) go through one conversion to what the encoder takes.
  void convert_to_yuv420() {
    // Allocated once at the output size and reused, so each converted picture overwrites the one
    // before.
    if (!converted_) {
      converted_.reset(av_frame_alloc());
      if (!converted_) throw EncoderError("Out of memory");
      converted_->format = AV_PIX_FMT_YUV420P;
      converted_->width = static_cast<int>(width_);
      converted_->height = static_cast<int>(height_);
      check(av_frame_get_buffer(converted_.get(), 0), "Cannot allocate a picture");
    }
    // The old context is released to sws_getCachedContext, which either returns it or frees it and
    // makes another when size or format changed. Keeping ownership here would free it twice. A
    // frame of another size is scaled to the fixed output size.
    sws_.reset(sws_getCachedContext(sws_.release(), frame_->width, frame_->height,
                                    static_cast<AVPixelFormat>(frame_->format), static_cast<int>(width_),
                                    static_cast<int>(height_), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr));
    if (!sws_) throw EncoderError("Cannot convert the recording's pictures");
    sws_scale(sws_.get(), frame_->data, frame_->linesize, 0, frame_->height, converted_->data, converted_->linesize);
    for (int i = 0; i < 3; ++i) {
      picture_.planes[i] = converted_->data[i];
      picture_.strides[i] = converted_->linesize[i];
    }
  }

  std::unique_ptr<AVFormatContext, FormatCloser> fmt_;
  std::unique_ptr<AVCodecContext, CodecFreer> video_;
  std::unique_ptr<AVCodecContext, CodecFreer> audio_;
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  std::unique_ptr<AVFrame, FrameFreer> held_;
  std::unique_ptr<AVFrame, FrameFreer> converted_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::unique_ptr<SwsContext, SwsFreer> sws_;
  std::unique_ptr<SwrContext, SwrFreer> swr_;
  std::vector<std::int16_t> pcm_;
  Yuv420Picture picture_;
  int video_index_ = -1;
  // Negative when the recording has no sound or its decoder could not be opened.
  int audio_index_ = -1;
  int out_channels_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  // Time of the latest picture, reused when one comes without a timestamp.
  double last_seconds_ = 0;
  bool input_done_ = false;
  bool audio_flushed_ = false;
};

}  // namespace

// Opens the file at once, so a recording that cannot be used throws here and not at the first
// picture.
std::unique_ptr<VideoSource> make_ffmpeg_video_source(const std::string& path) {
  return std::make_unique<FfmpegVideoSource>(path);
}

}  // namespace vantorel::platform
