/*
 * Turns an "--action=" argument into something the running app does. At start-up the id is only
 * stored, and the dispatch_pending_taskbar_action command later takes it and calls
 * dispatch_action; a second launch dispatches at once. Either way the id is looked up in one
 * table, and the matching event is emitted to the pages.
 */
#include "src/app/launch_actions.h"

#include "src/core/vocabulary.h"

#include "src/core/log.h"

namespace vantorel {

namespace {
const std::string kMain{kMainWindow};
}  // namespace

namespace {

constexpr std::string_view kPrefix = "--action=";

template <typename F>
void ignore_failure(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    write_log("WARN", std::string("[launch] a window operation failed: ") + e.what());
  }
}

}  // namespace

const std::vector<LaunchAction>& launch_actions() {
  static const std::vector<LaunchAction> actions{
      {"show", "Show Window", "show", ""},
      {"capture_full", "Capture Fullscreen", "capture-full", "trigger-capture"},
      {"capture_rect", "Capture Custom", "capture-rect", "trigger-rectangle-capture"},
      {"capture_circle", "Capture Circle", "capture-circle", "trigger-circle-capture"},
      {"capture_lasso", "Capture Freeform", "capture-lasso", "trigger-lasso-capture"},
      {"capture_scroll", "Capture Scrolling", "capture-scroll", "trigger-scrolling-capture"},
      {"record_gif", "Record GIF", "record-gif", "trigger-gif-capture"},
      {"record_video", "Record Video", "record-video", "trigger-video-capture"},
  };
  return actions;
}

// The first match decides, even when nothing follows the prefix: "--action=" yields an empty
// string, not nullopt. "--action=record_gif" yields "record_gif".
std::optional<std::string> find_launch_action(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a.size() >= kPrefix.size() && a.compare(0, kPrefix.size(), kPrefix) == 0) return a.substr(kPrefix.size());
  return std::nullopt;
}

void store_launch_action(PendingTaskbarAction& pending, const std::vector<std::string>& args) {
  if (auto id = find_launch_action(args)) pending.set(std::move(*id));
}

void bring_main_to_front(platform::WindowHost& windows) {
  if (!windows.exists(kMain)) return;
  // Showing and focusing are guarded apart, so a failed show does not prevent the focus.
  ignore_failure([&] { windows.show(kMain); });
  // Focusing presents the window, which also takes it out of the minimized state.
  ignore_failure([&] { windows.set_focus(kMain); });
}

void dispatch_action(platform::WindowHost& windows, std::string_view id) {
  if (id == "show") {
    bring_main_to_front(windows);
    return;
  }
  // "capture_full" emits "trigger-capture". The "show" row has no event and is handled above, so
  // the loop passes over rows without one.
  for (const auto& a : launch_actions()) {
    if (a.id == id && !a.event.empty()) {
      ignore_failure([&] { windows.emit(std::string(a.event), nullptr); });
      return;
    }
  }
}

void on_second_instance(platform::WindowHost& windows, const std::vector<std::string>& args, const std::string&) {
  bring_main_to_front(windows);
  auto id = find_launch_action(args);
  // An empty id is dropped here; bringing the window forward is then the whole effect.
  if (id && !id->empty()) dispatch_action(windows, *id);
}

}  // namespace vantorel
