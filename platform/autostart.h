#pragma once
// Start at log-in for the current user.
namespace vantorel::platform {

class Autostart {
 public:
  virtual ~Autostart() = default;
  // Each throws std::runtime_error with the reason when the registration cannot be changed or read.
  virtual void enable() = 0;
  virtual void disable() = 0;
  virtual bool is_enabled() = 0;
};

}  // namespace vantorel::platform
