#pragma once
// The two windows of screen annotation: the transparent drawing overlay exactly over the
// annotated rectangle and the small tool bar beside it, with their nine commands.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/screen_source.h"
#include "src/core/command.h"

namespace vantorel::annotation {

// Where the tool bar goes for an annotated rectangle, in physical pixels: above the rectangle
// ("down": its menus open downwards) when there is room, else below it when the screen reaches
// that far, else inside it near its bottom ("up"). Outside is where a recording of the rectangle
// never shows it.
struct SidebarPlacement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string direction;
  bool operator==(const SidebarPlacement&) const = default;
};

// `scale` is the primary monitor's factor, whatever monitor the rectangle lies on.
// `screen_bottom` is the lowest row of the virtual screen plus one (none: no room below is known).
SidebarPlacement place_sidebar(std::int32_t region_x, std::int32_t region_y, std::uint32_t region_w,
                               std::uint32_t region_h, double scale, std::optional<std::int64_t> screen_bottom = {});

// The script that runs one window function of the other annotation page. Only the functions
// that page defines may be named, and the arguments travel as JSON data, so what runs is always
// this fixed text with two JSON literals: nullopt for a name outside the window's table or
// arguments that are not a list.
enum class AnnotationTarget { Overlay, Sidebar };
// The most the arguments of one call may take as JSON text.
inline constexpr std::size_t kMaxAnnotationArgsBytes = 64 * 1024;
std::optional<std::string> annotation_call_script(AnnotationTarget target, const std::string& name,
                                                  const nlohmann::json& args);

// `primary_scale` reads the primary monitor's scale factor (0 or less when it cannot be read);
// `screen_bottom` the virtual screen's bottom edge (nullopt when it cannot be read).
// Whether an overlay over `rect` (physical pixels) covers a whole monitor: screen annotation's
// does, a recording's covers only its region.
bool covers_a_monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                      const std::vector<platform::ScreenMonitor>& monitors);

void register_annotation_window_commands(CommandRegistry& registry, std::function<double()> primary_scale,
                                         std::function<std::optional<std::int64_t>()> screen_bottom = {},
                                         std::function<std::vector<platform::ScreenMonitor>()> monitors = {});

}  // namespace vantorel::annotation
