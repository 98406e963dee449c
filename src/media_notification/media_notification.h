#pragma once
// The card that announces a saved recording or screenshot: its data, kept for the card's page,
// and its window in the bottom-right corner of the primary monitor.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/screen_source.h"
#include "src/core/app_state.h"
#include "src/core/command.h"

namespace vantorel::media_notification {

struct MediaNotificationServices {
  // The primary monitor and the desktop's scale.
  std::shared_ptr<platform::ScreenSource> screen;
  // The pause between destroying a previous card window and building the next.
  std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds) {};
};

inline constexpr std::chrono::milliseconds kRebuildPause{220};

// The card's window in physical pixels of the virtual screen.
struct CardGeometry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The window for a card of `media_kind` on `monitor` at desktop scale `scale`. The card is 280
// CSS pixels wide at 8 from the window's left, so the window never gets narrower than that at any
// scale (the width has a floor but no ceiling).
CardGeometry card_geometry(const platform::ScreenMonitor& monitor, double scale, const std::string& media_kind);

nlohmann::ordered_json to_json(const PendingNotification& n);

void register_media_notification_commands(CommandRegistry& registry, MediaNotificationServices& services);

}  // namespace vantorel::media_notification
