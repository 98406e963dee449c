#include "setup.h"

#include "src/core/vocabulary.h"

#include <cstdlib>

#include "src/app/quit.h"
#include "src/core/log.h"

namespace vantorel {

namespace {
const std::string kMain{kMainWindow};
}  // namespace

SetupEnvironment setup_environment_from_process() {
  return {std::getenv("VANTOREL_VERBOSE"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
}

void setup_app(AppServices& app, const SetupEnvironment& env, const SetupSteps& steps) {
  set_verbose_logging(verbose_from_env(env.verbose));
  open_log(resolve_log_folder(env.xdg_data_home, env.home));
  write_log("INFO", "Logger initialized");
  if (verbose_logging()) write_log("INFO", "Verbose logging enabled (VANTOREL_VERBOSE or debug build)");
  if (steps.capture_probes) steps.capture_probes();
  if (steps.jump_list) steps.jump_list();
  if (steps.store_launch_action) steps.store_launch_action();
  platform::WindowHost& windows = app.windows;
  const auto tray_shown = [shown = steps.tray_shown] { return !shown || shown(); };
  // With a tray icon, closing the main window only hides it and the tray's Quit is the way out.
  // Without one a hidden window could not be reached again: the page goes back to its launcher
  // instead, and a close of the launcher ends the app.
  windows.on_close_requested(kMain, [&windows, tray_shown] {
    try {
      if (tray_shown()) {
        windows.hide(kMain);
      } else {
        write_log("INFO", "[setup] no tray icon: the page handles the close");
        windows.emit_to(kMain, std::string(events::kMainCloseRequested), nullptr);
      }
    } catch (const std::exception& e) {
      write_log("WARN", std::string("[setup] closing the main window failed: ") + e.what());
    }
    return true;
  });
  windows.listen(std::string(events::kQuitRequested), [&app, tray_shown](const nlohmann::json&) {
    if (tray_shown()) return;  // the tray's Quit stays the only way out
    write_log("INFO", "[setup] quitting: the launcher was closed and there is no tray icon");
    request_quit(app, 0);
  });
  if (steps.build_tray) app.workers.post(steps.build_tray);
}

}  // namespace vantorel
