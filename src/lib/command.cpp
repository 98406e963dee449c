/*
 * Holds commands by name and answers requests for them. A request is looked up, then its body runs
 * in place for a Sync command or on the worker pool otherwise. What the body returns or throws
 * becomes one reply. No lock guards the table, so registration comes before concurrent use.
 */
#include "src/lib/command.h"

#include "src/lib/log.h"

namespace vantorel {

void CommandRegistry::add(CommandSpec spec) {
  // Copied first because spec, with its own name inside, is moved into the table in the same call
  // as the key.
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

}  // namespace

// False means the name is unknown and respond was not called, so the caller still owes an answer.
// True for a Sync command means the reply has already been sent.
bool dispatch_command(const CommandRegistry& registry, AppServices& app, CommandRequest request, Responder respond) {
  const CommandSpec* spec = registry.find(request.name);
  if (spec == nullptr) return false;
  if (spec->mode == CommandMode::Sync) {
    respond(run_body(*spec, app, request));
    return true;
  }
  auto shared = std::make_shared<CommandRequest>(std::move(request));
  if (spec->hand_off) {
    // The queued task keeps a pointer into the registry and a reference to app, so both must
    // outlive it. The request is shared, so copying the task does not copy its data.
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
  app.workers.post([spec, &app, shared, respond = std::move(respond)] { respond(run_body(*spec, app, *shared)); });
  return true;
}

}  // namespace vantorel
