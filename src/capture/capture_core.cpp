/*
 * Captures a rectangle of one monitor and returns its pixels, its PNG and the Base64 text of that
 * PNG. capture_monitor_frame leads the way: it runs a snapshot over the fast grab on a worker
 * thread, retries once with the default border if the border mode was refused, and otherwise falls
 * back to the plain grab. Worker and waiter meet in a channel that takes one message, either a
 * frame or an exception, and exceptions are rethrown in the calling thread as CaptureError.
 * Monitor ids are positions in the screen's list, read anew for each capture.
 */
#include "src/capture/capture_core.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "src/core/base64.h"
#include "src/core/text.h"
#include "src/core/log.h"

namespace vantorel::capture {
namespace {

void log_display(std::string_view level, const std::string& message) {
  write_log(level, "[capture.display] " + message);
}

void log_debug(const std::string& message) {
  if (verbose_logging()) write_log("DEBUG", message);
}

bool fast_path_probe(platform::ScreenSource& screen) {
  try {
    return screen.fast_path_available();
  } catch (const std::exception& e) {
    log_display("WARN", std::string("the fast capture path could not be probed: ") + e.what());
    return false;  // a probe never fails towards its caller
  }
}

}  // namespace

const char* border_mode_name(BorderMode mode) {
  return mode == BorderMode::Borderless ? "borderless" : "system default";
}

// The fast path draws no capture border at all, so a borderless session is possible exactly when
// the fast path is; the same holds for pacing its updates.
bool border_support_probe(platform::ScreenSource& screen) {
  // A concurrent first call waits until the static is initialised, so the probe and its log line
  // happen once. The screen of the first call decides the answer for later calls.
  static const bool supported = [&] {
    const bool ok = fast_path_probe(screen);
    write_log("INFO", cat("[capture.windows] border_supported=", ok, " \u2192 ",
                          border_mode_name(ok ? BorderMode::Borderless : BorderMode::SystemDefault)));
    return ok;
  }();
  return supported;
}

bool min_update_interval_probe(platform::ScreenSource& screen) {
  static const bool supported = [&] {
    const bool ok = fast_path_probe(screen);
    write_log("INFO", cat("[capture.windows] min_update_interval_supported=", ok));
    return ok;
  }();
  return supported;
}

void run_capture_probes(platform::ScreenSource& screen) {
  border_support_probe(screen);
  min_update_interval_probe(screen);
}

platform::ScreenRect clip_to_monitor(const platform::ScreenMonitor& monitor, std::int32_t x, std::int32_t y,
                                     std::uint32_t width, std::uint32_t height) {
  // Summed in 64 bits because origin plus offset can leave the 32-bit range. For example, a
  // monitor at 1920 and a region with x = -10 and width 100 start at 1910; the intersection begins
  // at 1920 and is 90 wide.
  const std::int64_t sx = std::int64_t{monitor.x} + x;
  const std::int64_t sy = std::int64_t{monitor.y} + y;
  // A region starting beyond the 32-bit range cannot meet the monitor.
  if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX) return {monitor.x, monitor.y, 0, 0};
  return platform::intersect({static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy), width, height},
                             {monitor.x, monitor.y, monitor.width, monitor.height});
}

CaptureCore::CaptureCore(platform::ScreenSource& screen, CoreOptions options)
    : screen_(screen), options_(std::move(options)) {
  // The default probe captures the screen and not the core, so it does not depend on where the
  // core object lives. A probe supplied in the options is kept.
  if (!options_.border_supported) options_.border_supported = [&screen] { return border_support_probe(screen); };
}

std::vector<MonitorInfo> CaptureCore::list_monitors() {
  std::vector<platform::ScreenMonitor> found;
  try {
    found = screen_.monitors();
  } catch (const platform::ScreenError& e) {
    throw CaptureError(e.what());
  }
  // One scale factor is read for the whole screen and given to each monitor.
  const float scale = static_cast<float>(screen_.scale_factor());
  // If the screen marks no monitor as primary, the first one is reported as such, so a list that
  // is not empty has a primary.
  bool any_primary = false;
  for (const auto& m : found) any_primary = any_primary || m.primary;
  std::vector<MonitorInfo> out;
  out.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& m = found[i];
    // The id equals the index because capture_monitor_frame uses the id as a position in the list
    // it reads. Changing one means changing the other.
    out.push_back({i, cat("Display ", i), m.x, m.y, m.width, m.height, any_primary ? m.primary : i == 0, scale,
                   static_cast<std::uint64_t>(i)});
  }
  return out;
}

CaptureResult CaptureCore::capture_monitor_region(std::uint64_t monitor_id, std::int32_t x, std::int32_t y,
                                                  std::uint32_t width, std::uint32_t height, bool fast) {
  return capture_monitor_frame(monitor_id, x, y, width, height, fast).result;
}

CapturedFrame CaptureCore::capture_monitor_frame(std::uint64_t monitor_id, std::int32_t x, std::int32_t y,
                                                 std::uint32_t width, std::uint32_t height, bool fast) {
  log_display("INFO", cat("start monitor_id=", monitor_id, " region=", width, "x", height, " at ", x, ",", y));
  std::vector<platform::ScreenMonitor> monitors;
  try {
    monitors = screen_.monitors();
  } catch (const platform::ScreenError& e) {
    const std::string text = cat("Failed to enumerate monitors: ", e.what());
    write_log("ERROR", text);
    throw CaptureError(text);
  }
  if (monitor_id >= monitors.size()) {
    const std::string text = cat("Monitor with id ", monitor_id, " not found");
    write_log("ERROR", text);
    throw CaptureError(text);
  }
  // Refers into the local list, which must stay unchanged until the end of the method; a later
  // reading of the layout goes into a separate variable.
  const platform::ScreenMonitor& monitor = monitors[monitor_id];
  const BorderMode border = options_.border_supported() ? BorderMode::Borderless : BorderMode::SystemDefault;

  SnapshotRequest request{monitor, border, x, y, width, height, fast};
  std::string snapshot_error;
  // Stays empty while no snapshot has succeeded; snapshot_error then holds the text of the latest
  // failure for the log.
  std::optional<CapturedFrame> frame;
  bool border_refused = false;
  // BorderModeRefused derives from CaptureError, so its handler has to come first or
  // border_refused would never be set.
  try {
    frame = spawn_snapshot_capture(request);
  } catch (const BorderModeRefused& e) {
    snapshot_error = e.what();
    border_refused = true;
  } catch (const CaptureError& e) {
    snapshot_error = e.what();
  }
  // Only a refused border is worth a second snapshot. A timeout or another grab failure goes
  // straight to the plain grab, so the caller does not wait through the timeout twice for the same
  // cause.
  if (!frame && border == BorderMode::Borderless && border_refused) {
    log_display("INFO", cat("border error \u2014 retrying with ", border_mode_name(BorderMode::SystemDefault)));
    request.border = BorderMode::SystemDefault;
    try {
      frame = spawn_snapshot_capture(request);
    } catch (const CaptureError& e) {
      snapshot_error = e.what();
    }
  }
  if (frame) {
    log_display("INFO", cat("Graphics Capture OK, ", frame->png.size(), " bytes"));
    // The reported size is the requested one, also when the region was cut: a request 100 wide
    // with 90 columns on the monitor reports 100, while the image has 90. The plain path below
    // reports it the same way.
    frame->result.width = width;
    frame->result.height = height;
    return std::move(*frame);
  }

  log_display("WARN", cat("Graphics Capture failed: ", snapshot_error, " \u2014 trying GDI"));
  // The fallback cuts the region at the same monitor edges as the snapshot does, so both paths
  // give the same pixels for the same request.
  std::int64_t sx = std::int64_t{monitor.x} + x, sy = std::int64_t{monitor.y} + y;
  try {
    const auto again = screen_.monitors();
    if (monitor_id < again.size()) {
      sx = std::int64_t{again[monitor_id].x} + x;
      sy = std::int64_t{again[monitor_id].y} + y;
    }
  } catch (const platform::ScreenError& e) {
    // The layout read before stands in.
    log_display("WARN", std::string("the monitor layout could not be read again: ") + e.what());
  }
  log_display("INFO", cat("GDI fallback at ", sx, ",", sy, " ", width, "x", height));
  // Tested before the cut so that an empty request gets its own message instead of the one for a
  // region outside the monitor.
  if (width == 0 || height == 0) throw CaptureError("GDI capture region has zero width or height");
  const platform::ScreenRect clipped = clip_to_monitor(monitor, x, y, width, height);
  if (clipped.width == 0 || clipped.height == 0) throw CaptureError("GDI capture region lies outside the monitor");
  CapturedFrame out;
  out.pixels = plain_capture_region(clipped.x, clipped.y, clipped.width, clipped.height);
  try {
    // PngError is turned into CaptureError because with_core and capture_all_monitors catch only
    // that type.
    out.png = encode_png(out.pixels, fast);
  } catch (const PngError& e) {
    throw CaptureError(cat("Failed to encode PNG: ", e.what()));
  }
  log_display("INFO", cat("GDI capture OK, ", out.png.size(), " bytes"));
  out.result = {base64_encode(out.png), width, height};
  return out;
}

CaptureResult CaptureCore::capture_fullscreen() { return capture_fullscreen_frame().result; }

CapturedFrame CaptureCore::capture_fullscreen_frame(bool fast) {
  const auto monitors = list_monitors();
  if (monitors.empty()) throw CaptureError("No monitors found");
  // list_monitors marks a primary in any list that is not empty, so the loop finds one; the first
  // entry is just the starting value.
  const MonitorInfo* chosen = &monitors.front();
  for (const auto& m : monitors) {
    if (m.is_primary) {
      chosen = &m;
      break;
    }
  }
  return capture_monitor_frame(chosen->id, 0, 0, chosen->width, chosen->height, fast);
}

namespace {

// The one-message channel between a snapshot thread and its waiter.
struct SnapshotChannel {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<std::variant<CapturedFrame, std::exception_ptr>> message;

  // The first message wins and later ones are dropped. Notifying after the lock is released keeps
  // the woken waiter from running straight into a held mutex.
  void send(std::variant<CapturedFrame, std::exception_ptr> m) {
    {
      std::lock_guard lock(mutex);
      if (!message) message = std::move(m);
    }
    cv.notify_all();
  }
};

// Cuts the region, grabs it, encodes it and sends the frame. The request is taken by value, while
// screen and channel are references that the waiter keeps valid by joining this thread. The stop
// token goes to both the grab and the encoder, the two long steps, so that a snapshot given up on
// can end early.
void snapshot_thread(std::stop_token stop, platform::ScreenSource& screen, SnapshotRequest request,
                     SnapshotChannel& channel) {
  log_debug("Spawning SnapshotHandler thread");
  write_log("INFO", cat("SnapshotHandler initialized for region ", request.width, "x", request.height, " at ",
                        request.x, ",", request.y));
  try {
    const auto& m = request.monitor;
    log_debug(cat("Frame arrived: ", m.width, "x", m.height));
    // Only the part of the region on the monitor is grabbed: the monitor is the frame.
    const platform::ScreenRect crop = clip_to_monitor(m, request.x, request.y, request.width, request.height);
    write_log("INFO",
              cat("Cropping to safe region: ", crop.width, "x", crop.height, " at ", crop.x - m.x, ",", crop.y - m.y));
    CapturedFrame frame;
    if (crop.width > 0 && crop.height > 0) {
      const platform::ScreenRect on_screen = platform::intersect(crop, screen.bounds());
      // The part on the monitor must also lie wholly on the screen. A partial overlap is an error
      // here rather than a smaller image, and it sends the caller to the plain grab, which cuts at
      // the screen's edges.
      if (on_screen.width != crop.width || on_screen.height != crop.height) {
        throw platform::ScreenError("the monitor reaches beyond the screen");
      }
      try {
        frame.pixels = screen.grab_fast(crop, stop);
      } catch (const platform::ScreenError& e) {
        write_log("ERROR", cat("Failed to get frame buffer: ", e.what()));
        // Rethrows the same object, so its real type survives. spawn_snapshot_capture relies on
        // the type to tell a refused border from other failures.
        throw;
      }
      // Four bytes per pixel: a crop of 100 x 50 needs at least 20000 bytes. A shorter buffer is
      // refused before the encoder reads it.
      if (frame.pixels.pixels.size() < static_cast<std::size_t>(crop.width) * crop.height * 4) {
        write_log("ERROR", "Failed to create image from buffer");
        throw platform::ScreenError("Failed to create image from buffer");
      }
    }
    try {
      frame.png = encode_png(frame.pixels, request.fast, stop);
    } catch (const PngError& e) {
      const std::string text = cat("Failed to encode PNG: ", e.what());
      write_log("ERROR", text);
      throw platform::ScreenError(text);
    }
    frame.result = {base64_encode(frame.png), request.width, request.height};
    channel.send(std::move(frame));
    write_log("INFO", "Snapshot captured successfully and sent to channel");
  } catch (const std::exception& e) {
    if (stop.stop_requested()) return;  // the waiter has gone; nobody reads an error now
    write_log("ERROR", cat("SnapshotHandler::start failed: ", e.what()));
    // Carries the exception to the waiting thread with its type intact; an exception escaping this
    // function would end the process.
    channel.send(std::current_exception());
  }
}

}  // namespace

CapturedFrame CaptureCore::spawn_snapshot_capture(const SnapshotRequest& request) {
  // Declared before the worker's scope so that it outlives the thread, which may still lock the
  // mutex and notify after the wait has ended.
  SnapshotChannel channel;
  std::optional<std::variant<CapturedFrame, std::exception_ptr>> message;
  {
    // The destructor of jthread requests a stop and then joins, which makes it sound to capture
    // request and channel by reference.
    std::jthread worker(
        [this, &request, &channel](std::stop_token stop) { snapshot_thread(stop, screen_, request, channel); });
    std::unique_lock lock(channel.mutex);
    // The predicate covers a message sent before the wait begins as well as spurious wake-ups.
    channel.cv.wait_for(lock, options_.snapshot_timeout, [&] { return channel.message.has_value(); });
    // Taken while the lock is held. If the wait ended without a message, a frame that arrives
    // during the join is not looked at, and the call still reports a timeout.
    message = std::move(channel.message);
    // The mutex must be free before the worker is joined, since a late send locks it. The lock is
    // declared after the worker, so scope order would release it first as well; keep that order.
    lock.unlock();
    // Leaving the scope asks a late snapshot to stop and waits for its thread to end.
  }
  if (!message) {
    write_log("ERROR", "Snapshot timeout after 5s");
    throw CaptureError("Snapshot timeout after 5s");
  }
  // Translates the worker's exception for capture_monitor_frame. The border case has its own
  // handler ahead of the general one, because only BorderModeRefused leads to a second snapshot.
  if (auto* failure = std::get_if<std::exception_ptr>(&*message)) {
    try {
      std::rethrow_exception(*failure);
    } catch (const platform::BorderModeUnsupported& e) {
      throw BorderModeRefused(e.what());
    } catch (const std::exception& e) {
      throw CaptureError(e.what());
    }
  }
  return std::move(std::get<CapturedFrame>(*message));
}

RgbaImage CaptureCore::plain_capture_region(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) throw CaptureError("GDI capture region has zero width or height");
  // The returned image has the size of this intersection, which may be smaller than the size asked
  // for.
  const platform::ScreenRect rect = platform::intersect({x, y, width, height}, screen_.bounds());
  if (rect.width == 0 || rect.height == 0) throw CaptureError("GDI capture region lies outside the screen");
  RgbaImage image;
  try {
    image = screen_.grab_plain(rect);
  } catch (const platform::ScreenError& e) {
    throw CaptureError(cat("BitBlt failed: ", e.what()));
  }
  if (image.pixels.size() < static_cast<std::size_t>(rect.width) * rect.height * 4) {
    throw CaptureError("Failed to create RGBA image");
  }
  return image;
}

}  // namespace vantorel::capture
