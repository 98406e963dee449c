/*
 * Gives the tests two independent views of a recorded file: ffprobe's JSON report, and samples or
 * pixels decoded in-process. Both decoding helpers go through one demux-and-decode loop and differ
 * in the callback that receives each frame, whose return value decides whether decoding goes on.
 * The tone and colour checks then reduce the decoded data to values that tolerate lossy
 * compression.
 */
#include "media_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace vantorel::testing {
namespace {

// Leaves exit_code untouched if the pipe cannot be opened, so the caller's initial value stands. A
// command ended by a signal reports -1.
std::string run(const std::string& command, int& exit_code) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  // A quote cannot be escaped inside single quotes, so each one closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Decodes the first stream of `type`, handing each frame to `on_frame` until it returns false.
template <typename F>
void decode(const std::string& path, AVMediaType type, F&& on_frame) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("cannot open " + path);
  avformat_find_stream_info(fmt, nullptr);
  const int index = av_find_best_stream(fmt, type, -1, -1, nullptr, 0);
  if (index < 0) {
    avformat_close_input(&fmt);
    throw std::runtime_error("no such stream in " + path);
  }
  const AVCodec* codec = avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar);
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool more = true;
  // One packet may yield no frame or several, so the decoder is emptied after each send. A false
  // from on_frame clears more, which also ends the packet loop and skips the final flush.
  auto receive = [&] {
    while (more && avcodec_receive_frame(ctx, frame) == 0) more = on_frame(ctx, frame);
  };
  while (more && av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == index) {
      avcodec_send_packet(ctx, pkt);
      receive();
    }
    av_packet_unref(pkt);
  }
  // Decoders can hold frames back; the null packet makes them give up the rest. Without it the
  // last frames would be missing.
  if (more) {
    avcodec_send_packet(ctx, nullptr);
    receive();
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
}

}  // namespace

Probe ffprobe(const std::string& path) {
  Probe p;
  // Errors go to a file of their own because popen captures standard output, which must stay pure
  // JSON for the parser.
  const std::string err_file = path + ".ffprobe-errors";
  const std::string out =
      run("ffprobe -v error -count_frames -show_entries "
          "stream=codec_type,codec_name,profile,pix_fmt,width,height,avg_frame_rate,r_frame_rate,nb_read_frames,"
          "duration,sample_rate,channels:format=duration -of json " +
              quoted(path) + " 2>" + quoted(err_file),
          p.exit_code);
  if (FILE* f = std::fopen(err_file.c_str(), "r")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) p.errors.append(buf, n);
    std::fclose(f);
    std::remove(err_file.c_str());
  }
  // With exceptions off, bad JSON comes back as a discarded value, and the caller still gets the
  // exit code and error text.
  const auto j = nlohmann::json::parse(out, nullptr, false);
  if (j.is_discarded()) return p;
  for (const auto& s : j.value("streams", nlohmann::json::array())) {
    // The null check keeps the first stream of each kind when there are several.
    if (s.value("codec_type", "") == "video" && p.video.is_null()) p.video = s;
    if (s.value("codec_type", "") == "audio" && p.audio.is_null()) p.audio = s;
  }
  // ffprobe writes the duration as a string, hence stod.
  if (j.contains("format")) p.duration = std::stod(j["format"].value("duration", "0"));
  return p;
}

double rate_of(const nlohmann::json& text) {
  const std::string s = text.is_string() ? text.get<std::string>() : "0/1";
  const auto slash = s.find('/');
  const double num = std::stod(s.substr(0, slash));
  // Text without a slash is taken whole over 1. A value that is not a string becomes 0/1, and a
  // zero denominator such as 0/0 also gives 0.
  const double den = slash == std::string::npos ? 1 : std::stod(s.substr(slash + 1));
  return den == 0 ? 0 : num / den;
}

DecodedAudio decode_audio(const std::string& path) {
  DecodedAudio a;
  decode(path, AVMEDIA_TYPE_AUDIO, [&](AVCodecContext* ctx, AVFrame* f) {
    a.sample_rate = ctx->sample_rate;
    a.channels = ctx->ch_layout.nb_channels;
    // In planar float, data[0] holds the first channel alone. Other sample formats leave
    // first_channel empty, though rate and channel count are still set.
    if (ctx->sample_fmt == AV_SAMPLE_FMT_FLTP) {
      const auto* s = reinterpret_cast<const float*>(f->data[0]);
      a.first_channel.insert(a.first_channel.end(), s, s + f->nb_samples);
    }
    return true;
  });
  return a;
}

double tone_hz(const std::vector<float>& samples, int sample_rate) {
  if (samples.size() < 2 || sample_rate <= 0) return 0;
  // The median of 0.1 s windows: a gap the sound server left under load spoils one window only.
  const std::size_t window = static_cast<std::size_t>(sample_rate) / 10;
  std::vector<double> rates;
  for (std::size_t start = 0; start + window <= samples.size(); start += window) {
    std::size_t crossings = 0, first = 0, last = 0;
    for (std::size_t i = start + 1; i < start + window; ++i) {
      // Only rising crossings count, so neighbouring ones are a full period apart.
      if (samples[i - 1] < 0 && samples[i] >= 0) {
        if (crossings == 0) first = i;
        last = i;
        ++crossings;
      }
    }
    // N crossings span N - 1 periods. For 440 Hz at 48,000, 44 crossings lie about 4,691 samples
    // apart: 43 * 48,000 / 4,691 is about 440.
    if (crossings >= 2)
      rates.push_back(static_cast<double>(crossings - 1) * sample_rate / static_cast<double>(last - first));
  }
  if (rates.empty()) return 0;
  // Only the middle element has to be in its sorted place; with an even count it is the upper of
  // the two.
  std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
  return rates[rates.size() / 2];
}

std::array<int, 3> first_frame_pixel(const std::string& path, int x, int y) {
  // Stays at -1 if no frame is decoded, which passes for neither red nor blue.
  std::array<int, 3> rgb{-1, -1, -1};
  decode(path, AVMEDIA_TYPE_VIDEO, [&](AVCodecContext*, AVFrame* f) {
    SwsContext* sws = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                     AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(f->width) * f->height * 3);
    std::uint8_t* dst[1] = {out.data()};
    const int stride[1] = {f->width * 3};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
    sws_freeContext(sws);
    // Rows are packed without padding, three bytes a pixel: in a picture 4 wide, (2, 1) starts at
    // (1 * 4 + 2) * 3 = 18.
    const std::size_t at = (static_cast<std::size_t>(y) * f->width + x) * 3;
    rgb = {out[at], out[at + 1], out[at + 2]};
    return false;
  });
  return rgb;
}

::testing::AssertionResult red_over_blue(const std::string& path, int x, int top_y, int bottom_y) {
  const auto top = first_frame_pixel(path, x, top_y);
  const auto bottom = first_frame_pixel(path, x, bottom_y);
  // Wide margins, since compression and the colour conversion shift pure values. Green is reported
  // on failure but not judged.
  const bool red = top[0] > 200 && top[2] < 60;
  const bool blue = bottom[2] > 200 && bottom[0] < 60;
  if (red && blue) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "top (" << top[0] << "," << top[1] << "," << top[2] << "), bottom ("
                                       << bottom[0] << "," << bottom[1] << "," << bottom[2] << ")";
}

}  // namespace vantorel::testing
