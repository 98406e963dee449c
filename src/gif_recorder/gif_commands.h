#pragma once
// The GIF recorder's commands and `save_recorded_file`.
#include <filesystem>
#include <memory>

#include "platform/pointer_source.h"
#include "platform/screen_source.h"
#include "src/core/command.h"

namespace vantorel {

// Moves a finished recording (one of the app's own files in `temp_folder`) to a path the user
// chose in a save dialog. Throws CommandError "Failed to save: {}".
void save_recorded_file(const std::filesystem::path& src, const std::filesystem::path& dst,
                        const std::filesystem::path& temp_folder);

// Registers the GIF commands over one process-wide recorder of `screen`, and save_recorded_file.
void register_gif_commands(CommandRegistry& registry, std::shared_ptr<platform::ScreenSource> screen,
                           platform::PointerSourceFactory pointer);

}  // namespace vantorel
