#pragma once
// Colour texts, the magnifier's sample text, where the magnifier and the toast go, and the
// scripts that hand them to their pages.
#include <cstdint>
#include <string>

#include "platform/screen_source.h"

namespace vantorel::eyedropper {

inline constexpr std::uint32_t kSampleSide = 11;
inline constexpr double kMagnifierWidth = 144;  // logical pixels
inline constexpr double kMagnifierHeight = 166;
inline constexpr std::int32_t kMagnifierGap = 20;  // physical pixels between cursor and magnifier

// "#0AABFF"
std::string colour_text(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Two lower-case hexadecimal digits per channel, red, green and blue of every pixel, row by row.
std::string sample_text(const platform::RgbaImage& sample);
// The colour text of the pixel in the middle of the sample.
std::string centre_colour(const platform::RgbaImage& sample);

struct Placement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Placement&) const = default;
};

// The magnifier's top-left corner for a cursor, in physical pixels: below and right of the
// cursor, flipped to the other side where it would leave the screen. The window's physical size
// decides the flip, so at any scale the magnifier never covers the cursor's sample.
Placement magnifier_position(std::int32_t cursor_x, std::int32_t cursor_y, const platform::ScreenRect& screen,
                             std::uint32_t window_width, std::uint32_t window_height);

// The toast at the top centre of the primary monitor, in physical pixels.
platform::ScreenRect toast_geometry(const platform::ScreenMonitor& primary, double scale);

// Rounds to the nearest integer, halves away from zero.
std::int64_t round_half_away(double v);

std::string magnifier_script(const std::string& sample, std::uint32_t side, const std::string& centre);
std::string copied_script(const std::string& colour);
std::string toast_script(const std::string& colour);
// The toast's page with the colour in its address: the page shows it from its first paint,
// however long it takes to load, and the pushes of `toast_script` only confirm it.
std::string toast_page(const std::string& colour);

}  // namespace vantorel::eyedropper
