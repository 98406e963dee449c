#include "src/core/command.h"

#include <malloc.h>

#include <charconv>

#include "src/core/log.h"

namespace vantorel {

void CommandRegistry::add(CommandSpec spec) {
  std::string name = spec.name;
  if (specs_.count(name) != 0) throw std::logic_error("the command " + name + " is registered twice");
  specs_.emplace(std::move(name), std::move(spec));
}

const CommandSpec* CommandRegistry::find(std::string_view name) const {
  auto it = specs_.find(name);
  return it == specs_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(specs_.size());
  for (const auto& [name, spec] : specs_) out.push_back(name);
  return out;
}

namespace {

CommandReply run_body(const CommandSpec& spec, AppServices& app, const CommandRequest& request) {
  CommandContext ctx{app, request, CommandArgs(request.name, request.is_raw ? nullptr : &request.json, request.is_raw)};
  try {
    // Text from outside (file names, clipboard) may not be UTF-8: replaced, never a failed answer.
    return {true, spec.body(ctx).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
  } catch (const CommandError& e) {
    return {false, e.what()};
  } catch (const nlohmann::json::exception& e) {
    // The library's own wording means nothing to the page; the log keeps it.
    write_log("ERROR", "[command] " + request.name + " failed in JSON handling: " + e.what());
    return {false, "the command " + request.name + " failed: its data could not be read or written"};
  } catch (const std::exception& e) {
    // A body that fails in an unexpected way still answers exactly once, and the cause is kept.
    write_log("ERROR", "[command] " + request.name + " failed unexpectedly: " + e.what());
    return {false, e.what()};
  }
}

// The allocator keeps what large buffers leave behind for the next capture (see the allocator's
// tuning at start). After a request this large (an export's pixels, a big image for recognition)
// that would keep hundreds of megabytes for good, so they go back to the system.
constexpr std::size_t kLargeRequestBytes = 32u << 20;

bool is_large(const CommandRequest& request) {
  if (request.raw.size() >= kLargeRequestBytes) return true;
  auto it = request.headers.find("x-vantorel-length");
  if (it == request.headers.end()) return false;
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), n);
  return ec == std::errc() && n >= kLargeRequestBytes;
}

}  // namespace

bool dispatch_command(const CommandRegistry& registry, AppServices& app, CommandRequest request, Responder respond) {
  const CommandSpec* spec = registry.find(request.name);
  if (spec == nullptr) return false;
  if (spec->mode == CommandMode::Sync) {
    respond(run_body(*spec, app, request));
    return true;
  }
  auto shared = std::make_shared<CommandRequest>(std::move(request));
  if (spec->hand_off) {
    app.workers.post([spec, &app, shared, respond = std::move(respond)] {
      CommandContext ctx{app, *shared,
                         CommandArgs(shared->name, shared->is_raw ? nullptr : &shared->json, shared->is_raw)};
      try {
        spec->hand_off(ctx, respond);
      } catch (const CommandError& e) {
        respond({false, e.what()});
      }
    });
    return true;
  }
  app.workers.post([spec, &app, shared, respond = std::move(respond)]() mutable {
    const bool large = is_large(*shared);
    respond(run_body(*spec, app, *shared));
    shared.reset();
    if (large) malloc_trim(0);
  });
  return true;
}

}  // namespace vantorel
