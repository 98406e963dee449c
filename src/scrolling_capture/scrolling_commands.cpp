#include "src/scrolling_capture/scrolling_commands.h"

#include "src/core/log.h"
#include "src/core/command_answer.h"
#include "src/scrolling_capture/scrolling_capture.h"
#include "src/scrolling_capture/window_list.h"

namespace vantorel {

void register_scrolling_capture_commands(CommandRegistry& registry, ScrollingCaptureServices services) {
  auto shared = std::make_shared<ScrollingCaptureServices>(std::move(services));
  auto session = std::make_shared<scrolling::CaptureSession>();

  registry.add({"get_open_windows", CommandMode::Async, [shared](CommandContext&) {
                  nlohmann::ordered_json list = nlohmann::ordered_json::array();
                  try {
                    for (const auto& w : scrolling::get_open_windows(*shared->desktop)) list.push_back(to_json(w));
                  } catch (const std::exception& e) {
                    // Listing never fails: what was collected so far is the answer.
                    write_log("WARN", std::string("[scrolling] listing the windows stopped early: ") + e.what());
                  }
                  return list;
                }});
  CommandSpec start{"start_scrolling_capture", CommandMode::Async, nullptr, nullptr};
  // A capture waits between its steps for as long as the page takes and ends with a PNG encode:
  // all of it on the blocking pool, never on a command worker. One capture runs at a time, so it
  // takes one blocking thread at most.
  start.hand_off = [shared, session](CommandContext& ctx, Responder respond) {
    scrolling::ScrollingCaptureArgs args;
    args.hwnd = ctx.args.required<std::int64_t>("hwnd");
    args.scroll_delay_ms = ctx.args.optional<std::uint32_t>("scrollDelayMs");
    args.max_scrolls = ctx.args.optional<std::uint32_t>("maxScrolls");
    args.tab_index = ctx.args.optional<std::int32_t>("tabIndex");
    platform::WindowHost& windows = ctx.app.windows;
    ctx.app.blocking.post([shared, session, args, &windows, respond = std::move(respond)] {
      CommandReply reply;
      try {
        scrolling::ScrollingCaptureEnv env{*shared->desktop, windows, *session, shared->encode};
        reply = {true, to_json(scrolling::start_scrolling_capture(env, args))
                           .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
      } catch (const scrolling::ScrollingCaptureError& e) {
        reply = {false, e.what()};
      } catch (const std::exception& e) {
        write_log("ERROR", std::string("[capture.scroll] the capture failed unexpectedly: ") + e.what());
        reply = {false, e.what()};
      }
      respond(std::move(reply));
    });
  };
  registry.add(std::move(start));
  registry.add({"cancel_scrolling_capture", CommandMode::Async, [session](CommandContext&) {
                  session->cancel();
                  return nlohmann::ordered_json(nullptr);
                }});
}

}  // namespace vantorel
