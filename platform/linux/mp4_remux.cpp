// A fragmented recording is copied packet by packet into a normal MP4. Timestamps are kept as
// they are: shifting them to start at zero would move every picture one frame against the sound
// and against seeks in the web view.
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <cstdio>
#include <vector>

#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "platform/linux/ffmpeg_util.h"

namespace vantorel::platform {
namespace {

struct Input {
  AVFormatContext* ctx = nullptr;
  ~Input() { avformat_close_input(&ctx); }
};

struct Output {
  AVFormatContext* ctx = nullptr;
  ~Output() {
    if (ctx == nullptr) return;
    if (ctx->pb != nullptr) avio_closep(&ctx->pb);
    avformat_free_context(ctx);
  }
};

struct Packet {
  AVPacket* pkt = av_packet_alloc();
  ~Packet() { av_packet_free(&pkt); }
};

void copy(const std::string& in_path, const std::string& out_path) {
  using ffmpeg::check;
  Input in;
  check(avformat_open_input(&in.ctx, in_path.c_str(), nullptr, nullptr), "Cannot open the recording");
  check(avformat_find_stream_info(in.ctx, nullptr), "Cannot read the recording's streams");

  Output out;
  check(avformat_alloc_output_context2(&out.ctx, nullptr, "mp4", out_path.c_str()), "Cannot create the MP4 muxer");
  std::vector<int> map(in.ctx->nb_streams, -1);
  int next = 0;
  for (unsigned i = 0; i < in.ctx->nb_streams; ++i) {
    const AVCodecParameters* par = in.ctx->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    AVStream* st = avformat_new_stream(out.ctx, nullptr);
    if (st == nullptr) throw EncoderError("Cannot add a stream to the MP4 muxer");
    check(avcodec_parameters_copy(st->codecpar, par), "Cannot copy the stream parameters");
    st->codecpar->codec_tag = 0;
    st->time_base = in.ctx->streams[i]->time_base;
    map[i] = next++;
  }
  check(avio_open(&out.ctx->pb, out_path.c_str(), AVIO_FLAG_WRITE), "Cannot write the MP4 file");
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "movflags", "+faststart", 0);
  const int header = avformat_write_header(out.ctx, &opts);
  av_dict_free(&opts);
  check(header, "Cannot write the MP4 header");

  Packet p;
  if (p.pkt == nullptr) throw EncoderError("Out of memory");
  for (;;) {
    const int r = av_read_frame(in.ctx, p.pkt);
    if (r == AVERROR_EOF) break;
    // A crash-truncated file ends in a torn fragment; what was read so far is the recording.
    if (r < 0) break;
    const int target = p.pkt->stream_index < static_cast<int>(map.size()) ? map[p.pkt->stream_index] : -1;
    if (target < 0) {
      av_packet_unref(p.pkt);
      continue;
    }
    av_packet_rescale_ts(p.pkt, in.ctx->streams[p.pkt->stream_index]->time_base, out.ctx->streams[target]->time_base);
    p.pkt->stream_index = target;
    p.pkt->pos = -1;
    check(av_interleaved_write_frame(out.ctx, p.pkt), "Cannot write a packet");
  }
  check(av_write_trailer(out.ctx), "Cannot complete the MP4 file");
  check(avio_closep(&out.ctx->pb), "Cannot close the MP4 file");
}

}  // namespace

void remux_to_faststart(const std::string& in, const std::string& out) {
  try {
    copy(in, out);
  } catch (const EncoderError&) {
    std::remove(out.c_str());
    throw;
  }
}

}  // namespace vantorel::platform
