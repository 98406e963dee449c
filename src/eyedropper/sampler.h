#pragma once
// The eyedropper's polling loop: follows the cursor with the magnifier, and ends with the colour
// under the next click or with nothing on Escape.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/screen_pointer.h"
#include "src/eyedropper/colour.h"

namespace vantorel::eyedropper {

struct SamplerIo {
  platform::ScreenPointer& pointer;
  std::function<void()> show_magnifier;                      // once, when sampling starts
  std::function<void(Placement)> move_magnifier;             // physical pixels
  std::function<void(const std::string&)> update_magnifier;  // the page script with a new sample
  std::function<void(std::chrono::milliseconds)> sleep;
  // The magnifier's physical size (its logical size times the window's scale).
  std::uint32_t magnifier_width = 144;
  std::uint32_t magnifier_height = 166;
  // When set, asked before each placement: the window may end up larger than it was made.
  std::function<std::pair<std::uint32_t, std::uint32_t>()> measure_magnifier;
};

inline constexpr std::chrono::milliseconds kPollInterval{8};

// Throws platform::ScreenError when the pointer or the screen cannot be read.
std::optional<std::string> run_sampler(SamplerIo& io);

}  // namespace vantorel::eyedropper
