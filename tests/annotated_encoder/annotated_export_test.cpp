#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "src/annotated_encoder/annotated_encoder_commands.h"
#include "src/lib/base64.h"
#include "tests/support/log_capture.h"
#include "tests/lib/command_harness.h"
#include "tests/native_recorder/media_probe.h"
#include "tests/support/temp_dir.h"

namespace vantorel::annotated_encoder {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Export {
  testing::TempDir temp{"vantorel-export"};
  const fs::path dir = temp.path();
  testing::CommandHarness h{[this](CommandServices& s) {
    s.annotated_export = {platform::make_ffmpeg_mp4_encoder,
                          [this](const std::string& path) { return path.rfind(dir.string(), 0) == 0; },
                          [](std::string_view t) { return vantorel::base64_decode(t); }};
  }};
  ~Export() { h.call("cancel_annotated_encode"); }
  std::string path(const char* name) const { return (dir / name).string(); }
  CommandReply start(const std::string& out, std::uint32_t w, std::uint32_t hgt, json audio = nullptr) {
    return *h.call("start_annotated_encode",
                   {{"outputPath", out}, {"width", w}, {"height", hgt}, {"fps", 30}, {"audio", audio}});
  }
  CommandReply frame(std::size_t bytes, std::optional<std::string> ts = "0") {
    std::map<std::string, std::string> headers;
    if (ts) headers["x-ts-ms"] = *ts;
    std::vector<std::uint8_t> rgba(bytes);
    for (std::size_t i = 0; i + 3 < bytes; i += 4) {
      rgba[i] = 255;  // red
      rgba[i + 3] = 255;
    }
    return *h.call_raw("push_annotated_frame", std::move(rgba), headers);
  }
  CommandReply audio(const std::vector<float>& samples, double ms) {
    std::vector<std::uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return *h.call("push_annotated_audio", {{"pcmBase64", vantorel::base64_encode(bytes)}, {"timestampMs", ms}});
  }
};

TEST(AnnotatedExport, FramesBecomeAnMp4OfTheAlignedSize) {
  testing::LogCapture log;
  Export e;
  const auto out = e.path("frames.mp4");
  const auto started = e.start(out, 100, 70);
  ASSERT_TRUE(started.ok) << started.body;
  EXPECT_EQ(json::parse(started.body), (json{{"width", 96}, {"height", 64}}));
  for (int i = 0; i < 30; ++i) {
    const auto r = e.frame(96 * 64 * 4 + (i == 3 ? 17 : 0), std::to_string(i * 1000.0 / 30));  // extra bytes are fine
    ASSERT_TRUE(r.ok) << r.body;
  }
  const auto finished = *e.h.call("finish_annotated_encode");
  ASSERT_TRUE(finished.ok) << finished.body;
  const auto p = testing::ffprobe(out);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_EQ(p.video["width"], 96);
  EXPECT_EQ(p.video["height"], 64);
  EXPECT_EQ(p.video["nb_read_frames"], "30");
  EXPECT_TRUE(p.audio.is_null());
  const auto px = testing::first_frame_pixel(out, 10, 10);
  EXPECT_GT(px[0], 200);  // red stays red: the R/B exchange is right
  EXPECT_LT(px[2], 60);
  EXPECT_TRUE(log.has("[INFO] [annotated] start: path=" + out + " req=100x70 aligned=96x64 fps=30 audio=None"));
  EXPECT_TRUE(log.has("[INFO] [annotated] finish complete"));
}

TEST(AnnotatedExport, OneSecondOfSoundInThirtyPushesIsOneSecondOfAac) {
  Export e;
  const auto out = e.path("sound.mp4");
  ASSERT_TRUE(e.start(out, 64, 64, {{"sampleRate", 48000}, {"channels", 2}}).ok);
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(e.frame(64 * 64 * 4, std::to_string(i * 1000.0 / 30)).ok);
    std::vector<float> chunk(1600 * 2);
    for (std::size_t k = 0; k < 1600; ++k)
      chunk[2 * k] = chunk[2 * k + 1] =
          0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i * 1600 + k) / 48000));
    // Every push claims time 0: sound is laid end to end whatever the stamp says.
    ASSERT_TRUE(e.audio(chunk, 0).ok);
  }
  ASSERT_TRUE(e.h.call("finish_annotated_encode")->ok);
  const auto p = testing::ffprobe(out);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_EQ(p.audio["codec_name"], "aac");
  EXPECT_EQ(p.audio["sample_rate"], "48000");
  EXPECT_EQ(p.audio["channels"], 2);
  EXPECT_NEAR(std::stod(p.audio["duration"].get<std::string>()), 1.0, 0.05);
  const auto sound = testing::decode_audio(out);
  EXPECT_NEAR(testing::tone_hz(sound.first_channel, sound.sample_rate), 440.0, 5.0);
}

TEST(AnnotatedExport, CommandErrors) {
  Export e;
  const auto out = e.path("errors.mp4");
  struct Case {
    std::function<CommandReply()> call;
    const char* body;  // an exact reply text, or "" for success with null
  };
  CommandRequest json_frame;
  json_frame.name = "push_annotated_frame";
  json_frame.json = json::object();
  json_frame.headers["x-ts-ms"] = "5";
  const std::vector<Case> idle{
      {[&] { return e.frame(16, std::nullopt); }, "push_annotated_frame: missing/invalid x-ts-ms header"},
      {[&] { return e.frame(16, "12ms"); }, "push_annotated_frame: missing/invalid x-ts-ms header"},
      {[&] { return e.frame(16, "0x10"); }, "push_annotated_frame: missing/invalid x-ts-ms header"},
      {[&] { return *e.h.send(json_frame); }, "push_annotated_frame: expected a raw RGBA body"},
      {[&] { return e.frame(16, "12.5"); }, "No active annotated export"},
      {[&] { return e.audio({0.5f}, 0); }, "No active annotated export"},
      {[&] { return *e.h.call("finish_annotated_encode"); }, "No active annotated export"},
      {[&] { return *e.h.call("cancel_annotated_encode"); }, ""},
      {[&] { return e.start(out, 15, 64); }, "Video dimensions are too small to encode"},
      {[&] { return e.start(out, 64, 100000); }, "Video dimensions are too large to encode"},
      {[&] { return e.start("/etc/evil.mp4", 64, 64); },
       "The export may only be written to a file chosen in the save dialog: /etc/evil.mp4"},
  };
  for (std::size_t i = 0; i < idle.size(); ++i) {
    const auto r = idle[i].call();
    EXPECT_EQ(r.ok, std::string(idle[i].body).empty()) << i;
    if (!r.ok) EXPECT_EQ(r.body, idle[i].body) << i;
  }

  ASSERT_TRUE(e.start(out, 64, 64, {{"sampleRate", 48000}, {"channels", 1}}).ok);
  const auto bad_b64 = [&](const char* text) {
    return *e.h.call("push_annotated_audio", {{"pcmBase64", text}, {"timestampMs", 0}});
  };
  EXPECT_EQ(e.start(out, 64, 64).body, "An annotated export is already in progress");
  EXPECT_EQ(e.frame(64 * 64 * 4 - 1).body, "push_annotated_frame: frame too small (16383 bytes, expected 16384)");
  EXPECT_TRUE(e.frame(64 * 64 * 4).ok);
  EXPECT_EQ(bad_b64("abc").body.rfind("Audio base64 decode failed: ", 0), 0u);
  EXPECT_EQ(bad_b64("AA=A").body.rfind("Audio base64 decode failed: ", 0), 0u);
  EXPECT_TRUE(bad_b64("AAAA").ok);              // 3 bytes: no whole sample, nothing sent
  EXPECT_TRUE(bad_b64("AAAAAAAAAAAAAA==").ok);  // 10 bytes: two samples
  EXPECT_TRUE(e.h.call("finish_annotated_encode")->ok);
  EXPECT_EQ(e.h.call("finish_annotated_encode")->body, "No active annotated export");

  // Without sound the pushes are ignored, not even decoded.
  ASSERT_TRUE(e.start(out, 64, 64, {{"sampleRate", 0}, {"channels", 2}}).ok);
  EXPECT_TRUE(bad_b64("!!!").ok);
  EXPECT_TRUE(e.h.call("cancel_annotated_encode")->ok);
}

TEST(AnnotatedExport, AnUnwritablePathFailsWithItsTextAndTheNextStartWorks) {
  Export e;
  const auto out = e.path("no-such-folder/out.mp4");
  ASSERT_TRUE(e.start(out, 64, 64).ok);
  // The first frame opens the file and fails there; the encoder thread ends with that text.
  EXPECT_TRUE(e.frame(64 * 64 * 4).ok);
  std::string later;
  for (int i = 0; i < 500 && later.empty(); ++i) {
    const auto r = e.frame(64 * 64 * 4);
    if (!r.ok) later = r.body;
  }
  EXPECT_EQ(later, "Encoder thread is no longer running");
  const auto finished = *e.h.call("finish_annotated_encode");
  EXPECT_FALSE(finished.ok);
  EXPECT_EQ(finished.body.rfind("Encoder send_frame_buffer failed @ frame 0: ", 0), 0u) << finished.body;
  EXPECT_NE(finished.body.find("no-such-folder/out.mp4"), std::string::npos) << finished.body;
  EXPECT_TRUE(e.start(e.path("next.mp4"), 64, 64).ok);
}

TEST(AnnotatedExportParts, TimestampsPathsAndTimes) {
  for (const char* good : {"0", "33.333333333333336", "-4", "1e3", "NaN", "inf"})
    EXPECT_TRUE(parse_timestamp(good)) << good;
  for (const char* bad : {"", " 1", "1 ", "1.2.3", "ten", "0x1p3", "1\x01"}) EXPECT_FALSE(parse_timestamp(bad)) << bad;
  EXPECT_EQ(*parse_timestamp("33.5"), 33.5);

  EXPECT_EQ(seconds_to_hns(1.5), 15'000'000);
  EXPECT_EQ(seconds_to_hns(-0.00000001), 0);
  EXPECT_EQ(seconds_to_hns(std::nan("")), 0);
  EXPECT_EQ(seconds_to_hns(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(seconds_to_hns(-1e300), std::numeric_limits<std::int64_t>::min());

  const fs::path tmp = "/tmp";
  EXPECT_TRUE(in_recordings_folder("/tmp/recording_17.mp4", tmp));
  EXPECT_TRUE(in_recordings_folder("/tmp/annotated_video_17.mp4", tmp));
  for (const char* refused : {"/tmp/other.mp4", "/tmp/sub/recording_1.mp4", "/tmp/../etc/recording_1.mp4",
                              "recording_1.mp4", "/tmp/recording_1.txt", "/home/recording_1.mp4"})
    EXPECT_FALSE(in_recordings_folder(refused, tmp)) << refused;
}

}  // namespace
}  // namespace vantorel::annotated_encoder
