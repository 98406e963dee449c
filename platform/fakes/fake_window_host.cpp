/*
 * Keeps the windows in a map by label and logs operations as lines of text, so a test can check
 * both the resulting state and the order of calls. Methods that touch shared state take mutex_
 * themselves, while get and record rely on the caller holding it. The mutex is not recursive, so
 * code that holds it must not call a method that locks. Handlers and on_emit therefore run after
 * the lock is released and may call back into the host.
 */
#include "platform/fakes/fake_window_host.h"

namespace vantorel::platform {

FakeWindowHost::FakeWindowHost() = default;

// Puts a window straight into the map without a log line, so tests can set up their windows
// without touching the expected operations. A window already under the label is replaced.
void FakeWindowHost::add_window(const std::string& label, WindowOptions options) {
  std::lock_guard lock(mutex_);
  Window w;
  w.visible = options.visible;
  w.decorations = options.decorations;
  w.always_on_top = options.always_on_top;
  w.resizable = options.resizable;
  w.size = {options.width, options.height};
  w.position = {options.x.value_or(0), options.y.value_or(0)};
  // Moved only after the fields above have been read from it.
  w.options = std::move(options);
  windows_[label] = std::move(w);
}

std::vector<std::string> FakeWindowHost::operations() {
  std::lock_guard lock(mutex_);
  return ops_;
}

std::vector<FakeWindowHost::Emitted> FakeWindowHost::emitted() {
  std::lock_guard lock(mutex_);
  return emitted_;
}

// Hands out a copy, so a test can inspect it without the lock; later operations don't show in it.
FakeWindowHost::Window FakeWindowHost::window(const std::string& label) {
  std::lock_guard lock(mutex_);
  return get(label);
}

std::optional<int> FakeWindowHost::exit_code() {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

void FakeWindowHost::page_emit(const std::string& event, const nlohmann::json& payload) {
  // The handlers are copied under the lock and run after it, so one of them may listen or
  // unlisten. A handler removed by an earlier one in the same round still runs, because its copy
  // is already in the list.
  std::vector<std::function<void(const nlohmann::json&)>> targets;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, l] : listeners_)
      if (l.first == event) targets.push_back(l.second);
  }
  for (auto& t : targets) t(payload);
}

// The public calls have checked the label; a window closed since by another thread still throws.
FakeWindowHost::Window& FakeWindowHost::get(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) throw WindowNotFound(label);
  return it->second;
}

void FakeWindowHost::record(std::string op) { ops_.push_back(std::move(op)); }

bool FakeWindowHost::exists_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  return windows_.count(label) != 0;
}

void FakeWindowHost::create_window_impl(const std::string& label, const WindowOptions& options) {
  if (!fail_create.empty()) throw std::runtime_error(fail_create);
  // As the desktop's host: one window per label.
  if (exists_impl(label)) throw std::runtime_error("a window with the label `" + label + "` already exists");
  add_window(label, options);
  // Locked only here, because exists_impl and add_window above take the same mutex themselves.
  std::lock_guard lock(mutex_);
  record("create " + label + " " + options.url);
}

// Defines a label-only operation: get throws WindowNotFound before anything is changed or logged,
// then the body runs and the line is recorded. For show on "main", #name gives "show main". The
// cast to void keeps operations with an empty body from warning about an unused w.
#define VANTOREL_FAKE_OP(name, body)                           \
  void FakeWindowHost::name##_impl(const std::string& label) { \
    std::lock_guard lock(mutex_);                              \
    Window& w = get(label);                                    \
    (void)w;                                                   \
    body;                                                      \
    record(#name " " + label);                                 \
  }

// An empty body means the operation leaves no trace in the window, only its line in the log.
VANTOREL_FAKE_OP(show, w.visible = true)
VANTOREL_FAKE_OP(hide, w.visible = false)
VANTOREL_FAKE_OP(set_focus, {})
VANTOREL_FAKE_OP(center, {})
VANTOREL_FAKE_OP(maximize, w.maximized = true)
VANTOREL_FAKE_OP(unmaximize, w.maximized = false)
VANTOREL_FAKE_OP(minimize, {})
VANTOREL_FAKE_OP(raise, {})
#undef VANTOREL_FAKE_OP

void FakeWindowHost::close_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  // Erasing by key accepts a label that is already gone, so this never throws WindowNotFound and
  // the line is logged either way.
  windows_.erase(label);
  record("close " + label);
}

void FakeWindowHost::destroy_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
  record("destroy " + label);
}

bool FakeWindowHost::is_maximized_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  return get(label).maximized;
}

bool FakeWindowHost::is_visible_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  return get(label).visible;
}

// Answers at once; the timeout only appears in the log. A window that no longer exists counts as
// hidden, and otherwise hidden_in_time decides, whatever the window's visible flag says.
bool FakeWindowHost::wait_until_hidden_impl(const std::string& label, std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  record("wait_until_hidden " + label + " " + std::to_string(timeout.count()));
  return windows_.count(label) == 0 || hidden_in_time;
}

void FakeWindowHost::park_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  get(label).parked = true;
  record("park " + label);
}

void FakeWindowHost::unpark_impl(const std::string& label, LogicalPosition p) {
  std::lock_guard lock(mutex_);
  auto& w = get(label);
  // A window that isn't parked keeps its position, and the call leaves no log line.
  if (!w.parked) return;
  w.parked = false;
  w.position = p;
  // The cast drops the fraction in the log only: 10.7 is logged as 10, while position keeps 10.7.
  record("unpark " + label + " " + std::to_string(static_cast<long>(p.x)) + "," +
         std::to_string(static_cast<long>(p.y)));
}

void FakeWindowHost::set_size_impl(const std::string& label, LogicalSize size) {
  std::lock_guard lock(mutex_);
  get(label).size = size;
  record("set_size " + label + " " + std::to_string(static_cast<long>(size.width)) + "x" +
         std::to_string(static_cast<long>(size.height)));
}

// The minimum is only logged, not stored or applied to size; an empty optional is written as
// "none".
void FakeWindowHost::set_min_size_impl(const std::string& label, std::optional<LogicalSize> size) {
  std::lock_guard lock(mutex_);
  record("set_min_size " + label +
         (size ? " " + std::to_string(static_cast<long>(size->width)) + "x" +
                     std::to_string(static_cast<long>(size->height))
               : std::string(" none")));
}

void FakeWindowHost::set_position_impl(const std::string& label, LogicalPosition p) {
  std::lock_guard lock(mutex_);
  get(label).position = p;
  record("set_position " + label + " " + std::to_string(static_cast<long>(p.x)) + "," +
         std::to_string(static_cast<long>(p.y)));
}

LogicalSize FakeWindowHost::inner_size_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  return get(label).size;
}

LogicalPosition FakeWindowHost::outer_position_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  return get(label).position;
}

double FakeWindowHost::scale_factor_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  return get(label).scale;
}

void FakeWindowHost::set_scale(const std::string& label, double scale) {
  std::lock_guard lock(mutex_);
  get(label).scale = scale;
}

// Defines an on/off operation that stores the flag and logs it, for example "set_decorations main
// false". As above, an unknown label throws before the log is touched.
#define VANTOREL_FAKE_FLAG(name, field)                                 \
  void FakeWindowHost::name##_impl(const std::string& label, bool on) { \
    std::lock_guard lock(mutex_);                                       \
    get(label).field = on;                                              \
    record(std::string(#name " ") + label + (on ? " true" : " false")); \
  }

VANTOREL_FAKE_FLAG(set_decorations, decorations)
VANTOREL_FAKE_FLAG(set_always_on_top, always_on_top)
VANTOREL_FAKE_FLAG(set_resizable, resizable)
VANTOREL_FAKE_FLAG(set_ignore_cursor_events, ignore_cursor)
VANTOREL_FAKE_FLAG(set_excluded_from_capture, excluded)
#undef VANTOREL_FAKE_FLAG

void FakeWindowHost::set_background_color_impl(const std::string& label, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                               std::uint8_t a) {
  std::lock_guard lock(mutex_);
  // std::to_string takes the bytes as int, so 255 is logged as the number and not as a character.
  record("set_background_color " + label + " " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) +
         "," + std::to_string(a));
}

void FakeWindowHost::place_topmost_impl(const std::string& label, const PhysicalRect& r) {
  std::lock_guard lock(mutex_);
  Window& w = get(label);
  // The physical numbers are stored as given, without regard to scale: a rect 800 wide reads back
  // as 800 from inner_size_impl even when scale is 2.
  w.position = {static_cast<double>(r.x), static_cast<double>(r.y)};
  w.size = {static_cast<double>(r.width), static_cast<double>(r.height)};
  w.always_on_top = true;
  record("place_topmost " + label + " " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
         std::to_string(r.width) + "x" + std::to_string(r.height));
}

void FakeWindowHost::set_frame_shape_impl(const std::string& label, int thickness) {
  std::lock_guard lock(mutex_);
  get(label).frame_shape = thickness;
  record("set_frame_shape " + label + " " + std::to_string(thickness));
}

bool FakeWindowHost::set_content_shape_impl(const std::string& label,
                                            const std::optional<std::vector<LogicalRect>>& rects, bool hold_pointer) {
  std::lock_guard lock(mutex_);
  get(label).hold_pointer = hold_pointer;
  // Only the number of rectangles is logged, so an empty list gives "0" and a missing one gives
  // "none".
  record("set_content_shape " + label + " " + (rects ? std::to_string(rects->size()) : std::string("none")));
  return false;
}

void FakeWindowHost::keep_above_impl(const std::string& label, const std::string& below) {
  // The lookup is there only to throw for an unknown label; below is logged without being looked
  // up.
  std::lock_guard lock(mutex_);
  get(label);
  record("keep_above " + label + " " + below);
}

void FakeWindowHost::start_dragging_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  record("start_dragging " + label);
}

void FakeWindowHost::set_skip_taskbar_impl(const std::string& label, bool on) {
  std::lock_guard lock(mutex_);
  record(std::string("set_skip_taskbar ") + label + (on ? " true" : " false"));
}

bool FakeWindowHost::excluded_from_capture_impl(const std::string& label) {
  std::lock_guard lock(mutex_);
  return get(label).excluded;
}

void FakeWindowHost::eval_impl(const std::string& label, const std::string& script) {
  std::lock_guard lock(mutex_);
  get(label).scripts.push_back(script);
  // The log line leaves the script out; tests find its text in the window's scripts.
  record("eval " + label);
}

void FakeWindowHost::emit_impl(const std::string& event, const nlohmann::ordered_json& payload) {
  // The empty target tells a broadcast from emit_to_impl, which stores the label there.
  Emitted e{event, payload, std::nullopt};
  {
    std::lock_guard lock(mutex_);
    emitted_.push_back(e);
    record("emit " + event);
  }
  // Called after the lock is released, so that a test can answer from here with page_emit, which
  // locks again.
  if (on_emit) on_emit(e);
}

void FakeWindowHost::emit_to_impl(const std::string& label, const std::string& event,
                                  const nlohmann::ordered_json& payload) {
  Emitted e{event, payload, label};
  {
    std::lock_guard lock(mutex_);
    emitted_.push_back(e);
    record("emit_to " + label + " " + event);
  }
  if (on_emit) on_emit(e);
}

ListenerId FakeWindowHost::listen_impl(const std::string& event, std::function<void(const nlohmann::json&)> handler) {
  std::lock_guard lock(mutex_);
  // Ids count up from 1 and are not reused, so an old id can't remove a newer listener. The map is
  // ordered by id, so page_emit delivers in the order of registration.
  const ListenerId id = next_listener_++;
  listeners_[id] = {event, std::move(handler)};
  return id;
}

void FakeWindowHost::unlisten_impl(ListenerId id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void FakeWindowHost::on_close_requested_impl(const std::string& label, std::function<bool()> handler) {
  std::lock_guard lock(mutex_);
  // One handler per label: a later one replaces the earlier.
  close_handlers_[label] = std::move(handler);
}

bool FakeWindowHost::request_close(const std::string& label) {
  std::function<bool()> handler;
  {
    std::lock_guard lock(mutex_);
    if (auto it = close_handlers_.find(label); it != close_handlers_.end()) handler = it->second;
  }
  // A handler that returns true keeps the window open. It was copied out of the lock because it
  // may call the host itself. No handler, or one that returns false, lets the close go ahead.
  if (handler && handler()) return true;
  close(label);
  return false;
}

void FakeWindowHost::exit_impl(int code) {
  std::lock_guard lock(mutex_);
  // Only noted: the process goes on, and a second call overwrites the code.
  exit_code_ = code;
  record("exit " + std::to_string(code));
}

}  // namespace vantorel::platform
