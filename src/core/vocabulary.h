#pragma once
// The names the back end shares with the desktop, the front end and itself: written once here.
#include <array>
#include <string_view>

namespace vantorel {

// Program name, window class, desktop-entry name and the folders of the app's own files.
inline constexpr std::string_view kAppId = "com.vantorel.app";

// Window labels.
inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kAnnotationOverlayWindow = "annotation-overlay";
inline constexpr std::string_view kAnnotationSidebarWindow = "annotation-sidebar";
inline constexpr std::string_view kEyedropperWindow = "eyedropper";
inline constexpr std::string_view kMediaNotificationWindow = "media-notification";
inline constexpr std::string_view kRecordingBorderWindow = "recording-border";
inline constexpr std::string_view kWebcamBubbleWindow = "webcam-bubble";
// The colour toast is a window of its own but holds no grants: it only shows what it is sent.
inline constexpr std::string_view kColorToastWindow = "color-toast";

// The windows that may call plug-in commands (the build-time capability lists the same seven).
inline constexpr std::array<std::string_view, 7> kGrantedWindows{
    kAnnotationOverlayWindow, kAnnotationSidebarWindow, kEyedropperWindow,   kMainWindow,
    kMediaNotificationWindow, kRecordingBorderWindow,   kWebcamBubbleWindow,
};

// Events the back end sends to the pages.
namespace events {
inline constexpr std::string_view kStartRegionSelection = "start-region-selection";
inline constexpr std::string_view kStartGifRegionSelection = "start-gif-region-selection";
inline constexpr std::string_view kStartVideoRegionSelection = "start-video-region-selection";
inline constexpr std::string_view kRegionSelectionReady = "region-selection-ready";
inline constexpr std::string_view kRegionSelectionShown = "region-selection-shown";
inline constexpr std::string_view kRegionCaptureCancelled = "region-capture-cancelled";
inline constexpr std::string_view kRegionCaptureComplete = "region-capture-complete";
inline constexpr std::string_view kTriggerAnnotationRegionCapture = "trigger-annotation-region-capture";
inline constexpr std::string_view kScrollingCaptureProgress = "scrolling-capture-progress";
inline constexpr std::string_view kGifRecordProgress = "gif-record-progress";
inline constexpr std::string_view kGifEncodeProgress = "gif-encode-progress";
inline constexpr std::string_view kVideoRecordingProgress = "video-recording-progress";
inline constexpr std::string_view kVideoRecordingError = "video-recording-error";
inline constexpr std::string_view kVoiceRecordingProgress = "voice-recording-progress";
inline constexpr std::string_view kGlobalShortcut = "global-shortcut";
// Without a tray icon a close of the main window is the page's to handle (back to the launcher,
// or out of the app from there), and the page's way out is the second event.
inline constexpr std::string_view kMainCloseRequested = "main-close-requested";
inline constexpr std::string_view kQuitRequested = "quit-requested";
inline constexpr std::string_view kScreenAnnotationClosed = "screen-annotation-closed";
// Lines of an image being recognised, read before the call that asked for them answers.
inline constexpr std::string_view kOcrRegionsRead = "ocr-regions-read";

// Every event above: the front end's event table names the same ones (an agreement test checks
// it), together with the launch actions' trigger events.
inline constexpr std::array<std::string_view, 19> kAll{
    kStartRegionSelection,
    kStartGifRegionSelection,
    kStartVideoRegionSelection,
    kRegionSelectionReady,
    kRegionSelectionShown,
    kRegionCaptureCancelled,
    kRegionCaptureComplete,
    kTriggerAnnotationRegionCapture,
    kScrollingCaptureProgress,
    kGifRecordProgress,
    kGifEncodeProgress,
    kVideoRecordingProgress,
    kVideoRecordingError,
    kVoiceRecordingProgress,
    kGlobalShortcut,
    kScreenAnnotationClosed,
    kMainCloseRequested,
    kQuitRequested,
    kOcrRegionsRead,
};
}  // namespace events

}  // namespace vantorel
