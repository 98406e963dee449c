#pragma once
// In-memory window host for tests: records every operation as a line such as "show main".
#include <map>
#include <mutex>
#include <vector>

#include "platform/window_host.h"

namespace vantorel::platform {

class FakeWindowHost : public WindowHost {
 public:
  struct Window {
    WindowOptions options;
    bool visible = false;
    bool parked = false;
    bool maximized = false;
    bool decorations = true;
    bool always_on_top = false;
    bool resizable = true;
    bool ignore_cursor = false;
    bool excluded = false;
    int frame_shape = 0;
    bool hold_pointer = false;  // the content shape's last word on holding the pointer
    LogicalSize size;
    LogicalPosition position;
    double scale = 1.0;
    std::vector<std::string> scripts;
  };
  struct Emitted {
    std::string event;
    nlohmann::ordered_json payload;
    std::optional<std::string> target;
  };

  FakeWindowHost();

  // Test controls.
  void add_window(const std::string& label, WindowOptions options = {});
  std::vector<std::string> operations();
  std::vector<Emitted> emitted();
  Window window(const std::string& label);
  // Device pixels per logical pixel of the window (1 unless set).
  void set_scale(const std::string& label, double scale);
  // Delivers an event from a page to the back end's listeners.
  void page_emit(const std::string& event, const nlohmann::json& payload);
  // Called (outside the lock) whenever something is emitted; tests use it to answer.
  std::function<void(const Emitted&)> on_emit;
  std::optional<int> exit_code();
  std::string fail_create;     // when set, create_window throws with this text
  bool hidden_in_time = true;  // the answer of wait_until_hidden

  // Simulates the window manager's close button; true when the window is still there.
  bool request_close(const std::string& label);

 protected:
  // The fake's operations lock for themselves, so its window context is the calling thread.
  void run_in_window_context(const std::function<void()>& op) override { op(); }
  bool exists_impl(const std::string& label) override;
  void create_window_impl(const std::string& label, const WindowOptions& options) override;
  void show_impl(const std::string& label) override;
  void hide_impl(const std::string& label) override;
  void close_impl(const std::string& label) override;
  void destroy_impl(const std::string& label) override;
  void set_focus_impl(const std::string& label) override;
  void center_impl(const std::string& label) override;
  void maximize_impl(const std::string& label) override;
  void unmaximize_impl(const std::string& label) override;
  void minimize_impl(const std::string& label) override;
  bool is_maximized_impl(const std::string& label) override;
  bool is_visible_impl(const std::string& label) override;
  bool wait_until_hidden_impl(const std::string& label, std::chrono::milliseconds timeout) override;
  void park_impl(const std::string& label) override;
  void unpark_impl(const std::string& label, LogicalPosition position) override;
  void set_size_impl(const std::string& label, LogicalSize size) override;
  void set_min_size_impl(const std::string& label, std::optional<LogicalSize> size) override;
  void set_position_impl(const std::string& label, LogicalPosition position) override;
  LogicalSize inner_size_impl(const std::string& label) override;
  LogicalPosition outer_position_impl(const std::string& label) override;
  double scale_factor_impl(const std::string& label) override;
  void set_decorations_impl(const std::string& label, bool on) override;
  void set_always_on_top_impl(const std::string& label, bool on) override;
  void raise_impl(const std::string& label) override;
  void set_resizable_impl(const std::string& label, bool on) override;
  void start_dragging_impl(const std::string& label) override;
  void set_skip_taskbar_impl(const std::string& label, bool on) override;
  void set_ignore_cursor_events_impl(const std::string& label, bool on) override;
  void set_background_color_impl(const std::string& label, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 std::uint8_t a) override;
  void place_topmost_impl(const std::string& label, const PhysicalRect& rect) override;
  void set_frame_shape_impl(const std::string& label, int thickness) override;
  bool set_content_shape_impl(const std::string& label, const std::optional<std::vector<LogicalRect>>& rects,
                              bool hold_pointer) override;
  void keep_above_impl(const std::string& label, const std::string& below) override;
  void set_excluded_from_capture_impl(const std::string& label, bool excluded) override;
  bool excluded_from_capture_impl(const std::string& label) override;
  void eval_impl(const std::string& label, const std::string& script) override;
  void emit_impl(const std::string& event, const nlohmann::ordered_json& payload) override;
  void emit_to_impl(const std::string& label, const std::string& event, const nlohmann::ordered_json& payload) override;
  ListenerId listen_impl(const std::string& event, std::function<void(const nlohmann::json&)> handler) override;
  void unlisten_impl(ListenerId id) override;
  void on_close_requested_impl(const std::string& label, std::function<bool()> handler) override;
  void exit_impl(int code) override;

 private:
  Window& get(const std::string& label);  // throws WindowNotFound; lock held by caller
  void record(std::string op);

  std::mutex mutex_;
  std::map<std::string, Window> windows_;
  std::vector<std::string> ops_;
  std::vector<Emitted> emitted_;
  std::map<ListenerId, std::pair<std::string, std::function<void(const nlohmann::json&)>>> listeners_;
  ListenerId next_listener_ = 1;
  std::optional<int> exit_code_;
  std::map<std::string, std::function<bool()>> close_handlers_;
};

}  // namespace vantorel::platform
