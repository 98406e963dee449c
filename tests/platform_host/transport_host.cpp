// A host with the real shell and transport but a registry of probe commands, so the transport can be
// checked end to end (replies, errors, raw bodies, headers, events) apart from any command body.
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "context/app_context.h"
#include "platform/linux/gtk_host.h"
#include "src/core/command.h"
#include "src/app/host_config.h"
#include "src/app/permissions.h"

using namespace vantorel;

// The handlers and sinks capture this function's locals by reference, so those locals have to stay
// alive for as long as the shell can deliver a request; that is why everything lives here until
// run returns.
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const context::AppContext ctx = context::make_app_context();
  platform::ShellOptions options;
  options.identifier = "com.vantorel.transport-probe";
  // Only the first argument is looked at, and it has to match exactly; with no argument the test
  // on argc keeps strcmp from being given a null pointer.
  options.automation = argc > 1 && std::strcmp(argv[1], "--automation") == 0;
  platform::GtkShell shell(host_config_from(ctx), options);
  PendingNotificationState notification;
  PendingTaskbarAction action;
  TaskPool workers(4), blocking(2);
  AppServices app{shell, notification, action, workers, blocking};

  CommandRegistry commands;
  commands.add(
      {"echo_sync", CommandMode::Sync, [](CommandContext& c) {
         return nlohmann::json{{"text", c.args.required<std::string>("text")}, {"window", c.request.window_label}};
       }});
  commands.add({"echo_async", CommandMode::Async, [](CommandContext& c) {
                  return nlohmann::json{{"n", c.args.required<std::uint32_t>("n")}};
                }});
  // The return type is spelled out because a body that only throws would otherwise deduce void,
  // which is no JSON reply.
  commands.add({"fail", CommandMode::Async,
                [](CommandContext&) -> nlohmann::json { throw CommandError("Capture already in progress"); }});
  commands.add({"raw_digest", CommandMode::Sync, [](CommandContext& c) {
                  if (!c.request.is_raw) throw CommandError("expected a raw body");
                  // 32-bit FNV-1a: xor the byte in first, then multiply, with unsigned arithmetic
                  // wrapping at 2^32. An empty body leaves the start value 2166136261, and the
                  // single byte "a" gives 0xe40c292c, so a page can compute the same digest and
                  // compare.
                  std::uint32_t h = 2166136261u;
                  for (std::uint8_t b : c.request.raw) h = (h ^ b) * 16777619u;
                  auto ts = c.request.headers.find("x-ts-ms");
                  return nlohmann::json{{"length", c.request.raw.size()},
                                        {"fnv1a", h},
                                        {"ts", ts == c.request.headers.end() ? "" : ts->second}};
                }});
  commands.add({"raw_length", CommandMode::Sync, [](CommandContext& c) { return c.request.raw.size(); }});
  // How many raw bodies of at least 1 MiB have arrived, so a page can wait for another's uploads.
  std::atomic<int> big_bodies{0};
  commands.add({"big_body", CommandMode::Async, [&big_bodies](CommandContext& c) {
                  const auto n = c.request.raw.size();
                  // A body of exactly 1048576 bytes counts and one of 1048575 does not; the size
                  // is returned either way. The counter is atomic so that big_bodies_seen can read
                  // it while uploads are still being handled.
                  if (n >= (1u << 20)) ++big_bodies;
                  return n;
                }});
  commands.add({"big_bodies_seen", CommandMode::Sync, [&big_bodies](CommandContext&) { return big_bodies.load(); }});
  commands.add({"emit_now", CommandMode::Async, [](CommandContext& c) {
                  const auto event = c.args.required<std::string>("event");
                  const auto target = c.args.optional<std::string>("target");
                  // The payload names the route taken: "to" holds the target's label when one was
                  // given, and "all" for a broadcast.
                  if (target)
                    c.app.windows.emit_to(*target, event, nlohmann::json{{"to", *target}});
                  else
                    c.app.windows.emit(event, nlohmann::json{{"to", "all"}});
                  return nullptr;
                }});
  // Arrival times of "mark" calls: the benchmark takes round trips from the gaps, as the page's
  // clock is too coarse for sub-millisecond times.
  std::vector<double> marks;
  commands.add(
      {"mark", CommandMode::Sync, [&marks](CommandContext&) {
         // A steady clock cannot jump backwards, so the gaps are never negative; the double keeps
         // fractions of a millisecond.
         marks.push_back(
             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count());
         return nullptr;
       }});
  commands.add({"mark_gaps", CommandMode::Sync, [&marks](CommandContext&) {
                  std::vector<double> gaps;
                  // Starting at 1 gives one gap fewer than there are marks: 10, 12.5 and 13 give
                  // 2.5 and 0.5, while no mark or a single one gives an empty array. Clearing
                  // afterwards lets the next series start without a gap reaching back to this one.
                  for (std::size_t i = 1; i < marks.size(); ++i) gaps.push_back(marks[i] - marks[i - 1]);
                  marks.clear();
                  return nlohmann::json(gaps);
                }});
  CommandRegistry plugins;
  PluginPermissions permissions(ScopeFolders{});
  // The sinks are set before run, so requests find them in place. The first serves the probe
  // commands, the second dispatches to a registry that is left empty, and the third answers
  // whether a plugin request is permitted and only reads the request.
  shell.set_command_sink(
      [&](CommandRequest r, Responder respond) {
        return dispatch_command(commands, app, std::move(r), std::move(respond));
      },
      [&](CommandRequest r, Responder respond) {
        return dispatch_command(plugins, app, std::move(r), std::move(respond));
      },
      [&](const CommandRequest& r) { return check_plugin_permission(permissions, r); });
  return shell.run(nullptr);
}
