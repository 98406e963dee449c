#pragma once
// The setup hook: everything of the back end that is not a command, brought up once the event
// loop is ready and the main window exists.
#include <functional>

#include "src/core/command.h"

namespace vantorel {

// The steps that belong to other areas; each handles its own failures.
struct SetupSteps {
  std::function<void()> capture_probes;
  std::function<void()> jump_list;
  std::function<void()> store_launch_action;
  std::function<void()> build_tray;  // started on a worker, not waited for
  // Whether a tray icon is on the screen now (made, and a StatusNotifier host shows it); absent,
  // the tray is taken to be there.
  std::function<bool()> tray_shown;
};

struct SetupEnvironment {
  const char* verbose = nullptr;        // VANTOREL_VERBOSE
  const char* xdg_data_home = nullptr;  // XDG_DATA_HOME
  const char* home = nullptr;           // HOME
};

SetupEnvironment setup_environment_from_process();

void setup_app(AppServices& app, const SetupEnvironment& env, const SetupSteps& steps);

}  // namespace vantorel
