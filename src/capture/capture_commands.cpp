/*
 * Turns the front end's still-capture requests into calls on a capture core and returns the
 * results as JSON. Commands with arguments read them first, then with_core builds a short-lived
 * core over the shared screen and turns capture errors into command errors. Requests for one
 * monitor or one region end in a single core call with coordinates relative to that monitor. The
 * request for all monitors captures them one after the other and joins the pixels into one canvas
 * before encoding.
 */
#include "src/capture/capture_commands.h"

#include "src/core/base64.h"
#include "src/capture/stitch.h"
#include "src/core/text.h"
#include "src/core/log.h"

namespace vantorel::capture {

CaptureResult capture_monitor(CaptureCore& core, std::size_t monitor_index) {
  const auto monitors = core.list_monitors();
  if (monitor_index >= monitors.size()) throw CaptureError("Monitor index out of range");
  const auto& m = monitors[monitor_index];
  return core.capture_monitor_region(m.id, 0, 0, m.width, m.height, false);
}

// Finds the monitor that holds the point (x, y) of the virtual screen and captures relative to its
// corner. Only the starting point decides: a region that runs on into a neighbouring monitor is
// cut at the edge of the chosen one.
CaptureResult capture_region(CaptureCore& core, std::int32_t x, std::int32_t y, std::uint32_t width,
                             std::uint32_t height, bool fast) {
  const auto monitors = core.list_monitors();
  if (monitors.empty()) throw CaptureError("No monitors found");
  // Stays the first listed monitor when the point lies on none.
  const MonitorInfo* chosen = &monitors.front();
  for (const auto& m : monitors) {
    // The right and bottom edges are exclusive: a monitor at 0 with width 1920 holds x = 1919,
    // while 1920 belongs to its neighbour. The sums use 64 bits because origin plus size can pass
    // the 32-bit range.
    if (m.x <= x && std::int64_t{x} < std::int64_t{m.x} + m.width && m.y <= y &&
        std::int64_t{y} < std::int64_t{m.y} + m.height) {
      chosen = &m;
      break;
    }
  }
  // For example, x = 2000 on a monitor whose left edge is at 1920 becomes rx = 80.
  const std::int64_t rx = std::int64_t{x} - chosen->x, ry = std::int64_t{y} - chosen->y;
  // Only a point on no monitor can fall outside the 32-bit range here; it cannot meet the monitor.
  const auto narrow = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return core.capture_monitor_region(chosen->id, narrow(rx), narrow(ry), width, height, fast);
}

CaptureResult capture_all_monitors(CaptureCore& core) {
  const auto monitors = core.list_monitors();
  if (monitors.empty()) throw CaptureError("No monitors found");
  const BoundingBox box = bounding_box(monitors);
  // The product is formed in 64 bits so that it cannot wrap at 32 bits and slip under the limit.
  // Checking before the loop means no monitor is grabbed for a canvas that would be refused.
  if (std::uint64_t{box.width} * box.height > kMaxCanvasPixels) {
    throw CaptureError(cat("The monitors span ", box.width, "x", box.height,
                           " pixels, more than one image can hold (at most ", kMaxCanvasPixels, " pixels)"));
  }
  write_log("INFO", cat("Stitching ", monitors.size(), " monitors. Bounding box: ", box.width, "x", box.height, " at ",
                        box.min_x, ",", box.min_y));
  // Runs parallel to monitors, index by index. A monitor whose capture fails leaves its slot empty
  // and the others go on, so compose_monitors receives gaps rather than a shifted list.
  std::vector<std::optional<RgbaImage>> images(monitors.size());
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const auto& m = monitors[i];
    try {
      images[i] = core.capture_monitor_frame(m.id, 0, 0, m.width, m.height, false).pixels;
    } catch (const CaptureError& e) {
      write_log("ERROR", cat("Failed to capture monitor ", m.id, ": ", e.what()));
    }
  }
  const RgbaImage canvas = compose_monitors(monitors, images);
  std::vector<std::uint8_t> png;
  try {
    png = encode_png(canvas, false);
  } catch (const PngError& e) {
    throw CaptureError(cat("Failed to encode stitched PNG: ", e.what()));
  }
  return {base64_encode(png), canvas.width, canvas.height};
}

}  // namespace vantorel::capture

namespace vantorel {

namespace {

// Runs a body with a core over the app's screen and turns capture failures into replies.
template <typename F>
nlohmann::ordered_json with_core(const std::shared_ptr<platform::ScreenSource>& screen, F&& body) {
  // The missing-screen error is thrown inside the try, so it becomes a CommandError like any other
  // capture failure. Other exception types pass through unchanged.
  try {
    if (!screen) throw capture::CaptureError("Screen capture is not available");
    // The core only refers to the screen; the shared pointer held by the command keeps it alive
    // while body runs.
    capture::CaptureCore core(*screen);
    return body(core);
  } catch (const capture::CaptureError& e) {
    throw CommandError(e.what());
  }
}

}  // namespace

void register_capture_commands(CommandRegistry& registry, CaptureServices services) {
  // Each command below copies this pointer into its closure, so the screen lives at least as long
  // as one of the registered commands does.
  auto screen = std::move(services.screen);
  registry.add({"get_monitors_info", CommandMode::Async, [screen](CommandContext&) {
                  return with_core(screen, [](capture::CaptureCore& core) { return to_json(core.list_monitors()); });
                }});
  registry.add({"capture_monitor", CommandMode::Async, [screen](CommandContext& ctx) {
                  const auto index = ctx.args.required<std::uint64_t>("monitorIndex");
                  return with_core(screen, [&](capture::CaptureCore& core) {
                    // Matters where size_t has 32 bits: there an index of 4294967296 would be cast
                    // to 0 and capture the first monitor instead of failing.
                    if (index > SIZE_MAX) throw capture::CaptureError("Monitor index out of range");
                    return to_json(capture::capture_monitor(core, static_cast<std::size_t>(index)));
                  });
                }});
  registry.add({"capture_region", CommandMode::Async, [screen](CommandContext& ctx) {
                  const auto x = ctx.args.required<std::int32_t>("x");
                  const auto y = ctx.args.required<std::int32_t>("y");
                  const auto width = ctx.args.required<std::uint32_t>("width");
                  const auto height = ctx.args.required<std::uint32_t>("height");
                  const bool fast = ctx.args.optional<bool>("fast").value_or(false);
                  return with_core(screen, [&](capture::CaptureCore& core) {
                    return to_json(capture::capture_region(core, x, y, width, height, fast));
                  });
                }});
  registry.add({"capture_fullscreen", CommandMode::Async, [screen](CommandContext&) {
                  return with_core(screen,
                                   [](capture::CaptureCore& core) { return to_json(core.capture_fullscreen()); });
                }});
  registry.add({"capture_all_monitors", CommandMode::Async, [screen](CommandContext&) {
                  return with_core(
                      screen, [](capture::CaptureCore& core) { return to_json(capture::capture_all_monitors(core)); });
                }});
}

}  // namespace vantorel
