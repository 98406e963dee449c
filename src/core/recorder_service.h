#pragma once
// What the recorder command sets share: one recorder behind them, and the relay that carries its
// threads' events to the windows of whichever command last drove it.
#include <memory>
#include <nlohmann/json.hpp>

#include "src/core/command.h"
#include "src/core/command_answer.h"
#include "src/core/event_relay.h"

namespace vantorel {

template <typename Recorder, typename Error>
struct RecorderService {
  EventRelay events;
  std::unique_ptr<Recorder> recorder;

  // Runs one command's body on the recorder; the recorder's own failure becomes the command's
  // error text, word for word.
  template <typename F>
  nlohmann::ordered_json run(CommandContext& ctx, F&& body) {
    events.learn(ctx.app.windows);
    return answer<Error>([&] { return body(*recorder); });
  }
};

}  // namespace vantorel
