/*
 * Writes a desktop entry that offers the launch actions in the desktop's launcher. The rows of
 * launch_actions() become tasks once, on first use; desktop_entry_text turns them into the file's
 * text, and build_jump_list finds the executable and the data folder, then has the file written.
 * Failures are printed, not passed on, so start-up does not depend on the result.
 */
#include "src/app/jump_list.h"

#include <iostream>

#include "platform/linux/xdg/desktop_entry.h"
#include "src/app/launch_actions.h"

namespace vantorel::jump_list {

using namespace platform::xdg;

const std::vector<JumpTask>& jump_tasks() {
  static const std::vector<JumpTask> tasks = [] {
    static std::vector<std::string> arguments;  // the views below point into these
    const auto& actions = launch_actions();
    // The reservation keeps the views valid: growth would move the strings, and a short one such
    // as "--action=show" may keep its characters inside the string object itself.
    arguments.reserve(actions.size());
    std::vector<JumpTask> out;
    for (const auto& a : actions) {
      arguments.push_back("--action=" + std::string(a.id));
      out.push_back({a.desktop_key, a.title, arguments.back()});
    }
    return out;
  }();
  return tasks;
}

std::string desktop_entry_text(const std::filesystem::path& executable) {
  const std::string exe = executable.string();
  std::string actions;
  for (const auto& t : jump_tasks()) actions += std::string(t.action_key) + ";";
  std::string out =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.4\n"
      "Name=Vantorel\n"
      "Exec=" +
      exec_line({exe}) +
      "\n"
      "Terminal=false\n"
      "Categories=Graphics;\n"
      "StartupWMClass=" +
      std::string(kAppId) +
      "\n"
      "Actions=" +
      actions + "\n";
  // Each group name has to repeat a key from the Actions line. The record_gif row gives the group
  // "Desktop Action record-gif", whose Exec line carries --action=record_gif: hyphen in the key,
  // underscore in the id.
  for (const auto& t : jump_tasks()) {
    out += "\n[Desktop Action " + std::string(t.action_key) + "]\n";
    out += "Name=" + std::string(t.title) + "\n";
    out += "Exec=" + exec_line({exe, std::string(t.argument)}) + "\n";
  }
  return out;
}

void build_jump_list(const std::filesystem::path& applications, const std::filesystem::path& executable) {
  try {
    write_file_atomically(applications / (std::string(kAppId) + ".desktop"), desktop_entry_text(executable));
  } catch (const std::exception& e) {
    std::cerr << "[jump_list] registration failed: " << e.what() << std::endl;
  }
}

void build_jump_list() {
  std::string error;
  auto exe = executable_path(&error);
  if (!exe) {
    // Without our own path there is nothing to point the actions at; the app still starts.
    std::cerr << "[jump_list] registration failed: " << error << std::endl;
    return;
  }
  const auto data = data_home();
  if (data.empty()) {
    std::cerr << "[jump_list] registration failed: no applications folder (HOME is not set)" << std::endl;
    return;
  }
  build_jump_list(data / "applications", *exe);
}

}  // namespace vantorel::jump_list
