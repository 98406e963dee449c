/*
 * Builds the app's services and every command area's services from fakes, apart from a few areas
 * left empty, registers the commands over them, and turns each dispatch into a blocking call. call
 * and call_raw only fill in a CommandRequest; send passes it to dispatch_command and waits on a
 * future that the reply callback fulfils. Tests set fields on the public fakes before a call and
 * read the recorded effects from them afterwards.
 */
#pragma once
// Runs commands through the real dispatcher against fakes, waiting for async replies.
#include <functional>
#include <future>

#include "platform/fakes/fake_desktop_windows.h"
#include "platform/fakes/fake_plugin_services.h"
#include "platform/fakes/fake_screen.h"
#include "platform/fakes/fake_shell_services.h"
#include "platform/fakes/fake_audio_input.h"
#include "platform/fakes/fake_window_host.h"
#include "src/app/command_table.h"

namespace vantorel::testing {

struct CommandHarness {
  platform::FakeWindowHost windows;
  PendingNotificationState notification;
  PendingTaskbarAction action;
  // command_threads_test needs two tasks to meet in this pool while a capture waits, so with fewer
  // than two threads that test fails.
  TaskPool workers{2};
  TaskPool blocking{1};
  // Members initialise in declaration order, so the five that app is built from must stay above
  // it.
  AppServices app{windows, notification, action, workers, blocking};
  platform::FakeAutostart autostart;
  platform::FakeDesktop desktop;
  platform::FakeWorkArea work_area;
  platform::FakePrinter printer;
  std::shared_ptr<platform::FakeDesktopWindows> desktop_windows = std::make_shared<platform::FakeDesktopWindows>();
  platform::FakeClipboard clipboard;

  // The screen the capture commands see: a small fake, so their bodies run for real.
  std::shared_ptr<platform::FakeScreen> screen = std::make_shared<platform::FakeScreen>(32, 24, 0x336699);

  // Every area over fakes; a test that drives an area over real services swaps its entry.
  CommandServices services{
      .general = {autostart, desktop, work_area, printer},
      .capture = {screen},
      .scrolling = {desktop_windows,
                    [](const platform::RgbaImage& img) {
                      // Hands back only the stitched image's size, so a test can check dimensions
                      // through this reply but not pixels.
                      return CaptureResult{"", img.width, img.height};
                    }},
      .eyedropper = {windows,
                     clipboard,
                     nullptr,
                     []() -> std::unique_ptr<platform::ScreenPointer> {
                       // An eyedropper command that asks for a pointer gets this error instead of
                       // touching a real display.
                       throw platform::ScreenError("no screen in the command tests");
                     },
                     [](std::chrono::milliseconds) {},
                     {}},
      .voice_input = std::make_shared<platform::FakeAudioInput>(),
      .gif = {std::make_shared<platform::FakeScreen>(640, 480), {}},
      .video = {},
      .annotated_export = {},
      .ocr_resources = [](std::string&) { return std::optional<std::string>("/nonexistent"); },
      .ocr_run =
          [](const ocr::ResourceDirectory& resources, std::string_view data_url,
             const ocr::PartialRegions* on_partial) {
            return ocr::ocr_worker(resources, data_url, ocr::ocr_runtime(), on_partial);
          },
  };
  CommandRegistry registry;

  CommandHarness() : CommandHarness([](CommandServices&) {}) {}
  // `adjust` swaps the services of the areas a test runs for real, before anything is registered.
  explicit CommandHarness(const std::function<void(CommandServices&)>& adjust) {
    // Matches the 32x24 fake screen: one primary monitor at the origin, which the
    // get_monitors_info test reads back.
    screen->monitor_list = {{0, 0, 32, 24, true}};
    adjust(services);
    register_all_commands(registry, services);
  }

  // nullopt: the dispatcher did not know the name.
  std::optional<CommandReply> send(CommandRequest req) {
    // The promise is shared because it cannot be copied, while the callback holding it may be, and
    // may run on another thread.
    auto done = std::make_shared<std::promise<CommandReply>>();
    auto fut = done->get_future();
    if (req.window_label.empty()) req.window_label = "main";
    if (!dispatch_command(registry, app, std::move(req), [done](CommandReply r) { done->set_value(std::move(r)); }))
      return std::nullopt;
    // Waits without a deadline, so a command that keeps its callback and never replies hangs the
    // test here.
    return fut.get();
  }
  std::optional<CommandReply> call(const std::string& name, nlohmann::json args = nlohmann::json::object(),
                                   const std::string& label = "main") {
    CommandRequest req;
    req.name = name;
    req.json = std::move(args);
    req.window_label = label;
    return send(std::move(req));
  }
  std::optional<CommandReply> call_raw(const std::string& name, std::vector<std::uint8_t> bytes,
                                       std::map<std::string, std::string> headers = {}) {
    CommandRequest req;
    req.name = name;
    // The JSON side is null and is_raw is set, so the decoder sees a bytes payload and not an
    // empty argument object.
    req.json = nullptr;
    req.raw = std::move(bytes);
    req.is_raw = true;
    for (auto& [k, v] : headers) req.headers[k] = v;
    return send(std::move(req));
  }
};

}  // namespace vantorel::testing
