/*
 * Registers the commands through which a page drives an annotated export: start, push frames, push
 * sound, then finish or cancel. Each handler checks and converts its arguments or request headers,
 * then calls the one shared AnnotatedExport, which holds all state between calls. A start must
 * come before any push or finish, and its answer gives the size that later frames must have.
 * Frames arrive as raw request bodies described by headers, sound as base64 text in the arguments.
 */
#include "src/annotated_encoder/annotated_encoder_commands.h"

#include <cmath>

#include "src/core/command_answer.h"

namespace vantorel {

namespace {

using annotated_encoder::AnnotatedExport;
using annotated_encoder::ExportError;

}  // namespace

// The commands run on worker threads: a push waits while the encoder's queue is full, and that
// wait must not stop the window event loop.
void register_annotated_encoder_commands(CommandRegistry& registry, annotated_encoder::ExportPlatform platform) {
  // Each handler captures a copy of this pointer, so they all act on the same export and it lives
  // until the last handler is gone.
  auto exporter = std::make_shared<AnnotatedExport>(std::move(platform));
  registry.add(
      {"start_annotated_encode", CommandMode::Async, [exporter](CommandContext& ctx) {
         const auto path = ctx.args.required_path("outputPath");
         const auto width = ctx.args.required<std::uint32_t>("width");
         const auto height = ctx.args.required<std::uint32_t>("height");
         const auto fps = ctx.args.required<std::uint32_t>("fps");
         // With a source the back end reads the recording; frames carry only annotations.
         const auto source = ctx.args.optional_path("sourcePath");
         // The page's width and height are still required here but not used: the answered size is
         // that of the recording.
         if (source) {
           return answer<ExportError>([&] {
             const auto size = exporter->start_over_source(path, *source, fps);
             nlohmann::ordered_json out{{"width", size.width}, {"height", size.height}, {"durationSec", size.duration}};
             // Filled for animations alone, whose frames have delays of their own; for other
             // recordings the key is left out of the answer.
             if (!size.frame_times.empty()) out["frameTimes"] = size.frame_times;
             return out;
           });
         }
         const auto audio = ctx.args.optional_with("audio", [](const nlohmann::ordered_json& v) {
           return annotated_encoder::AudioConfig{read_field<std::uint32_t>(v, "sampleRate"),
                                                 read_field<std::uint32_t>(v, "channels")};
         });
         return answer<ExportError>([&] {
           // The answered size can be smaller than the one asked for, as both sides are cut to
           // multiples of 16: 1930x1085 gives 1920x1072.
           const auto size = exporter->start(path, width, height, fps, audio);
           return nlohmann::ordered_json{{"width", size.width}, {"height", size.height}};
         });
       }});
  registry.add({"push_annotated_frame", CommandMode::Async, [exporter](CommandContext& ctx) {
                  const auto& headers = ctx.request.headers;
                  const auto ts = headers.find("x-ts-ms");
                  // A missing header and one that does not parse both end as an empty optional, so
                  // one check covers both.
                  const auto ms = ts == headers.end() ? std::nullopt : annotated_encoder::parse_timestamp(ts->second);
                  if (!ms) throw CommandError("push_annotated_frame: missing/invalid x-ts-ms header");
                  if (!ctx.request.is_raw) throw CommandError("push_annotated_frame: expected a raw RGBA body");
                  const auto layer = headers.find("x-layer");
                  auto change = annotated_encoder::LayerChange::Replace;
                  // A missing header or any other value leaves the default, which replaces the
                  // layer with the body.
                  if (layer != headers.end() && layer->second == "keep") change = annotated_encoder::LayerChange::Keep;
                  if (layer != headers.end() && layer->second == "tiles")
                    change = annotated_encoder::LayerChange::ReplaceTiles;
                  // A run of frames sharing one layer: how many, and how far apart.
                  std::uint32_t frames = 1;
                  double step_ms = 0;
                  if (const auto n = headers.find("x-frames"); n != headers.end()) {
                    const auto parsed = annotated_encoder::parse_timestamp(n->second);
                    // The number is parsed as a double, so it must also be whole: 2.5 differs from
                    // its floor, 2, and is refused. NaN fails the same test, being unequal to
                    // itself. The cast below therefore gets a value within range.
                    if (!parsed || *parsed < 1 || *parsed > annotated_encoder::kMaxFramesPerPush ||
                        *parsed != std::floor(*parsed))
                      throw CommandError("push_annotated_frame: invalid x-frames header");
                    frames = static_cast<std::uint32_t>(*parsed);
                  }
                  if (const auto step = headers.find("x-step-ms"); step != headers.end()) {
                    const auto parsed = annotated_encoder::parse_timestamp(step->second);
                    // Written as a negated comparison so that NaN is refused along with negative
                    // steps. A step of 0 is accepted.
                    if (!parsed || !(*parsed >= 0) || !std::isfinite(*parsed))
                      throw CommandError("push_annotated_frame: invalid x-step-ms header");
                    step_ms = *parsed;
                  }
                  return answer<ExportError>([&] {
                    exporter->push_frame(ctx.request.raw, *ms, change, frames, step_ms);
                    return nlohmann::ordered_json(nullptr);
                  });
                }});
  registry.add({"push_annotated_audio", CommandMode::Async, [exporter](CommandContext& ctx) {
                  const auto pcm = ctx.args.required<std::string>("pcmBase64");
                  const auto ts = ctx.args.required<double>("timestampMs");
                  return answer<ExportError>([&] {
                    exporter->push_audio(pcm, ts);
                    return nlohmann::ordered_json(nullptr);
                  });
                }});
  registry.add({"finish_annotated_encode", CommandMode::Async, [exporter](CommandContext&) {
                  return answer<ExportError>([&] {
                    // Returns once the encoder thread has ended, so this command can take as long
                    // as the work still queued.
                    exporter->finish();
                    return nlohmann::ordered_json(nullptr);
                  });
                }});
  registry.add({"cancel_annotated_encode", CommandMode::Async, [exporter](CommandContext&) {
                  // With no export running this does nothing, so a page may cancel at any time.
                  exporter->cancel();
                  return nlohmann::ordered_json(nullptr);
                }});
}

}  // namespace vantorel
