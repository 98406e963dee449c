/*
 * Turns pixels into hexadecimal text, works out window placement in physical pixels, and builds
 * the scripts and page address that carry colours to the windows. Colour texts use upper-case
 * digits and sample texts lower-case ones, both through put_hex. Placement sums run in 64 bits and
 * are narrowed only in the returned value.
 */
#include "src/eyedropper/colour.h"

#include <cmath>

namespace vantorel::eyedropper {
namespace {

// High half first: 0xAB gives index 10, then 11, so "AB".
void put_hex(std::string& out, std::uint8_t v, const char* digits) {
  out += digits[v >> 4];
  out += digits[v & 15];
}

constexpr const char* kUpper = "0123456789ABCDEF";
constexpr const char* kLower = "0123456789abcdef";

}  // namespace

std::string colour_text(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::string out = "#";
  put_hex(out, r, kUpper);
  put_hex(out, g, kUpper);
  put_hex(out, b, kUpper);
  return out;
}

std::string sample_text(const platform::RgbaImage& sample) {
  std::string out;
  out.reserve(static_cast<std::size_t>(sample.width) * sample.height * 6);
  // Steps over four bytes per pixel and skips alpha; the bound stops before an incomplete last
  // pixel. An 11 by 11 sample gives 726 characters.
  for (std::size_t i = 0; i + 3 < sample.pixels.size(); i += 4) {
    put_hex(out, sample.pixels[i], kLower);
    put_hex(out, sample.pixels[i + 1], kLower);
    put_hex(out, sample.pixels[i + 2], kLower);
  }
  return out;
}

std::string centre_colour(const platform::RgbaImage& sample) {
  // An empty sample has no middle pixel to read.
  if (sample.width == 0 || sample.height == 0) return "#000000";
  // For a side of 11 the index is 5, which leaves five pixels on either side.
  const std::uint8_t* p = sample.row(sample.height / 2) + (sample.width / 2) * 4;
  return colour_text(p[0], p[1], p[2]);
}

Placement magnifier_position(std::int32_t cursor_x, std::int32_t cursor_y, const platform::ScreenRect& screen,
                             std::uint32_t window_width, std::uint32_t window_height) {
  const std::int64_t reach_x = std::int64_t{kMagnifierGap} + window_width;
  const std::int64_t reach_y = std::int64_t{kMagnifierGap} + window_height;
  const std::int64_t right = std::int64_t{screen.x} + screen.width;
  const std::int64_t bottom = std::int64_t{screen.y} + screen.height;
  // Touching the edge exactly does not flip. On a screen from 0 to 1920 with a 144 wide window the
  // reach is 164: a cursor at 1756 puts the window at 1776, while 1757 flips it to 1593, still 20
  // pixels clear of the cursor.
  const std::int64_t x = cursor_x + reach_x > right ? cursor_x - reach_x : std::int64_t{cursor_x} + kMagnifierGap;
  const std::int64_t y = cursor_y + reach_y > bottom ? cursor_y - reach_y : std::int64_t{cursor_y} + kMagnifierGap;
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

std::int64_t round_half_away(double v) { return static_cast<std::int64_t>(std::llround(v)); }

platform::ScreenRect toast_geometry(const platform::ScreenMonitor& primary, double scale) {
  // The floor of 0 keeps a negative scale from wrapping into a huge unsigned size.
  const std::int64_t w = std::max<std::int64_t>(round_half_away(240 * scale), 0);
  const std::int64_t h = std::max<std::int64_t>(round_half_away(72 * scale), 0);
  // At scale 1.5 on a 1920 wide monitor the toast is 360 wide and starts 780 from the monitor's
  // left edge.
  const std::int64_t x = primary.x + (std::int64_t{primary.width} - w) / 2;
  const std::int64_t y = primary.y + round_half_away(28 * scale);
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::uint32_t>(w),
          static_cast<std::uint32_t>(h)};
}

// The texts go between single quotes unescaped, so they must hold no quote or backslash;
// hexadecimal colour and sample texts meet this.
std::string magnifier_script(const std::string& sample, std::uint32_t side, const std::string& centre) {
  // The page may still be loading: a sample sent before it listens is dropped, and a later one follows.
  return "window.u&&window.u('" + sample + "'," + std::to_string(side) + ",'" + centre + "');";
}

std::string copied_script(const std::string& colour) { return "window.copied&&window.copied('" + colour + "')"; }

std::string toast_script(const std::string& colour) { return "window.t&&window.t('" + colour + "')"; }

std::string toast_page(const std::string& colour) {
  std::string query;
  // A bare # would start the address's fragment and cut the colour out of the query, so "#0AABFF"
  // is sent as "%230AABFF".
  for (char c : colour) query += c == '#' ? std::string("%23") : std::string(1, c);
  return "color-toast.html?color=" + query;
}

}  // namespace vantorel::eyedropper
