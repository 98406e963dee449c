/*
 * Turns JSON values of a command's payload into C++ values, or into the exact error text the
 * caller sees. A lookup finds the value under a key, a reader for the wanted type checks and
 * converts it, and a reader's mismatch is rethrown as a command error that names the key and the
 * command. Readers know nothing of keys or commands, so they also serve for fields inside records.
 */
#include "command_args.h"

#include <cmath>

namespace vantorel {

std::string json_kind_text(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string:
      return "string " + v.dump();
    case nlohmann::json::value_t::number_integer:
      return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

namespace {

[[noreturn]] void mismatch(const nlohmann::json& v, const char* wanted) {
  throw ArgMismatch("invalid type: " + json_kind_text(v) + ", expected " + wanted);
}

[[noreturn]] void out_of_range(const nlohmann::json& v, const char* wanted) {
  throw ArgMismatch("invalid value: " + json_kind_text(v) + ", expected " + wanted);
}

template <typename T>
T read_whole(const nlohmann::json& v, const char* wanted) {
  // Tested first because is_number_integer() is also true for unsigned values. Read as int64,
  // 18446744073709551615 would turn into -1.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) out_of_range(v, wanted);
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    // The limits are compared in a type that holds both sides: the maximum of uint64 cast to int64
    // would be -1. For u32, -1 ends as "invalid value: integer `-1`, expected u32".
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0) out_of_range(v, wanted);
      if (static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        out_of_range(v, wanted);
    } else {
      if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        out_of_range(v, wanted);
    }
    return static_cast<T>(i);
  }
  // Fractions are refused even when they look whole (1.0): the JSON number is a float.
  mismatch(v, wanted);
}

}  // namespace

template <>
bool read_arg<bool>(const nlohmann::json& v) {
  if (!v.is_boolean()) mismatch(v, "a boolean");
  return v.get<bool>();
}
template <>
std::string read_arg<std::string>(const nlohmann::json& v) {
  if (!v.is_string()) mismatch(v, "a string");
  return v.get<std::string>();
}
template <>
std::uint32_t read_arg<std::uint32_t>(const nlohmann::json& v) {
  return read_whole<std::uint32_t>(v, "u32");
}
template <>
std::int32_t read_arg<std::int32_t>(const nlohmann::json& v) {
  return read_whole<std::int32_t>(v, "i32");
}
template <>
std::int64_t read_arg<std::int64_t>(const nlohmann::json& v) {
  return read_whole<std::int64_t>(v, "i64");
}
template <>
std::uint64_t read_arg<std::uint64_t>(const nlohmann::json& v) {
  return read_whole<std::uint64_t>(v, "u64");
}
template <>
double read_arg<double>(const nlohmann::json& v) {
  // Whole numbers are accepted too, so 3 reads as 3.0; beyond 2^53 an integer may be rounded.
  if (!v.is_number()) mismatch(v, "f64");
  return v.get<double>();
}

// Returns a pointer into the payload, not a copy, so it is good only while that JSON lives
// unchanged. A key present with null is still returned; the callers decide what null means.
const nlohmann::json* CommandArgs::lookup(const char* key, bool optional) const {
  // Comes before the optional test: with a bytes payload even an optional key is an error.
  if (raw_) {
    fail(key, "command " + command_ + " expected a value for key " + key + " but the IPC call used a bytes payload");
  }
  if (json_ == nullptr || !json_->is_object()) {
    if (optional) return nullptr;
    fail(key, "command " + command_ + " missing required key " + key);
  }
  auto it = json_->find(key);
  if (it == json_->end()) {
    if (optional) return nullptr;
    fail(key, "command " + command_ + " missing required key " + key);
  }
  return &*it;
}

// CommandError is not an ArgMismatch, so the handlers around the readers never wrap this text a
// second time.
void CommandArgs::fail(const char* key, const std::string& detail) const {
  throw CommandError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + detail);
}

std::string CommandArgs::read_path(const nlohmann::json& v) {
  std::string text = read_arg<std::string>(v);
  if (text.find('\0') != std::string::npos) throw ArgMismatch("a path cannot contain a NUL character");
  return text;
}

}  // namespace vantorel
