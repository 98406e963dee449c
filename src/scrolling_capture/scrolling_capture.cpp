#include "src/scrolling_capture/scrolling_capture.h"

#include <sstream>

#include "src/core/log.h"
#include "src/core/quietly.h"
#include "src/scrolling_capture/window_list.h"

namespace vantorel::scrolling {
namespace {

constexpr std::int32_t kParkX = 800;  // where the cursor goes after a capture
constexpr std::int32_t kParkY = 450;
const std::string kMain{kMainWindow};

void bring_back_main(platform::WindowHost& windows) {
  quietly([&] {
    if (!windows.exists(kMain)) return;
    quietly([&] { windows.show(kMain); });
    quietly([&] { windows.set_focus(kMain); });
  });
}

}  // namespace

nlohmann::ordered_json to_json(const ScrollingCaptureProgress& p) {
  return {{"step", p.step}, {"total_estimated", p.total_estimated}, {"phase", p.phase}};
}

CaptureResult start_scrolling_capture(ScrollingCaptureEnv& env, const ScrollingCaptureArgs& args) {
  // Two loops at once would wheel each other's windows, and one cancel would stop both.
  if (!env.session.try_begin()) throw ScrollingCaptureError("A scrolling capture is already running");
  SessionClaim claim(env.session);

  const auto target = env.desktop.describe(args.hwnd);
  if (!target) throw ScrollingCaptureError("Invalid window handle");

  std::unique_ptr<platform::WindowCapture> capture;
  try {
    env.desktop.activate(args.hwnd);
    capture = env.desktop.start_capture(args.hwnd);
  } catch (const platform::ScreenError& e) {
    throw ScrollingCaptureError(e.what());
  }
  env.session.wait_for(env.settle);

  // Measured after the raise: a minimised window only gets its place once it is shown.
  const auto shown = env.desktop.describe(args.hwnd);
  if (!shown) throw ScrollingCaptureError("Invalid window handle");
  platform::ScreenRect client;
  try {
    client = client_rect_on_screen(*shown);
  } catch (const std::runtime_error& e) {
    throw ScrollingCaptureError(e.what());
  }

  const std::string process = process_exe_name(*shown);
  const ScrollAppClass app = classify_app(process, shown->title);
  ScrollLoopConfig config;
  config.client_x = client.x;
  config.client_y = client.y;
  config.client_width = client.width;
  config.client_height = client.height;
  config.profile = profile_for(app);
  config.delay_ms = args.scroll_delay_ms.value_or(config.profile.scroll_delay_ms);
  config.max_scrolls = effective_max_scrolls(args.max_scrolls);
  {
    std::ostringstream line;
    line << "[capture.scroll] window " << args.hwnd << " (" << process << ", " << app_class_name(app)
         << "): " << client.width << "x" << client.height << " at " << client.x << "," << client.y << ", delay "
         << config.delay_ms << " ms, up to " << config.max_scrolls << " steps";
    write_log("INFO", line.str());
  }

  ScrollLoopIo io;
  io.grab = [&] {
    try {
      return capture->grab(client);
    } catch (const platform::ScreenError& e) {
      throw ScrollingCaptureError(e.what());
    }
  };
  io.raise = [&] { quietly([&] { env.desktop.activate(args.hwnd); }); };
  // What was wheeled, so the window can be put back where the person had it.
  std::uint32_t wheeled = 0;
  std::int32_t last_x = 0, last_y = 0;
  io.wheel = [&](std::int32_t x, std::int32_t y, std::int32_t delta) {
    try {
      env.desktop.move_pointer(x, y);
      env.desktop.wheel(delta);
      ++wheeled, last_x = x, last_y = y;
    } catch (const platform::ScreenError& e) {
      throw ScrollingCaptureError(e.what());
    }
  };
  io.emit = [&](const ScrollingCaptureProgress& p) { quietly([&] { env.windows.emit(kProgressEvent, to_json(p)); }); };
  io.sleep = [&](std::chrono::milliseconds ms) { return env.session.wait_for(ms); };
  io.cancelled = [&] { return env.session.cancelled(); };

  // The pointer and the main window are only put back once the loop has run; failures before
  // it leave them to the front end.
  std::optional<ScrollLoopResult> result;
  try {
    result = run_scroll_loop(config, io);
  } catch (const StitchError& e) {
    throw ScrollingCaptureError(e.what());
  }
  capture.reset();
  quietly([&] {
    if (wheeled == 0) return;
    env.desktop.activate(args.hwnd);
    env.desktop.move_pointer(last_x, last_y);
    for (std::uint32_t i = 0; i < wheeled; ++i) env.desktop.wheel(-config.profile.wheel_delta);
  });
  quietly([&] { env.desktop.move_pointer(kParkX, kParkY); });
  bring_back_main(env.windows);
  // Only once the pointer is parked and the main window is back: the front end takes "stitching"
  // as the desktop being its own again.
  io.emit({config.max_scrolls, config.max_scrolls, "stitching"});

  if (result->cancelled) throw ScrollingCaptureError("cancelled");
  if (!result->stitched) throw ScrollingCaptureError("Capture produced no image");
  const RgbaImage& image = *result->stitched;
  write_log("INFO", "[capture.scroll] stitched " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                        " in " + std::to_string(result->steps) + " steps");
  try {
    return env.encode(image);
  } catch (const std::runtime_error& e) {
    throw ScrollingCaptureError(e.what());
  }
}

}  // namespace vantorel::scrolling
