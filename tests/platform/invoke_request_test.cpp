#include "platform/invoke_request.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantorel::platform {
namespace {

using Headers = std::map<std::string, std::string, CaseInsensitiveLess>;

// A stream over `data` that hands out at most `step` bytes a read and counts the reads.
struct Stream {
  std::vector<std::uint8_t> data;
  std::size_t step = 1 << 20;
  std::size_t at = 0;
  BodyReader reader() {
    return [this](std::uint8_t* into, std::size_t n) -> std::ptrdiff_t {
      const std::size_t k = std::min({n, step, data.size() - at});
      std::memcpy(into, data.data() + at, k);
      at += k;
      return static_cast<std::ptrdiff_t>(k);
    };
  }
};

TEST(InvokeRequest, OnlyTheBridgesPostMayInvoke) {
  const Headers bridge{{"X-Vantorel-Invoke", "1"}};
  EXPECT_EQ(check_invoke_request("POST", bridge), std::nullopt);
  const auto get = check_invoke_request("GET", bridge);
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);
  EXPECT_EQ(get->text, "Commands are invoked with POST");
  // what a form can send: POST with standard headers only
  const auto form = check_invoke_request("POST", {{"Content-Type", "text/plain"}});
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 403);
  EXPECT_EQ(form->text, "Commands are invoked only through the app's bridge");
}

TEST(InvokeRequest, BodiesAreReadExactlyAndCapped) {
  struct Case {
    std::size_t size;
    std::optional<std::size_t> hint;  // what the stream or the bridge claims
    std::size_t cap;
    bool refused;
  };
  constexpr std::size_t M = 1 << 20;
  const std::vector<Case> cases{
      {0, std::nullopt, 100, false},
      {0, 0, 100, false},
      {3 * M, std::nullopt, 4 * M, false},
      {M + 5, M + 5, 4 * M, false},
      {M, std::nullopt, 4 * M, false},
      {4 * M, std::nullopt, 4 * M, false},
      {4 * M + 1, std::nullopt, 4 * M, true},
      {4 * M + 1, 4 * M + 1, 4 * M, true},
      // a wrong claim changes nothing but the first allocation
      {2 * M + 3, 10, 4 * M, false},
      {10, 2 * M, 4 * M, false},
      {4 * M + 1, 16, 4 * M, true},
  };
  for (const auto& c : cases) {
    Stream s;
    s.data.resize(c.size);
    for (std::size_t i = 0; i < c.size; ++i) s.data[i] = static_cast<std::uint8_t>(i * 7);
    s.step = 100000;
    auto got = read_body(s.reader(), c.hint, c.cap);
    if (c.refused) {
      ASSERT_TRUE(std::holds_alternative<InvokeRefusal>(got)) << c.size;
      EXPECT_EQ(std::get<InvokeRefusal>(got).status, 413);
      // a length over the cap is refused before anything is read
      if (c.hint && *c.hint > c.cap) {
        EXPECT_EQ(s.at, 0u);
      }
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(got)) << c.size;
    const auto& body = std::get<std::vector<std::uint8_t>>(got);
    EXPECT_EQ(body, s.data) << c.size;
    EXPECT_EQ(body.capacity(), body.size()) << c.size;
  }
}

// A body of whatever length: the reader must stop once the cap is passed, holding no more than a
// piece beyond it, whether the length was claimed honestly, falsely or not at all.
TEST(InvokeRequest, EachKindOfBodyStopsBeingReadAtItsCap) {
  struct Case {
    const char* name;
    Headers headers;
    std::size_t cap;
  };
  const std::vector<Case> cases{
      {"push_annotated_frame", {{"Content-Type", "application/octet-stream"}}, kMaxBodyBytes},
      {"run_ocr_on_image", {{"Content-Type", "application/json"}}, kMaxJsonBodyBytes},
      {"run_ocr_on_image", {}, kMaxJsonBodyBytes},
      {"plugin:event|emit", {{"Content-Type", "application/json"}}, kMaxEventBodyBytes},
      {"plugin:event|emit_to", {}, kMaxEventBodyBytes},
  };
  EXPECT_LT(kMaxEventBodyBytes, kMaxJsonBodyBytes);
  EXPECT_LT(kMaxJsonBodyBytes, kMaxBodyBytes);
  for (const auto& c : cases) {
    ASSERT_EQ(body_cap(c.name, c.headers), c.cap) << c.name;
    // no length, and a false one (an honest length over the cap is refused before any read)
    for (const std::optional<std::size_t> claim : {std::optional<std::size_t>{}, std::optional<std::size_t>{16}}) {
      std::size_t handed = 0;  // an endless body; its bytes are never looked at, so none are written
      const BodyReader endless = [&](std::uint8_t*, std::size_t n) -> std::ptrdiff_t {
        handed += n;
        return static_cast<std::ptrdiff_t>(n);
      };
      auto got = read_body(endless, claim, body_cap(c.name, c.headers));
      ASSERT_TRUE(std::holds_alternative<InvokeRefusal>(got)) << c.name;
      EXPECT_EQ(std::get<InvokeRefusal>(got).status, 413);
      EXPECT_EQ(std::get<InvokeRefusal>(got).text,
                "The request body is larger than " + std::to_string(c.cap >> 20) + " MiB");
      EXPECT_LE(handed, c.cap + (2u << 20)) << c.name;
    }
  }
}

TEST(InvokeRequest, TheAnnouncedLengthIsAPlainNumberOrNothing) {
  using Headers = std::map<std::string, std::string, CaseInsensitiveLess>;
  EXPECT_EQ(announced_length(Headers{{"X-Vantorel-Length", "8388608"}}), 8388608u);
  for (const char* bad : {"", "-1", "1e9", " 5", "0x10", "99999999999999999999"})
    EXPECT_EQ(announced_length(Headers{{"x-vantorel-length", bad}}), std::nullopt) << bad;
  EXPECT_EQ(announced_length(Headers{}), std::nullopt);
}

TEST(InvokeRequest, NestingIsMeasuredOutsideStrings) {
  EXPECT_FALSE(json_nests_deeper_than(R"({"a":[1,{"b":[]}]})", 4));
  EXPECT_TRUE(json_nests_deeper_than(R"({"a":[1,{"b":[]}]})", 3));
  EXPECT_FALSE(json_nests_deeper_than(R"({"a":"[[[[[[\"[[[["})", 1));
  EXPECT_FALSE(json_nests_deeper_than(std::string(200, '[') + "]", 300));
  EXPECT_TRUE(json_nests_deeper_than(std::string(100000, '['), 128));
}

TEST(InvokeRequest, ParsesNameHeadersAndBody) {
  const auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  auto ok = parse_invoke("plugin%3Aevent%7Cemit", {{"content-type", "application/json"}}, bytes(R"({"n":1})"), "main");
  ASSERT_TRUE(std::holds_alternative<CommandRequest>(ok));
  const auto& r = std::get<CommandRequest>(ok);
  EXPECT_EQ(r.name, "plugin:event|emit");
  EXPECT_EQ(r.json["n"], 1);
  EXPECT_EQ(r.window_label, "main");
  EXPECT_FALSE(r.is_raw);

  auto raw = parse_invoke("push", {{"Content-Type", "application/octet-stream"}}, bytes(std::string(200, '[')), "main");
  ASSERT_TRUE(std::holds_alternative<CommandRequest>(raw));  // raw bodies are not JSON: no depth limit
  EXPECT_EQ(std::get<CommandRequest>(raw).raw.size(), 200u);

  const auto deep = std::string(129, '[') + std::string(129, ']');
  auto refused = parse_invoke("x", {}, bytes(deep), "main");
  ASSERT_TRUE(std::holds_alternative<InvokeRefusal>(refused));
  EXPECT_EQ(std::get<InvokeRefusal>(refused).text, "The request body nests deeper than 128 levels");
  auto fits = parse_invoke("x", {}, bytes(std::string(128, '[') + std::string(128, ']')), "main");
  EXPECT_TRUE(std::holds_alternative<CommandRequest>(fits));

  auto bad = parse_invoke("x", {}, bytes("{oops"), "main");
  ASSERT_TRUE(std::holds_alternative<InvokeRefusal>(bad));
  EXPECT_EQ(std::get<InvokeRefusal>(bad).text, "Invalid JSON in the request body");
  auto empty = parse_invoke("x", {}, {}, "main");
  EXPECT_EQ(std::get<CommandRequest>(empty).json, nlohmann::json::object());
}

TEST(InvokeRequest, PartsOfABodyAreJoinedInOrderAndCappedTogether) {
  using Result = std::variant<PartedBodies::MoreToCome, std::vector<std::uint8_t>, InvokeRefusal>;
  const auto bytes = [](std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); };
  const auto refusal = [](const Result& r) {
    return std::holds_alternative<InvokeRefusal>(r) ? std::get<InvokeRefusal>(r).text : std::string();
  };
  PartedBodies parts;
  const auto t0 = PartedBodies::Clock::time_point{} + std::chrono::hours(1);

  // three parts, interleaved with another body's, come out whole and in order
  EXPECT_TRUE(std::holds_alternative<PartedBodies::MoreToCome>(parts.add("a", 0, false, bytes(3, 1), 100, t0)));
  EXPECT_TRUE(std::holds_alternative<PartedBodies::MoreToCome>(parts.add("b", 0, false, bytes(2, 9), 100, t0)));
  EXPECT_TRUE(std::holds_alternative<PartedBodies::MoreToCome>(parts.add("a", 1, false, bytes(2, 2), 100, t0)));
  EXPECT_EQ(parts.pending_bytes(), 7u);
  const auto whole = parts.add("a", 2, true, bytes(1, 3), 100, t0);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(whole));
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(whole), (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 3}));
  EXPECT_EQ(parts.pending_bytes(), 2u);

  // a part out of order, a repeated one, or one that takes the body past its cap drops the body
  EXPECT_EQ(refusal(parts.add("b", 2, false, bytes(1, 0), 100, t0)), "A part of the request body came out of order");
  EXPECT_EQ(parts.pending_bytes(), 0u);
  EXPECT_EQ(refusal(parts.add("c", 1, true, bytes(1, 0), 100, t0)), "A part of the request body came out of order");
  parts.add("d", 0, false, bytes(60, 0), 100, t0);
  EXPECT_EQ(refusal(parts.add("d", 1, true, bytes(41, 0), 100, t0)), "The request body is larger than 0 MiB");
  EXPECT_EQ(parts.pending_bytes(), 0u);
  EXPECT_EQ(refusal(parts.add("e", 0, false, bytes(kMaxPartBytes + 1, 0), kMaxBodyBytes, t0)),
            "The request body is larger than 256 MiB");

  // a body whose next part stays away is dropped; so many bodies at once are refused
  parts.add("f", 0, false, bytes(5, 0), 100, t0);
  EXPECT_EQ(refusal(parts.add("f", 1, true, bytes(5, 0), 100, t0 + kUploadIdleLimit + std::chrono::seconds(1))),
            "A part of the request body came out of order");
  for (std::size_t i = 0; i < kMaxOpenUploads; ++i)
    EXPECT_TRUE(std::holds_alternative<PartedBodies::MoreToCome>(
        parts.add("g" + std::to_string(i), 0, false, bytes(1, 0), 100, t0)));
  EXPECT_EQ(refusal(parts.add("h", 0, false, bytes(1, 0), 100, t0)), "Too many request bodies are arriving at once");
}

TEST(InvokeRequest, APartIsKnownByItsHeaders) {
  EXPECT_FALSE(part_of(Headers{{"x-vantorel-length", "5"}}));
  const auto middle =
      part_of(Headers{{"X-Vantorel-Upload", "main-1"}, {"x-vantorel-part", "3"}, {"x-vantorel-more", "1"}});
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->upload, "main-1");
  EXPECT_EQ(middle->index, 3u);
  EXPECT_FALSE(middle->last);
  // an index that is not a plain number matches no part
  for (const char* bad : {"", "-1", "1e3", "99999999999"}) {
    const auto part = part_of(Headers{{"x-vantorel-upload", "u"}, {"x-vantorel-part", bad}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->index, static_cast<std::size_t>(-1)) << bad;
    EXPECT_TRUE(part->last);
  }
}

}  // namespace
}  // namespace vantorel::platform
