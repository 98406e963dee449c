#pragma once
// Loopback HTTP for local media, on libsoup. Every URL carries a secret made at start, so other
// local processes that find the port get nothing; the caller's `admits` decides per request
// whether a path may be served, and the file is then opened without following any link, so what
// was checked is what is read.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/media_server.h"

namespace vantorel::platform {

struct LoopbackMediaOptions {
  // The one origin that gets a CORS answer: the app's own pages.
  std::string allowed_origin = "app://localhost";
  // Requests served at once. When all are taken, a newcomer takes the slot of the response that has
  // gone longest without the client reading, once that is `stalled_after` old; with none such, it
  // is answered 503 rather than queued without bound.
  unsigned max_in_flight = 32;
  std::chrono::milliseconds stalled_after{2000};
  // A connection that neither sends a request nor takes any of its answer for this long is closed:
  // a client that stops reading, or never writes, holds nothing for longer.
  std::chrono::seconds io_timeout{20};
  // Bytes read from the file per write; a read never holds more than this of a file in memory.
  std::size_t chunk_bytes = 1u << 20;
};

class LoopbackMediaServer final : public MediaServer {
 public:
  // Asked with the decoded absolute path (no "." or ".." steps, no empty steps).
  using Admits = std::function<bool(const std::filesystem::path&)>;

  explicit LoopbackMediaServer(Admits admits, LoopbackMediaOptions options = {});
  ~LoopbackMediaServer() override;
  LoopbackMediaServer(const LoopbackMediaServer&) = delete;
  LoopbackMediaServer& operator=(const LoopbackMediaServer&) = delete;

  // Listens on 127.0.0.1 at a port the system picks, served from a thread of its own so a long
  // read never holds up the windows. False, with `error` filled, when it cannot listen.
  bool start(std::string* error = nullptr);
  void stop();

  std::optional<std::string> url_for(const std::filesystem::path& path) const override;
  std::uint16_t port() const;
  std::string secret() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The pure parts, apart from any server.

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
};

enum class RangeAnswer {
  Whole,          // no Range, or one we answer with the whole file (several ranges, not bytes)
  Partial,        // 206 with `range`
  Unsatisfiable,  // 416
};

struct RangeDecision {
  RangeAnswer answer = RangeAnswer::Whole;
  ByteRange range;
};

// One "bytes=" range against a file of `size` bytes. Several ranges are answered with the whole
// file, which HTTP allows and media players never ask for.
RangeDecision decide_range(std::string_view header, std::uint64_t size);

// A file's absolute path as it travels in a URL: its bytes in unpadded base64url, one URL step with
// no escaping layer to get wrong. Decoding refuses anything but the canonical form of an absolute
// path without empty, "." or ".." steps or NUL bytes.
std::string encode_media_token(const std::filesystem::path& path);
std::optional<std::filesystem::path> decode_media_token(std::string_view token);

}  // namespace vantorel::platform
