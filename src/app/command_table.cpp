/*
 * Holds the table of command names with their modes, and fills a registry with the bodies.
 * Registration hands the areas their parts of CommandServices; the still captures, the overlay and
 * the annotation windows share one screen source, services.capture.screen. The helpers built here
 * around that screen hold it by shared pointer and test it for null at each call, so commands can
 * be registered without a screen and the gap shows only when one runs. The general commands keep a
 * reference into services, so services has to outlive the registry.
 */
#include "src/app/command_table.h"

#include <array>

#include "src/annotated_encoder/annotated_encoder_commands.h"
#include "src/capture/capture_commands.h"
#include "src/eyedropper/eyedropper_commands.h"
#include "src/gif_recorder/gif_commands.h"
#include "src/image_export/export_commands.h"
#include "src/native_recorder/native_recorder_commands.h"
#include "src/ocr/ocr_commands.h"
#include "src/overlay/overlay_commands.h"
#include "src/annotation/annotation_windows.h"
#include "src/video_recorder/recording_windows.h"
#include "src/voice_recorder/voice_commands.h"

namespace vantorel {

namespace {

constexpr CommandMode S = CommandMode::Sync;
constexpr CommandMode A = CommandMode::Async;

// The array size is written out, so it has to change with the rows: one row too many does not
// compile, while one too few would leave a last entry with an empty name. mode_of in
// pending_commands.cpp searches these names and throws std::logic_error for one that is not
// listed.
constexpr std::array<CommandInfo, 73> kCommands{{
    // general
    {"greet", S},
    {"trigger_annotation_region_capture", S},
    {"show_in_folder", A},
    {"print_webview", A},
    {"set_autostart", S},
    {"is_autostart_enabled", S},
    {"maximize_to_work_area", A},
    {"reset_window_state", S},
    {"frontend_log_info", S},
    {"frontend_log_warn", S},
    {"frontend_log_debug", S},
    {"frontend_log_error", S},
    {"dispatch_pending_taskbar_action", S},
    {"set_window_display_affinity", A},
    {"set_all_controls_visibility_in_capture", A},
    // capture
    {"capture_monitor", A},
    {"capture_region", A},
    {"capture_fullscreen", A},
    {"capture_all_monitors", A},
    {"get_monitors_info", A},
    {"start_region_capture", A},
    {"complete_region_capture", A},
    {"cancel_region_capture", A},
    {"reset_capture_state", S},
    {"pick_gif_region", A},
    {"complete_gif_region", A},
    {"pick_video_region", A},
    {"complete_video_region", A},
    {"get_open_windows", A},
    {"start_scrolling_capture", A},
    {"cancel_scrolling_capture", A},
    {"pick_screen_color", A},
    // recording
    {"start_annotated_encode", A},
    {"push_annotated_frame", A},
    {"push_annotated_audio", A},
    {"finish_annotated_encode", A},
    {"cancel_annotated_encode", A},
    {"start_voice_recording", A},
    {"stop_voice_recording", A},
    {"pause_voice_recording", A},
    {"resume_voice_recording", A},
    {"cancel_voice_recording", A},
    {"start_video_recording", A},
    {"stop_video_recording", A},
    {"pause_video_recording", A},
    {"resume_video_recording", A},
    {"cancel_video_recording", A},
    {"get_audio_devices", A},
    {"start_gif_recording", A},
    {"stop_gif_recording", A},
    {"pause_gif_recording", A},
    {"resume_gif_recording", A},
    {"cancel_gif_recording", A},
    {"save_recorded_file", A},
    {"show_region_border", A},
    {"hide_region_border", A},
    {"show_webcam_bubble", A},
    {"hide_webcam_bubble", A},
    {"move_webcam", A},
    {"get_webcam_pos", A},
    {"show_media_notification_window", A},
    {"get_pending_media_notification", A},
    {"show_annotation_overlay", A},
    {"hide_annotation_overlay", A},
    {"eval_annotation_overlay", A},
    {"eval_annotation_sidebar", A},
    {"show_annotation_sidebar", A},
    {"hide_annotation_sidebar", A},
    {"set_annotation_interactive", A},
    {"raise_annotation_controls", A},
    {"set_annotation_window_shape", A},
    {"cleanup_annotations", A},
    // text recognition
    {"run_ocr_on_image", A},
}};

}  // namespace

// The span views a constexpr array of static storage, so callers may keep it for the life of the
// process.
std::span<const CommandInfo> command_table() { return kCommands; }

// Both returned callbacks copy core, and with it the shared pointer, so the screen lives at least
// as long as either of them. A null screen is accepted here; it turns into a CaptureError when a
// callback is called.
overlay::OverlayServices overlay_services_over(std::shared_ptr<platform::ScreenSource> screen) {
  auto core = [screen] {
    if (!screen) throw capture::CaptureError("Screen capture is not available");
    // A new CaptureCore is made on each call over the same screen, so none is kept between calls.
    return capture::CaptureCore(*screen);
  };
  // The selection's frozen screen only has to reach the overlay; the cut is encoded again from
  // the pixels, so its PNG is made for speed.
  return {[core] { return core().list_monitors(); }, [core] { return core().capture_fullscreen_frame(true); }};
}

// The one place where every area's commands are registered, each exactly once.
void register_all_commands(CommandRegistry& registry, CommandServices& services) {
  register_general_commands(registry, services.general);
  register_capture_commands(registry, services.capture);
  overlay::register_overlay_commands(registry, overlay_services_over(services.capture.screen));
  register_scrolling_capture_commands(registry, services.scrolling);
  register_eyedropper_commands(registry, services.eyedropper);
  register_voice_commands(registry, services.voice_input);
  register_gif_commands(registry, services.gif.screen, services.gif.pointer);
  register_native_recorder_commands(registry, services.video);
  register_annotated_encoder_commands(registry, services.annotated_export);
  register_ocr_commands(registry, services.ocr_resources, services.ocr_run);
  register_media_commands(registry, services.media);
  register_image_export_commands(registry);
  // Each callback owns a share of the screen and has an answer for its absence: scale 1.0, no
  // bottom edge, an empty monitor list.
  annotation::register_annotation_window_commands(
      registry, [screen = services.capture.screen] { return screen ? screen->scale_factor() : 1.0; },
      [screen = services.capture.screen]() -> std::optional<std::int64_t> {
        if (!screen) return std::nullopt;
        const platform::ScreenRect b = screen->bounds();
        // The bottom edge in the screen's own coordinates: y 100 with height 1080 gives 1180.
        // Widening y first makes the sum 64-bit, so it cannot wrap as a 32-bit one could.
        return std::int64_t{b.y} + b.height;
      },
      [screen = services.capture.screen] {
        return screen ? screen->monitors() : std::vector<platform::ScreenMonitor>{};
      });
  video_recorder::register_recording_window_commands(registry);
  media_notification::register_media_notification_commands(registry, services.media_notification);
}

}  // namespace vantorel
