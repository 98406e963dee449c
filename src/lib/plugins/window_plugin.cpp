/*
 * Registers the plugin commands that show and hide a window. Each acts on the window label carried
 * by the request itself, not on one named in the arguments, and answers null.
 */
#include "src/lib/plugins/window_plugin.h"

namespace vantorel {

void register_window_plugin(CommandRegistry& plugins) {
  auto op = [&plugins](const char* name, std::function<nlohmann::json(CommandContext&, const std::string&)> f) {
    plugins.add({std::string("plugin:window|") + name, CommandMode::Sync,
                 [f = std::move(f)](CommandContext& ctx) { return f(ctx, ctx.request.window_label); }});
  };
  op("show", [](CommandContext& ctx, const std::string& label) {
    ctx.app.windows.show(label);
    return nullptr;
  });
  op("hide", [](CommandContext& ctx, const std::string& label) {
    ctx.app.windows.hide(label);
    return nullptr;
  });
}

}  // namespace vantorel
