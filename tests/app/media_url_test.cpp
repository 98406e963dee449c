// Which local files pages may load, and the command that gives their address.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "src/media/media_access.h"
#include "tests/app/command_harness.h"
#include "tests/support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Answers for whatever path it is given and echoes it in the address, so a refusal in these tests
// comes from the access check and not from the server.
class StubMediaServer : public platform::MediaServer {
 public:
  std::optional<std::string> url_for(const fs::path& p) const override { return "http://media" + p.string(); }
};

class MediaUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The access rules below compare paths by equality and by their parts, so the base must be
    // free of links, or a temp folder reached through one would not match.
    dir_ = fs::canonical(temp_.path());
    fs::create_directories(dir_ / "in");
    fs::create_directories(dir_ / "out");
    // The length is given because the data starts with NUL bytes, which would end a plain C string
    // at once: 4 bytes plus the 8 of "ftypisom" make 12. The literal is split because "f" is a hex
    // digit and would be read as part of the \x20 escape.
    write("recording_1700000000000.mp4", std::string("\0\0\0\x20"
                                                     "ftypisom",
                                                     12));
    const std::string mp4(
        "\0\0\0\x20"
        "ftypisom",
        12);
    write("in/movie.mp4", mp4);
    write("in/anim.gif", "GIF89a....");
    write("in/clip.webm", "\x1A\x45\xDF\xA3....");
    write("in/notes.mp4", "plain text pretending");
    write("picked.txt", "anything");
    fs::create_symlink(dir_ / "in" / "movie.mp4", dir_ / "in" / "link.mp4");
    // Outside every scope: a media-looking secret and a plain file.
    write("out/secret.mp4", mp4 + "the secret");
    write("out/passwd", "root:x:0:0");
    // The first rule accepts one picked file, the second whatever lies below "in". For
    // "out/passwd" the relative path is "../out/passwd", whose first part is "..", so it fails;
    // "in" itself gives "." and fails too.
    access_ = std::make_shared<media::MediaAccess>(
        dir_, [this](const fs::path& p) { return p == dir_ / "picked.txt"; },
        [this](const fs::path& p) {
          const auto rel = p.lexically_relative(dir_ / "in");
          return !rel.empty() && *rel.begin() != ".." && rel != ".";
        });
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
  // A picked file needs no media check: this one is plain text.
  EXPECT_TRUE(access_->admits(dir_ / "picked.txt"));
  // Being inside the folder is not enough: the file is admitted only once admit_named_media has
  // checked it, as the table below shows.
  EXPECT_FALSE(access_->admits(dir_ / "in" / "movie.mp4"));
  // Refused although it would normalise to the picked file.
  EXPECT_FALSE(access_->admits(dir_ / "sub" / ".." / "picked.txt"));

  struct Case {
    const char* name;
    bool admitted;
  };
  for (const Case c : {Case{"in/movie.mp4", true},
                       {"in/anim.gif", true},
                       {"in/clip.webm", true},
                       {"in/notes.mp4", false},
                       {"in/link.mp4", false},
                       {"in/missing.mp4", false},
                       {"in", false},
                       {"out/secret.mp4", false},
                       {"", false}}) {
    SCOPED_TRACE(c.name);
    // The empty name stands for the base folder; joining it with "/" would add a trailing slash
    // and test a different path.
    const fs::path p = *c.name ? dir_ / c.name : dir_;
    // No value means admitted, otherwise the value is the refusal text. This call must come before
    // admits, which reports what it has let in.
    EXPECT_EQ(!access_->admit_named_media(p).has_value(), c.admitted);
    EXPECT_EQ(access_->admits(p), c.admitted);
  }
  // Inside the folder the refusal may give the real reason; outside it, the text is the general
  // one.
  EXPECT_EQ(*access_->admit_named_media(dir_ / "in" / "notes.mp4"), "This file is not a video or GIF");
}

TEST_F(MediaUrlTest, OutsideTheScopesEveryPathGetsTheSameRefusal) {
  // Whether the file is media, something else, missing or a folder is not told.
  for (const fs::path& p : {dir_ / "out" / "secret.mp4", dir_ / "out" / "passwd", dir_ / "out" / "missing.mp4",
                            dir_ / "out", fs::path("/etc/passwd"), fs::path("/nonexistent/x.gif")}) {
    SCOPED_TRACE(p.string());
    const auto why = access_->admit_named_media(p);
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(*why, media::kNotAdmittedText);
    EXPECT_FALSE(access_->admits(p));
  }
}

TEST_F(MediaUrlTest, TheCommandAnswersAnAddressOnlyForWhatMayBeServed) {
  // The command shares the fixture's access object, so what one call admits is still admitted in
  // the next.
  testing::CommandHarness h([&](CommandServices& s) { s.media = {access_, std::make_shared<StubMediaServer>()}; });
  const auto url = [&](const fs::path& p, const std::string& label = "main") {
    return h.call("media_url", {{"path", p.string()}}, label);
  };
  auto r = url(dir_ / "recording_1700000000000.mp4");
  ASSERT_TRUE(r && r->ok) << (r ? r->body : "");
  // The body is JSON, hence the quotes around the address.
  EXPECT_EQ(r->body, "\"http://media" + (dir_ / "recording_1700000000000.mp4").string() + "\"");

  // Another window may not admit anything new; main may, after the check.
  r = url(dir_ / "in" / "movie.mp4", "annotation-overlay");
  ASSERT_TRUE(r && !r->ok);
  EXPECT_EQ(r->body, media::kNotAdmittedText);
  r = url(dir_ / "in" / "movie.mp4");
  EXPECT_TRUE(r && r->ok);
  // The same request that failed above now succeeds, because main's call admitted the file and an
  // admission is not tied to the window that made it.
  r = url(dir_ / "in" / "movie.mp4", "annotation-overlay");
  EXPECT_TRUE(r && r->ok);

  // Outside the scopes, existing or not, media or not: one refusal.
  for (const fs::path& p : {dir_ / "out" / "secret.mp4", fs::path("/etc/passwd"), dir_ / "out" / "missing.mp4"}) {
    SCOPED_TRACE(p.string());
    r = url(p);
    ASSERT_TRUE(r && !r->ok);
    EXPECT_EQ(r->body, media::kNotAdmittedText);
  }

  // In order: text under a media name, a link, a relative path, and a path with a NUL inside. Cut
  // at the NUL, the last one would become movie.mp4, which is already admitted by now, so it has
  // to be refused whole.
  for (const std::string& bad :
       {(dir_ / "in" / "notes.mp4").string(), (dir_ / "in" / "link.mp4").string(), std::string("relative.mp4"),
        (dir_ / "in" / "movie.mp4").string() + std::string(1, '\0') + "x"}) {
    SCOPED_TRACE(bad);
    r = h.call("media_url", {{"path", bad}});
    EXPECT_TRUE(r && !r->ok);
  }
}

TEST_F(MediaUrlTest, WithoutAServerTheCommandSaysSo) {
  testing::CommandHarness h;
  const auto r = h.call("media_url", {{"path", (dir_ / "recording_1700000000000.mp4").string()}});
  ASSERT_TRUE(r && !r->ok);
  EXPECT_EQ(r->body, "Local media cannot be played: the media server is not running");
}

}  // namespace
}  // namespace vantorel
