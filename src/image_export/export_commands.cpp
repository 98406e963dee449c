#include "src/image_export/export_commands.h"

#include <charconv>
#include <memory>
#include <mutex>
#include <string>

#include "src/image_export/webp_encoder.h"
#include "src/core/base64.h"
#include "src/core/command_answer.h"

namespace vantorel {
namespace {

constexpr char kImageExportBusy[] = "Another image is being exported: try again when it is done";

std::uint32_t side_header(const CommandRequest& request, const char* name) {
  auto it = request.headers.find(name);
  std::uint32_t value = 0;
  if (it != request.headers.end()) {
    const auto& text = it->second;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && value > 0) return value;
  }
  throw CommandError(std::string("encode_webp: missing/invalid ") + name + " header");
}

double quality_header(const CommandRequest& request) {
  auto it = request.headers.find("x-quality");
  if (it == request.headers.end()) return 0.95;
  try {
    std::size_t used = 0;
    const double q = std::stod(it->second, &used);
    if (used == it->second.size()) return q;
  } catch (const std::exception&) {
  }
  throw CommandError("encode_webp: missing/invalid x-quality header");
}

}  // namespace

void register_image_export_commands(CommandRegistry& registry) {
  // Encoding a full screen takes tens of milliseconds: off the main thread. One encode at a time:
  // a large one takes a second and a gigabyte, and several at once would only compete. A second
  // one is refused rather than queued, so no one holds its whole body while it waits.
  auto one_at_a_time = std::make_shared<std::mutex>();
  registry.add({"encode_webp", CommandMode::Async, [one_at_a_time](CommandContext& ctx) -> nlohmann::ordered_json {
                  const auto& request = ctx.request;
                  if (!request.is_raw) throw CommandError("encode_webp: expected a raw RGBA body");
                  const auto width = side_header(request, "x-width");
                  const auto height = side_header(request, "x-height");
                  if (std::uint64_t{width} * height > image_export::kMaxWebpPixels)
                    throw CommandError("Image is too large to export (at most 67,108,864 pixels)");
                  std::unique_lock turn(*one_at_a_time, std::try_to_lock);
                  if (!turn.owns_lock()) throw CommandError(kImageExportBusy);
                  return answer<image_export::WebpError>([&] {
                    const auto webp = image_export::encode_webp(request.raw, width, height, quality_header(request));
                    return nlohmann::ordered_json{{"data", base64_encode(webp)}};
                  });
                }});
}

}  // namespace vantorel
