// Vantorel: start-up and wiring of the shell, the commands and the setup hook.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "context/app_context.h"
#include "platform/linux/gtk_host.h"
#include "src/lib/app_state.h"
#include "src/lib/command.h"
#include "src/lib/log.h"
#include "src/lib/plugins/window_plugin.h"
#include "src/lib/setup.h"
#include "src/lib/startup.h"
#include "src/lib/task_pool.h"

namespace vantorel {
namespace {

struct Options {
  bool automation = false;
  std::string dev_url;
};

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) o.automation = true;
  }
  // Development only: main's pages come from the Vite dev server (npm run dev) instead of the assets.
  if (const char* dev = std::getenv("VANTOREL_DEV_URL"); dev && *dev) o.dev_url = dev;
  return o;
}

int run(int argc, char** argv) {
  // The taskbar identity: program name and window class.
  g_set_prgname("com.vantorel.app");
  gdk_set_program_class("com.vantorel.app");

  PendingNotificationState pending_notification;
  PendingTaskbarAction pending_action;

  CommandRegistry commands;
  CommandRegistry plugins;
  register_window_plugin(plugins);

  std::optional<context::AppContext> app_context;
  if (build_on_context_thread([&] { app_context.emplace(context::make_app_context()); }) != ContextBuild::Ok) {
    return kExitContextFailed;
  }

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return 1;
  }

  const Options options = parse_options(argc, argv);
  platform::ShellOptions shell_options;
  shell_options.identifier = app_context->config.identifier;
  shell_options.automation = options.automation;
  shell_options.dev_url = options.dev_url;
  platform::GtkShell shell(*app_context, shell_options);

  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  TaskPool workers(cores);
  TaskPool blocking(std::max(2u, cores / 2));
  AppServices app{shell, pending_notification, pending_action, workers, blocking};

  shell.set_command_sink(
      [&](CommandRequest request, Responder respond) {
        return dispatch_command(commands, app, std::move(request), std::move(respond));
      },
      [&](CommandRequest request, Responder respond) {
        return dispatch_command(plugins, app, std::move(request), std::move(respond));
      },
      nullptr);

  std::vector<std::string> args(argv, argv + argc);
  SetupSteps steps;
  steps.store_launch_action = [&] {
    for (const auto& a : args) {
      if (a.rfind("--action=", 0) == 0) {
        pending_action.set(a.substr(9));
        break;
      }
    }
  };
  return shell.run([&] {
    setup_app(app, setup_environment_from_process(), steps);
    // Once the first page is up, decode the remaining assets in the background so that later
    // windows are served from memory.
    g_timeout_add_seconds_full(
        G_PRIORITY_LOW, 3,
        [](gpointer data) -> gboolean {
          auto* ctx = static_cast<std::pair<AppServices*, const context::AssetTable*>*>(data);
          const context::AssetTable* table = ctx->second;
          ctx->first->blocking.post([table] {
            for (const auto& entry : table->entries()) table->get_shared(entry);
          });
          return G_SOURCE_REMOVE;
        },
        new std::pair<AppServices*, const context::AssetTable*>(&app, &app_context->assets),
        [](gpointer data) { delete static_cast<std::pair<AppServices*, const context::AssetTable*>*>(data); });
  });
}

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) { return vantorel::run(argc, argv); }
