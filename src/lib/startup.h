#pragma once
// Start-up steps that do not need the window system.
#include <functional>

namespace vantorel {

constexpr int kExitContextFailed = 101;
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

enum class ContextBuild { Ok, Failed };

// Runs `build` on its own thread with an 8 MiB stack and waits for it. A failure of `build`
// (an exception) is reported on standard error. If no thread can be made, start-up cannot go on:
// the reason goes to standard error and the process ends.
ContextBuild build_on_context_thread(const std::function<void()>& build);

}  // namespace vantorel
