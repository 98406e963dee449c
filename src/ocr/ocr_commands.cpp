/*
 * Registers run_ocr_on_image and turns each call into one answer. The hand-off parses the request
 * before it queues a job, so bad arguments raise ArgMismatch before the blocking pool is involved.
 * The job calls the runner, forwards lines read early when the request names a stream, and
 * converts the outcome or an exception into the reply. The resource finder and the runner are
 * shared by the jobs, while request, label and responder belong to one job.
 */
#include "src/ocr/ocr_commands.h"

#include <memory>
#include <stdexcept>

#include "src/core/log.h"
#include "src/core/quietly.h"
#include "src/core/vocabulary.h"

namespace vantorel::ocr {

RunOcrRequest read_run_ocr_request(const nlohmann::json& value) {
  if (value.is_object()) {
    RunOcrRequest request{read_field<std::string>(value, "dataUrl"), {}};
    if (value.contains("stream")) {
      request.stream = read_field<std::string>(value, "stream");
      if (request.stream.size() > kMaxStreamName) {
        throw ArgMismatch("stream name of " + std::to_string(request.stream.size()) + " bytes, expected at most " +
                          std::to_string(kMaxStreamName));
      }
    }
    return request;
  }
  if (!value.is_array())
    throw ArgMismatch("invalid type: " + json_kind_text(value) + ", expected struct RunOcrRequest");
  if (value.empty()) throw ArgMismatch("invalid length 0, expected struct RunOcrRequest with 1 element");
  std::string data_url = read_arg<std::string>(value[0]);
  // The array form has room for the data URL only, so its stream stays empty and such a call gets
  // no early lines.
  if (value.size() > 1) {
    throw ArgMismatch("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
  }
  return {std::move(data_url), {}};
}

}  // namespace vantorel::ocr

namespace vantorel {

void register_ocr_commands(CommandRegistry& registry, ocr::ResourceDirectory resources, ocr::OcrRunner run) {
  auto shared = std::make_shared<ocr::ResourceDirectory>(std::move(resources));
  auto runner = std::make_shared<ocr::OcrRunner>(std::move(run));
  CommandSpec spec{"run_ocr_on_image", CommandMode::Async, nullptr, nullptr};
  spec.hand_off = [shared, runner](CommandContext& ctx, Responder respond) {
    ocr::RunOcrRequest request = ctx.args.required_with("request", ocr::read_run_ocr_request);
    // The job may run after this handler has returned, so it takes this pointer and its own copy
    // of the label instead of reaching back into ctx.
    platform::WindowHost* windows = &ctx.app.windows;
    // Decoding and inference take long: they run on the blocking pool, never on a worker.
    ctx.app.blocking.post([shared, runner, windows, label = ctx.request.window_label, request = std::move(request),
                           respond = std::move(respond)] {
      CommandReply reply;
      try {
        if (!*runner) throw std::runtime_error("no recognition engine in this build");
        // Lines read early go to the window that asked, under its name for the call.
        const ocr::PartialRegions tell = [&](const ocr::OcrResponse& partial) {
          auto payload = nlohmann::ordered_json::parse(ocr::to_json_text(partial));
          payload["stream"] = request.stream;
          // Early lines are a courtesy: a window gone meanwhile must not fail the reading itself.
          quietly([&] { windows->emit_to(label, std::string(events::kOcrRegionsRead), payload); });
        };
        // tell is a local passed by address, so the runner must not keep it after returning.
        ocr::OcrOutcome outcome = (*runner)(*shared, request.data_url, request.stream.empty() ? nullptr : &tell);
        reply = outcome.response ? CommandReply{true, ocr::to_json_text(*outcome.response)}
                                 : CommandReply{false, std::move(outcome.error)};
      } catch (const std::exception& e) {
        reply = {false, std::string("OCR worker failed: ") + e.what()};
        write_log("ERROR", "[ocr] " + reply.body);
      } catch (...) {
        reply = {false, "OCR worker failed: unknown failure"};
      }
      // One call after the try serves success, reported failure and exception alike, so each path
      // ends in an answer.
      respond(std::move(reply));
    });
  };
  registry.add(std::move(spec));
}

}  // namespace vantorel
