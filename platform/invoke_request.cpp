/*
 * Turns an incoming invoke request into a CommandRequest, or into an InvokeRefusal carrying an
 * HTTP status and a message. Separate steps check the method and header, read the body under a
 * cap, join bodies sent in parts and parse the result. Refusals are returned as values, not
 * thrown. Only PartedBodies keeps state between calls, and its mutex guards that state.
 */
#include "platform/invoke_request.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vantorel::platform {

namespace {

constexpr std::size_t kReadChunk = 1024 * 1024;

InvokeRefusal too_large(std::size_t cap) {
  return {413, "Payload Too Large", "The request body is larger than " + std::to_string(cap / (1024 * 1024)) + " MiB"};
}

bool is_event_command(std::string_view name) { return name == "plugin:event|emit" || name == "plugin:event|emit_to"; }

}  // namespace

// Decodes in one pass, so "%41" becomes "A" and "%2541" becomes "%41". A percent sign without two
// hex digits after it is copied as it stands: "100%" and "%zz" come out unchanged.
std::string percent_decode(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::optional<InvokeRefusal> check_invoke_request(
    std::string_view method, const std::map<std::string, std::string, CaseInsensitiveLess>& headers) {
  // Only the bridge's POST invokes: an image or link pointing here must not run a command.
  if (method != "POST") return InvokeRefusal{405, "Method Not Allowed", "Commands are invoked with POST"};
  if (headers.find(kInvokeHeader) == headers.end())
    return InvokeRefusal{403, "Forbidden", "Commands are invoked only through the app's bridge"};
  return std::nullopt;
}

std::optional<std::size_t> announced_length(const std::map<std::string, std::string, CaseInsensitiveLess>& headers) {
  auto it = headers.find(kBodyLengthHeader);
  // At most 15 digits are taken, which a 64-bit size_t holds without overflow. An unusable value
  // counts as no length given, not as an error.
  if (it == headers.end() || it->second.empty() || it->second.size() > 15) return std::nullopt;
  std::size_t n = 0;
  for (char c : it->second) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

// With a size hint the bytes go straight into one buffer of that size. The hint is not trusted to
// be the end: after a full buffer the loop below looks for more. A read of zero or less ends the
// body.
std::variant<std::vector<std::uint8_t>, InvokeRefusal> read_body(const BodyReader& read,
                                                                 std::optional<std::size_t> size_hint,
                                                                 std::size_t cap) {
  std::vector<std::uint8_t> body;
  if (size_hint) {
    if (*size_hint > cap) return too_large(cap);
    body.resize(*size_hint);
    std::size_t used = 0;
    while (used < body.size()) {
      const std::ptrdiff_t got = read(body.data() + used, body.size() - used);
      if (got <= 0) break;
      used += static_cast<std::size_t>(got);
    }
    if (used < body.size()) {
      // Shorter than announced: keep only what came, in a buffer of its size.
      body.resize(used);
      body.shrink_to_fit();
      return body;
    }
  }
  // No length known, or more came than announced: the rest in pieces of a fixed size, then one
  // buffer of the exact total.
  std::vector<std::pair<std::unique_ptr<std::uint8_t[]>, std::size_t>> pieces;
  std::size_t total = body.size();
  for (;;) {
    // Left uninitialised, since only the bytes that read fills are used.
    auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(kReadChunk);
    std::size_t filled = 0;
    while (filled < kReadChunk) {
      const std::ptrdiff_t got = read(piece.get() + filled, kReadChunk - filled);
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    total += filled;
    // Checked after each piece, so a body without a known length is refused at most one piece past
    // the cap.
    if (total > cap) return too_large(cap);
    if (filled > 0) pieces.emplace_back(std::move(piece), filled);
    // A piece that isn't full means the source has ended. A body of exactly kReadChunk bytes with
    // no hint takes a second round, which reads nothing.
    if (filled < kReadChunk) break;
  }
  // Nothing came past the announced length, so the first buffer is returned without another copy.
  if (pieces.empty()) return body;
  std::vector<std::uint8_t> whole;
  whole.reserve(total);
  whole.insert(whole.end(), body.begin(), body.end());
  for (const auto& [data, size] : pieces) whole.insert(whole.end(), data.get(), data.get() + size);
  return whole;
}

std::optional<PartOf> part_of(const std::map<std::string, std::string, CaseInsensitiveLess>& headers) {
  auto id = headers.find(kUploadHeader);
  if (id == headers.end()) return std::nullopt;
  PartOf part;
  part.upload = id->second;
  auto index = headers.find(kPartHeader);
  std::size_t n = 0;
  // Nine digits fit even a 32-bit size_t.
  if (index != headers.end() && !index->second.empty() && index->second.size() <= 9 &&
      std::all_of(index->second.begin(), index->second.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    for (char c : index->second) n = n * 10 + static_cast<std::size_t>(c - '0');
  } else {
    // A missing or malformed index becomes the largest size_t, which can't match a count of stored
    // parts, so PartedBodies::add refuses it as out of order.
    n = static_cast<std::size_t>(-1);
  }
  part.index = n;
  // The header's presence alone says that more parts follow; its value isn't read.
  part.last = headers.find(kMoreHeader) == headers.end();
  return part;
}

// Stores a part, or returns the joined body when the last one arrives. Parts must come in order
// from 0, so index has to equal the number already stored: after parts 0 and 1 only 2 is accepted.
// The joining happens outside the lock, so a large copy doesn't hold up other uploads.
std::variant<PartedBodies::MoreToCome, std::vector<std::uint8_t>, InvokeRefusal> PartedBodies::add(
    const std::string& key, std::size_t index, bool last, std::vector<std::uint8_t> part, std::size_t cap,
    Clock::time_point now) {
  std::vector<std::vector<std::uint8_t>> parts;
  std::size_t total = 0;
  {
    std::lock_guard lock(mutex_);
    // Idle uploads are cleared on each call, before the limits are checked, so that they don't use
    // up room the current part needs.
    for (auto it = uploads_.begin(); it != uploads_.end();) {
      if (now - it->second.last_seen > kUploadIdleLimit) {
        pending_ -= it->second.total;
        it = uploads_.erase(it);
      } else {
        ++it;
      }
    }
    // pending_ must stay the sum of the totals in uploads_, so an upload's total is taken off
    // before its entry goes.
    auto drop = [&](auto it) {
      pending_ -= it->second.total;
      uploads_.erase(it);
    };
    auto it = uploads_.find(key);
    const std::size_t have = it == uploads_.end() ? 0 : it->second.parts.size();
    if (index != have) {
      if (it != uploads_.end()) drop(it);
      return InvokeRefusal{400, "Bad Request", "A part of the request body came out of order"};
    }
    const std::size_t before = it == uploads_.end() ? 0 : it->second.total;
    if (part.size() > kMaxPartBytes || before + part.size() > cap) {
      if (it != uploads_.end()) drop(it);
      return too_large(cap);
    }
    // The last part is never added to pending_, because the body leaves the map here. It is
    // therefore held to the cap but not to the limit on pending bytes.
    if (last) {
      if (it != uploads_.end()) {
        parts = std::move(it->second.parts);
        drop(it);
      }
      total = before + part.size();
    } else {
      if (it == uploads_.end() && uploads_.size() >= kMaxOpenUploads)
        return InvokeRefusal{503, "Service Unavailable", "Too many request bodies are arriving at once"};
      if (pending_ + part.size() > kMaxPendingUploadBytes) {
        // Refusing a part gives up the whole upload and frees its share of pending_; the sender
        // has to start again from part 0.
        if (it != uploads_.end()) drop(it);
        return InvokeRefusal{503, "Service Unavailable", "Too many request bodies are arriving at once"};
      }
      Upload& upload = uploads_[key];
      upload.total += part.size();
      upload.last_seen = now;
      pending_ += part.size();
      upload.parts.push_back(std::move(part));
      return MoreToCome{};
    }
  }
  // A body sent as a single part goes back without a copy.
  if (parts.empty()) return part;
  // One buffer of the whole body; each part is let go once copied, so at most one part more
  // than the body is held.
  std::vector<std::uint8_t> whole;
  whole.reserve(total);
  for (auto& piece : parts) {
    whole.insert(whole.end(), piece.begin(), piece.end());
    std::vector<std::uint8_t>().swap(piece);
  }
  whole.insert(whole.end(), part.begin(), part.end());
  return whole;
}

std::size_t PartedBodies::pending_bytes() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

bool is_json_body(const std::map<std::string, std::string, CaseInsensitiveLess>& headers) {
  auto type = headers.find("Content-Type");
  // A missing type counts as JSON. Only the start is compared, so "application/json;
  // charset=utf-8" matches too.
  return type == headers.end() || type->second.rfind("application/json", 0) == 0;
}

// The name is compared as given, so it must already be percent-decoded for the event commands to
// get their own cap.
std::size_t body_cap(std::string_view command_name,
                     const std::map<std::string, std::string, CaseInsensitiveLess>& headers) {
  if (!is_json_body(headers)) return kMaxBodyBytes;
  return is_event_command(command_name) ? kMaxEventBodyBytes : kMaxJsonBodyBytes;
}

// Counts open brackets without parsing: "[[1]]" with max_depth 1 returns true at the second
// bracket, while "[1][2]" never passes 1. Brackets inside strings don't count, and malformed text
// is left for the parser to reject.
bool json_nests_deeper_than(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that \" doesn't end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::variant<CommandRequest, InvokeRefusal> parse_invoke(
    std::string_view encoded_name, std::map<std::string, std::string, CaseInsensitiveLess> headers,
    std::vector<std::uint8_t> body, std::string window_label) {
  CommandRequest cmd;
  cmd.name = percent_decode(encoded_name);
  cmd.window_label = std::move(window_label);
  cmd.headers = std::move(headers);
  // Reads cmd.headers because the parameter has been moved from.
  if (!is_json_body(cmd.headers)) {
    cmd.is_raw = true;
    cmd.raw = std::move(body);
    return cmd;
  }
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  // Done before parsing, so that no tree is built for text that nests too deep.
  if (json_nests_deeper_than(text, kMaxJsonDepth)) {
    return InvokeRefusal{400, "Bad Request",
                         "The request body nests deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
  }
  // An empty body stands for an empty object. With exceptions turned off, parse returns a
  // discarded value for bad JSON, which the next line turns into a refusal.
  cmd.json = body.empty() ? nlohmann::json::object() : nlohmann::json::parse(text, nullptr, false);
  if (cmd.json.is_discarded()) return InvokeRefusal{400, "Bad Request", "Invalid JSON in the request body"};
  return cmd;
}

}  // namespace vantorel::platform
