#include "platform/linux/loopback_media_server.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <future>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log_sink.h"
#include "platform/unique_fd.h"

namespace vantorel::platform {

namespace {

// Accepts plain decimal digits only: signs, spaces and trailing characters fail the end check. At
// most 19 digits are taken, and the largest such number is below 2^64, so the value cannot
// overflow.
std::optional<std::uint64_t> read_number(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Differences are gathered over the whole length instead of stopping at the first, so the time
// taken does not depend on where the strings differ. Only a wrong length returns early, and the
// secret's length is fixed at 48.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Gives 48 hex digits from 24 random bytes. None of them is a slash or needs escaping, so the
// secret is exactly one segment of the URL path.
std::string random_secret() {
  unsigned char bytes[24];
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on until the array is full. Any other error throws, which makes the server's constructor fail.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no random bytes for the media secret: ") + std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Goes by the extension alone, ignoring case: "clip.MP4" gives video/mp4. The response also
// carries nosniff, so a browser will not correct a type that is wrong here.
const char* content_type_for(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".mp4" || ext == ".m4v") return "video/mp4";
  if (ext == ".mov") return "video/quicktime";
  if (ext == ".webm") return "video/webm";
  if (ext == ".mkv") return "video/x-matroska";
  if (ext == ".gif") return "image/gif";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".webp") return "image/webp";
  if (ext == ".wav") return "audio/wav";
  return "application/octet-stream";
}

// Opens a regular file by walking from "/" one step at a time without following a link, so a
// link planted anywhere on the way (or swapped in after the admission check) is refused.
UniqueFd open_without_links(const std::filesystem::path& path) {
  UniqueFd dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return {};
  std::vector<std::string> steps;
  // The root is already open, so only the steps below it are collected; the last one is the file
  // and is opened separately after the loop.
  for (const auto& step : path.relative_path()) steps.push_back(step.string());
  if (steps.empty()) {
    errno = EISDIR;
    return {};
  }
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    // O_NOFOLLOW guards only the last component of the path it is given, which is why each
    // directory is opened by itself, relative to the one before. The old descriptor has to stay
    // open until openat has used it.
    dir = UniqueFd(::openat(dir.get(), steps[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return {};
  }
  // Non-blocking so a FIFO cannot hold the open; only regular files are served.
  UniqueFd fd(::openat(dir.get(), steps.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return {};
  struct stat st {};
  // The check is made on the open descriptor, so it describes the very file that will be read,
  // whatever happens to the name afterwards.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    errno = EACCES;
    return {};
  }
  return fd;
}

}  // namespace

// Handles a single byte range; other units, lists of ranges and malformed text give the default
// decision, which on_request answers with the whole file. The returned bounds are both inclusive.
// For 1000 bytes, "bytes=900-2000" gives 900 to 999, "bytes=-200" gives 800 to 999, and
// "bytes=1000-" is unsatisfiable.
RangeDecision decide_range(std::string_view header, std::uint64_t size) {
  header = trim(header);
  if (header.empty()) return {};
  constexpr std::string_view unit = "bytes=";
  if (header.size() < unit.size() || header.substr(0, unit.size()) != unit) return {};
  const std::string_view spec = trim(header.substr(unit.size()));
  if (spec.find(',') != std::string_view::npos) return {};
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view first_text = trim(spec.substr(0, dash));
  const std::string_view last_text = trim(spec.substr(dash + 1));
  if (first_text.empty()) {  // suffix: the last N bytes
    const auto n = read_number(last_text);
    if (!n) return {};
    if (*n == 0 || size == 0) return {RangeAnswer::Unsatisfiable, {}};
    // A suffix longer than the file means the whole file; without the min, size - take would wrap
    // around.
    const std::uint64_t take = std::min(*n, size);
    return {RangeAnswer::Partial, {size - take, size - 1}};
  }
  const auto first = read_number(first_text);
  if (!first) return {};
  // The zero case keeps size - 1 from wrapping; an empty file is then turned down by the size
  // check below, since any first position is at or past its end.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    const auto given = read_number(last_text);
    // This comes before the size check, so a reversed range such as "2000-1000" is ignored even
    // when it also starts past the end of the file.
    if (!given || *given < *first) return {};  // malformed: ignored, as HTTP says
    last = std::min(*given, last);
  }
  if (*first >= size) return {RangeAnswer::Unsatisfiable, {}};
  return {RangeAnswer::Partial, {*first, last}};
}

namespace {
// A digit's position is its six-bit value, for the encoder and the decoder alike, so the order
// must not change. The set has no slash, which keeps a token within one path segment.
constexpr char kTokenDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int token_digit(char c) {
  const char* at = std::strchr(kTokenDigits, c);
  // strchr also finds the terminating zero, so '\0' has to be excluded or it would count as digit
  // 64.
  return c != '\0' && at ? static_cast<int>(at - kTokenDigits) : -1;
}
}  // namespace

// Undoes encode_media_token and accepts only an absolute path in plain form. A length of 4n + 1 is
// refused at once, as the odd digit's six bits cannot fill a byte.
std::optional<std::filesystem::path> decode_media_token(std::string_view token) {
  if (token.empty() || token.size() > 8192 || token.size() % 4 == 1) return std::nullopt;
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : token) {
    const int v = token_digit(c);
    if (v < 0) return std::nullopt;
    // Older bits fall off the top of acc without harm: at most 12 of its low bits are still unread
    // at any time.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // Leftover bits must be zero, so that each path has one token only. "/a" encodes as "L2E"; "L2F"
  // carries the same two bytes but leaves the bits 01 and is refused.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;  // not the canonical form
  if (out.empty() || out.front() != '/' || out.find('\0') != std::string::npos) return std::nullopt;
  std::size_t pos = 1;
  // Looking once more when pos equals the size catches a trailing slash as an empty step: "/a/" is
  // refused, and so are "/" and "/a//b".
  while (pos <= out.size()) {
    const std::size_t slash = std::min(out.find('/', pos), out.size());
    const std::string_view step = std::string_view(out).substr(pos, slash - pos);
    if (step.empty() || step == "." || step == "..") return std::nullopt;
    pos = slash + 1;
  }
  return std::filesystem::path(out);
}

// Writes unpadded base64url, with the last digit filled up by zero bits as the decoder demands.
// The path is encoded byte for byte, without being normalised or checked.
std::string encode_media_token(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kTokenDigits[(acc >> bits) & 63];
    }
  }
  if (bits > 0) out += kTokenDigits[(acc << (6 - bits)) & 63];
  return out;
}

// State shared by the public methods and the server's thread, which holds a pointer to it and so
// must be joined before it is destroyed. admits, options and secret are set before the thread
// starts and not changed later; server is used on that thread only.
struct LoopbackMediaServer::Impl {
  Admits admits;
  LoopbackMediaOptions options;
  std::string secret;

  mutable std::mutex mutex;  // guards port and running
  std::uint16_t port = 0;
  bool running = false;

  std::thread thread;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  SoupServer* server = nullptr;
  // Equals the number of entries in active: on_request raises both together and release_slot
  // lowers both.
  std::atomic<unsigned> in_flight{0};

  // One response being written: the file, how far it has got, and when the client last took any.
  struct Transfer {
    Impl* owner;
    UniqueFd fd;
    std::uint64_t next;
    std::uint64_t end;  // one past the last byte
    SoupServerMessage* msg = nullptr;
    std::chrono::steady_clock::time_point progressed = std::chrono::steady_clock::now();
    // Turns false once the slot is given back, which may happen before the response has ended.
    bool holds_slot = true;
    std::list<Transfer*>::iterator at;
  };
  // The responses holding slots; touched only on the server's thread.
  std::list<Transfer*> active;

  // May be called twice for one transfer, first by evict_stalled and later by on_finished. The
  // flag makes the second call do nothing, so the count is not lowered twice and a dead iterator
  // is not erased.
  void release_slot(Transfer* t) {
    if (!t->holds_slot) return;
    t->holds_slot = false;
    active.erase(t->at);
    in_flight.fetch_sub(1);
  }

  // Frees the slot of the response whose client has gone longest without reading, when that is
  // long enough to call it stuck; its connection is closed.
  bool evict_stalled() {
    const auto now = std::chrono::steady_clock::now();
    Transfer* stalest = nullptr;
    for (Transfer* t : active)
      if (!stalest || t->progressed < stalest->progressed) stalest = t;
    if (!stalest || now - stalest->progressed < options.stalled_after) return false;
    log_line("WARN", "[media] a client that stopped reading gave up its slot to a new request");
    SoupServerMessage* msg = stalest->msg;
    // The transfer is only taken off the list here, not deleted: the message's signal handlers
    // still point to it until the message itself goes.
    release_slot(stalest);
    if (GSocket* socket = soup_server_message_get_socket(msg)) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
    return true;
  }

  // Every connection gets the time limit as it starts: on its socket, so it holds for reading the
  // request and for every wait to write the answer, each wait counted afresh.
  static void on_request_started(SoupServer*, SoupServerMessage* msg, gpointer user) {
    auto& self = *static_cast<Impl*>(user);
    // A GSocket timeout of 0 means no limit at all, so the value is kept at 1 second or more.
    if (GSocket* socket = soup_server_message_get_socket(msg))
      g_socket_set_timeout(socket, static_cast<guint>(std::max<std::int64_t>(1, self.options.io_timeout.count())));
  }

  static void set_common_headers(Impl& self, SoupServerMessage* msg) {
    SoupMessageHeaders* response = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(response, "Accept-Ranges", "bytes");
    soup_message_headers_replace(response, "Cache-Control", "no-store");
    soup_message_headers_replace(response, "X-Content-Type-Options", "nosniff");
    const char* origin = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Origin");
    // Cross-origin reading is granted to the one configured origin, and only when the request
    // names exactly that; other requests get no such header.
    if (origin && self.options.allowed_origin == origin) {
      soup_message_headers_replace(response, "Access-Control-Allow-Origin", self.options.allowed_origin.c_str());
      soup_message_headers_replace(response, "Vary", "Origin");
    }
  }

  // Ends a request with an empty body. An undecodable token, a path that is not admitted and a
  // file that cannot be opened all get the same 404, so the answer does not tell them apart.
  static void refuse(Impl& self, SoupServerMessage* msg, guint status) {
    set_common_headers(self, msg);
    soup_server_message_set_status(msg, status, nullptr);
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "", 0);
  }

  // Appends the next chunk; completes the body at the end. A file that shrank underneath ends the
  // connection: the announced length can no longer be kept, and a short body must not look whole.
  static void write_next(SoupServerMessage* msg, Transfer* t) {
    // Each call adds at most one chunk, and on_wrote_chunk calls again once that is written. With
    // chunks of 65536 bytes, a body of 100000 takes three calls: 65536 bytes, then 34464, then the
    // completion.
    SoupMessageBody* body = soup_server_message_get_response_body(msg);
    if (t->next >= t->end) {
      soup_message_body_complete(body);
      return;
    }
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(t->end - t->next, t->owner->options.chunk_bytes));
    auto* data = static_cast<guchar*>(g_malloc(want));
    std::size_t got = 0;
    while (got < want) {
      // pread takes its offset from next and leaves the descriptor's own position alone; a short
      // read just continues further on.
      const ssize_t n = ::pread(t->fd.get(), data + got, want - got, static_cast<off_t>(t->next + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got < want) {
      g_free(data);
      log_line("WARN", "[media] a served file shrank while it was read; the connection is closed");
      if (GSocket* socket = soup_server_message_get_socket(msg)) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
      return;
    }
    t->next += got;
    // The body takes ownership of data here, so it must not be freed afterwards; only the failure
    // path above frees it.
    soup_message_body_append_take(body, data, got);
  }

  static void on_wrote_chunk(SoupServerMessage* msg, gpointer user) {
    auto* t = static_cast<Transfer*>(user);
    // Stamped when a chunk has been written, not when it is queued, so a client that takes nothing
    // keeps its old time and becomes the first candidate for eviction.
    t->progressed = std::chrono::steady_clock::now();
    write_next(msg, t);
  }

  // Gives the slot back however the response ended. The memory is left to free_transfer.
  static void on_finished(SoupServerMessage*, gpointer user) {
    auto* t = static_cast<Transfer*>(user);
    t->owner->release_slot(t);
  }

  static void free_transfer(gpointer user, GClosure*) { delete static_cast<Transfer*>(user); }

  static void on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer user) {
    auto& self = *static_cast<Impl*>(user);
    const char* method = soup_server_message_get_method(msg);
    // libsoup interns method names, so comparing pointers is enough.
    const bool head = method == SOUP_METHOD_HEAD;
    if (method != SOUP_METHOD_GET && !head) return refuse(self, msg, SOUP_STATUS_METHOD_NOT_ALLOWED);

    // "/<secret>/<token>": the file's path travels as one base64url token, so no escaping layer sits
    // between the request and the path (libsoup has unescaped the request's path already).
    std::string_view rest = path ? path : "";
    if (rest.empty() || rest.front() != '/') return refuse(self, msg, SOUP_STATUS_FORBIDDEN);
    rest.remove_prefix(1);
    const auto slash = rest.find('/');
    // Without a second slash, substr takes all that is left, so the right secret alone gets 404
    // while a wrong one gets 403. The secret is checked before any token is decoded.
    const std::string_view given = rest.substr(0, slash);
    if (!equal_in_constant_time(given, self.secret)) return refuse(self, msg, SOUP_STATUS_FORBIDDEN);
    if (slash == std::string_view::npos) return refuse(self, msg, SOUP_STATUS_NOT_FOUND);
    const auto file = decode_media_token(rest.substr(slash + 1));
    // The callback runs on the server's thread, so whatever it reads must be usable from there.
    if (!file || !self.admits(*file)) return refuse(self, msg, SOUP_STATUS_NOT_FOUND);

    // The limit is tested here but the slot is taken only once a body is to be sent. Nothing can
    // slip in between, as all requests are handled on this one thread.
    if (self.in_flight.load() >= self.options.max_in_flight && !self.evict_stalled())
      return refuse(self, msg, SOUP_STATUS_SERVICE_UNAVAILABLE);

    UniqueFd fd = open_without_links(*file);
    if (!fd) return refuse(self, msg, SOUP_STATUS_NOT_FOUND);
    struct stat st {};
    ::fstat(fd.get(), &st);
    // The size seen now fixes the range and the announced length; bytes added to the file later
    // are not sent.
    const auto size = static_cast<std::uint64_t>(st.st_size);

    SoupMessageHeaders* request = soup_server_message_get_request_headers(msg);
    const char* range_header = soup_message_headers_get_one(request, "Range");
    const RangeDecision decision = decide_range(range_header ? range_header : "", size);
    // libsoup would otherwise try to answer a Range on a whole response by itself.
    soup_message_headers_remove(request, "Range");

    set_common_headers(self, msg);
    SoupMessageHeaders* response = soup_server_message_get_response_headers(msg);
    if (decision.answer == RangeAnswer::Unsatisfiable) {
      const std::string unsatisfied = "bytes */" + std::to_string(size);
      soup_message_headers_replace(response, "Content-Range", unsatisfied.c_str());
      soup_server_message_set_status(msg, SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE, nullptr);
      soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "", 0);
      return;
    }
    std::uint64_t first = 0;
    std::uint64_t end = size;
    if (decision.answer == RangeAnswer::Partial) {
      first = decision.range.first;
      // The decision's last byte is inclusive, while end is one past it: 0 to 499 of 1000 gives
      // end 500, a length of 500 and "bytes 0-499/1000".
      end = decision.range.last + 1;
      const std::string content_range = "bytes " + std::to_string(decision.range.first) + "-" +
                                        std::to_string(decision.range.last) + "/" + std::to_string(size);
      soup_message_headers_replace(response, "Content-Range", content_range.c_str());
      soup_server_message_set_status(msg, SOUP_STATUS_PARTIAL_CONTENT, nullptr);
    } else {
      soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    }
    soup_message_headers_set_content_type(response, content_type_for(*file), nullptr);
    soup_message_headers_set_content_length(response, static_cast<goffset>(end - first));

    SoupMessageBody* body = soup_server_message_get_response_body(msg);
    // Lets libsoup drop each chunk once it is written; otherwise the body would pile up the whole
    // file in memory.
    soup_message_body_set_accumulate(body, FALSE);
    // HEAD gets the same headers as GET, length included. Neither it nor an empty file needs a
    // transfer, so neither takes a slot.
    if (head || first == end) {
      soup_message_body_complete(body);
      return;
    }
    self.in_flight.fetch_add(1);
    auto* t = new Transfer{&self, std::move(fd), first, end};
    t->msg = msg;
    t->at = self.active.insert(self.active.end(), t);
    g_signal_connect(msg, "finished", G_CALLBACK(on_finished), t);
    // Only this connection carries free_transfer, so the transfer is deleted once, when the
    // message drops its handlers. Giving it to the "finished" connection as well would delete it
    // twice.
    g_signal_connect_data(msg, "wrote-chunk", G_CALLBACK(on_wrote_chunk), t, free_transfer, GConnectFlags(0));
    write_next(msg, t);
  }

  void run(std::promise<std::string>& ready) {
    // Must come before the server is made and listens, so that its sources attach to this context
    // and the callbacks run on this thread.
    g_main_context_push_thread_default(context);
    server = soup_server_new("server-header", "", nullptr);
    soup_server_add_handler(server, nullptr, on_request, this, nullptr);
    g_signal_connect(server, "request-started", G_CALLBACK(on_request_started), this);
    GError* err = nullptr;
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &err)) {
      std::string text = err ? err->message : "unknown failure";
      if (err) g_error_free(err);
      g_object_unref(server);
      server = nullptr;
      g_main_context_pop_thread_default(context);
      ready.set_value(text);
      return;
    }
    GSList* uris = soup_server_get_uris(server);
    const int p = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    {
      // Published before ready is set, so url_for works as soon as start returns true.
      std::lock_guard lock(mutex);
      port = static_cast<std::uint16_t>(p);
      running = true;
    }
    // The promise lives on start's stack and start may return from here on, so it must not be
    // touched again. An empty text means success.
    ready.set_value("");
    g_main_loop_run(loop);
    soup_server_disconnect(server);
    g_object_unref(server);
    server = nullptr;
    // Let the disconnects run their course before the context goes.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
  }
};

// The secret is made once per object, so it stays the same when the server is stopped and started
// again; the port may not.
LoopbackMediaServer::LoopbackMediaServer(Admits admits, LoopbackMediaOptions options) : impl_(new Impl) {
  impl_->admits = std::move(admits);
  impl_->options = std::move(options);
  impl_->secret = random_secret();
}

LoopbackMediaServer::~LoopbackMediaServer() { stop(); }

// Waits until the server listens or has failed, and returns true at once if it already runs. start
// and stop use the thread, loop and context without the mutex, so calls to them must not overlap.
bool LoopbackMediaServer::start(std::string* error) {
  if (impl_->thread.joinable()) return true;
  impl_->context = g_main_context_new();
  impl_->loop = g_main_loop_new(impl_->context, FALSE);
  std::promise<std::string> ready;
  auto result = ready.get_future();
  impl_->thread = std::thread([this, &ready] { impl_->run(ready); });
  const std::string failure = result.get();
  if (failure.empty()) return true;
  // run has already dropped its server by now; the thread has to end before the loop and context
  // it was given are released.
  impl_->thread.join();
  g_main_loop_unref(impl_->loop);
  g_main_context_unref(impl_->context);
  impl_->loop = nullptr;
  impl_->context = nullptr;
  if (error) *error = failure;
  return false;
}

// Does nothing when the server is not running. It joins the server's thread, so it must not be
// called from there, for instance from within the admission callback.
void LoopbackMediaServer::stop() {
  if (!impl_->thread.joinable()) return;
  {
    std::lock_guard lock(impl_->mutex);
    // Cleared first, so that url_for hands out no more addresses while the server is closing down.
    impl_->running = false;
  }
  // Quitting from the server's own context, so the loop is certainly running when it is told.
  g_main_context_invoke(
      impl_->context,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      impl_->loop);
  impl_->thread.join();
  g_main_loop_unref(impl_->loop);
  g_main_context_unref(impl_->context);
  impl_->loop = nullptr;
  impl_->context = nullptr;
}

// Needs an absolute path, as the decoder refuses others. Neither admission nor existence is looked
// at here: a path containing ".." still gets a URL, which is then answered with 404.
std::optional<std::string> LoopbackMediaServer::url_for(const std::filesystem::path& path) const {
  if (!path.is_absolute()) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  if (!impl_->running) return std::nullopt;
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/" + impl_->secret + "/" + encode_media_token(path);
}

// Zero before the first successful start; after stop it still gives the last port used.
std::uint16_t LoopbackMediaServer::port() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->port;
}

// Needs no lock, since the secret does not change after construction.
std::string LoopbackMediaServer::secret() const { return impl_->secret; }

}  // namespace vantorel::platform
