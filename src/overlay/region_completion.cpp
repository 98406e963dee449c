// The end of a region selection: the cut and masked screenshot, or the chosen recording region.
#include "src/core/base64.h"
#include "src/core/png_codec.h"
#include "src/core/text.h"
#include "src/core/vocabulary.h"
#include "src/core/log.h"
#include "src/overlay/masks.h"
#include "src/overlay/region_selection.h"
#include "src/overlay/window_ops.h"

namespace vantorel::overlay {

// Flag and screenshot are cleared before the window work, so a new start is not refused because of
// this failure. It always throws, and callers rely on that: the code after a failed check uses the
// value as valid.
void RegionSelection::fail_completion(OverlayEnv& env, const std::string& text) {
  set_in_progress(false);
  store_screenshot(std::nullopt);
  write_log("ERROR", cat("complete_region_capture failed: ", text, ", restoring window"));
  restore_window(env);
  throw SelectionError(text);
}

// For a completion that succeeded; unlike restore_window it neither resizes, centres nor shows the
// window.
bool RegionSelection::release_main_window(OverlayEnv& env) {
  store_screenshot(std::nullopt);
  set_in_progress(false);
  if (!main_exists(env)) return false;
  quietly([&] { env.windows.set_always_on_top(kMainWindow, false); });
  // The editor or the recorder sizes the window itself; the size from before the selection is dropped.
  std::lock_guard lock(saved_mutex_);
  saved_window_state_.reset();
  return true;
}

// The rectangle is in pixels of the frozen screenshot and is cut at its edges: with an image 1920
// wide, x 1900 and width 100 give a crop 20 wide.
CaptureResult RegionSelection::complete_region(OverlayEnv& env, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                               std::uint32_t height, bool is_circle,
                                               const std::optional<std::vector<Point>>& lasso) {
  if (width == 0 || height == 0) {
    cancel_selection(env);
    throw SelectionError("Selection cancelled");
  }
  std::shared_ptr<const StoredScreenshot> shot;
  {
    std::lock_guard lock(screenshot_mutex_);
    // The copied pointer keeps the screenshot alive even if a reset drops the stored one
    // meanwhile.
    shot = stored_screenshot_;
  }
  if (!shot) {
    write_log("ERROR", "No screenshot stored");
    fail_completion(env, "No screenshot stored");
  }
  RgbaImage decoded;
  if (!shot->pixels) {
    try {
      decoded = decode_png(shot->png);
    } catch (const PngError& e) {
      fail_completion(env, cat("Failed to load image: ", e.what()));
    }
  }
  // Refers to either the stored pixels or the local decode, so both owners must outlive its use.
  const RgbaImage& image = shot->pixels ? *shot->pixels : decoded;

  const CropRect rect = crop_selection(image.width, image.height, x, y, width, height);
  RgbaImage cut = crop_image(image, rect);
  if (is_circle) apply_circle_mask(cut);
  // Lasso points count from the crop's corner, not the screen's. Both masks only clear alpha, so
  // with both given a pixel must lie inside each to stay.
  if (lasso && lasso->size() > 2) apply_lasso_mask(cut, *lasso);

  std::vector<std::uint8_t> png;
  try {
    // Encoded before the release, which drops the saved window size that a failure still needs for
    // restoring.
    png = encode_png(cut, true);
  } catch (const PngError& e) {
    fail_completion(env, cat("Failed to encode cropped image: ", e.what()));
  }
  CaptureResult result{base64_encode(png), cut.width, cut.height};

  if (release_main_window(env)) {
    quietly([&] { env.windows.show(kMainWindow); });
    quietly([&] { env.windows.set_focus(kMainWindow); });
    // The page turns to the editor at once; the settling only holds back this command's reply.
    quietly([&] { env.windows.emit(std::string(events::kRegionCaptureComplete), to_json(result)); });
    env.clock.sleep_for(kWindowSettle);
  }
  return result;
}

// The region is returned as received, not cut to the screen.
RegionRect RegionSelection::complete_recording_region(OverlayEnv& env, RecordingKind kind, const RegionRect& r) {
  const bool gif = kind == RecordingKind::Gif;
  const char* prefix = gif ? "[GIF] complete_gif_region" : "[VIDEO DEBUG] complete_video_region";
  write_log("INFO", cat(prefix, " received: x=", r.x, ", y=", r.y, ", width=", r.width, ", height=", r.height));
  if (r.width == 0 || r.height == 0) {
    cancel_selection(env);
    throw SelectionError("Selection cancelled");
  }
  release_main_window(env);
  write_log("INFO", cat(prefix, " returning: x=", r.x, ", y=", r.y, ", width=", r.width, ", height=", r.height));
  return r;
}

}  // namespace vantorel::overlay
