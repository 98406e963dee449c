#pragma once
// A command body whose feature reports failure with its own exception type: that failure becomes
// the command's error text, word for word; anything else passes unchanged.
#include <nlohmann/json.hpp>
#include <utility>

#include "src/core/command_args.h"

namespace vantorel {

template <typename Error, typename F>
nlohmann::ordered_json answer(F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const Error& e) {
    throw CommandError(e.what());
  }
}

}  // namespace vantorel
