// The MP4 encoder with the real libraries, checked the way a player sees the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "media_probe.h"
#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "tests/support/temp_dir.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;
using testing::ffprobe;

// Each test makes its own, so file names can repeat between tests.
struct TempDir : vantorel::testing::TempDir {
  TempDir() : vantorel::testing::TempDir("vantorel-encoder") {}
  std::string file(const char* name) const { return (path() / name).string(); }
};

// BGRA, bottom row first: the top half red and the bottom half blue as the picture is seen.
std::vector<std::uint8_t> red_over_blue(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::uint32_t row = 0; row < h; ++row) {
    // With h = 64, stored row 63 is picture row 0 and gets red, while stored row 0 is picture row
    // 63 and gets blue.
    const bool top_half = (h - 1 - row) < h / 2;  // stored row 0 is the bottom of the picture
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(row) * w + x) * 4];
      p[0] = top_half ? 0 : 255;
      p[1] = 0;
      p[2] = top_half ? 255 : 0;
      p[3] = 255;
    }
  }
  return px;
}

// The offset is the number of frames already produced. It carries the sine's phase over from one
// block to the next, so joined blocks have no jump that would disturb the measured pitch. Channels
// are interleaved and all carry the same value.
std::vector<std::int16_t> tone(std::size_t frames, int channels, double hz, int rate, std::size_t offset) {
  std::vector<std::int16_t> s(frames * channels);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] =
          static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * hz * static_cast<double>(offset + i) / rate));
  return s;
}

TEST(Mp4Encoder, PicturesKeepTheirSizeCountOrientationAndRate) {
  TempDir dir;
  const auto path = dir.file("pictures.mp4");
  const VideoEncoderSettings s{.width = 96, .height = 64, .fps = 30};
  auto enc = make_ffmpeg_mp4_encoder(s, path);
  const auto frame = red_over_blue(96, 64);
  // Times start at half a second, yet the file must last 1.0 s: the encoder counts from the first
  // frame it gets.
  for (int i = 0; i < 30; ++i) enc->send_frame(frame, 5'000'000 + i * 333'333LL);  // the first time is zero
  enc->finish();
  EXPECT_EQ(enc->frames_written(), 30u);

  const auto p = ffprobe(path);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_EQ(p.errors, "");
  EXPECT_EQ(p.video["codec_name"], "h264");
  EXPECT_EQ(p.video["pix_fmt"], "yuv420p");
  EXPECT_EQ(p.video["width"], 96);
  EXPECT_EQ(p.video["height"], 64);
  EXPECT_EQ(p.video["nb_read_frames"], "30");
  EXPECT_NEAR(testing::rate_of(p.video["avg_frame_rate"]), 30.0, 0.5);
  EXPECT_NEAR(p.duration, 1.0, 0.05);
  EXPECT_TRUE(p.audio.is_null());
  // Rows 8 and 56 lie well inside their halves, away from the edge at 32 where compression blends
  // the colours.
  EXPECT_TRUE(testing::red_over_blue(path, 48, 8, 56));
}

TEST(Mp4Encoder, RepeatedTimesMoveToTheNextTickInsteadOfFailing) {
  TempDir dir;
  const auto path = dir.file("repeat.mp4");
  const VideoEncoderSettings s{.width = 64, .height = 64};
  auto enc = make_ffmpeg_mp4_encoder(s, path);
  const auto frame = red_over_blue(64, 64);
  // A resume in the same millisecond as the last frame, and a time that goes backwards.
  for (std::int64_t t : {0LL, 333'333LL, 333'333LL, 340'000LL, 100'000LL, 1'000'000LL}) enc->send_frame(frame, t);
  enc->finish();
  const auto p = ffprobe(path);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  // All six frames survive, including the second 333,333 and the 100,000 that follows 340,000.
  // Dropping them would lose pictures, and passing the times on unchanged would break the rising
  // order the container needs.
  EXPECT_EQ(p.video["nb_read_frames"], "6");
}

TEST(Mp4Encoder, SoundIsLaidEndToEndBySampleCount) {
  TempDir dir;
  const auto path = dir.file("sound.mp4");
  const VideoEncoderSettings s{.width = 64, .height = 64, .audio = true, .sample_rate = 48'000, .channels = 2};
  auto enc = make_ffmpeg_mp4_encoder(s, path);
  const auto frame = red_over_blue(64, 64);
  for (int i = 0; i < 30; ++i) {
    enc->send_frame(frame, i * 333'333LL);
    // 1,600 frames at 48,000 Hz last 1/30 s, as long as one picture. Thirty blocks make 48,000
    // frames, the one second expected below. No time is passed with the sound, so its length rests
    // on the sample count alone.
    enc->send_audio(tone(1600, 2, 440, 48'000, static_cast<std::size_t>(i) * 1600));
  }
  // Three samples do not divide into two channels. The refusal must leave the encoder usable,
  // since finish and the checks on the file come after it.
  EXPECT_THROW(enc->send_audio(std::vector<std::int16_t>(3)), EncoderError);  // half a stereo frame
  enc->finish();
  const auto p = ffprobe(path);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_EQ(p.audio["codec_name"], "aac");
  EXPECT_EQ(p.audio["sample_rate"], "48000");
  EXPECT_EQ(p.audio["channels"], 2);
  EXPECT_NEAR(std::stod(p.audio["duration"].get<std::string>()), 1.0, 0.05);
  const auto sound = testing::decode_audio(path);
  // A gap or overlap between blocks would show up as a shifted pitch or a wrong duration.
  EXPECT_NEAR(testing::tone_hz(sound.first_channel, sound.sample_rate), 440.0, 5.0);
}

TEST(Mp4Encoder, NoPictureLeavesNoFileAndAnUnwritablePlaceFailsWithItsText) {
  TempDir dir;
  const VideoEncoderSettings s{.width = 64, .height = 64};
  const auto empty = dir.file("empty.mp4");
  auto enc = make_ffmpeg_mp4_encoder(s, empty);
  // Finishing without a picture is no error; it just leaves nothing behind.
  enc->finish();
  EXPECT_FALSE(fs::exists(empty));

  const std::string nowhere = dir.file("missing-folder/x.mp4");
  // Making the encoder succeeds even here, because the file is opened with the first picture. The
  // error therefore comes from send_frame.
  auto bad = make_ffmpeg_mp4_encoder(s, nowhere);
  try {
    bad->send_frame(red_over_blue(64, 64), 0);
    FAIL() << "wrote into a missing folder";
  } catch (const EncoderError& e) {
    EXPECT_NE(std::string(e.what()).find("missing-folder/x.mp4"), std::string::npos) << e.what();
  }
  // yuv420p stores colour at half the width and height, so an odd width is refused at creation.
  EXPECT_THROW(make_ffmpeg_mp4_encoder(VideoEncoderSettings{.width = 63, .height = 64}, empty), EncoderError);
  // A 64 by 64 BGRA picture takes 16,384 bytes; any other size must be refused before it is read.
  EXPECT_THROW(bad->send_frame(std::vector<std::uint8_t>(10), 0), EncoderError);
}

TEST(Mp4Encoder, CrashSafeFileSurvivesSigkillAndIsRewrittenAtFinish) {
  TempDir dir;
  const auto killed = dir.file("killed.mp4");
  const VideoEncoderSettings s{.width = 128, .height = 96, .fps = 30, .audio = true, .crash_safe = true};
  // Through this pipe the child tells the parent when enough of the file has been written to kill
  // it.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    auto enc = make_ffmpeg_mp4_encoder(s, killed);
    const auto frame = red_over_blue(128, 96);
    // The loop has no exit, so the child can never reach finish or run on into the parent's
    // checks.
    for (int i = 0;; ++i) {
      enc->send_frame(frame, i * 333'333LL);
      enc->send_audio(tone(1600, 2, 440, 48'000, static_cast<std::size_t>(i) * 1600));
      // Picture 100 stands at about 3.3 s of recording time. The loop runs faster than real time,
      // so the frame index counts here, not the clock.
      if (i == 100) (void)!write(pipe_fds[1], "k", 1);  // fragments are cut every second: two or more are out
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // With the parent's copy of the write end closed, read returns 0 if the child dies early,
  // instead of waiting forever.
  close(pipe_fds[1]);
  char c = 0;
  ASSERT_EQ(read(pipe_fds[0], &c, 1), 1);
  close(pipe_fds[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Proves that the child was cut off by the signal, so the file was never finished.
  ASSERT_TRUE(WIFSIGNALED(status));

  const auto p = ffprobe(killed);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_EQ(p.errors, "");
  // Two fragments of one second at 30 fps hold 60 frames.
  EXPECT_GE(std::stoi(p.video["nb_read_frames"].get<std::string>()), 60);
  EXPECT_FALSE(p.audio.is_null());

  // Left alone, the same encoder rewrites its file as a normal MP4 with the index in front.
  const auto finished = dir.file("finished.mp4");
  auto enc = make_ffmpeg_mp4_encoder(s, finished);
  // Sound is enabled but none is sent; the file must still finish. 45 frames at 30 fps last 1.5 s.
  for (int i = 0; i < 45; ++i) enc->send_frame(red_over_blue(128, 96), i * 333'333LL);
  enc->finish();
  const auto q = ffprobe(finished);
  ASSERT_EQ(q.exit_code, 0) << q.errors;
  EXPECT_EQ(q.video["nb_read_frames"], "45");
  EXPECT_NEAR(q.duration, 1.5, 0.1);
  // The rewrite goes through this temporary name, which must be gone afterwards.
  EXPECT_FALSE(fs::exists(finished + ".remux.mp4"));
  std::ifstream in(finished, std::ios::binary);
  std::string head(64, '\0');
  // A plain MP4 opens with a short ftyp box. If moov follows directly, its name falls within the
  // first 64 bytes; behind the media data it would be far beyond them.
  in.read(head.data(), 64);
  EXPECT_NE(head.find("moov"), std::string::npos) << "the index is not at the front";
}

}  // namespace
}  // namespace vantorel::platform
