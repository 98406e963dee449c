// Every record the back end answers or sends keeps its fields in the order the front end documents:
// each command and event runs through the real dispatcher and the field names are read back from
// the text that leaves the back end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/fakes/fake_frame_grabber.h"
#include "platform/fakes/fake_video_encoder.h"
#include "src/core/base64.h"
#include "tests/app/command_harness.h"
#include "tests/support/temp_dir.h"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// The field names of a record as written in the text (the first element's, for a list).
Keys keys_of(const ordered_json& value) {
  // The values must be ordered_json, which keeps fields as they were written; plain nlohmann::json
  // sorts them by name and would hide a wrong order. An empty list, a string or null gives no
  // keys, so a command that failed cannot match a row.
  const ordered_json& record = value.is_array() && !value.empty() ? value.front() : value;
  Keys keys;
  if (record.is_object())
    for (const auto& item : record.items()) keys.push_back(item.key());
  return keys;
}

// Polls every 5 ms until the condition holds or the limit passes. The check after the loop catches
// a condition that became true during the last sleep.
template <typename F>
bool eventually(F&& done, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// The harness with every area that answers a record running over fakes that let it succeed.
struct Rig {
  // The folder, screen state and encoder log are declared before the harness because its fakes are
  // built on them. Members are destroyed in reverse, so the harness goes first.
  testing::TempDir dir{"vantorel-keys"};
  platform::FakeFrameGrabberState screen;
  platform::FakeEncoderLog encoder;
  testing::CommandHarness h{[this](CommandServices& s) {
    auto microphone = std::make_shared<platform::FakeAudioInput>();
    microphone->source_list = {platform::FakeAudioInput::mic("Mic")};
    // The default name matches the one listed source, so a recording that names no device has one
    // to open.
    microphone->default_name = "Mic";
    s.voice_input = microphone;
    s.video.grabber = platform::fake_frame_grabber_factory(screen);
    s.video.encoder = platform::fake_video_encoder_factory(encoder);
    // The video recorder has its own device list, separate from the voice input set above.
    s.video.microphone.list = [] { return std::vector<std::string>{"Mic"}; };
    // The harness is reached through this when an event is sent, not when the callback is made, so
    // the callback can be set up while the harness is still under construction.
    s.video.emit = [this](const std::string& e, const ordered_json& p) { h.windows.emit(e, p); };
    s.video.temp_folder = dir.path();
    s.annotated_export = {platform::fake_video_encoder_factory(encoder), [](const std::string&) { return true; },
                          [](std::string_view t) { return base64_decode(t); }};
  }};

  Rig() {
    platform::DesktopWindow page;
    // The scrolling rows pass this id as hwnd, so the two must stay the same.
    page.id = 77;
    page.viewable = true;
    page.title = "Page";
    page.client = platform::ScreenRect{0, 0, 240, 200};
    page.exe_path = "/usr/bin/reader";
    // The grabbed picture has the size of the client area, 240 by 200, with four bytes per pixel,
    // so its buffer is 240 * 200 * 4 = 192000 bytes. It is the same picture at every grab.
    h.desktop_windows->entries.push_back(
        {page,
         [] {
           return platform::RgbaImage{240, 200, std::vector<std::uint8_t>(240 * 200 * 4, 200)};
         },
         {}});
  }
  // The progress rows start a recording and never stop it. This body runs before the members are
  // destroyed, so the cancel commands are sent while the fakes still exist. They are sent for
  // every row, whether or not something is running, and their replies are ignored.
  ~Rig() {
    for (const char* cancel :
         {"cancel_gif_recording", "cancel_voice_recording", "cancel_video_recording", "cancel_annotated_encode"})
      h.call(cancel);
  }

  // A refusal or an unknown command comes back as a plain string. It has no keys, so the row fails
  // and prints the reason. A successful body is parsed as ordered_json so that the field order of
  // the text survives.
  ordered_json answer(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    const auto reply = h.call(name, std::move(args));
    if (!reply) return "unknown command";
    if (!reply->ok) return reply->body;
    return ordered_json::parse(reply->body);
  }
  // The newest payload of an event, once one has come.
  ordered_json event(const std::string& name) {
    // The loop does not break at the first match, so the last payload with that name wins. Null
    // stands for "not yet", and if nothing arrives within the time limit, null is returned and the
    // row fails for lack of keys.
    ordered_json found;
    eventually([&] {
      for (const auto& e : h.windows.emitted())
        if (e.event == name) found = e.payload;
      return !found.is_null();
    });
    return found;
  }
};

// One record to check: produce gets a fresh Rig, does whatever makes the record appear and returns
// it, and keys is the exact order expected.
struct Row {
  const char* what;  // the command or event
  std::function<ordered_json(Rig&)> produce;
  Keys keys;
};

TEST(AnswerKeys, EveryRecordKeepsItsDocumentedFieldOrder) {
  const nlohmann::json region{{"x", 0}, {"y", 0}, {"width", 64}, {"height", 64}};
  // The screenshot rows and the scrolling capture share this list because they answer the same
  // kind of record.
  const Keys capture{"data", "width", "height"};
  const Keys recording{"file_path", "file_size", "duration_ms", "audio_error"};
  const std::vector<Row> rows{
      {"get_monitors_info",
       [](Rig& r) { return r.answer("get_monitors_info"); },
       {"index", "name", "x", "y", "width", "height", "is_primary", "scale_factor", "id"}},
      {"capture_monitor",
       [](Rig& r) {
         return r.answer("capture_monitor", {{"monitorIndex", 0}});
       },
       capture},
      {"capture_region",
       [](Rig& r) {
         return r.answer("capture_region", {{"x", 0}, {"y", 0}, {"width", 8}, {"height", 8}});
       },
       capture},
      {"capture_fullscreen", [](Rig& r) { return r.answer("capture_fullscreen"); }, capture},
      {"capture_all_monitors", [](Rig& r) { return r.answer("capture_all_monitors"); }, capture},
      {"get_open_windows",
       [](Rig& r) { return r.answer("get_open_windows"); },
       {"hwnd", "title", "process_name", "width", "height", "tab_index"}},
      {"start_scrolling_capture",
       [](Rig& r) {
         return r.answer("start_scrolling_capture", {{"hwnd", 77}, {"scrollDelayMs", 0}, {"maxScrolls", 2}});
       },
       capture},
      {"scrolling-capture-progress",
       [](Rig& r) {
         // The progress is read after the capture has answered. This works because the harness
         // keeps emitted events.
         r.answer("start_scrolling_capture", {{"hwnd", 77}, {"scrollDelayMs", 0}, {"maxScrolls", 2}});
         return r.event("scrolling-capture-progress");
       },
       {"step", "total_estimated", "phase"}},
      {"start_annotated_encode",
       [](Rig& r) {
         // The output goes into the Rig's own temporary folder. The encode is left open after its
         // first answer and ended by the cancel in the destructor.
         return r.answer("start_annotated_encode", {{"outputPath", (r.dir.path() / "a.mp4").string()},
                                                    {"width", 100},
                                                    {"height", 70},
                                                    {"fps", 30},
                                                    {"audio", nullptr}});
       },
       {"width", "height"}},
      {"get_audio_devices", [](Rig& r) { return r.answer("get_audio_devices"); }, {"device_id", "label"}},
      {"video-recording-progress",
       [region](Rig& r) {
         r.answer("start_video_recording", {{"region", region}, {"fps", 10}, {"quality", 23}});
         return r.event("video-recording-progress");
       },
       {"elapsed_ms", "frame_count", "is_paused"}},
      {"stop_video_recording",
       [region](Rig& r) {
         r.answer("start_video_recording", {{"region", region}, {"fps", 10}, {"quality", 23}});
         // Waits until a frame has been grabbed, so the recording is not stopped before it has
         // seen the screen.
         eventually([&] { return r.screen.grabs.load() > 0; });
         return r.answer("stop_video_recording");
       },
       recording},
      {"gif-record-progress",
       [region](Rig& r) {
         r.answer("start_gif_recording", {{"region", region}, {"fps", 10}});
         return r.event("gif-record-progress");
       },
       {"elapsed_ms", "frame_count", "is_paused"}},
      {"gif-encode-progress",
       [region](Rig& r) {
         r.answer("start_gif_recording", {{"region", region}, {"fps", 10}});
         // Waiting for a progress event makes sure the recording is under way before it is
         // stopped. The encode progress is looked for after the stop, which is where the frames
         // get encoded.
         r.event("gif-record-progress");
         r.answer("stop_gif_recording");
         return r.event("gif-encode-progress");
       },
       {"current", "total"}},
      {"stop_gif_recording",
       [region](Rig& r) {
         r.answer("start_gif_recording", {{"region", region}, {"fps", 10}});
         r.event("gif-record-progress");
         return r.answer("stop_gif_recording");
       },
       {"file_path", "file_size", "frame_count", "duration_ms", "width", "height"}},
      {"voice-recording-progress",
       [](Rig& r) {
         r.answer("start_voice_recording");
         return r.event("voice-recording-progress");
       },
       {"elapsed_ms", "is_paused"}},
      {"stop_voice_recording",
       [](Rig& r) {
         // Stopped straight away, without waiting for progress: even a recording this short has to
         // answer the full record.
         r.answer("start_voice_recording");
         return r.answer("stop_voice_recording");
       },
       {"file_path", "file_size", "duration_ms", "size_limit_reached"}},
  };
  for (const auto& row : rows) {
    // A new Rig for each row keeps events and recordings apart: event() cannot pick up an earlier
    // row's payload, and leftovers are cancelled at the end of the iteration.
    Rig rig;
    const ordered_json value = row.produce(rig);
    // Comparing whole lists catches a missing or extra field as well as a changed order.
    EXPECT_EQ(keys_of(value), row.keys) << row.what << ": " << value.dump();
    // Finished recordings leave a file at the path they report, which need not be inside the Rig's
    // folder, so it is removed here. The error_code form keeps a file that cannot be removed from
    // throwing and ending the loop.
    if (value.is_object() && value.contains("file_path")) {
      std::error_code ec;
      std::filesystem::remove(value["file_path"].get<std::string>(), ec);
    }
  }
}

}  // namespace
}  // namespace vantorel
