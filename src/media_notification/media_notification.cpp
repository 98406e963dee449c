#include "src/media_notification/media_notification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

#include "src/core/quietly.h"
#include "src/core/vocabulary.h"

namespace vantorel::media_notification {

namespace {

const std::string kLabel{kMediaNotificationWindow};

// One card window at a time: two cards announced together (a capture's own card and another
// caller's) would both find the label free after the old window went, and the later build failed.
// The later card waits and replaces the earlier one.
std::mutex card_window_mutex;

constexpr double kWidth = 300;
constexpr double kMinWidth = 220;
constexpr double kScreenshotHeight = 288;
constexpr double kCardHeight = 212;
constexpr double kRightMargin = 24;
constexpr double kBottomMargin = 72;
// The card and its left inset, in CSS pixels: the window's floor at every scale.
constexpr double kCardExtent = 280 + 8;

// Halves away from zero, saturated to 32 bits.
std::int32_t round_i32(double v) {
  const double r = std::round(v);
  if (!(r == r)) return 0;
  return static_cast<std::int32_t>(
      std::clamp<double>(r, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void replace_window(platform::WindowHost& w, const MediaNotificationServices& s) {
  bool existed = false;
  quietly([&] { existed = w.exists(kLabel); });
  if (!existed) return;
  quietly([&] { w.close(kLabel); });
  // The close is done on the UI thread; the label is free once it no longer exists.
  for (int i = 0; i < 200; ++i) {
    bool still = false;
    quietly([&] { still = w.exists(kLabel); });
    if (!still) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  s.sleep(kRebuildPause);
}

}  // namespace

CardGeometry card_geometry(const platform::ScreenMonitor& m, double scale, const std::string& media_kind) {
  const double s = scale > 0 ? scale : 1.0;
  CardGeometry g;
  g.width = std::max({round_i32(kWidth * s), round_i32(kMinWidth), round_i32(std::ceil(kCardExtent * s))});
  g.height = round_i32((media_kind == "screenshot" ? kScreenshotHeight : kCardHeight) * s);
  const std::int64_t right = round_i32(kRightMargin * s);
  const std::int64_t bottom = round_i32(kBottomMargin * s);
  g.x = round_i32(static_cast<double>(std::int64_t{m.x} + m.width - right - g.width));
  g.y = round_i32(static_cast<double>(std::int64_t{m.y} + m.height - bottom - g.height));
  return g;
}

nlohmann::ordered_json to_json(const PendingNotification& n) {
  nlohmann::ordered_json j;
  j["file_path"] = n.file_path;
  j["file_size"] = n.file_size;
  j["duration_ms"] = n.duration_ms;
  j["media_kind"] = n.media_kind;
  j["frame_count"] = n.frame_count ? nlohmann::ordered_json(*n.frame_count) : nlohmann::ordered_json(nullptr);
  j["auto_saved"] = n.auto_saved;
  return j;
}

void register_media_notification_commands(CommandRegistry& r, MediaNotificationServices& s) {
  r.add({"show_media_notification_window", CommandMode::Async, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
           PendingNotification n;
           n.file_path = ctx.args.required_path("filePath");
           n.file_size = ctx.args.required<std::uint64_t>("fileSize");
           n.duration_ms = ctx.args.required<std::uint64_t>("durationMs");
           n.media_kind = ctx.args.optional<std::string>("mediaKind").value_or("video");
           n.frame_count = ctx.args.optional<std::uint64_t>("frameCount");
           n.auto_saved = ctx.args.optional<bool>("autoSaved").value_or(false);
           const std::string kind = n.media_kind;
           std::lock_guard one_card(card_window_mutex);
           // Written before the window exists: its page asks only once it has loaded.
           ctx.app.pending_notification.set(std::move(n));

           platform::WindowHost& w = ctx.app.windows;
           replace_window(w, s);

           std::optional<platform::ScreenMonitor> monitor;
           double scale = 1.0;
           if (s.screen) {
             try {
               monitor = platform::primary_monitor(s.screen->monitors());
               scale = s.screen->scale_factor();
             } catch (const std::exception&) {
               monitor.reset();
             }
           }
           if (!monitor) throw CommandError("no primary monitor");
           if (!(scale > 0)) scale = 1.0;
           const CardGeometry g = card_geometry(*monitor, scale, kind);
           // The shell places windows in logical pixels.
           const platform::LogicalSize size{g.width / scale, g.height / scale};
           const platform::LogicalPosition at{g.x / scale, g.y / scale};

           const auto o = platform::WindowOptions::floating({.url = "media-notification.html",
                                                             .title = kLabel,
                                                             .width = size.width,
                                                             .height = size.height,
                                                             .transparent = true});
           try {
             w.create_window(kLabel, o);
           } catch (const std::exception& e) {
             throw CommandError(std::string("Failed to build media-notification: ") + e.what());
           }
           quietly([&] { w.set_background_color(kLabel, 0, 0, 0, 0); });
           // The card must not show up in the captures taken while it is up (its own screenshot's
           // successor, a card inside a card): it leaves the screen for each grab.
           quietly([&] { w.set_excluded_from_capture(kLabel, true); });
           quietly([&] { w.set_position(kLabel, at); });
           quietly([&] { w.set_size(kLabel, size); });
           quietly([&] { w.show(kLabel); });
           // Shown windows may be moved by the window manager; the card belongs in its corner.
           quietly([&] { w.set_position(kLabel, at); });
           return nullptr;
         }});

  r.add({"get_pending_media_notification", CommandMode::Async, [](CommandContext& ctx) -> nlohmann::ordered_json {
           const auto n = ctx.app.pending_notification.get();
           return n ? to_json(*n) : nlohmann::ordered_json(nullptr);
         }});
}

}  // namespace vantorel::media_notification
