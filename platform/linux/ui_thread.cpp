// The one door to the UI thread: every GTK call from another thread goes through run_on_ui or
// post_to_ui, and nothing waits for a loop that has ended.
#include "platform/linux/gtk_shell_impl.h"

#include <chrono>
#include <future>

namespace vantorel::platform {

void GtkShell::run_on_ui(const std::function<void()>& fn) {
  if (std::this_thread::get_id() == impl_->ui_thread) {
    fn();
    return;
  }
  if (impl_->loop_done.load()) throw UiLoopEnded();
  struct Call {
    std::function<void()> fn;
    std::promise<void> done;
  };
  auto call = std::make_shared<Call>();
  call->fn = fn;
  auto finished = call->done.get_future();
  post_to_ui([call] {
    try {
      call->fn();
      call->done.set_value();
    } catch (...) {
      call->done.set_exception(std::current_exception());
    }
  });
  while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (impl_->loop_done.load()) throw UiLoopEnded();
  }
  finished.get();
}

void GtkShell::post_to_ui(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace vantorel::platform
