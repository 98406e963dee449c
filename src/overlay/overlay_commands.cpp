/*
 * Registers the region-selection commands and turns their JSON arguments into calls on the one
 * shared selection. The handlers that touch the window build a fresh environment per call from the
 * app's windows, the system clock and the given screen services. Selection failures leave as
 * command errors, and a completion that throws also ends a selection still marked as running.
 * Reset needs no environment, since it only clears state.
 */
#include "src/overlay/overlay_commands.h"

#include "src/overlay/masks.h"
#include "src/overlay/region_selection.h"

namespace vantorel::overlay {
namespace {

// The length is checked before the points are read, so a huge path costs nothing.
std::vector<Point> read_lasso(const nlohmann::json& v) {
  // Only arrays are measured here: 20000 points pass, 20001 throw. Any other kind of value goes on
  // to read_points.
  if (v.is_array() && v.size() > kMaxLassoPoints) {
    throw ArgMismatch("invalid length " + std::to_string(v.size()) + ", expected at most " +
                      std::to_string(kMaxLassoPoints) + " points");
  }
  return read_points(v);
}

// Static because each environment keeps only a reference to the clock.
SystemClock& system_clock() {
  static SystemClock clock;
  return clock;
}

using Services = std::shared_ptr<const OverlayServices>;

// Runs one selection operation with the shell of the request and the app's screen.
template <typename F>
nlohmann::ordered_json with_env(CommandContext& ctx, const Services& services, F&& body) {
  // Lives on this stack frame, so a body must not keep a reference to it after returning.
  OverlayEnv env{ctx.app.windows, system_clock(), services->list_monitors, services->capture_fullscreen};
  try {
    return body(env);
  } catch (const SelectionError& e) {
    // Only SelectionError is translated; other exceptions pass through unchanged.
    throw CommandError(e.what());
  }
}

// A completion that cannot be carried out, its arguments included, still ends the selection: the
// page has left its frozen screen, and a selection left open would refuse every later one
// ("Capture already in progress") until the app restarts.
template <typename F>
nlohmann::ordered_json completing(CommandContext& ctx, const Services& services, F&& body) {
  return with_env(ctx, services, [&](OverlayEnv& env) {
    try {
      return body(env);
    } catch (...) {
      // The selection's own failures have cleared the flag before they throw, so this cancel runs
      // for the rest, such as a bad argument. Without the check the window would be restored
      // twice.
      if (region_selection().capture_in_progress()) region_selection().cancel(env);
      throw;
    }
  });
}

// A zero width or height is let through; both completions treat it as a cancel.
RegionRect read_rect(CommandContext& ctx) {
  RegionRect r;
  r.x = ctx.args.required<std::uint32_t>("x");
  r.y = ctx.args.required<std::uint32_t>("y");
  r.width = ctx.args.required<std::uint32_t>("width");
  r.height = ctx.args.required<std::uint32_t>("height");
  return r;
}

// The event is captured by value because the handler runs long after this call has returned.
CommandSpec start_command(const Services& services, const char* name, const std::string& event) {
  return {name, CommandMode::Async, [services, event](CommandContext& ctx) {
            return with_env(ctx, services,
                            [event](OverlayEnv& env) { return to_json(region_selection().start(env, event)); });
          }};
}

}  // namespace

void register_overlay_commands(CommandRegistry& registry, OverlayServices overlay_services) {
  // One immutable copy, owned jointly by the handlers that capture it.
  const auto services = std::make_shared<const OverlayServices>(std::move(overlay_services));
  registry.add(start_command(services, "start_region_capture", kStartRegionSelection));
  registry.add(start_command(services, "pick_gif_region", kStartGifRegionSelection));
  registry.add(start_command(services, "pick_video_region", kStartVideoRegionSelection));
  registry.add({"cancel_region_capture", CommandMode::Async, [services](CommandContext& ctx) {
                  return with_env(ctx, services, [](OverlayEnv& env) {
                    region_selection().cancel(env);
                    return nlohmann::ordered_json(nullptr);
                  });
                }});
  registry.add({"reset_capture_state", CommandMode::Sync, [](CommandContext&) {
                  region_selection().reset();
                  return nlohmann::ordered_json(nullptr);
                }});
  registry.add({"complete_region_capture", CommandMode::Async, [services](CommandContext& ctx) {
                  return completing(ctx, services, [&](OverlayEnv& env) {
                    // Read inside the body, so that a bad argument also ends the selection.
                    const RegionRect r = read_rect(ctx);
                    const bool circle = ctx.args.optional<bool>("isCircle").value_or(false);
                    const auto lasso = ctx.args.optional_with("lassoPath", read_lasso);
                    return to_json(region_selection().complete_region(env, r.x, r.y, r.width, r.height, circle, lasso));
                  });
                }});
  registry.add({"complete_gif_region", CommandMode::Async, [services](CommandContext& ctx) {
                  return completing(ctx, services, [&](OverlayEnv& env) {
                    return to_json(
                        region_selection().complete_recording_region(env, RecordingKind::Gif, read_rect(ctx)));
                  });
                }});
  registry.add({"complete_video_region", CommandMode::Async, [services](CommandContext& ctx) {
                  return completing(ctx, services, [&](OverlayEnv& env) {
                    return to_json(
                        region_selection().complete_recording_region(env, RecordingKind::Video, read_rect(ctx)));
                  });
                }});
}

}  // namespace vantorel::overlay
