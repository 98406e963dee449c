/*
 * Exposes one VideoRecorder to the pages as six commands, each a thin layer that reads arguments,
 * calls the recorder and shapes the reply as JSON. Start, stop and the device list run inside
 * answer<RecorderError>, since those calls report refusals by throwing that type. The recorder
 * itself holds all state and decides which order of calls is valid.
 */
#include "src/native_recorder/native_recorder_commands.h"

#include "src/core/command_answer.h"

namespace vantorel {

namespace {

using native_recorder::RecorderError;
using native_recorder::VideoRecorder;

}  // namespace

void register_native_recorder_commands(CommandRegistry& registry, native_recorder::RecorderPlatform platform) {
  // Every handler holds a share of the recorder, so it lives as long as the last of them and all
  // commands act on the same recording.
  auto recorder = std::make_shared<VideoRecorder>(std::move(platform));
  registry.add({"start_video_recording", CommandMode::Async, [recorder](CommandContext& ctx) {
                  const auto region = ctx.args.required_with("region", [](const nlohmann::json& v) {
                    return native_recorder::VideoRegion{
                        read_field<std::int32_t>(v, "x"), read_field<std::int32_t>(v, "y"),
                        read_field<std::uint32_t>(v, "width"), read_field<std::uint32_t>(v, "height")};
                  });
                  const auto fps = ctx.args.required<std::uint32_t>("fps");
                  const auto quality = ctx.args.required<std::uint32_t>("quality");
                  auto device = ctx.args.optional<std::string>("audioDeviceId");
                  // The arguments are read before this wrapper, so it covers only what start
                  // itself throws.
                  return answer<RecorderError>([&] {
                    recorder->start(region, fps, quality, std::move(device));
                    return nlohmann::ordered_json(nullptr);
                  });
                }});
  registry.add({"stop_video_recording", CommandMode::Async, [recorder](CommandContext&) {
                  // This call blocks until the file is complete or the recorder's time budget runs
                  // out.
                  return answer<RecorderError>([&] { return native_recorder::to_json(recorder->stop()); });
                }});
  registry.add({"pause_video_recording", CommandMode::Async, [recorder](CommandContext&) {
                  // Pausing twice, or resuming what is not paused, changes nothing and still
                  // answers null.
                  recorder->pause();
                  return nlohmann::ordered_json(nullptr);
                }});
  registry.add({"resume_video_recording", CommandMode::Async, [recorder](CommandContext&) {
                  recorder->resume();
                  return nlohmann::ordered_json(nullptr);
                }});
  registry.add({"cancel_video_recording", CommandMode::Async, [recorder](CommandContext&) {
                  // Returns after at most about a second of waiting for the recording thread, also
                  // when there was nothing to cancel.
                  recorder->cancel();
                  return nlohmann::ordered_json(nullptr);
                }});
  registry.add({"get_audio_devices", CommandMode::Async, [recorder](CommandContext&) {
                  return answer<RecorderError>([&] {
                    nlohmann::ordered_json list = nlohmann::ordered_json::array();
                    for (const auto& name : recorder->audio_devices())
                      list.push_back({{"device_id", name}, {"label", name}});
                    return list;
                  });
                }});
}

}  // namespace vantorel
