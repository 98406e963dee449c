// The loopback media server as a page and a stranger reach it: over a real socket on 127.0.0.1.
#include "platform/linux/loopback_media_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;

struct Reply {
  int status = 0;
  std::string head;  // status line and headers
  std::string body;
  // The line must match whole, with a line break on both sides, so a longer value does not pass
  // for a shorter one. The last header matches too, because request() leaves its closing line
  // break in head.
  bool has_header(const std::string& line) const { return head.find("\r\n" + line + "\r\n") != std::string::npos; }
  // Finds a header by name whatever its value, which is what a check for absence needs. The
  // comparison is case-sensitive.
  bool mentions(const std::string& name) const { return head.find("\r\n" + name + ":") != std::string::npos; }
};

// One request on its own connection, read to the end.
Reply request(std::uint16_t port, const std::string& method, const std::string& target,
              const std::string& extra_headers = "") {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // "Connection: close" asks the server to end the connection after the reply, and the receive
  // loop below relies on that end. Each line in extra_headers must bring its own CRLF, since the
  // last one added here is the blank line that closes the head.
  const std::string text =
      method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra_headers + "\r\n";
  EXPECT_EQ(::send(s, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::string all;
  char buf[65536];
  // Stops at 0, the peer's close, and also at -1, so a broken connection shows up as a short or
  // empty reply rather than as an error here.
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  ::close(s);
  Reply r;
  const auto split = all.find("\r\n\r\n");
  // Keeps the first CRLF of the separator so that has_header() can match the last header; the body
  // starts after all four characters. Without a separator the whole text counts as head and the
  // body stays empty.
  r.head = all.substr(0, split == std::string::npos ? all.size() : split + 2);
  if (split != std::string::npos) r.body = all.substr(split + 4);
  // "HTTP/1.1 " is nine characters long, so the number starts at offset 9 and atoi stops at the
  // space after it. A reply too short to hold three digits leaves the status at 0.
  if (r.head.size() > 12) r.status = std::atoi(r.head.c_str() + 9);
  return r;
}

// Runs a started server over a fresh temporary folder for each test. Admission is decided by the
// set admitted_, which a test may change while the server runs.
class MediaServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    // Byte i is 'a' + i % 26, so a range that starts one byte off gives different text. Offset
    // 984, for example, holds 'w', because 984 % 26 is 22.
    for (int i = 0; i < 1000; ++i) content_ += static_cast<char>('a' + i % 26);
    write(dir_ / "clip.mp4", content_);
    write(dir_ / "other.mp4", "not admitted");
    write(dir_ / "a b%2F#.mp4", "odd name");
    // link.mp4 and sub/inner.mp4 are admitted here but do not exist until a test creates them,
    // while other.mp4 exists and is left out. That separates refusals by name from refusals by
    // what is on disk.
    admitted_ = {dir_ / "clip.mp4", dir_ / "a b%2F#.mp4", dir_ / "link.mp4", dir_ / "sub" / "inner.mp4"};
    // The callback looks the path up in admitted_ at each call instead of copying the set, so a
    // path inserted after start() counts as well.
    server_ = std::make_unique<LoopbackMediaServer>([this](const fs::path& p) { return admitted_.count(p) > 0; });
    std::string error;
    ASSERT_TRUE(server_->start(&error)) << error;
  }
  // The server goes first, while admitted_ and the temporary folder, which its callback and its
  // files depend on, are still there.
  void TearDown() override { server_.reset(); }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  std::string target(const fs::path& p) const {
    const std::string url = *server_->url_for(p);
    return url.substr(url.find('/', std::string("http://").size()));
  }

  vantorel::testing::TempDir temp_{"media-server"};
  fs::path dir_;
  std::string content_;
  std::set<fs::path> admitted_;
  std::unique_ptr<LoopbackMediaServer> server_;
};

TEST_F(MediaServerTest, ServesAnAdmittedFileWholeAndByRange) {
  struct Case {
    const char* range;
    int status;
    // The expected body as a slice of content_: the offset of its first byte and its length.
    std::size_t first, length;
    const char* content_range;
  };
  // The file has 1000 bytes, so its last offset is 999. "bytes=-16" means the last 16 bytes and
  // starts at 1000 - 16 = 984; "bytes=900-5000" is cut at 999 and gives 100 bytes. A suffix longer
  // than the file yields the whole file, yet still as a 206 with a Content-Range. A unit other
  // than bytes is ignored and answered with a plain 200.
  const Case cases[] = {
      {"", 200, 0, 1000, nullptr},
      {"bytes=0-0", 206, 0, 1, "bytes 0-0/1000"},
      {"bytes=100-199", 206, 100, 100, "bytes 100-199/1000"},
      {"bytes=990-", 206, 990, 10, "bytes 990-999/1000"},
      {"bytes=-16", 206, 984, 16, "bytes 984-999/1000"},
      {"bytes=900-5000", 206, 900, 100, "bytes 900-999/1000"},
      {"bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
      {"bytes=0-1,5-6", 200, 0, 1000, nullptr},  // several ranges: the whole file
      {"items=0-1", 200, 0, 1000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    // The empty string stands for a request that has no Range header at all, not for one with an
    // empty value.
    const std::string header = *c.range ? std::string("Range: ") + c.range + "\r\n" : "";
    const Reply r = request(server_->port(), "GET", target(dir_ / "clip.mp4"), header);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, content_.substr(c.first, c.length));
    EXPECT_TRUE(r.has_header("Accept-Ranges: bytes"));
    EXPECT_TRUE(r.has_header("Content-Type: video/mp4"));
    if (c.content_range) {
      EXPECT_TRUE(r.has_header(std::string("Content-Range: ") + c.content_range)) << r.head;
    }
  }
}

TEST_F(MediaServerTest, RangesPastTheEndAreUnsatisfiable) {
  for (const char* range : {"bytes=1000-", "bytes=5000-6000", "bytes=-0"}) {
    SCOPED_TRACE(range);
    const Reply r = request(server_->port(), "GET", target(dir_ / "clip.mp4"), std::string("Range: ") + range + "\r\n");
    EXPECT_EQ(r.status, 416);
    EXPECT_TRUE(r.has_header("Content-Range: bytes */1000")) << r.head;
  }
}

TEST_F(MediaServerTest, HeadAnswersTheLengthWithoutABody) {
  const Reply r = request(server_->port(), "HEAD", target(dir_ / "clip.mp4"));
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.has_header("Content-Length: 1000")) << r.head;
  // request() reads until the connection closes, so stray bytes after the headers would turn up
  // here even though Content-Length announces 1000.
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(request(server_->port(), "POST", target(dir_ / "clip.mp4")).status, 405);
}

TEST_F(MediaServerTest, OnlyTheAppsOriginGetsCors) {
  const Reply ours = request(server_->port(), "GET", target(dir_ / "clip.mp4"), "Origin: app://localhost\r\n");
  EXPECT_TRUE(ours.has_header("Access-Control-Allow-Origin: app://localhost")) << ours.head;
  for (const char* origin : {"http://127.0.0.1:8080", "null", "app://localhost.evil", "https://example.com"}) {
    SCOPED_TRACE(origin);
    const Reply r =
        request(server_->port(), "GET", target(dir_ / "clip.mp4"), std::string("Origin: ") + origin + "\r\n");
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.mentions("Access-Control-Allow-Origin"));
  }
}

TEST_F(MediaServerTest, RefusesWithoutTheSecretAndOutsideWhatIsAdmitted) {
  const std::string secret = server_->secret();
  std::string wrong = secret;
  // Changes one character and keeps the length, so this case tests the comparison of contents; the
  // shorter secret in the table covers the length.
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  fs::create_directory(dir_ / "sub");
  write(dir_ / "sub" / "inner.mp4", "inner");
  fs::create_symlink(dir_ / "other.mp4", dir_ / "link.mp4");  // admitted name, leads out
  const std::string clip = encode_media_token(dir_ / "clip.mp4");
  // Encodes a path text as it stands, without going through url_for(), so that dot steps, empty
  // steps and relative paths reach the server inside a well-formed token.
  const auto raw = [&](const std::string& text) { return "/" + secret + "/" + encode_media_token(text); };
  const std::string d = dir_.string();

  struct Case {
    std::string target;
    int status;
  };
  // The status tells which check refused. A first segment that is not the secret gives 403,
  // whatever follows it; once the secret matches, a bad token, a path that is not admitted and a
  // file that may not be served all give the same 404.
  const Case cases[] = {
      {"/" + clip, 403},                                                       // no secret
      {"/" + wrong + "/" + clip, 403},                                         // a wrong one
      {"/" + secret.substr(1) + "/" + clip, 403},                              // a shorter one
      {"/" + secret, 404},                                                     // no file
      {"/" + secret + "/", 404},                                               // an empty token
      {target(dir_ / "other.mp4"), 404},                                       // not admitted
      {raw(d + "/sub/../clip.mp4"), 404},                                      // a ".." step, even to an admitted file
      {raw(d + "/./clip.mp4"), 404},                                           // a "." step
      {raw(d + "//clip.mp4"), 404},                                            // an empty step
      {raw("relative/clip.mp4"), 404},                                         // not absolute
      {"/" + secret + "/" + clip + "%2F", 404},                                // an escaped separator after the token
      {"/" + secret + "/" + clip.substr(0, 5) + "%2F" + clip.substr(5), 404},  // and inside it
      {"/" + secret + "/" + clip + "=", 404},                                  // padding is not the canonical form
      {"/" + secret + "/../" + clip, 403},                                     // traversal out of the secret
      {target(dir_ / "link.mp4"), 404},                                        // a link, even with an admitted name
      {target(dir_ / "sub" / "inner.mp4"), 200},                               // below a real folder
      {target(dir_ / "a b%2F#.mp4"), 200},                                     // odd characters survive
      {target(dir_), 404},                                                     // a folder: no listing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Each case opens its own connection, so a refusal cannot affect the next one.
    EXPECT_EQ(request(server_->port(), "GET", c.target).status, c.status);
  }
}

TEST_F(MediaServerTest, AFifoIsNotServedAndDoesNotHang) {
  const fs::path fifo = dir_ / "pipe.mp4";
  // An ordinary open of a FIFO for reading blocks until a writer appears, and none ever does here.
  // request() has no receive timeout, so a server that waited on the pipe would hang this test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Admitted on purpose: the 404 must then come from the kind of file, not from the name.
  admitted_.insert(fifo);
  EXPECT_EQ(request(server_->port(), "GET", target(fifo)).status, 404);
}

TEST_F(MediaServerTest, ALargeFileIsStreamedExactly) {
  // The odd 123 bytes make the size no multiple of a power-of-two buffer, so the last piece sent
  // is a partial one.
  std::string big(5 * 1024 * 1024 + 123, '\0');
  // Takes bits 24 to 31 of the product as the byte, which varies the data over the file, so that
  // lost or swapped pieces show in the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 24);
  // Replaces the 1000-byte file after the server has started, so the reply must reflect the file
  // as it is at the time of the request.
  write(dir_ / "clip.mp4", big);
  const Reply whole = request(server_->port(), "GET", target(dir_ / "clip.mp4"));
  EXPECT_EQ(whole.status, 200);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of binary data on a
  // mismatch.
  EXPECT_TRUE(whole.body == big);
  // The file has 5 * 1048576 + 123 = 5243003 bytes, so this tail is 2243003 bytes long and also
  // takes many reads and writes.
  const Reply tail = request(server_->port(), "GET", target(dir_ / "clip.mp4"), "Range: bytes=3000000-\r\n");
  EXPECT_EQ(tail.status, 206);
  EXPECT_TRUE(tail.body == big.substr(3000000));
}

// A client on loopback that asks for a file and then reads nothing, or connects and says nothing.
// Every wait is bounded: a receive gives up after `limit`.
class SlowClient {
 public:
  SlowClient(std::uint16_t port, const std::string& target, std::chrono::seconds limit) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;  // the server's writes stall sooner behind a small window
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Makes a blocked recv return -1 with EAGAIN or EWOULDBLOCK once the limit is over, which
    // closed_by_server() reports as false.
    timeval tv{static_cast<time_t>(limit.count()), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // An empty target connects without sending a byte. Otherwise the request goes out without
    // "Connection: close", so the client does not ask for the end that the tests wait for.
    if (!target.empty()) {
      const std::string text = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      EXPECT_EQ(::send(fd_, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    }
  }
  ~SlowClient() { ::close(fd_); }
  // A copy would hold the same descriptor and close it a second time, perhaps after the number had
  // been given to another socket.
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;

  // Reads until the server closes the connection (true) or a receive waits past the limit (false).
  bool closed_by_server(std::size_t* got = nullptr) {
    char buf[65536];
    std::size_t total = 0;
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        total += static_cast<std::size_t>(n);
        continue;
      }
      if (got) *got = total;
      // A reset counts as closed too, since a server that gives up on a connection may end it that
      // way. errno still belongs to the recv above, as nothing in between touches it.
      return n == 0 || errno == ECONNRESET;
    }
  }

 private:
  int fd_ = -1;
};

class SlowClientTest : public MediaServerTest {
 protected:
  // Replaces the base SetUp instead of extending it: content_ stays empty, clip.mp4 holds just
  // "small", and the server gets tight limits so that the tests finish in seconds.
  void SetUp() override {
    dir_ = temp_.path();
    // Large enough that the transfer should not fit into the socket buffers, so the server's
    // writes stall while the client reads nothing.
    std::string big(16 * 1024 * 1024, 'x');
    write(dir_ / "big.mp4", big);
    write(dir_ / "clip.mp4", "small");
    admitted_ = {dir_ / "big.mp4", dir_ / "clip.mp4"};
    LoopbackMediaOptions options;
    options.max_in_flight = 4;
    // Must stay well below io_timeout: the slot test allows 1.5 seconds for a new request, more
    // than this value but less than the two-second timeout.
    options.stalled_after = std::chrono::milliseconds(300);
    options.io_timeout = std::chrono::seconds(2);
    server_ =
        std::make_unique<LoopbackMediaServer>([this](const fs::path& p) { return admitted_.count(p) > 0; }, options);
    std::string error;
    ASSERT_TRUE(server_->start(&error)) << error;
  }
};

TEST_F(SlowClientTest, ClientsThatStopReadingLeaveSlotsForNewRequests) {
  // Keeps the ten connections open until the test ends; a client destroyed earlier would close its
  // socket and free its slot by itself.
  std::vector<std::unique_ptr<SlowClient>> stuck;
  for (int i = 0; i < 10; ++i)
    stuck.push_back(std::make_unique<SlowClient>(server_->port(), target(dir_ / "big.mp4"), std::chrono::seconds(10)));
  // Ten clients hold the four slots and read nothing; a page's next request is still served, well
  // before the stuck ones time out.
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  // Early attempts may be turned away while the slots are taken, so the request is repeated. The
  // window ends before the two-second io_timeout, so a success cannot be owed to that timeout.
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) {
    status = request(server_->port(), "GET", target(dir_ / "clip.mp4")).status;
    if (status == 200) break;
  }
  EXPECT_EQ(status, 200);
  // And several in a row, each finding a slot.
  for (int i = 0; i < 5; ++i) {
    const Reply r = request(server_->port(), "GET", target(dir_ / "clip.mp4"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "small");
  }
}

TEST_F(SlowClientTest, AConnectionThatStallsOrSaysNothingIsClosedInTime) {
  SlowClient silent(server_->port(), "", std::chrono::seconds(10));
  SlowClient reader(server_->port(), target(dir_ / "big.mp4"), std::chrono::seconds(10));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(silent.closed_by_server());
  const auto silent_took = std::chrono::steady_clock::now() - start;
  // Leaves ample room above the two-second io_timeout for a slow machine, but stays under the
  // client's own ten-second receive limit.
  EXPECT_LT(silent_took, std::chrono::seconds(8));
  // The reader took nothing while the silent one waited; when it then reads, what was sent so far
  // arrives and the connection ends short of the whole file.
  std::size_t got = 0;
  EXPECT_TRUE(reader.closed_by_server(&got));
  // Fewer bytes than the file holds prove that the server cut the transfer off rather than
  // finishing it.
  EXPECT_LT(got, 16u * 1024 * 1024);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
  // The server still answers.
  EXPECT_EQ(request(server_->port(), "GET", target(dir_ / "clip.mp4")).status, 200);
}

TEST(MediaPathCoding, RoundTripsAndRefusals) {
  // The three shortest paths have 2, 3 and 4 bytes, which covers each remainder of a division by
  // three, where an unpadded base64 token ends differently. "%41" must come back as these three
  // characters, not as a letter.
  for (const char* p : {"/tmp/a.mp4", "/home/u/My Videos/ä ö #1?.mp4", "/x/%41/y", "/a", "/ab", "/abc"}) {
    SCOPED_TRACE(p);
    const std::string token = encode_media_token(p);
    // The URL-safe alphabet, without "=", "/" or "%", lets the token stand in a URL as one segment
    // with no escaping.
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(decode_media_token(token), std::optional<fs::path>(p));
  }
  // The encoder accepts these texts and the decoder refuses them: a path must be absolute and have
  // no empty, "." or ".." step, which also rules out a trailing slash.
  for (const char* bad : {"", "tmp/a", "/", "/a/", "/a//b", "/a/./b", "/a/../b", "/.."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_media_token(encode_media_token(bad)).has_value());
  }
  // The explicit length keeps the NUL in the string. A C function would read such a path as "/a"
  // and so mean another file than the one that was checked.
  EXPECT_FALSE(decode_media_token(encode_media_token(std::string("/a\0b", 4))).has_value());
  // A last character may have spare bits; accepting them set would give one path several tokens. A
  // single character carries six bits, too few for a byte.
  for (const char* bad : {"L2E=", "L2E%", "L2E/", "L2F", "L"}) {  // padding, escapes, separators, non-canonical
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_media_token(bad).has_value());
  }
}

TEST(MediaServerUrls, NothingBeforeStartAndOnlyAbsolutePaths) {
  LoopbackMediaServer server([](const fs::path&) { return true; });
  EXPECT_FALSE(server.url_for("/tmp/a.mp4").has_value());
  ASSERT_TRUE(server.start());
  EXPECT_FALSE(server.url_for("relative.mp4").has_value());
  const auto url = server.url_for("/tmp/a b.mp4");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(*url, "http://127.0.0.1:" + std::to_string(server.port()) + "/" + server.secret() + "/" +
                      encode_media_token("/tmp/a b.mp4"));
  EXPECT_GE(server.secret().size(), 32u);
  server.stop();
  // Stopping takes the URLs away again, just as before start().
  EXPECT_FALSE(server.url_for("/tmp/a.mp4").has_value());
}

}  // namespace
}  // namespace vantorel::platform
