// The GIF recorder over a fake screen and pointer; save_recorded_file's rules.
#include "src/gif_recorder/gif_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "gif_read.h"
#include "platform/fakes/fake_pointer.h"
#include "platform/fakes/fake_screen.h"
#include "src/gif_recorder/frame_files.h"
#include "src/gif_recorder/gif_commands.h"
#include "src/core/recording_files.h"

namespace vantorel::gif_recorder {
namespace {

using namespace std::chrono_literals;

// Each test gets a recorder wired to fakes: a 320x240 screen of one colour, a pointer whose state
// the test can change, and a temporary folder of its own. Encoding uses two threads, and emitted
// events are kept in a list for later checks.
class GifRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side apart. The checks on
    // entries() need this, since they expect nothing but the recorder's own output in the folder.
    dir_ = std::filesystem::temp_directory_path() / ("vantorel-gifrec-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    screen_->fill({0, 0, 320, 240}, 0x3366cc);
    GifPlatform p;
    p.screen = screen_;
    // The factory captures the shared state, not a pointer object, so a test can change
    // pointer_->image after the recorder has been built and the change still shows in the frames.
    p.pointer = [state = pointer_] { return std::make_unique<platform::FakePointer>(state); };
    p.temp_folder = dir_;
    p.encode_threads = 2;
    // The lock lets events() copy the list while a running recording may still be adding to it.
    p.emit = [this](const std::string& event, const nlohmann::json& payload) {
      std::lock_guard lock(mutex_);
      events_.emplace_back(event, payload);
    };
    recorder_ = std::make_unique<GifRecorder>(std::move(p));
  }
  void TearDown() override {
    // The recorder goes first, while its folder and the list and mutex used by its emit callback
    // still exist.
    recorder_.reset();
    std::filesystem::remove_all(dir_);
  }

  // An empty string means that f succeeded. Only GifRecorderError is turned into text; another
  // exception type passes through and fails the test.
  std::string error_of(const std::function<void()>& f) {
    try {
      f();
      return "";
    } catch (const GifRecorderError& e) {
      return e.what();
    }
  }
  void wait_for_frames(std::uint64_t n) {
    // Gives up after 500 sleeps of 10 ms, about five seconds. The fatal check below ends only this
    // helper, so the calling test goes on after a failure.
    for (int i = 0; i < 500 && recorder_->frame_count() < n; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(recorder_->frame_count(), n);
  }
  // Looks at the top level only and lists folders as well as files, so a frame folder left behind
  // counts as an entry.
  std::vector<std::filesystem::path> entries() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path());
    return out;
  }
  std::vector<nlohmann::json> events(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (const auto& [n, p] : events_)
      if (n == name) out.push_back(p);
    return out;
  }

  std::filesystem::path dir_;
  std::shared_ptr<platform::FakeScreen> screen_ = std::make_shared<platform::FakeScreen>(320, 240);
  std::shared_ptr<platform::FakePointer::State> pointer_ = std::make_shared<platform::FakePointer::State>();
  std::mutex mutex_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
  std::unique_ptr<GifRecorder> recorder_;
};

TEST_F(GifRecorderTest, RecordsOpaqueFramesWithThePointerIntoALoopingGif) {
  // The server's fourth byte is not alpha: a screen that delivers 0 there must still give
  // opaque frames.
  for (std::size_t i = 3; i < screen_->picture().pixels.size(); i += 4) screen_->picture().pixels[i] = 0;
  pointer_->image = platform::FakePointer::square(20, 20, 4, 0xffff0000);

  recorder_->start({10, 10, 100, 50}, 30);
  wait_for_frames(3);
  const GifResult r = recorder_->stop();
  EXPECT_EQ(r.width, 100u);
  EXPECT_EQ(r.height, 50u);
  EXPECT_GE(r.frame_count, 3u);
  // The product is taken before the integer division, so 4 frames at 30 FPS give 4000 / 30 = 133
  // ms, not 4 times a rounded 33.
  EXPECT_EQ(r.duration_ms, r.frame_count * 1000 / 30);
  EXPECT_EQ(r.file_size, std::filesystem::file_size(r.file_path));
  // Only the GIF is left.
  EXPECT_EQ(entries(), std::vector<std::filesystem::path>{r.file_path});

  const auto gif = testing::read_gif(r.file_path);
  ASSERT_TRUE(gif.has_value());
  ASSERT_EQ(gif->frames.size(), r.frame_count);
  const auto& f = gif->frames.front();
  EXPECT_EQ(f.transparent, NO_TRANSPARENT_COLOR);
  // GIF delays are whole hundredths of a second: 100 / 30 = 3.33, which is 3 for the first frame.
  EXPECT_EQ(f.delay_cs, 3);
  EXPECT_EQ(f.colour_at(0, 0), 0x3366ccu);
  // The region starts at (10, 10), so frame pixel (11, 11) is screen pixel (21, 21), where the red
  // pointer covers the background.
  EXPECT_EQ(f.colour_at(11, 11), 0xff0000u);  // the pointer at screen (20, 20)

  const auto encode = events("gif-encode-progress");
  // Encoding reports once per frame, and the last report carries the full count.
  ASSERT_EQ(encode.size(), r.frame_count);
  EXPECT_EQ(encode.back()["current"], r.frame_count);
  const auto progress = events("gif-record-progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back()["is_paused"], false);
}

TEST_F(GifRecorderTest, RefusesSecondStartsAndOversizedRegions) {
  recorder_->start({0, 0, 50, 50}, 5);
  EXPECT_EQ(error_of([&] { recorder_->start({0, 0, 50, 50}, 5); }), "Already recording");
  recorder_->cancel();

  EXPECT_EQ(error_of([&] {
              recorder_->start({0, 0, 321, 10}, 5);
            }),
            "Region 321x10 is larger than the screen (320x240)");
  // 4000000000 fits an unsigned 32-bit height but turns negative in a signed one, where it would
  // pass a "larger than the screen" comparison. The text must also show the number unchanged.
  EXPECT_EQ(error_of([&] {
              recorder_->start({0, 0, 10, 4000000000u}, 5);
            }),
            "Region 10x4000000000 is larger than the screen (320x240)");
  EXPECT_EQ(error_of([&] { recorder_->start({0, 0, 0, 10}, 5); }), "Region is empty");
  // Both ends are tried just outside the range, 0 and 61, and then far beyond it up to the largest
  // 32-bit value. A rate of 0 would have no frame interval at all.
  for (const std::uint32_t fps : {0u, 61u, 1'000'000u, 4294967295u})
    EXPECT_EQ(error_of([&] {
                recorder_->start({0, 0, 10, 10}, fps);
              }),
              "The frame rate must be between 1 and 60 FPS")
        << fps;
  // None of these shares a pixel with the screen. Column 320 is the first past 0..319, row 240 the
  // first past 0..239, and a 10-pixel region at -10 ends just before pixel 0. With x at
  // 2147483647, adding the width overflows a signed 32-bit sum.
  for (const GifRegion far : {GifRegion{320, 0, 10, 10}, GifRegion{0, 240, 10, 10}, GifRegion{-10, -10, 10, 10},
                              GifRegion{2147483647, 0, 10, 10}})
    EXPECT_EQ(error_of([&] { recorder_->start(far, 5); }), "The recording region lies outside the screen") << far.x;
  // A refused start must leave neither a running state nor a frame folder behind.
  EXPECT_FALSE(recorder_->recording());
  EXPECT_TRUE(entries().empty());
}

TEST_F(GifRecorderTest, RacingStartsStartOneGrabber) {
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      // error_of swallows the refusals of the losing threads, so ok counts just the starts that
      // went through. It is atomic because eight threads may add to it.
      if (error_of([&] { recorder_->start({0, 0, 20, 20}, 5); }).empty()) ++ok;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 1);
  recorder_->cancel();
  EXPECT_TRUE(entries().empty());
}

TEST_F(GifRecorderTest, RegionPartlyOffScreenIsBlackThere) {
  // The region covers screen columns 300 to 339 and the screen ends at 319. Frame columns 0 to 19
  // therefore show the screen, and 20 to 39 have nothing behind them.
  recorder_->start({300, 0, 40, 10}, 30);
  wait_for_frames(1);
  const GifResult r = recorder_->stop();
  const auto gif = testing::read_gif(r.file_path);
  ASSERT_TRUE(gif.has_value());
  EXPECT_EQ(gif->frames[0].colour_at(0, 0), 0x3366ccu);
  EXPECT_EQ(gif->frames[0].colour_at(39, 9), 0x000000u);
}

TEST_F(GifRecorderTest, CancelAndStopTexts) {
  recorder_->start({0, 0, 30, 30}, 10);
  wait_for_frames(1);
  recorder_->cancel();
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(error_of([&] { recorder_->stop(); }), "Not recording");
  // Cancelling with nothing running is accepted in silence, whereas stopping is an error.
  EXPECT_EQ(error_of([&] { recorder_->cancel(); }), "");

  // Frames lost before the stop: nothing to encode, and the empty folder goes too.
  recorder_->start({0, 0, 30, 30}, 10);
  wait_for_frames(1);
  // Without the pause the grabber would go on writing frames while the loop below deletes them,
  // and the stop would find something to encode.
  recorder_->pause();
  std::this_thread::sleep_for(150ms);  // the frame in hand is written before the pause holds
  for (const auto& e : entries())
    for (const auto& f : std::filesystem::directory_iterator(e)) std::filesystem::remove(f.path());
  EXPECT_EQ(error_of([&] { recorder_->stop(); }), "No frames captured");
  EXPECT_TRUE(entries().empty());
  EXPECT_FALSE(recorder_->recording());
}

// A stop racing the next start: the first recording is either stopped into its GIF or the start
// is refused; no recording is lost and no frame folder is left behind.
TEST_F(GifRecorderTest, StopRacingANewStartLosesNoRecording) {
  std::size_t gifs = 0;
  for (int round = 0; round < 20; ++round) {
    recorder_->start({0, 0, 20, 20}, 30);
    wait_for_frames(2);
    std::string stopped, started;
    // Each string is written by one thread and read after both joins, and the starter never
    // touches gifs, so plain variables are enough.
    std::thread stopper([&] { stopped = error_of([&] { gifs += recorder_->stop().frame_count > 0 ? 1 : 0; }); });
    std::thread starter([&] { started = error_of([&] { recorder_->start({0, 0, 20, 20}, 30); }); });
    stopper.join();
    starter.join();
    EXPECT_EQ(stopped, "") << round;
    EXPECT_TRUE(started == "" || started == "Already recording") << started;
    // The start went through, so the stop had already released the recorder. The second recording
    // is now running and must be stopped before the next round can start.
    if (started.empty()) {
      wait_for_frames(1);
      const auto second = recorder_->stop();
      EXPECT_GT(second.frame_count, 0u);
      ++gifs;
    }
    EXPECT_FALSE(recorder_->recording());
  }
  std::size_t files = 0;
  for (const auto& e : entries()) {
    EXPECT_EQ(e.extension(), ".gif") << e;
    ++files;
  }
  // Each successful stop must have left a file of its own. Two recordings saved under one name
  // would give fewer files than stops.
  EXPECT_EQ(files, gifs);
}

// A cancel that arrives while the stop encodes ends the encoding: no GIF, no frames.
TEST_F(GifRecorderTest, CancelDuringEncodingEndsItAndRemovesEverything) {
  std::atomic<bool> cancel_on_progress{false};
  GifPlatform p;
  p.screen = screen_;
  p.temp_folder = dir_;
  p.encode_threads = 1;
  p.emit = [&](const std::string& event, const nlohmann::json&) {
    // The exchange clears the flag as it reads it, so the cancel fires once and the later
    // recording in this test encodes undisturbed. The cancel runs inside the encoder's own
    // callback, so it must not wait for the encoding to end: that end could not come before the
    // callback returns.
    if (event == "gif-encode-progress" && cancel_on_progress.exchange(false)) recorder_->cancel();
  };
  recorder_ = std::make_unique<GifRecorder>(std::move(p));
  recorder_->start({0, 0, 40, 40}, 30);
  wait_for_frames(4);
  cancel_on_progress = true;
  // The cancelled stop throws instead of returning a result, so its caller can't mistake it for a
  // saved GIF.
  EXPECT_EQ(error_of([&] { recorder_->stop(); }), "Recording cancelled");
  EXPECT_TRUE(entries().empty());
  EXPECT_FALSE(recorder_->recording());
  recorder_->start({0, 0, 40, 40}, 30);  // the recorder is free again
  wait_for_frames(1);
  EXPECT_GT(recorder_->stop().frame_count, 0u);
}

// Adds a stand-alone recording file and an output folder to the fixture above. No recorder runs
// here; the tests call save_recorded_file directly.
class SaveRecordedFile : public GifRecorderTest {
 protected:
  void SetUp() override {
    GifRecorderTest::SetUp();
    // Chosen paths are kept outside the fixture, so a choice made by an earlier test would
    // otherwise still count in this one.
    forget_chosen_save_paths();
    // The name and the place both matter: a source is accepted as a recording by its file name
    // pattern and by lying directly in the recordings folder.
    src_ = dir_ / "gif_record_1700000000000.gif";
    std::ofstream(src_) << "GIF89a...";
    std::filesystem::create_directories(dir_ / "out");
  }
  std::string save(const std::filesystem::path& src, const std::filesystem::path& dst) {
    try {
      save_recorded_file(src, dst, dir_);
      return "";
    } catch (const CommandError& e) {
      return e.what();
    }
  }
  std::filesystem::path src_;
};

TEST_F(SaveRecordedFile, MovesARecordingToAChosenPath) {
  const auto dst = dir_ / "out" / "party.gif";
  // The choice is remembered with a detour through "..", while the save names the plain path. Both
  // must be taken as the same destination.
  remember_chosen_save_path(dir_ / "out" / ".." / "out" / "party.gif");
  EXPECT_EQ(save(src_, dst), "");
  EXPECT_TRUE(std::filesystem::exists(dst));
  EXPECT_FALSE(std::filesystem::exists(src_));
}

TEST_F(SaveRecordedFile, RefusesWhatIsNotARecordingOrNotChosen) {
  const auto dst = dir_ / "out" / "x.gif";
  // The destination is a chosen one, so each refusal in the loop can come only from the source.
  remember_chosen_save_path(dst);
  const auto secret = dir_ / "out" / "secret.txt";
  std::ofstream(secret) << "keep me";
  const auto link = dir_ / "gif_record_1.gif";
  std::filesystem::create_symlink(secret, link);
  std::filesystem::create_directories(dir_ / "sub");
  std::ofstream(dir_ / "sub" / "gif_record_2.gif") << "x";

  // In order: a wrong name in a subfolder, a matching name that is a symbolic link, a matching
  // name one folder too deep, a path that climbs through "..", a matching name with no file, and a
  // file outside the folder.
  for (const auto& src : {secret, link, dir_ / "sub" / "gif_record_2.gif", dir_ / "sub" / ".." / "out" / "secret.txt",
                          dir_ / "gif_record_3.gif" /* missing */, std::filesystem::path("/etc/passwd")}) {
    const std::string text = save(src, dst);
    EXPECT_EQ(text, "Failed to save: " + src.string() + " is not a recording of this app");
  }
  EXPECT_TRUE(std::filesystem::exists(secret));

  const auto unchosen = dir_ / "out" / "other.gif";
  EXPECT_EQ(save(src_, unchosen), "Failed to save: " + unchosen.string() + " was not chosen in a save dialog");
  // Remembering the source as a destination gets past the "not chosen" refusal, so the same-file
  // rule is what answers. The recording must survive the attempt.
  remember_chosen_save_path(src_);
  EXPECT_EQ(save(src_, src_), "Failed to save: the source and the destination are the same file");
  EXPECT_TRUE(std::filesystem::exists(src_));
}

}  // namespace
}  // namespace vantorel::gif_recorder
