#pragma once
// Events from threads that outlive any one command (a recorder's grabber or ticker): the windows
// they go to are learned from the commands that drive them, so the worker needs no shell handle
// of its own. Events raised before any command ran are dropped.
#include <atomic>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/window_host.h"

namespace vantorel {

class EventRelay {
 public:
  void learn(platform::WindowHost& windows) { windows_ = &windows; }
  void emit(const std::string& event, const nlohmann::ordered_json& payload) {
    if (auto* w = windows_.load()) w->emit(event, payload);
  }

 private:
  std::atomic<platform::WindowHost*> windows_{nullptr};
};

}  // namespace vantorel
