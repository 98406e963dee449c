#pragma once
// Which files the recorders' commands may move: the app's own recordings in the temporary
// folder, to places the user picked in a save dialog during this run. Pages never get to name
// arbitrary files on either side.
#include <filesystem>

namespace vantorel {

// Called by the save dialog with every path the user confirms.
void remember_chosen_save_path(const std::filesystem::path& path);
bool was_chosen_save_path(const std::filesystem::path& path);
void forget_chosen_save_paths();  // tests start from nothing

// A regular file (not a link) directly in `temp_folder`, named as a recorder names its output:
// "gif_record_{ms}.gif", "voiceover_{ms}.wav" or "recording_{ms}.mp4".
bool is_app_recording(const std::filesystem::path& path, const std::filesystem::path& temp_folder);

}  // namespace vantorel
