#pragma once
// pick_screen_color: hide the main window, follow the cursor with the magnifier, and hand back,
// copy and show the colour that the user clicks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard.h"
#include "platform/screen_pointer.h"
#include "platform/screen_source.h"
#include "platform/window_host.h"
#include "src/core/vocabulary.h"

namespace vantorel::eyedropper {

inline const std::string kMagnifierLabel{kEyedropperWindow};
inline const std::string kToastLabel{kColorToastWindow};

struct EyedropperTimings {
  std::chrono::milliseconds hide_main{300};
  std::chrono::milliseconds confirmation{450};
  std::chrono::milliseconds toast_life{3000};
  std::chrono::milliseconds toast_push_interval{25};
  int toast_pushes = 16;
};

struct EyedropperServices {
  platform::WindowHost& windows;
  platform::Clipboard& clipboard;
  // The primary monitor and the desktop's scale, for the toast.
  std::shared_ptr<platform::ScreenSource> screen;
  // Opens the pointer on the sampling thread; throws platform::ScreenError when it cannot.
  std::function<std::unique_ptr<platform::ScreenPointer>()> open_pointer;
  // Waits of the sampling loop (tests make them instant).
  std::function<void(std::chrono::milliseconds)> sampler_sleep;
  EyedropperTimings timings;
};

class EyedropperError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One per process: the guard against a second pick and the toasts' helper threads, which it
// stops and joins when it goes.
class Eyedropper {
 public:
  explicit Eyedropper(EyedropperServices services);
  ~Eyedropper();
  Eyedropper(const Eyedropper&) = delete;
  Eyedropper& operator=(const Eyedropper&) = delete;

  // The colour text, or nothing when cancelled. Throws EyedropperError. Returns once the windows
  // are back as they were.
  std::optional<std::string> pick();

  // What a pick hears: the colour (nothing when cancelled), or the error text.
  using Answer = std::function<void(std::optional<std::string> colour, std::optional<std::string> error)>;
  // Starts a pick on a helper thread of its own and returns at once, so no command thread waits
  // for the person or the confirmation. `answer` is called on that thread once the windows are
  // back. Throws EyedropperError when a pick already runs.
  void start_pick(Answer answer);

 private:
  // The whole pick on the calling thread; `tell` is called at its end.
  void run_pick(const Answer& tell, std::stop_token stop);
  void show_toast(const std::string& colour);
  void spawn(std::function<void(std::stop_token)> fn);
  bool wait(std::stop_token stop, std::chrono::milliseconds duration);
  void cleanup();

  EyedropperServices s_;
  std::atomic<bool> active_{false};
  std::mutex mutex_;
  std::condition_variable_any cv_;
  std::uint64_t toast_generation_ = 0;
  // A closer is closing the toast of the current generation; a new toast waits for it.
  bool toast_closing_ = false;
  struct Helper {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::vector<Helper> helpers_;
};

}  // namespace vantorel::eyedropper
