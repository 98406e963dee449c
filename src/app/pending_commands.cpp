// Stand-ins for the commands whose areas are not built yet. Each decodes its arguments exactly as
// the real body will, so a caller sees the same argument errors now and later, and then refuses
// with "{name} is not available yet". An area that lands deletes its block here; its bodies are
// registered beside the others in register_all_commands, its platform services carried in
// CommandServices.
#include "src/app/command_table.h"

namespace vantorel {

namespace {

using Decode = std::function<void(const CommandArgs&)>;

CommandMode mode_of(std::string_view name) {
  for (const auto& c : command_table())
    if (c.name == name) return c.mode;
  throw std::logic_error("not a command: " + std::string(name));
}

void pending(CommandRegistry& r, const char* name, Decode decode = nullptr) {
  r.add({name, mode_of(name),
         [name = std::string(name), decode = std::move(decode)](CommandContext& ctx) -> nlohmann::ordered_json {
           if (decode) decode(ctx.args);
           throw CommandError(name + " is not available yet");
         }});
}

}  // namespace

void register_pending_commands(CommandRegistry& r) {
  pending(r, "show_media_notification_window", [](const CommandArgs& a) {
    a.required_path("filePath");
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
}

}  // namespace vantorel
