#pragma once
// Start-up steps that do not need the window system.
#include <functional>
#include <string>

namespace vantorel {

constexpr int kExitContextFailed = 101;
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

enum class ContextBuild { Ok, Failed };

// Runs `build` on its own thread with an 8 MiB stack and waits for it. A failure of `build`
// (an exception) is reported on standard error. If no thread can be made, start-up cannot go on:
// the reason goes to standard error and the process ends.
ContextBuild build_on_context_thread(const std::function<void()>& build);

// True only in development builds (VANTOREL_DEV_SERVER): a shipped build never loads its pages
// from elsewhere nor widens what they may navigate to.
bool dev_server_allowed();
// VANTOREL_DEV_URL in a development build (main's pages then come from the dev server); empty
// otherwise, whatever the environment says.
std::string dev_url_from_environment();

}  // namespace vantorel
