#pragma once
// Decoding of a command's arguments from its payload, with the texts the front end sees.
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantorel {

// A command body's failure: the text is the whole reply the front end gets.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Describes a JSON value's kind the way type-mismatch texts name it.
std::string json_kind_text(const nlohmann::json& v);

// A type mismatch while reading one value; the detail ends up after "invalid args `k` ...: ".
class ArgMismatch : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Readers of one JSON value as an argument kind. Each throws ArgMismatch with the reader's text.
template <typename T>
T read_arg(const nlohmann::json& v);

template <>
bool read_arg<bool>(const nlohmann::json& v);
template <>
std::string read_arg<std::string>(const nlohmann::json& v);
template <>
std::uint32_t read_arg<std::uint32_t>(const nlohmann::json& v);
template <>
std::int32_t read_arg<std::int32_t>(const nlohmann::json& v);
template <>
std::int64_t read_arg<std::int64_t>(const nlohmann::json& v);
template <>
std::uint64_t read_arg<std::uint64_t>(const nlohmann::json& v);
template <>
double read_arg<double>(const nlohmann::json& v);

// Field of a record argument: a missing or mistyped field is reported like the reader does.
template <typename T>
T read_field(const nlohmann::json& obj, const char* field) {
  if (!obj.is_object()) throw ArgMismatch("invalid type: " + json_kind_text(obj) + ", expected a record");
  auto it = obj.find(field);
  if (it == obj.end()) throw ArgMismatch(std::string("missing field `") + field + "`");
  return read_arg<T>(*it);
}

template <typename T>
std::optional<T> read_optional_field(const nlohmann::json& obj, const char* field) {
  if (!obj.is_object()) throw ArgMismatch("invalid type: " + json_kind_text(obj) + ", expected a record");
  auto it = obj.find(field);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return read_arg<T>(*it);
}

// The payload of one request with the decoding rules of the dispatcher.
class CommandArgs {
 public:
  CommandArgs(std::string command, const nlohmann::json* json, bool raw_payload)
      : command_(std::move(command)), json_(json), raw_(raw_payload) {}

  template <typename T>
  T required(const char* key) const {
    const nlohmann::json* v = lookup(key, /*optional=*/false);
    try {
      return read_arg<T>(*v);
    } catch (const ArgMismatch& e) {
      fail(key, e.what());
    }
  }

  template <typename T>
  std::optional<T> optional(const char* key) const {
    const nlohmann::json* v = lookup(key, /*optional=*/true);
    if (v == nullptr || v->is_null()) return std::nullopt;
    try {
      return read_arg<T>(*v);
    } catch (const ArgMismatch& e) {
      fail(key, e.what());
    }
  }

  // A record or list argument read by a caller-supplied reader (which throws ArgMismatch).
  template <typename F>
  auto required_with(const char* key, F&& reader) const -> decltype(reader(std::declval<const nlohmann::json&>())) {
    const nlohmann::json* v = lookup(key, false);
    try {
      return reader(*v);
    } catch (const ArgMismatch& e) {
      fail(key, e.what());
    }
  }

  template <typename F>
  auto optional_with(const char* key, F&& reader) const
      -> std::optional<decltype(reader(std::declval<const nlohmann::json&>()))> {
    const nlohmann::json* v = lookup(key, true);
    if (v == nullptr || v->is_null()) return std::nullopt;
    try {
      return reader(*v);
    } catch (const ArgMismatch& e) {
      fail(key, e.what());
    }
  }

  // A file path: text that holds no NUL, since the system would read only the part before it.
  std::string required_path(const char* key) const { return required_with(key, read_path); }
  std::optional<std::string> optional_path(const char* key) const { return optional_with(key, read_path); }

  const std::string& command() const { return command_; }
  bool raw_payload() const { return raw_; }

 private:
  const nlohmann::json* lookup(const char* key, bool optional) const;
  [[noreturn]] void fail(const char* key, const std::string& detail) const;
  static std::string read_path(const nlohmann::json& v);

  std::string command_;
  const nlohmann::json* json_;
  bool raw_;
};

}  // namespace vantorel
