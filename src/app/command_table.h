#pragma once
// The 72 commands of the front end: names, modes, and the registration of every body.
#include <span>
#include <string_view>

#include "platform/audio_input.h"
#include "platform/pointer_source.h"
#include "platform/screen_source.h"
#include "src/annotated_encoder/annotated_export.h"
#include "src/capture/capture_commands.h"
#include "src/eyedropper/eyedropper.h"
#include "src/core/command.h"
#include "src/app/general_commands.h"
#include "src/media_notification/media_notification.h"
#include "src/native_recorder/video_recorder.h"
#include "src/media/media_access.h"
#include "src/overlay/overlay_commands.h"
#include "src/ocr/ocr_module.h"
#include "src/scrolling_capture/scrolling_commands.h"

namespace vantorel {

struct CommandInfo {
  std::string_view name;
  CommandMode mode;
};

// Every command the front end may invoke, grouped by owning area.
std::span<const CommandInfo> command_table();

struct GifServices {
  std::shared_ptr<platform::ScreenSource> screen;
  platform::PointerSourceFactory pointer;
};

// What every area needs from the platform. The app fills it with the Linux implementations and
// the command tests with fakes; both then register through register_all_commands, so the tests
// run against exactly the registry the app runs.
struct CommandServices {
  GeneralServices general;
  CaptureServices capture;
  ScrollingCaptureServices scrolling;
  eyedropper::EyedropperServices eyedropper;
  std::shared_ptr<platform::AudioInput> voice_input;
  GifServices gif;
  native_recorder::RecorderPlatform video;
  annotated_encoder::ExportPlatform annotated_export;
  ocr::ResourceDirectory ocr_resources;
  ocr::OcrRunner ocr_run;
  media::MediaServices media;
  media_notification::MediaNotificationServices media_notification;
};

// Registers all 72, each once, with every area's bodies.
void register_all_commands(CommandRegistry& registry, CommandServices& services);

// The selection's view of the screen: the capture core over the same screen as the still captures.
overlay::OverlayServices overlay_services_over(std::shared_ptr<platform::ScreenSource> screen);

}  // namespace vantorel
