#pragma once
#include "src/core/command.h"

namespace vantorel {

// "plugin:window|<op>": operations a page asks for on its own window.
void register_window_plugin(CommandRegistry& plugins);

}  // namespace vantorel
