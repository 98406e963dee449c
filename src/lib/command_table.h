#pragma once
// The 72 commands of the front end: names, modes, and the registration of every body.
#include <span>
#include <string_view>

#include "src/lib/command.h"
#include "src/lib/general_commands.h"

namespace vantorel {

struct CommandInfo {
  std::string_view name;
  CommandMode mode;
};

// Every command the front end may invoke, grouped by owning area.
std::span<const CommandInfo> command_table();

// Registers all 72, each once: every built area's bodies, and for areas not built yet a body that
// decodes the arguments and then fails with "{name} is not available yet".
void register_all_commands(CommandRegistry& registry, GeneralServices& services);

// Only the stand-ins of the areas still to come (pending_commands.cpp).
void register_pending_commands(CommandRegistry& registry);

}  // namespace vantorel
