#include "setup.h"

#include "src/lib/vocabulary.h"

#include <cstdlib>

#include "src/lib/log.h"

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
  // Closing the main window only hides it; the tray's Quit is the way out.
  windows.on_close_requested(kMain, [&windows] {
    try {
      windows.hide(kMain);
    } catch (const std::exception& e) {
      write_log("WARN", std::string("[setup] hiding the main window failed: ") + e.what());
    }
    return true;
  });
  if (steps.build_tray) app.workers.post(steps.build_tray);
}

}  // namespace vantorel
