#pragma once
// Commands by name: the registry that the shell's invoke channel reaches.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/transport.h"
#include "platform/window_host.h"
#include "src/core/app_state.h"
#include "src/core/command_args.h"
#include "src/core/task_pool.h"

namespace vantorel {

// What every command body can reach: the shell's windows and events, the shared states, the pools.
struct AppServices {
  platform::WindowHost& windows;
  PendingNotificationState& pending_notification;
  PendingTaskbarAction& pending_action;
  TaskPool& workers;   // asynchronous commands
  TaskPool& blocking;  // heavy work that must not hold up the workers
};

using platform::CaseInsensitiveLess;
using platform::CommandRequest;

struct CommandContext {
  AppServices& app;
  const CommandRequest& request;
  CommandArgs args;
};

using platform::CommandReply;
using platform::Responder;

enum class CommandMode { Sync, Async };

// A body decodes its arguments through ctx.args (in the documented order), then does its work;
// it throws CommandError with the text the front end must see.
// The result is an ordered object, so that answers keep their fields in the documented order.
using CommandBody = std::function<nlohmann::ordered_json(CommandContext&)>;

// An async body that hands its work to another pool instead of holding a worker thread: it
// decodes its arguments (throwing CommandError as any body), then answers through the
// responder exactly once, later, from wherever the work ends.
using HandOffBody = std::function<void(CommandContext&, Responder)>;

struct CommandSpec {
  std::string name;
  CommandMode mode = CommandMode::Async;
  CommandBody body;
  HandOffBody hand_off;  // used instead of body when set
};

class CommandRegistry {
 public:
  // Each name is registered once: a second registration is a wiring mistake and throws
  // std::logic_error, so it shows at start-up instead of one body silently replacing another.
  void add(CommandSpec spec);
  const CommandSpec* find(std::string_view name) const;
  std::size_t size() const { return specs_.size(); }
  std::vector<std::string> names() const;

 private:
  std::map<std::string, CommandSpec, std::less<>> specs_;
};

// Runs one request: sync bodies on the calling thread, async ones on the worker pool.
// Returns false for an unknown name; the caller answers "Command {name} not found".
bool dispatch_command(const CommandRegistry& registry, AppServices& app, CommandRequest request, Responder respond);

}  // namespace vantorel
