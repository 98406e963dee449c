#pragma once
// The one way the app ends from its own user interface. Whatever must not be lost (a running
// recording) registers a finisher here; quitting runs every finisher before the loop ends.
#include <functional>
#include <string>

#include "src/core/command.h"

namespace vantorel {

using QuitFinisher = std::function<void()>;

// Returns an id for remove_quit_finisher. Finishers run in registration order, off the UI thread,
// and may block until their files are complete.
int add_quit_finisher(std::string name, QuitFinisher finisher);
void remove_quit_finisher(int id);

// Finishes everything registered, then asks the event loop to end with `code`. A second request
// while one is under way does nothing.
void request_quit(AppServices& app, int code = 0);

}  // namespace vantorel
