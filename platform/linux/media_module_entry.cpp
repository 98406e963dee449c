// The entry of libvantorel-media.so (platform/linux/media_module.h).
#include "platform/linux/ffmpeg_mp4_encoder.h"
#include "platform/linux/ffmpeg_video_source.h"
#include "platform/linux/media_module.h"
#include "platform/linux/pulse_audio_input.h"

// C linkage keeps the symbol equal to kMediaModuleEntry. The table is filled by position, so its
// order must follow MediaModule's fields; being static, it outlives the call that returns its
// address.
extern "C" __attribute__((visibility("default"))) const vantorel::platform::MediaModule* vantorel_media_module() {
  static const vantorel::platform::MediaModule table{vantorel::platform::make_ffmpeg_mp4_encoder,
                                                     vantorel::platform::make_pulse_audio_input,
                                                     vantorel::platform::make_ffmpeg_video_source};
  return &table;
}
