#pragma once
// Bodies of the small commands the shell itself answers (logging, windows, autostart, printing...).
#include <filesystem>
#include <string>

#include "platform/autostart.h"
#include "platform/desktop.h"
#include "platform/printing.h"
#include "platform/work_area.h"
#include "src/core/command.h"
#include "src/core/vocabulary.h"

namespace vantorel {

// What the general commands need besides AppServices. Must outlive the registry.
struct GeneralServices {
  platform::Autostart& autostart;
  platform::Desktop& desktop;
  platform::WorkAreaQuery& work_area;
  platform::Printer& printer;
};

void register_general_commands(CommandRegistry& registry, GeneralServices& services);

// The windows whose visibility in captures the recorders switch together.
inline constexpr std::string_view kCaptureControlWindows[] = {kEyedropperWindow, kWebcamBubbleWindow,
                                                              kAnnotationOverlayWindow, kAnnotationSidebarWindow};

// Opens the file manager on the folder of `path` with the item selected. Throws CommandError with
// "Path not found: {path}" or the system's text.
void show_in_folder(platform::Desktop& desktop, const std::string& path);

// "file://" URI of an absolute path, every byte outside the unreserved set percent-encoded.
std::string file_uri(const std::filesystem::path& path);

}  // namespace vantorel
