// Which local files pages may load, and the command that gives their address.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "src/media/media_access.h"
#include "tests/lib/command_harness.h"
#include "tests/support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Gives an address for every path, so a refusal in these tests comes from the access check and not
// from the server.
class StubMediaServer : public platform::MediaServer {
 public:
  std::optional<std::string> url_for(const fs::path& p) const override { return "http://media" + p.string(); }
};

// Fills a folder with one file per rule: a recording by name, media known by its first bytes, text
// under a media name, a picked file and a symbolic link.
class MediaUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary path may itself run through a symbolic link. Resolving it first lets plain
    // path comparisons match.
    dir_ = fs::canonical(temp_.path());
    // The length is given because the bytes start with zeros, at which a plain C string would end.
    // The literal is split because the f of "ftyp" would otherwise be read as part of the \x20
    // escape.
    write("recording_1700000000000.mp4", std::string("\0\0\0\x20"
                                                     "ftypisom",
                                                     12));
    write("movie.mp4", std::string("\0\0\0\x20"
                                   "ftypisom",
                                   12));
    write("anim.gif", "GIF89a....");
    write("clip.webm", "\x1A\x45\xDF\xA3....");
    write("notes.mp4", "plain text pretending");
    write("picked.txt", "anything");
    fs::create_symlink(dir_ / "movie.mp4", dir_ / "link.mp4");
    // Picks are matched by exact path, with no clean-up of the spelling.
    access_ =
        std::make_shared<media::MediaAccess>(dir_, [this](const fs::path& p) { return p == dir_ / "picked.txt"; });
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  vantorel::testing::TempDir temp_{"media-url"};
  fs::path dir_;
  std::shared_ptr<media::MediaAccess> access_;
};

TEST_F(MediaUrlTest, AdmitsRecordingsAndPicksAndCheckedMediaOnly) {
  EXPECT_TRUE(access_->admits(dir_ / "recording_1700000000000.mp4"));
  EXPECT_TRUE(access_->admits(dir_ / "picked.txt"));
  // Real media is not admitted until it has been named and checked, which the loop below does.
  EXPECT_FALSE(access_->admits(dir_ / "movie.mp4"));
  // This leads to the picked file but is spelled differently, so it is refused.
  EXPECT_FALSE(access_->admits(dir_ / "sub" / ".." / "picked.txt"));

  struct Case {
    const char* name;
    bool admitted;
  };
  for (const Case c : {Case{"movie.mp4", true},
                       {"anim.gif", true},
                       {"clip.webm", true},
                       {"notes.mp4", false},
                       {"link.mp4", false},
                       {"missing.mp4", false},
                       {"", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path p = *c.name ? dir_ / c.name : dir_;
    // admit_named_media returns nothing on success and an error text otherwise. Success is
    // remembered, so admits() agrees afterwards; a refusal leaves it false. The empty name stands
    // for the folder itself.
    EXPECT_EQ(!access_->admit_named_media(p).has_value(), c.admitted);
    EXPECT_EQ(access_->admits(p), c.admitted);
  }
  EXPECT_EQ(*access_->admit_named_media(dir_ / "notes.mp4"), "This file is not a video or GIF");
}

TEST_F(MediaUrlTest, TheCommandAnswersAnAddressOnlyForWhatMayBeServed) {
  testing::CommandHarness h([&](CommandServices& s) { s.media = {access_, std::make_shared<StubMediaServer>()}; });
  // The label names the window that makes the call; "main" is the one that may admit new files.
  const auto url = [&](const fs::path& p, const std::string& label = "main") {
    return h.call("media_url", {{"path", p.string()}}, label);
  };
  auto r = url(dir_ / "recording_1700000000000.mp4");
  ASSERT_TRUE(r && r->ok) << (r ? r->body : "");
  EXPECT_EQ(r->body, "\"http://media" + (dir_ / "recording_1700000000000.mp4").string() + "\"");

  // Another window may not admit anything new; main may, after the check.
  r = url(dir_ / "movie.mp4", "annotation-overlay");
  ASSERT_TRUE(r && !r->ok);
  EXPECT_EQ(r->body, media::kNotAdmittedText);
  r = url(dir_ / "movie.mp4");
  EXPECT_TRUE(r && r->ok);
  // The same request that was refused above now succeeds, because the admission made by main holds
  // for other windows too.
  r = url(dir_ / "movie.mp4", "annotation-overlay");
  EXPECT_TRUE(r && r->ok);

  // movie.mp4 is admitted by now, so the last path would pass if it were cut at its zero byte. The
  // whole string must be judged.
  for (const std::string& bad :
       {(dir_ / "notes.mp4").string(), (dir_ / "link.mp4").string(), std::string("relative.mp4"),
        (dir_ / "movie.mp4").string() + std::string(1, '\0') + "x"}) {
    SCOPED_TRACE(bad);
    r = h.call("media_url", {{"path", bad}});
    EXPECT_TRUE(r && !r->ok);
  }
}

TEST_F(MediaUrlTest, WithoutAServerTheCommandSaysSo) {
  testing::CommandHarness h;
  // The path names a recording, yet the answer is about the server, since this harness was given
  // none.
  const auto r = h.call("media_url", {{"path", (dir_ / "recording_1700000000000.mp4").string()}});
  ASSERT_TRUE(r && !r->ok);
  EXPECT_EQ(r->body, "Local media cannot be played: the media server is not running");
}

}  // namespace
}  // namespace vantorel
