/*
 * Pins what a page sees of the command table: the names, which commands run synchronously, and the
 * exact text of each refusal. Requests go through a fresh harness per test and pass three stages,
 * name lookup, argument decoding and the command's body. A failure shows its stage: no reply at
 * all for an unknown name, an "invalid args" text for decoding, or the body's own message. Replies
 * are mostly compared as whole strings, so a change of wording or key order fails here.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/app/command_harness.h"

namespace vantorel {
namespace {

using nlohmann::json;
using testing::CommandHarness;

// Looks up every table row in the registry, so a row without a registered body stops the test and
// a mode that differs is reported by name. A new table command raises both 73 and 75, and a
// synchronous one must also join the set below.
TEST(CommandTable, HoldsSeventyThreeCommandsElevenOfThemSync) {
  CommandHarness h;
  EXPECT_EQ(command_table().size(), 73u);
  // The app's registry: the table's 73, encode_webp, which the image export adds beside them, and
  // media_url, the address of a local file for pages.
  EXPECT_EQ(h.registry.size(), 75u);
  EXPECT_NE(h.registry.find("encode_webp"), nullptr);
  EXPECT_NE(h.registry.find("media_url"), nullptr);
  std::set<std::string> sync;
  for (const auto& c : command_table()) {
    const CommandSpec* spec = h.registry.find(c.name);
    // Must be an ASSERT, since the next lines dereference spec.
    ASSERT_NE(spec, nullptr) << c.name;
    EXPECT_EQ(spec->mode, c.mode) << c.name;
    if (spec->mode == CommandMode::Sync) sync.insert(spec->name);
  }
  // Comparing whole sets catches both a command that became synchronous and one that stopped being
  // so.
  EXPECT_EQ(sync, (std::set<std::string>{"greet", "trigger_annotation_region_capture", "set_autostart",
                                         "is_autostart_enabled", "reset_window_state", "frontend_log_info",
                                         "frontend_log_warn", "frontend_log_debug", "frontend_log_error",
                                         "dispatch_pending_taskbar_action", "reset_capture_state"}));
}

TEST(CommandTable, EachNameIsRegisteredOnce) {
  CommandRegistry registry;
  registry.add({"greet", CommandMode::Sync, [](CommandContext&) { return nlohmann::ordered_json(1); }});
  // The bodies differ (1 and 2) but the name is the same: the registry refuses the second add and
  // does not replace the first.
  EXPECT_THROW(registry.add({"greet", CommandMode::Sync, [](CommandContext&) { return nlohmann::ordered_json(2); }}),
               std::logic_error);
  // the app's own registration holds every built area's bodies, not stand-ins
  CommandHarness h;
  const auto r = h.call("get_monitors_info");
  ASSERT_TRUE(r && r->ok) << (r ? r->body : "unknown");
  // The numbers come from the harness's single 32x24 monitor. Comparing text and not parsed JSON
  // also fixes the order of the keys.
  EXPECT_EQ(r->body, R"([{"index":0,"name":"Display 0","x":0,"y":0,"width":32,"height":24,"is_primary":true,)"
                     R"("scale_factor":1.0,"id":0}])");
}

// Lookup neither trims nor folds case, and this registry holds no plug-in commands. The last line
// sends the same arguments under the right name, which shows the name alone caused the misses.
TEST(CommandTable, NamesMatchExactlyAndCaseSensitively) {
  CommandHarness h;
  for (const char* name : {"Greet", "greet ", " greet", "GREET", "plugin:window|show", ""})
    EXPECT_FALSE(h.call(name, {{"name", "x"}}).has_value()) << '"' << name << '"';
  EXPECT_TRUE(h.call("greet", {{"name", "x"}}).has_value());
}

// One request and its outcome. The payload may be something other than an object: a JSON array or
// a plain string is reported as a missing key.
struct DecodeCase {
  const char* command;
  json payload;
  const char* expected;  // the whole reply text of a failure; nullptr when the call succeeds
};

TEST(CommandTable, ArgumentDecodingTexts) {
  // Range rows sit one step past the limit: 2147483648 is 2^31, one over the i32 maximum, and
  // 4294967296 is 2^32, one over u32. Other rows use values that do fit, such as
  // 18446744073709551615 (2^64 - 1) for a u64, so decoding passes and the text comes from the
  // command's body. 1.0 is refused for an i32 although it is whole. Strings holding a NUL are
  // built with an explicit length, 13 + 1 + 12 = 26 for the first, because a plain literal would
  // end at the NUL.
  const std::vector<DecodeCase> cases{
      {"set_autostart", json::object(),
       "invalid args `enable` for command `set_autostart`: command set_autostart missing required key enable"},
      {"set_autostart",
       {{"enable", "yes"}},
       "invalid args `enable` for command `set_autostart`: invalid type: string \"yes\", expected a boolean"},
      {"set_autostart",
       {{"enable", nullptr}},
       "invalid args `enable` for command `set_autostart`: invalid type: null, expected a boolean"},
      {"greet", json::array({"x"}), "invalid args `name` for command `greet`: command greet missing required key name"},
      {"greet", "text", "invalid args `name` for command `greet`: command greet missing required key name"},
      // fast optional: absent or null both reach the body
      {"capture_region", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}, nullptr},
      {"capture_region", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}, {"fast", nullptr}}, nullptr},
      {"capture_region",
       {{"x", 1.5}, {"y", 2}, {"width", 3}, {"height", 4}},
       "invalid args `x` for command `capture_region`: invalid type: floating point `1.5`, expected i32"},
      {"capture_region",
       {{"x", 1.0}, {"y", 2}, {"width", 3}, {"height", 4}},
       "invalid args `x` for command `capture_region`: invalid type: floating point `1.0`, expected i32"},
      {"capture_region",
       {{"x", 1}, {"y", 2}, {"width", -1}, {"height", 4}},
       "invalid args `width` for command `capture_region`: invalid value: integer `-1`, expected u32"},
      {"capture_region",
       {{"x", 2147483648LL}, {"y", 2}, {"width", 3}, {"height", 4}},
       "invalid args `x` for command `capture_region`: invalid value: integer `2147483648`, expected i32"},
      {"capture_region",
       {{"x", 1}, {"y", 2}, {"width", 4294967296LL}, {"height", 4}},
       "invalid args `width` for command `capture_region`: invalid value: integer `4294967296`, expected u32"},
      {"capture_region",
       {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}, {"fast", "no"}},
       "invalid args `fast` for command `capture_region`: invalid type: string \"no\", expected a boolean"},
      {"capture_monitor", {{"monitorIndex", 18446744073709551615ULL}}, "Monitor index out of range"},
      {"capture_monitor",
       {{"monitorIndex", -1}},
       "invalid args `monitorIndex` for command `capture_monitor`: invalid value: integer `-1`, expected u64"},
      {"start_scrolling_capture", {{"hwnd", -9223372036854775807LL - 1}}, "Invalid window handle"},
      // two keys missing: the first in table order is reported
      {"show_webcam_bubble",
       {{"y", 0}, {"regionX", 0}, {"regionY", 0}, {"regionW", 1}, {"regionH", 1}},
       "invalid args `x` for command `show_webcam_bubble`: command show_webcam_bubble missing required key x"},
      {"complete_region_capture",
       {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"lassoPath", json::array({{{"x", 1}}})}},
       "invalid args `lassoPath` for command `complete_region_capture`: missing field `y`"},
      {"complete_region_capture",
       {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"lassoPath", {{"x", 1}}}},
       "invalid args `lassoPath` for command `complete_region_capture`: invalid type: map, expected a sequence"},
      {"complete_region_capture",
       {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"lassoPath", json::array({{1, 2.5}})}},
       "invalid args `lassoPath` for command `complete_region_capture`: invalid type: floating point `2.5`, expected "
       "i32"},
      {"complete_region_capture",
       {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"lassoPath", json(std::vector<json>(20001, {1, 2}))}},
       "invalid args `lassoPath` for command `complete_region_capture`: invalid length 20001, expected at most 20000 "
       "points"},
      {"start_gif_recording",
       {{"fps", 10}},
       "invalid args `region` for command `start_gif_recording`: command start_gif_recording missing required key "
       "region"},
      {"start_video_recording",
       {{"region", {{"x", -5}, {"y", 0}, {"width", 1.5}, {"height", 1}}}, {"fps", 30}, {"quality", 1}},
       "invalid args `region` for command `start_video_recording`: invalid type: floating point `1.5`, expected u32"},
      {"start_annotated_encode",
       {{"outputPath", "/tmp/x.mp4"}, {"width", 2}, {"height", 2}, {"fps", 30}, {"audio", {{"sampleRate", 48000}}}},
       "invalid args `audio` for command `start_annotated_encode`: missing field `channels`"},
      {"push_annotated_audio", {{"pcmBase64", ""}, {"timestampMs", 12.25}}, "No active annotated export"},
      {"run_ocr_on_image",
       {{"request", {{"dataUrl", 5}}}},
       "invalid args `request` for command `run_ocr_on_image`: invalid type: integer `5`, expected a string"},
      // a NUL would cut the path short where the system reads it
      {"show_in_folder",
       {{"path", std::string("/etc/hostname\0/nonexistent", 26)}},
       "invalid args `path` for command `show_in_folder`: a path cannot contain a NUL character"},
      {"save_recorded_file",
       {{"srcPath", std::string("/tmp/a\0b", 8)}, {"dstPath", "/tmp/c"}},
       "invalid args `srcPath` for command `save_recorded_file`: a path cannot contain a NUL character"},
      // a JSON body to the raw-body command fails with that command's own text
      {"push_annotated_frame", json::object(), "push_annotated_frame: missing/invalid x-ts-ms header"},
  };
  // All rows share one harness, so a row must not leave state that changes the reply of a later
  // one.
  CommandHarness h;
  for (const auto& c : cases) {
    auto reply = h.call(c.command, c.payload);
    // An unknown name would leave reply empty, so the test stops here before reading it.
    ASSERT_TRUE(reply.has_value()) << c.command;
    if (c.expected == nullptr) {
      EXPECT_TRUE(reply->ok) << c.command << " " << c.payload.dump() << ": " << reply->body;
      // Success rows check only the ok flag; their bodies are not compared.
      continue;
    }
    EXPECT_FALSE(reply->ok) << c.command << " " << c.payload.dump();
    EXPECT_EQ(reply->body, c.expected) << c.command << " " << c.payload.dump();
  }
  // The refused set_autostart rows must fail before the body runs, so the fake's flag is still
  // unset.
  EXPECT_FALSE(h.autostart.enabled);
}

TEST(CommandTable, RawBodies) {
  CommandHarness h;
  // A bytes payload has no keys, so a command that needs one gets its own text, different from the
  // missing-key text for JSON.
  auto r = h.call_raw("set_autostart", {1, 2, 3});
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->body,
            "invalid args `enable` for command `set_autostart`: command set_autostart expected a value for key enable "
            "but the IPC call used a bytes payload");
  // no arguments: the body is accepted and ignored
  r = h.call_raw("reset_window_state", {1, 2, 3});
  EXPECT_TRUE(r->ok);
  EXPECT_EQ(r->body, "null");

  // The mixed-case header is found and 12.5 is accepted, so the call gets as far as the export
  // state, where nothing is active.
  r = h.call_raw("push_annotated_frame", {0, 0, 0, 0}, {{"X-Ts-Ms", "12.5"}});
  EXPECT_EQ(r->body, "No active annotated export");
  // A header that is not a number is refused before the export state is looked at, or the reply
  // would be the one above.
  r = h.call_raw("push_annotated_frame", {0, 0, 0, 0}, {{"x-ts-ms", "twelve"}});
  EXPECT_EQ(r->body, "push_annotated_frame: missing/invalid x-ts-ms header");
  // Built by hand because call takes no headers. With a valid header the next check, on the kind
  // of body, is the one that fails.
  CommandRequest json_req;
  json_req.name = "push_annotated_frame";
  json_req.json = json::object();
  json_req.headers["x-ts-ms"] = "40";
  r = h.send(json_req);
  EXPECT_EQ(r->body, "push_annotated_frame: expected a raw RGBA body");
}

TEST(CommandTable, ExtraKeysAreIgnored) {
  CommandHarness h;
  auto r = h.call("frontend_log_info", {{"message", "x"}, {"level", 3}});
  EXPECT_TRUE(r->ok);
  EXPECT_EQ(r->body, "null");
  // An empty name counts as present, so the greeting is built around it, and the unknown key other
  // is ignored even though it holds an array.
  r = h.call("greet", {{"name", ""}, {"other", {1, 2}}});
  // dump adds the quotes and escapes that a string reply carries as JSON.
  EXPECT_EQ(r->body, json("Hello, ! You've been greeted from C++!").dump());
}

}  // namespace
}  // namespace vantorel
