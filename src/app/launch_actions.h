#pragma once
// Launch actions: "--action=<id>" on the command line, the jump list, the tray and a second launch
// all end up here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_host.h"
#include "src/core/app_state.h"

namespace vantorel {

// One row per action: the launch argument's id, the label the jump list and the tray show, the
// desktop entry's action key, and the event it sends to the pages (empty for "show").
struct LaunchAction {
  std::string_view id;
  std::string_view title;
  std::string_view desktop_key;
  std::string_view event;
};

// "show" and the seven capture and recording actions, in menu order: the one table the jump list,
// the tray menu and the dispatch read.
const std::vector<LaunchAction>& launch_actions();

// The text after "--action=" of the first argument that starts with it (argv[0] included).
std::optional<std::string> find_launch_action(const std::vector<std::string>& args);

// At start-up: keeps the action until the front end asks for it.
void store_launch_action(PendingTaskbarAction& pending, const std::vector<std::string>& args);

// Carries out one action; an unknown id does nothing. Window and emit failures are ignored.
void dispatch_action(platform::WindowHost& windows, std::string_view id);

// A second launch handed its arguments over: bring main to the front, then run its action.
void on_second_instance(platform::WindowHost& windows, const std::vector<std::string>& args, const std::string& cwd);

// Show, unminimize and focus main, each failure ignored.
void bring_main_to_front(platform::WindowHost& windows);

}  // namespace vantorel
