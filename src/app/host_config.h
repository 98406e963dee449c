#pragma once
// The shell host's configuration, taken from the generated context as plain values.
#include "context/app_context.h"
#include "platform/host_config.h"

namespace vantorel {

// `main` (when the configuration creates it), the window icon, and the assets served by path.
// The context must outlive the shell: assets are served from its table without copies.
platform::HostConfig host_config_from(const context::AppContext& context);

platform::WindowOptions window_options_from(const context::WindowConfig& window);

}  // namespace vantorel
