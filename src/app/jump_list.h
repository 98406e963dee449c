#pragma once
// The launcher's actions for the app: a desktop entry in the user's applications folder whose
// eight actions start the executable with a launch action (handed to a running instance).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/vocabulary.h"

namespace vantorel::jump_list {

struct JumpTask {
  std::string_view action_key;  // desktop-entry action identifier
  std::string_view title;
  std::string_view argument;
};
const std::vector<JumpTask>& jump_tasks();

// The whole entry for this executable.
std::string desktop_entry_text(const std::filesystem::path& executable);

// Writes <applications>/com.vantorel.app.desktop for the running executable. Every failure goes
// to standard error as "[jump_list] registration failed: ..." and start-up goes on.
void build_jump_list();
// The same with the folder and executable given (tests).
void build_jump_list(const std::filesystem::path& applications, const std::filesystem::path& executable);

}  // namespace vantorel::jump_list
