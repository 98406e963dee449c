#pragma once
// The names the back end shares with the desktop, the front end and itself: written once here.
#include <string_view>

namespace vantorel {

// Program name, window class, desktop-entry name and the folders of the app's own files.
inline constexpr std::string_view kAppId = "com.vantorel.app";

// Window labels.
inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kAnnotationOverlayWindow = "annotation-overlay";

// Events the back end sends to the pages.
namespace events {
inline constexpr std::string_view kStartRegionSelection = "start-region-selection";
inline constexpr std::string_view kStartGifRegionSelection = "start-gif-region-selection";
inline constexpr std::string_view kStartVideoRegionSelection = "start-video-region-selection";
inline constexpr std::string_view kRegionSelectionReady = "region-selection-ready";
inline constexpr std::string_view kRegionSelectionShown = "region-selection-shown";
inline constexpr std::string_view kRegionCaptureCancelled = "region-capture-cancelled";
inline constexpr std::string_view kTriggerAnnotationRegionCapture = "trigger-annotation-region-capture";
}  // namespace events

}  // namespace vantorel
