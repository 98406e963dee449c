/*
 * Drives the annotated export through its commands, with the real ffmpeg encoder and reader behind
 * them, and then probes or decodes the files that come out. A fixture owns a temporary folder and
 * a command harness; a derived one adds exports drawn over an existing recording. An export runs
 * from start through pushed frames and sound to finish or cancel, and a second start is refused in
 * between. The last tests call the layer blending, timestamp, time and path helpers directly,
 * without an export.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "platform/linux/ffmpeg_video_source.h"
#include "src/annotated_encoder/annotation_layer.h"
#include "src/annotated_encoder/annotated_encoder_commands.h"
#include "src/core/base64.h"
#include "tests/support/log_capture.h"
#include "tests/app/command_harness.h"
#include "tests/native_recorder/media_probe.h"
#include "tests/support/temp_dir.h"

namespace vantorel::annotated_encoder {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The harness is declared last because its callbacks read the folder and the admit flag through
// `this`; it is therefore built after them and destroyed before them. The destructor cancels
// first, so a test may return with an export still running, and cancelling with none running
// succeeds too.
struct Export {
  testing::TempDir temp{"vantorel-export"};
  const fs::path dir = temp.path();
  bool admit = true;  // whether the recording an export reads is one the app admitted
  testing::CommandHarness h{[this](CommandServices& s) {
    // The output check is a plain prefix test on the temporary folder. It lets through a path in a
    // subfolder that does not exist, which the unwritable-path test relies on, and refuses
    // /etc/evil.mp4.
    s.annotated_export = {platform::make_ffmpeg_mp4_encoder,
                          [this](const std::string& path) { return path.rfind(dir.string(), 0) == 0; },
                          [](std::string_view t) { return vantorel::base64_decode(t); },
                          platform::make_ffmpeg_video_source, [this](const std::string&) { return admit; }};
  }};
  ~Export() { h.call("cancel_annotated_encode"); }
  std::string path(const char* name) const { return (dir / name).string(); }
  CommandReply start(const std::string& out, std::uint32_t w, std::uint32_t hgt, json audio = nullptr) {
    return *h.call("start_annotated_encode",
                   {{"outputPath", out}, {"width", w}, {"height", hgt}, {"fps", 30}, {"audio", audio}});
  }
  // Sends `bytes` bytes of opaque red in RGBA order. The size is free so that tests can send too
  // few or too many; a trailing piece of a pixel stays zero. Passing nullopt leaves the timestamp
  // header out altogether.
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
  // The floats travel as their raw bytes in base64, four per sample, with the channels
  // interleaved.
  CommandReply audio(const std::vector<float>& samples, double ms) {
    std::vector<std::uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return *h.call("push_annotated_audio", {{"pcmBase64", vantorel::base64_encode(bytes)}, {"timestampMs", ms}});
  }
};

// Both sides are rounded down to a multiple of 16: 100 becomes 6 * 16 = 96 and 70 becomes 4 * 16 =
// 64. The caller has to read the reply, because frames are then expected at the aligned size, here
// 96 * 64 * 4 = 24576 bytes.
TEST(AnnotatedExport, FramesBecomeAnMp4OfTheAlignedSize) {
  testing::LogCapture log;
  Export e;
  const auto out = e.path("frames.mp4");
  const auto started = e.start(out, 100, 70);
  ASSERT_TRUE(started.ok) << started.body;
  EXPECT_EQ(json::parse(started.body), (json{{"width", 96}, {"height", 64}}));
  // Thirty frames at 1000 / 30 ms steps make one second. Frame 3 carries 17 bytes too many, and
  // the count of 30 further down shows it was kept.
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
  // The bounds are loose because the colour passes through lossy video coding. With red and blue
  // swapped, the first value would be low and the third high, failing both.
  const auto px = testing::first_frame_pixel(out, 10, 10);
  EXPECT_GT(px[0], 200);  // red stays red: the R/B exchange is right
  EXPECT_LT(px[2], 60);
  EXPECT_TRUE(log.has("[INFO] [annotated] start: path=" + out + " req=100x70 aligned=96x64 fps=30 audio=None"));
  EXPECT_TRUE(log.has("[INFO] [annotated] finish complete"));
}

// Each push holds 1600 stereo frames, so thirty make 48000, one second at 48 kHz. The sine's phase
// runs on across pushes through i * 1600 + k, so a clean 440 Hz comes back only if the chunks are
// joined in order without gaps.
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
  // Were every push placed at its stamp of 0, the track would last nearer 1600 / 48000 s, about 33
  // ms. The tolerance leaves room for AAC's padding to whole blocks.
  EXPECT_NEAR(std::stod(p.audio["duration"].get<std::string>()), 1.0, 0.05);
  const auto sound = testing::decode_audio(out);
  EXPECT_NEAR(testing::tone_hz(sound.first_channel, sound.sample_rate), 440.0, 5.0);
}

// First come the refusals given while no export runs, then those inside a running one. The reply
// texts are compared word for word, except where the tail is the decoder's own message.
TEST(AnnotatedExport, CommandErrors) {
  Export e;
  const auto out = e.path("errors.mp4");
  struct Case {
    // Held as a function so that building the table runs nothing; the loop makes the calls one by
    // one, in table order.
    std::function<CommandReply()> call;
    const char* body;  // an exact reply text, or "" for success with null
  };
  // A frame sent as JSON instead of raw bytes. Its timestamp is valid, so the body is the only
  // thing left to refuse.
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
      // Impossible sound is refused at the start, not after every frame was pushed.
      {[&] {
         // Nine is the first channel count over the limit.
         return e.start(out, 64, 64, {{"sampleRate", 48000}, {"channels", 9}});
       },
       "The export's sound may have at most 8 channels, not 9"},
      {[&] {
         // Both values are out of range and the reply names the channels, so they are checked
         // before the rate. The largest 32-bit number must also appear in the text unchanged.
         return e.start(out, 64, 64, {{"sampleRate", 4294967295u}, {"channels", 4294967295u}});
       },
       "The export's sound may have at most 8 channels, not 4294967295"},
      {[&] {
         return e.start(out, 64, 64, {{"sampleRate", 4294967295u}, {"channels", 2}});
       },
       "The export's sound rate must be between 8000 and 96000 Hz, not 4294967295"},
      {[&] {
         // One below the lowest rate allowed.
         return e.start(out, 64, 64, {{"sampleRate", 7999}, {"channels", 2}});
       },
       "The export's sound rate must be between 8000 and 96000 Hz, not 7999"},
  };
  // The bad timestamps are refused with their own text even though no export runs, while the valid
  // 12.5 gets as far as the check for an active export. The header is thus checked first.
  for (std::size_t i = 0; i < idle.size(); ++i) {
    const auto r = idle[i].call();
    EXPECT_EQ(r.ok, std::string(idle[i].body).empty()) << i;
    if (!r.ok) EXPECT_EQ(r.body, idle[i].body) << i;
  }

  // This start also shows that none of the refused starts above left an export behind.
  ASSERT_TRUE(e.start(out, 64, 64, {{"sampleRate", 48000}, {"channels", 1}}).ok);
  // Sends the text as it stands, past the fixture's encoder, so that malformed base64 can reach
  // the command.
  const auto bad_b64 = [&](const char* text) {
    return *e.h.call("push_annotated_audio", {{"pcmBase64", text}, {"timestampMs", 0}});
  };
  EXPECT_EQ(e.start(out, 64, 64).body, "An annotated export is already in progress");
  // One byte short of 64 * 64 * 4 = 16384. The refusal does not end the export: the full frame
  // right after it is accepted.
  EXPECT_EQ(e.frame(64 * 64 * 4 - 1).body, "push_annotated_frame: frame too small (16383 bytes, expected 16384)");
  EXPECT_TRUE(e.frame(64 * 64 * 4).ok);
  // `rfind(text, 0) == 0` tests for a prefix. The first text has a length that is no multiple of
  // four, the second has padding before its last character.
  EXPECT_EQ(bad_b64("abc").body.rfind("Audio base64 decode failed: ", 0), 0u);
  EXPECT_EQ(bad_b64("AA=A").body.rfind("Audio base64 decode failed: ", 0), 0u);
  EXPECT_TRUE(bad_b64("AAAA").ok);              // 3 bytes: no whole sample, nothing sent
  EXPECT_TRUE(bad_b64("AAAAAAAAAAAAAA==").ok);  // 10 bytes: two samples
  EXPECT_TRUE(e.h.call("finish_annotated_encode")->ok);
  EXPECT_EQ(e.h.call("finish_annotated_encode")->body, "No active annotated export");

  // Without sound the pushes are ignored, not even decoded.
  ASSERT_TRUE(e.start(out, 64, 64, {{"sampleRate", 0}, {"channels", 2}}).ok);
  // A rate of 0 turns the sound off instead of failing the lower bound of 8000 Hz.
  EXPECT_TRUE(bad_b64("!!!").ok);
  EXPECT_TRUE(e.h.call("cancel_annotated_encode")->ok);
}

// Start succeeds because the output is not opened yet. The failure happens later on the encoder
// thread, so it reaches the caller in two steps: a push reports only that the thread has ended,
// and finish gives the reason.
TEST(AnnotatedExport, AnUnwritablePathFailsWithItsTextAndTheNextStartWorks) {
  Export e;
  const auto out = e.path("no-such-folder/out.mp4");
  ASSERT_TRUE(e.start(out, 64, 64).ok);
  // The first frame opens the file and fails there; the encoder thread ends with that text.
  EXPECT_TRUE(e.frame(64 * 64 * 4).ok);
  std::string later;
  // When the thread ends is a matter of timing, so frames are pushed until one is refused. The
  // bound of 500 keeps the test from hanging; if no push is refused, `later` stays empty and the
  // comparison fails.
  for (int i = 0; i < 500 && later.empty(); ++i) {
    const auto r = e.frame(64 * 64 * 4);
    if (!r.ok) later = r.body;
  }
  EXPECT_EQ(later, "Encoder thread is no longer running");
  const auto finished = *e.h.call("finish_annotated_encode");
  EXPECT_FALSE(finished.ok);
  EXPECT_EQ(finished.body.rfind("Encoder send_frame_buffer failed @ frame 0: ", 0), 0u) << finished.body;
  EXPECT_NE(finished.body.find("no-such-folder/out.mp4"), std::string::npos) << finished.body;
  // A finish that reports an error still clears the export, otherwise this start would be refused
  // as already in progress.
  EXPECT_TRUE(e.start(e.path("next.mp4"), 64, 64).ok);
}

// Covers a link whose target does not exist, a link to that link, and a folder. Each must be
// refused by start itself, before any frame is pushed.
TEST(AnnotatedExport, ALinkOrFolderAtTheOutputIsRefusedAtStart) {
  Export e;
  fs::create_symlink(e.dir / "nowhere" / "x.mp4", e.dir / "dangling.mp4");
  // Despite its name this is a chain and not a cycle: loop.mp4 points to dangling.mp4, which
  // points into a folder that was never created.
  fs::create_symlink(e.dir / "dangling.mp4", e.dir / "loop.mp4");
  fs::create_symlink(e.dir / "loop.mp4", e.dir / "loop.mp4.tmp");
  fs::create_directory(e.dir / "folder.mp4");
  struct Case {
    const char* name;
    const char* text;
  };
  // The first element spells out its type so that the list's type can be deduced; the others may
  // then be bare braces.
  for (const Case c : {Case{"dangling.mp4", "The export cannot be written through a link: "},
                       {"loop.mp4", "The export cannot be written through a link: "},
                       {"folder.mp4", "The export cannot replace something that is not a file: "}}) {
    SCOPED_TRACE(c.name);
    const auto r = e.start(e.path(c.name), 64, 64);
    EXPECT_FALSE(r.ok);
    // The text names the path that was asked for, not the link's target.
    EXPECT_EQ(r.body, c.text + e.path(c.name));
  }
  // Over a recording, the same.
  const auto over = *e.h.call("start_annotated_encode", {{"outputPath", e.path("dangling.mp4")},
                                                         {"width", 0},
                                                         {"height", 0},
                                                         {"fps", 30},
                                                         {"sourcePath", e.path("source.mp4")}});
  // source.mp4 is never created in this test, so getting the link's text shows that the output is
  // checked before the recording is opened.
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.body, "The export cannot be written through a link: " + e.path("dangling.mp4"));
  // No refused start created the folder the links lead to.
  EXPECT_FALSE(fs::exists(e.dir / "nowhere"));
  // An existing plain file is replaced as before.
  std::ofstream(e.dir / "old.mp4") << "old";
  EXPECT_TRUE(e.start(e.path("old.mp4"), 64, 64).ok);
}

// A grey 64x48 second at 30 fps with a 440 Hz tone, written by the app's own encoder.
void write_grey_recording(const std::string& path) {
  // Makes the input for the tests that draw over a recording. Red, green and blue are all 128, so
  // the chroma is neutral and a red layer stands out clearly in V.
  platform::VideoEncoderSettings s;
  s.width = 64;
  s.height = 48;
  s.audio = true;
  auto enc = platform::make_ffmpeg_mp4_encoder(s, path);
  std::vector<std::uint8_t> grey(64 * 48 * 4, 128);
  for (int i = 0; i < 30; ++i) {
    enc->send_frame(grey, seconds_to_hns(i / 30.0));
    // 1600 stereo frames go with each picture, so sound and pictures both end at one second.
    std::vector<std::int16_t> pcm(1600 * 2);
    for (std::size_t k = 0; k < 1600; ++k)
      pcm[2 * k] = pcm[2 * k + 1] =
          static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 440 * static_cast<double>(i * 1600 + k) / 48000));
    enc->send_audio(pcm);
  }
  // The file has to be complete on return, as the tests open it straight away.
  enc->finish();
}

// The chroma V at (x, y) of every picture of a file, decoded by the same reader the export uses.
std::vector<int> v_at(const std::string& path, int x, int y) {
  // Chroma has half the resolution in both directions, so (30, 24) is read at column 15 of row 12.
  // The sound handed to the callback is dropped. The reader returns null after the last picture,
  // which ends the loop.
  auto src = platform::make_ffmpeg_video_source(path);
  std::vector<int> out;
  while (const auto* p = src->next([](std::span<const std::int16_t>) {}))
    out.push_back(p->planes[2][(y / 2) * p->strides[2] + x / 2]);
  return out;
}

// Width and height are sent as 0 because the recording decides the size. A pushed body is now a
// transparent layer instead of a whole picture: full RGBA replaces the layer, an empty body clears
// it, and an empty body marked "keep" leaves the previous one showing.
struct OverSource : Export {
  CommandReply start_over(const std::string& out, const std::string& src) {
    return *h.call("start_annotated_encode",
                   {{"outputPath", out}, {"width", 0}, {"height", 0}, {"fps", 30}, {"sourcePath", src}});
  }
  CommandReply layer(std::vector<std::uint8_t> rgba, double ms, bool keep = false) {
    std::map<std::string, std::string> headers{{"x-ts-ms", std::to_string(ms)}};
    if (keep) headers["x-layer"] = "keep";
    return *h.call_raw("push_annotated_frame", std::move(rgba), headers);
  }
};

// Shows that a layer holds from the frame that brings it until the one that clears it, and that
// only its covered pixels change the recording.
TEST(AnnotatedExportOverSource, LayersShowOnTheirFramesOnlyAndTheSoundComesFromTheRecording) {
  OverSource e;
  const auto src = e.path("recording_src.mp4");
  write_grey_recording(src);
  const auto out = e.path("layered.mp4");
  const auto started = e.start_over(out, src);
  ASSERT_TRUE(started.ok) << started.body;
  const auto size = json::parse(started.body);
  EXPECT_EQ(size["width"], 64);  // the recording's own size: no rounding to 16
  EXPECT_EQ(size["height"], 48);
  EXPECT_NEAR(size["durationSec"].get<double>(), 1.0, 0.05);
  // All zero means fully transparent. Only x 16 to 47 and y 16 to 31 become opaque red, so (30,
  // 24) lies inside and (4, 4) outside.
  std::vector<std::uint8_t> red(64 * 48 * 4, 0);
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 48; ++x) {
      red[(y * 64 + x) * 4] = 255;
      red[(y * 64 + x) * 4 + 3] = 255;
    }
  for (int i = 0; i < 30; ++i) {
    const double ms = i * 1000.0 / 30;
    // Frame 0 starts without a layer, frame 10 brings the red one, and frame 20 clears it. The
    // frames between keep what is there, so red must show on exactly frames 10 to 19.
    const auto r = i == 10   ? e.layer(red, ms)
                   : i == 20 ? e.layer({}, ms)
                   : i == 0  ? e.layer({}, ms)
                             : e.layer({}, ms, true);
    ASSERT_TRUE(r.ok) << i << r.body;
  }
  // Sound pushed by a page is not wanted here: the recording's own is used.
  EXPECT_TRUE(e.audio({0.5f, 0.5f}, 0).ok);
  const auto finished = *e.h.call("finish_annotated_encode");
  ASSERT_TRUE(finished.ok) << finished.body;

  const auto p = testing::ffprobe(out);
  ASSERT_EQ(p.exit_code, 0) << p.errors;
  EXPECT_EQ(p.video["nb_read_frames"], "30");
  EXPECT_NEAR(std::stod(p.audio["duration"].get<std::string>()), 1.0, 0.06);
  // The tone can only be the recording's, since the page pushed no more than two constant samples.
  EXPECT_NEAR(testing::tone_hz(testing::decode_audio(out).first_channel, 48000), 440.0, 5.0);
  // V is 128 for grey and close to its upper end for red, so this one plane tells the two apart
  // even after lossy coding.
  const auto inside = v_at(out, 30, 24), outside = v_at(out, 4, 4);
  ASSERT_EQ(inside.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    if (i >= 10 && i < 20)
      EXPECT_GT(inside[i], 220) << i;  // red
    else
      EXPECT_NEAR(inside[i], 128, 6) << i;  // the grey recording
    // Checked on every frame, so a layer that tinted the whole picture would be noticed.
    EXPECT_NEAR(outside[i], 128, 6) << i;
  }
}

TEST(AnnotatedExportOverSource, RefusalsAndBadLayers) {
  OverSource e;
  const auto src = e.path("recording_src.mp4");
  write_grey_recording(src);
  e.admit = false;
  // The file exists and is readable here, so the refusal comes from the admission check alone; the
  // same path is accepted further down once the flag is back.
  EXPECT_EQ(e.start_over(e.path("a.mp4"), src).body, "This recording cannot be read here: " + src);
  e.admit = true;
  EXPECT_EQ(e.start_over(e.path("a.mp4"), e.path("missing.mp4")).body.rfind("Cannot read the recording: ", 0), 0u);
  EXPECT_EQ(e.start_over("/etc/evil.mp4", src).body,
            "The export may only be written to a file chosen in the save dialog: /etc/evil.mp4");
  ASSERT_TRUE(e.start_over(e.path("b.mp4"), src).ok);
  // A layer for 64x48 needs 64 * 48 * 4 = 12288 bytes. Only an empty body has a meaning of its
  // own; any other short one is refused, and the export stays active for the cancel below.
  EXPECT_EQ(e.layer(std::vector<std::uint8_t>(100), 0).body,
            "push_annotated_frame: layer too small (100 bytes, expected 12288)");
  EXPECT_TRUE(e.h.call("cancel_annotated_encode")->ok);
}

// Layers are split into 16x16 tiles and only those with a covered pixel are kept. At 40x20 there
// are 3 across and 2 down, with the right and bottom ones reaching past the picture.
TEST(AnnotatedExportParts, LayerBlendsOnlyCoveredTilesInLimitedRange) {
  const std::uint32_t w = 40, h = 20;
  std::vector<std::uint8_t> rgba(w * h * 4, 0);
  auto px = [&](std::uint32_t x, std::uint32_t y) { return rgba.data() + (y * w + x) * 4; };
  // Opaque white at (1,1), half-transparent black at (35,17).
  std::fill_n(px(1, 1), 4, 255);
  // Only alpha is set; the colour stays 0, which is black.
  px(35, 17)[3] = 128;
  const AnnotationLayer layer(rgba, w, h);
  EXPECT_EQ(layer.tile_count(), 2u);
  // One full-size luma plane and two chroma planes of 20x10, all starting at 100 so that any
  // change shows.
  std::vector<std::uint8_t> y(w * h, 100), u(w * h / 4, 100), v(w * h / 4, 100);
  std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {static_cast<int>(w), static_cast<int>(w / 2), static_cast<int>(w / 2)};
  layer.blend(planes, strides);
  EXPECT_EQ(y[1 * w + 1], 235);                                   // white is limited-range white
  // Black is 16 in limited range and 128 of 255 is its weight: (12700 + 2048 + 127) / 255 = 58.
  // The added 127 rounds to nearest.
  EXPECT_EQ(y[17 * w + 35], (100 * 127 + 16 * 128 + 127) / 255);  // half over black
  EXPECT_EQ(y[0], 100);                                           // transparent: untouched
  // (20, 10) lies in tile 1, which has no covered pixel.
  EXPECT_EQ(y[10 * w + 20], 100);
  // One opaque pixel among four gives an alpha of 255 / 4, rounded to 64. White's chroma is 128,
  // so the result is (19100 + 8192 + 127) / 255 = 107.
  EXPECT_EQ(u[0], (100 * (255 - 64) + 128 * 64 + 127) / 255);  // chroma: a quarter of the 2x2 covered
  EXPECT_TRUE(AnnotationLayer(std::vector<std::uint8_t>(w * h * 4, 0), w, h).empty());

  // The same layer as its covered tiles: 3 across, tiles 0 and 5 (the one holding (35,17)).
  std::vector<std::uint8_t> body{2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0};
  // The body opens with little-endian 32-bit words, the tile count and then each index, followed
  // by 16 * 16 * 4 = 1024 bytes per tile. Tile 5 is row 1, column 2: 1 * 3 + 2.
  std::vector<std::uint8_t> tile0(16 * 16 * 4, 0), tile5(16 * 16 * 4, 0);
  std::fill_n(&tile0[(1 * 16 + 1) * 4], 4, 255);
  // Tile 5 starts at (32, 16), so the pixel sits at (3, 1) within it. Tiles are stored full size
  // even where they overhang the picture.
  tile5[((17 - 16) * 16 + (35 - 32)) * 4 + 3] = 128;
  body.insert(body.end(), tile0.begin(), tile0.end());
  body.insert(body.end(), tile5.begin(), tile5.end());
  std::vector<std::uint8_t> y2(w * h, 100), u2(w * h / 4, 100), v2(w * h / 4, 100);
  std::uint8_t* planes2[3] = {y2.data(), u2.data(), v2.data()};
  AnnotationLayer::from_tiles(body, w, h).blend(planes2, strides);
  // Both forms must give the same bytes in all three planes, not just similar colours.
  EXPECT_EQ(y2, y);
  EXPECT_EQ(u2, u);
  EXPECT_EQ(v2, v);
  // Byte 8 is the low byte of the second index; valid indices run from 0 to 5.
  body[8] = 6;  // past the last tile
  EXPECT_THROW(AnnotationLayer::from_tiles(body, w, h), std::invalid_argument);
  body.pop_back();
  EXPECT_THROW(AnnotationLayer::from_tiles(body, w, h), std::invalid_argument);
}

TEST(AnnotatedExportParts, TimestampsPathsAndTimes) {
  // The whole text has to be one decimal number. NaN and infinity pass here, so the conversion to
  // time units has to cope with them.
  for (const char* good : {"0", "33.333333333333336", "-4", "1e3", "NaN", "inf"})
    EXPECT_TRUE(parse_timestamp(good)) << good;
  for (const char* bad : {"", " 1", "1 ", "1.2.3", "ten", "0x1p3", "1\x01"}) EXPECT_FALSE(parse_timestamp(bad)) << bad;
  EXPECT_EQ(*parse_timestamp("33.5"), 33.5);

  // The unit is 100 ns, so 1.5 s is 15,000,000. A tenth of a unit below zero gives 0, NaN also
  // gives 0, and values beyond the 64-bit range stop at its ends instead of overflowing.
  EXPECT_EQ(seconds_to_hns(1.5), 15'000'000);
  EXPECT_EQ(seconds_to_hns(-0.00000001), 0);
  EXPECT_EQ(seconds_to_hns(std::nan("")), 0);
  EXPECT_EQ(seconds_to_hns(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(seconds_to_hns(-1e300), std::numeric_limits<std::int64_t>::min());

  const fs::path tmp = "/tmp";
  EXPECT_TRUE(in_recordings_folder("/tmp/recording_17.mp4", tmp));
  EXPECT_TRUE(in_recordings_folder("/tmp/annotated_video_17.mp4", tmp));
  // Each path breaks a rule: the name's prefix, being directly in the folder, no way out through
  // "..", an absolute path, the .mp4 ending, and the right folder.
  for (const char* refused : {"/tmp/other.mp4", "/tmp/sub/recording_1.mp4", "/tmp/../etc/recording_1.mp4",
                              "recording_1.mp4", "/tmp/recording_1.txt", "/home/recording_1.mp4"})
    EXPECT_FALSE(in_recordings_folder(refused, tmp)) << refused;
}

}  // namespace
}  // namespace vantorel::annotated_encoder
