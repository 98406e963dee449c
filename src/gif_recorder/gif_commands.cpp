/*
 * Connects command names to one shared GifRecorder and moves a finished recording to its chosen
 * place. The recorder commands share a single service through the shared_ptr in their closures,
 * and each goes through its run function to reach the recorder. Saving stands apart: it needs no
 * recorder, and checks both paths before it touches a file.
 */
#include "src/gif_recorder/gif_commands.h"

#include "src/gif_recorder/gif_recorder.h"
#include "src/core/log.h"
#include "src/core/recorder_service.h"
#include "src/core/recording_files.h"

namespace vantorel {

namespace {

using gif_recorder::GifRecorder;
using gif_recorder::GifRecorderError;

using GifService = RecorderService<GifRecorder, GifRecorderError>;

// Logs the same text that the command's caller receives. It does not return, so each check below
// can be a plain one-line guard.
[[noreturn]] void refuse(const std::string& reason) {
  const std::string text = "Failed to save: " + reason;
  write_log("ERROR", text);
  throw CommandError(text);
}

}  // namespace

void save_recorded_file(const std::filesystem::path& src, const std::filesystem::path& dst,
                        const std::filesystem::path& temp_folder) {
  // Both path checks come first because the steps below overwrite the destination and delete the
  // source.
  if (!is_app_recording(src, temp_folder)) refuse(src.string() + " is not a recording of this app");
  if (!was_chosen_save_path(dst)) refuse(dst.string() + " was not chosen in a save dialog");
  std::error_code ec;
  // Catches two spellings of one file, such as a link, which comparing the path text would miss. A
  // destination that does not exist yet passes.
  if (std::filesystem::equivalent(src, dst, ec) && !ec) refuse("the source and the destination are the same file");

  // Copying and then removing also works between file systems, where a rename would fail. The
  // source stays in place if the copy fails.
  std::filesystem::copy_file(src, dst, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) refuse(ec.message());
  // The save has succeeded by now, so a source that cannot be removed does not turn it into an
  // error.
  std::filesystem::remove(src, ec);
  write_log("INFO", "GIF saved to: " + dst.string());
}

void register_gif_commands(CommandRegistry& registry, std::shared_ptr<platform::ScreenSource> screen,
                           platform::PointerSourceFactory pointer) {
  auto service = std::make_shared<GifService>();
  gif_recorder::GifPlatform platform;
  platform.screen = std::move(screen);
  platform.pointer = std::move(pointer);
  // A raw pointer, because the service owns the recorder and the recorder is given this callback:
  // capturing the shared_ptr would form a cycle that keeps the service alive for good.
  platform.emit = [s = service.get()](const std::string& event, const nlohmann::ordered_json& payload) {
    s->events.emit(event, payload);
  };
  service->recorder = std::make_unique<GifRecorder>(std::move(platform));

  registry.add({"start_gif_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  // The arguments are read before run is entered, so the recorder is not reached
                  // when reading one throws.
                  const auto region = ctx.args.required_with("region", gif_recorder::read_gif_region);
                  const auto fps = ctx.args.required<std::uint32_t>("fps");
                  return service->run(ctx, [&](GifRecorder& r) -> nlohmann::ordered_json {
                    r.start(region, fps);
                    return nullptr;
                  });
                }});
  registry.add({"pause_gif_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  return service->run(ctx, [](GifRecorder& r) -> nlohmann::ordered_json {
                    r.pause();
                    return nullptr;
                  });
                }});
  registry.add({"resume_gif_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  return service->run(ctx, [](GifRecorder& r) -> nlohmann::ordered_json {
                    r.resume();
                    return nullptr;
                  });
                }});
  registry.add({"stop_gif_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  return service->run(ctx, [](GifRecorder& r) -> nlohmann::ordered_json { return to_json(r.stop()); });
                }});
  registry.add({"cancel_gif_recording", CommandMode::Async, [service](CommandContext& ctx) {
                  return service->run(ctx, [](GifRecorder& r) -> nlohmann::ordered_json {
                    r.cancel();
                    return nullptr;
                  });
                }});
  registry.add({"save_recorded_file", CommandMode::Async, [](CommandContext& ctx) -> nlohmann::ordered_json {
                  const auto src = ctx.args.required_path("srcPath");
                  const auto dst = ctx.args.required_path("dstPath");
                  std::error_code ec;
                  save_recorded_file(src, dst, std::filesystem::temp_directory_path(ec));
                  return nullptr;
                }});
}

}  // namespace vantorel
