/*
 * Connects the voice recorder to the command registry. One service, holding the recorder and its
 * event channel, is shared by the command handlers, and each handler passes its work to the
 * service's run. Recorder events travel the other way, through the emit callback into the service.
 */
#include "src/voice_recorder/voice_commands.h"

#include "src/core/log.h"
#include "src/core/recorder_service.h"
#include "src/voice_recorder/voice_recorder.h"

namespace vantorel {

namespace {

using voice_recorder::VoiceError;
using voice_recorder::VoiceRecorder;

using VoiceService = RecorderService<VoiceRecorder, VoiceError>;

}  // namespace

// Takes over the audio input. The handlers capture the service by shared_ptr, which keeps it alive
// after this function returns.
void register_voice_commands(CommandRegistry& registry, std::shared_ptr<platform::AudioInput> input) {
  auto service = std::make_shared<VoiceService>();
  voice_recorder::VoicePlatform platform;
  platform.input = std::move(input);
  // A raw pointer on purpose: the service owns the recorder, which is given this callback, so a
  // shared_ptr here would form a cycle and the service would never be freed.
  platform.emit = [s = service.get()](const std::string& event, const nlohmann::ordered_json& payload) {
    s->events.emit(event, payload);
  };
  // Must follow the creation of the service, whose address the callback holds, and precede any
  // command, since the handlers work on this recorder.
  service->recorder = std::make_unique<VoiceRecorder>(std::move(platform));

  registry.add({"start_voice_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  const auto device = ctx.args.optional<std::string>("audioDeviceId");
                  // The return type is spelled out because returning nullptr would otherwise make
                  // the lambda yield std::nullptr_t instead of a JSON null.
                  return service->run(ctx, [&](VoiceRecorder& r) -> nlohmann::ordered_json {
                    r.start(device);
                    // Reached only when start returns normally, so a start that throws leaves no
                    // such log line.
                    write_log("INFO", "Voice recording started");
                    return nullptr;
                  });
                }});
  registry.add({"pause_voice_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  return service->run(ctx, [](VoiceRecorder& r) -> nlohmann::ordered_json {
                    r.pause();
                    return nullptr;
                  });
                }});
  registry.add({"resume_voice_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  return service->run(ctx, [](VoiceRecorder& r) -> nlohmann::ordered_json {
                    r.resume();
                    return nullptr;
                  });
                }});
  registry.add({"stop_voice_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  return service->run(ctx, [](VoiceRecorder& r) -> nlohmann::ordered_json {
                    const auto result = r.stop();
                    write_log("INFO", "Voice recording saved: " + result.file_path + " (" +
                                          std::to_string(result.file_size) + " bytes, " +
                                          std::to_string(result.duration_ms) + " ms)");
                    // Reaching the limit is not an error: the result is still returned, with a
                    // warning in the log.
                    if (result.size_limit_reached)
                      write_log("WARN", "Voice recording reached the largest size a WAV file can hold");
                    return to_json(result);
                  });
                }});
  // Unlike stop, this returns no recording details, only null.
  registry.add({"cancel_voice_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  return service->run(ctx, [](VoiceRecorder& r) -> nlohmann::ordered_json {
                    r.cancel();
                    return nullptr;
                  });
                }});
}

}  // namespace vantorel
