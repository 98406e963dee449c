#include "src/eyedropper/eyedropper_commands.h"

#include "src/core/command_answer.h"

namespace vantorel {

void register_eyedropper_commands(CommandRegistry& registry, eyedropper::EyedropperServices services) {
  auto picker = std::make_shared<eyedropper::Eyedropper>(std::move(services));
  CommandSpec spec{"pick_screen_color", CommandMode::Async, nullptr, nullptr};
  // The pick waits for the person and then for the confirmation: on its own thread, never on a
  // command worker.
  spec.hand_off = [picker](CommandContext&, Responder respond) {
    try {
      picker->start_pick([respond](std::optional<std::string> colour, std::optional<std::string> error) {
        if (error) {
          respond({false, *error});
          return;
        }
        respond({true, (colour ? nlohmann::ordered_json(*colour) : nlohmann::ordered_json(nullptr)).dump()});
      });
    } catch (const eyedropper::EyedropperError& e) {
      throw CommandError(e.what());
    }
  };
  registry.add(std::move(spec));
}

}  // namespace vantorel
