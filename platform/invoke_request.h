#pragma once
// The app scheme's invoke requests, read apart from any web engine: which requests may invoke at
// all, how a body is read, and how it becomes a CommandRequest. Everything a page sends is outside
// input: sizes and nesting are bounded before anything is allocated for them.
#include <cstddef>
#include <cstdint>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/transport.h"

namespace vantorel::platform {

inline constexpr char kInvokePathPrefix[] = "/__vantorel/invoke/";
// Set by the bridge on every invoke. A page's form post cannot set a header, so a form aimed at
// an invoke path never reaches a command.
inline constexpr char kInvokeHeader[] = "x-vantorel-invoke";

// Far above the largest legitimate raw body (a 4K RGBA frame is 33 MB).
inline constexpr std::size_t kMaxBodyBytes = 256u * 1024 * 1024;
// JSON arguments are parsed whole and grow several times in memory: the largest a page sends is
// an image for text recognition as a data URL (an 8K screenshot's PNG in base64 is some 50 MB).
inline constexpr std::size_t kMaxJsonBodyBytes = 64u * 1024 * 1024;
// Events carry state between windows (an annotation's strokes at most), never images.
inline constexpr std::size_t kMaxEventBodyBytes = 16u * 1024 * 1024;
// Bodies longer than this are read and parsed away from the UI thread, so no window stalls on one.
inline constexpr std::size_t kParseOnUiThreadBytes = 256u * 1024;
// Far above anything the front end nests; refused before parsing, so a deep body costs no memory.
inline constexpr std::size_t kMaxJsonDepth = 128;

// A refusal with the HTTP status and the text the page sees.
struct InvokeRefusal {
  int status = 400;
  std::string reason;  // the status line's phrase
  std::string text;
};

// %XX sequences decoded; anything else (a lone "%", bad hex) stays as it is.
std::string percent_decode(std::string_view text);

// Whether a request to an invoke path may be read at all (method and the bridge's header).
std::optional<InvokeRefusal> check_invoke_request(
    std::string_view method, const std::map<std::string, std::string, CaseInsensitiveLess>& headers);

// The body's length as the bridge announces it, so the host can allocate once. Only a hint: the
// reader checks it against what actually arrives.
inline constexpr char kBodyLengthHeader[] = "x-vantorel-length";

// The announced length, when the header holds a plain decimal number.
std::optional<std::size_t> announced_length(const std::map<std::string, std::string, CaseInsensitiveLess>& headers);

// Reads a body. `read` fills up to n bytes and returns how many (0 at the end, <0 on failure).
// `size_hint` (the stream's length or the announced one) sizes the buffer up front; a body that
// turns out longer or shorter is still read whole and exactly. Bodies over `cap` are refused
// without being held.
using BodyReader = std::function<std::ptrdiff_t(std::uint8_t* into, std::size_t n)>;
std::variant<std::vector<std::uint8_t>, InvokeRefusal> read_body(const BodyReader& read,
                                                                 std::optional<std::size_t> size_hint,
                                                                 std::size_t cap = kMaxBodyBytes);

// A body longer than one part crosses from the page in parts, each its own request: the web
// engine copies every request body on the UI thread before the host sees it, so one long body
// would hold every window and every other call for seconds. Every part but the last carries
// kMoreHeader; all carry the upload's id and the part's index, counted from 0.
inline constexpr std::size_t kMaxPartBytes = 8u * 1024 * 1024;
inline constexpr char kUploadHeader[] = "x-vantorel-upload";
inline constexpr char kPartHeader[] = "x-vantorel-part";
inline constexpr char kMoreHeader[] = "x-vantorel-more";
// A page may have this many bodies arriving at once, holding at most this many bytes together;
// a body whose next part does not come within the idle limit is dropped.
inline constexpr std::size_t kMaxOpenUploads = 8;
inline constexpr std::size_t kMaxPendingUploadBytes = 1024u * 1024 * 1024;
inline constexpr std::chrono::seconds kUploadIdleLimit{60};

// The parts of the bodies that are arriving, of every window. Safe to use from any thread.
class PartedBodies {
 public:
  using Clock = std::chrono::steady_clock;
  struct MoreToCome {};
  // Takes the part `index` of the body `key`. The last part gives the whole body; a part out of
  // order, a body over `cap` or past the limits above is refused and its parts dropped.
  std::variant<MoreToCome, std::vector<std::uint8_t>, InvokeRefusal> add(const std::string& key, std::size_t index,
                                                                         bool last, std::vector<std::uint8_t> part,
                                                                         std::size_t cap,
                                                                         Clock::time_point now = Clock::now());
  std::size_t pending_bytes() const;

 private:
  struct Upload {
    std::vector<std::vector<std::uint8_t>> parts;
    std::size_t total = 0;
    Clock::time_point last_seen;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Upload> uploads_;
  std::size_t pending_ = 0;
};

// Which part of a parted body a request is, from its headers; nullopt for a body sent whole.
struct PartOf {
  std::string upload;
  std::size_t index = 0;
  bool last = true;
};
std::optional<PartOf> part_of(const std::map<std::string, std::string, CaseInsensitiveLess>& headers);

// Whether a body is read as JSON arguments: its type is JSON or absent.
bool is_json_body(const std::map<std::string, std::string, CaseInsensitiveLess>& headers);

// The largest body a command may send, known before a byte is read: raw bodies keep the frame
// cap, JSON arguments and event payloads get the ones that fit their use.
std::size_t body_cap(std::string_view command_name,
                     const std::map<std::string, std::string, CaseInsensitiveLess>& headers);

// True when arrays and objects nest deeper than `max_depth` anywhere in the JSON text.
bool json_nests_deeper_than(std::string_view text, std::size_t max_depth);

// The request of an invoke: the command name (percent-decoded path tail), the headers, and the
// body as JSON (when the type is JSON or absent) or raw bytes.
std::variant<CommandRequest, InvokeRefusal> parse_invoke(
    std::string_view encoded_name, std::map<std::string, std::string, CaseInsensitiveLess> headers,
    std::vector<std::uint8_t> body, std::string window_label);

}  // namespace vantorel::platform
