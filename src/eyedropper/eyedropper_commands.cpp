#include "src/eyedropper/eyedropper_commands.h"

#include "src/lib/command_answer.h"

namespace vantorel {

void register_eyedropper_commands(CommandRegistry& registry, eyedropper::EyedropperServices services) {
  auto picker = std::make_shared<eyedropper::Eyedropper>(std::move(services));
  registry.add({"pick_screen_color", CommandMode::Async, [picker](CommandContext&) -> nlohmann::ordered_json {
                  return answer<eyedropper::EyedropperError>([&] {
                    const auto colour = picker->pick();
                    return colour ? nlohmann::ordered_json(*colour) : nlohmann::ordered_json(nullptr);
                  });
                }});
}

}  // namespace vantorel
