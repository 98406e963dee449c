// Stand-ins for the commands whose areas are not built yet. Each decodes its arguments exactly as
// the real body will, so a caller sees the same argument errors now and later, and then refuses
// with "{name} is not available yet". An area that lands deletes its block here and adds its
// register_<area>_commands call to register_all_commands (command_table.cpp).
#include <cmath>
#include <cstdlib>

#include "src/lib/command_table.h"

namespace vantorel {

namespace {

using Decode = std::function<void(const CommandArgs&)>;

CommandMode mode_of(std::string_view name) {
  for (const auto& c : command_table())
    if (c.name == name) return c.mode;
  throw std::logic_error("not a command: " + std::string(name));
}

void pending(CommandRegistry& r, const char* name, Decode decode = nullptr) {
  // The name is copied into the lambda because the body runs long after registration and builds
  // its message from it.
  r.add({name, mode_of(name), [name = std::string(name), decode = std::move(decode)](CommandContext& ctx) -> nlohmann::json {
           // Decoding comes first, so an exception about a bad argument leaves here before the
           // refusal can replace it.
           if (decode) decode(ctx.args);
           throw CommandError(name + " is not available yet");
         }});
}

// The position is signed, so an origin such as x = -1920 can be expressed; the size is unsigned.
// The values are dropped, since reading them is the whole check.
void read_region(const nlohmann::json& v) {
  read_field<std::int32_t>(v, "x");
  read_field<std::int32_t>(v, "y");
  read_field<std::uint32_t>(v, "width");
  read_field<std::uint32_t>(v, "height");
}

// Accepts text that is one finite number from start to end. The character test comes first because
// strtod skips leading white space and would otherwise take " 12".
bool printable_number(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c < 0x21 || c > 0x7e) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // For "12ms" strtod stops after two characters, so end falls short and the text is refused.
  // "nan", "inf" and an overflowing "1e999" are consumed whole, and isfinite refuses them.
  return end == text.c_str() + text.size() && std::isfinite(v);
}

}  // namespace

// Call this once per registry: CommandRegistry::add throws on a repeated name, so a name
// registered here must not be registered by a finished area as well.
void register_pending_commands(CommandRegistry& r) {
  // capture: the areas still to come
  pending(r, "get_open_windows");
  pending(r, "start_scrolling_capture", [](const CommandArgs& a) {
    // 64 bits wide, so a window handle of pointer size fits.
    a.required<std::int64_t>("hwnd");
    a.optional<std::uint32_t>("scrollDelayMs");
    a.optional<std::uint32_t>("maxScrolls");
    a.optional<std::int32_t>("tabIndex");
  });
  pending(r, "cancel_scrolling_capture");
  pending(r, "pick_screen_color");

  // recording
  pending(r, "start_annotated_encode", [](const CommandArgs& a) {
    a.required_path("outputPath");
    a.required<std::uint32_t>("width");
    a.required<std::uint32_t>("height");
    a.required<std::uint32_t>("fps");
    // The reader is there for its checks on the nested object. The 0 only gives it a result to
    // return and carries no meaning; the region readers below do the same.
    a.optional_with("audio", [](const nlohmann::json& v) {
      read_field<std::uint32_t>(v, "sampleRate");
      read_field<std::uint32_t>(v, "channels");
      return 0;
    });
  });
  // Registered directly because its checks need the request's headers and raw flag, which a Decode
  // does not receive. The mode is therefore written out here and must be kept in step with the
  // command table by hand.
  r.add({"push_annotated_frame", CommandMode::Sync, [](CommandContext& ctx) -> nlohmann::json {
           const auto& headers = ctx.request.headers;
           auto ts = headers.find("x-ts-ms");
           // The header is tested before the body kind, so a JSON request without a usable
           // timestamp gets the header error and not the one about the raw body.
           if (ts == headers.end() || !printable_number(ts->second))
             throw CommandError("push_annotated_frame: missing/invalid x-ts-ms header");
           if (!ctx.request.is_raw) throw CommandError("push_annotated_frame: expected a raw RGBA body");
           throw CommandError("push_annotated_frame is not available yet");
         }});
  pending(r, "push_annotated_audio", [](const CommandArgs& a) {
    a.required<std::string>("pcmBase64");
    a.required<double>("timestampMs");
  });
  pending(r, "finish_annotated_encode");
  pending(r, "cancel_annotated_encode");
  pending(r, "start_voice_recording", [](const CommandArgs& a) { a.optional<std::string>("audioDeviceId"); });
  // These commands share one form: no decode function, so whatever arguments come along are
  // ignored.
  for (const char* n : {"stop_voice_recording", "pause_voice_recording", "resume_voice_recording",
                        "cancel_voice_recording"})
    pending(r, n);
  pending(r, "start_video_recording", [](const CommandArgs& a) {
    a.required_with("region", [](const nlohmann::json& v) {
      read_region(v);
      return 0;
    });
    a.required<std::uint32_t>("fps");
    a.required<std::uint32_t>("quality");
    a.optional<std::string>("audioDeviceId");
  });
  for (const char* n : {"stop_video_recording", "pause_video_recording", "resume_video_recording",
                        "cancel_video_recording", "get_audio_devices"})
    pending(r, n);
  pending(r, "start_gif_recording", [](const CommandArgs& a) {
    a.required_with("region", [](const nlohmann::json& v) {
      read_region(v);
      return 0;
    });
    a.required<std::uint32_t>("fps");
  });
  for (const char* n : {"stop_gif_recording", "pause_gif_recording", "resume_gif_recording", "cancel_gif_recording"})
    pending(r, n);
  pending(r, "save_recorded_file", [](const CommandArgs& a) {
    a.required_path("srcPath");
    a.required_path("dstPath");
  });
  pending(r, "show_region_border", [](const CommandArgs& a) {
    a.required<std::int32_t>("x");
    a.required<std::int32_t>("y");
    a.required<std::uint32_t>("width");
    a.required<std::uint32_t>("height");
  });
  pending(r, "hide_region_border");
  pending(r, "show_webcam_bubble", [](const CommandArgs& a) {
    a.required<std::int32_t>("x");
    a.required<std::int32_t>("y");
    a.required<std::uint32_t>("size");
    a.required<std::int32_t>("regionX");
    a.required<std::int32_t>("regionY");
    a.required<std::uint32_t>("regionW");
    a.required<std::uint32_t>("regionH");
  });
  pending(r, "hide_webcam_bubble");
  pending(r, "move_webcam", [](const CommandArgs& a) {
    a.required<std::int32_t>("x");
    a.required<std::int32_t>("y");
    a.required<std::int32_t>("rx");
    a.required<std::int32_t>("ry");
    a.required<std::uint32_t>("rw");
    a.required<std::uint32_t>("rh");
    a.required<std::uint32_t>("size");
  });
  pending(r, "get_webcam_pos");
  pending(r, "show_media_notification_window", [](const CommandArgs& a) {
    a.required_path("filePath");
    // Sizes and durations use 64 bits: a recording over 4 GiB would not fit in 32.
    a.required<std::uint64_t>("fileSize");
    a.required<std::uint64_t>("durationMs");
    a.optional<std::string>("mediaKind");
    a.optional<std::uint64_t>("frameCount");
    a.optional<bool>("autoSaved");
  });
  pending(r, "get_pending_media_notification");
  pending(r, "show_annotation_overlay", [](const CommandArgs& a) {
    a.required<std::int32_t>("x");
    a.required<std::int32_t>("y");
    a.required<std::uint32_t>("width");
    a.required<std::uint32_t>("height");
  });
  pending(r, "hide_annotation_overlay");
  pending(r, "eval_annotation_overlay", [](const CommandArgs& a) { a.required<std::string>("js"); });
  pending(r, "eval_annotation_sidebar", [](const CommandArgs& a) { a.required<std::string>("js"); });
  pending(r, "show_annotation_sidebar", [](const CommandArgs& a) {
    a.required<std::int32_t>("regionX");
    a.required<std::int32_t>("regionY");
    a.required<std::uint32_t>("regionW");
    a.required<std::uint32_t>("regionH");
  });
  pending(r, "hide_annotation_sidebar");
  pending(r, "set_annotation_interactive", [](const CommandArgs& a) { a.required<bool>("interactive"); });
  pending(r, "raise_annotation_controls");
  pending(r, "cleanup_annotations");

  // text recognition
  pending(r, "run_ocr_on_image", [](const CommandArgs& a) {
    // The string that is read becomes the reader's result and is then dropped; a missing or wrong
    // dataUrl shows up while it is being read.
    a.required_with("request", [](const nlohmann::json& v) { return read_field<std::string>(v, "dataUrl"); });
  });
}

}  // namespace vantorel
