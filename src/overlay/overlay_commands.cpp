#include "src/overlay/overlay_commands.h"

#include "src/capture/capture_core.h"
#include "src/overlay/masks.h"
#include "src/overlay/region_selection.h"

namespace vantorel::overlay {
namespace {

// The length is checked before the points are read, so a huge path costs nothing.
std::vector<Point> read_lasso(const nlohmann::json& v) {
  if (v.is_array() && v.size() > kMaxLassoPoints) {
    throw ArgMismatch("invalid length " + std::to_string(v.size()) + ", expected at most " +
                      std::to_string(kMaxLassoPoints) + " points");
  }
  return read_points(v);
}

SystemClock& system_clock() {
  static SystemClock clock;
  return clock;
}

// Runs one selection operation with the shell of the request and the process's screen.
template <typename F>
nlohmann::ordered_json with_env(CommandContext& ctx, F&& body) {
  auto source_or_null = []() -> std::shared_ptr<platform::ScreenSource> {
    try {
      return capture::screen_source();
    } catch (const capture::CaptureError&) {
      return nullptr;
    }
  }();
  OverlayEnv env{ctx.app.windows, system_clock(),
                 [source_or_null] {
                   if (!source_or_null) throw capture::CaptureError("Screen capture is not available");
                   return capture::CaptureCore(*source_or_null).list_monitors();
                 },
                 [source_or_null] {
                   if (!source_or_null) throw capture::CaptureError("Screen capture is not available");
                   return capture::CaptureCore(*source_or_null).capture_fullscreen_frame();
                 }};
  try {
    return body(env);
  } catch (const SelectionError& e) {
    throw CommandError(e.what());
  }
}

RegionRect read_rect(CommandContext& ctx) {
  RegionRect r;
  r.x = ctx.args.required<std::uint32_t>("x");
  r.y = ctx.args.required<std::uint32_t>("y");
  r.width = ctx.args.required<std::uint32_t>("width");
  r.height = ctx.args.required<std::uint32_t>("height");
  return r;
}

CommandSpec start_command(const char* name, const std::string& event) {
  return {name, CommandMode::Async, [event](CommandContext& ctx) {
            return with_env(ctx, [event](OverlayEnv& env) { return to_json(region_selection().start(env, event)); });
          }};
}

}  // namespace

void register_overlay_commands(CommandRegistry& registry) {
  registry.add(start_command("start_region_capture", kStartRegionSelection));
  registry.add(start_command("pick_gif_region", kStartGifRegionSelection));
  registry.add(start_command("pick_video_region", kStartVideoRegionSelection));
  registry.add({"cancel_region_capture", CommandMode::Async, [](CommandContext& ctx) {
                  return with_env(ctx, [](OverlayEnv& env) {
                    region_selection().cancel(env);
                    return nlohmann::ordered_json(nullptr);
                  });
                }});
  registry.add({"reset_capture_state", CommandMode::Sync, [](CommandContext&) {
                  region_selection().reset();
                  return nlohmann::ordered_json(nullptr);
                }});
  registry.add({"complete_region_capture", CommandMode::Async, [](CommandContext& ctx) {
                  const RegionRect r = read_rect(ctx);
                  const bool circle = ctx.args.optional<bool>("isCircle").value_or(false);
                  const auto lasso = ctx.args.optional_with("lassoPath", read_lasso);
                  return with_env(ctx, [&](OverlayEnv& env) {
                    return to_json(region_selection().complete_region(env, r.x, r.y, r.width, r.height, circle, lasso));
                  });
                }});
  registry.add({"complete_gif_region", CommandMode::Async, [](CommandContext& ctx) {
                  const RegionRect r = read_rect(ctx);
                  return with_env(ctx, [&](OverlayEnv& env) {
                    return to_json(region_selection().complete_recording_region(env, RecordingKind::Gif, r));
                  });
                }});
  registry.add({"complete_video_region", CommandMode::Async, [](CommandContext& ctx) {
                  const RegionRect r = read_rect(ctx);
                  return with_env(ctx, [&](OverlayEnv& env) {
                    return to_json(region_selection().complete_recording_region(env, RecordingKind::Video, r));
                  });
                }});
}

}  // namespace vantorel::overlay
