// Events: from the back end into pages, and from pages to the back end's listeners.
#include "platform/linux/gtk_shell_impl.h"

namespace vantorel::platform {

namespace {

// Invalid UTF-8 in a string becomes the replacement character instead of making dump throw.
std::string json_for_script(const nlohmann::ordered_json& v) {
  // U+2028/2029 are valid in JSON but end a line in older script parsers; escape them anyway.
  std::string s = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// Event, payload and target travel as the script's arguments e, p and t, never spliced into its
// text, so quotes in them cannot break it. An empty t stands for no target and reaches the page as
// null.
void GtkShell::Impl::deliver(WebKitWebView* view, const std::string& event, const nlohmann::ordered_json& payload,
                             const std::optional<std::string>& target) {
  if (view == nullptr) return;  // a window without a page hears nothing
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&b, "{sv}", "e", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&b, "{sv}", "p", g_variant_new_string(json_for_script(payload).c_str()));
  g_variant_builder_add(&b, "{sv}", "t", g_variant_new_string(target.value_or("").c_str()));
  webkit_web_view_call_async_javascript_function(
      view, "const b = window.__VANTOREL__; if (b) b.__deliver(e, JSON.parse(p), t === '' ? null : t); return 0;", -1,
      g_variant_builder_end(&b), nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Handlers are copied under the lock and called after it is released, so one may itself listen or
// unlisten. A handler removed after the copy can therefore still run once more.
void GtkShell::Impl::notify_listeners(const std::string& event, const nlohmann::json& payload) {
  std::vector<std::function<void(const nlohmann::json&)>> targets;
  {
    std::lock_guard lock(listeners_mutex);
    for (auto& [id, l] : listeners)
      if (l.first == event) targets.push_back(l.second);
  }
  for (auto& t : targets) t(payload);
}

// The task holds its own copies of event and payload, and the windows are walked when it runs, not
// when the event is emitted.
void GtkShell::emit_impl(const std::string& event, const nlohmann::ordered_json& payload) {
  post_to_ui([this, event, payload] {
    for (auto& [label, w] : impl_->windows) impl_->deliver(w.view, event, payload, std::nullopt);
  });
}

void GtkShell::emit_to_impl(const std::string& label, const std::string& event, const nlohmann::ordered_json& payload) {
  post_to_ui([this, label, event, payload] {
    // Looked up when the task runs; a label with no window by then drops the event silently.
    auto it = impl_->windows.find(label);
    if (it != impl_->windows.end()) impl_->deliver(it->second.view, event, payload, label);
  });
}

ListenerId GtkShell::listen_impl(const std::string& event, std::function<void(const nlohmann::json&)> handler) {
  std::lock_guard lock(impl_->listeners_mutex);
  // Taken under the lock and only ever counted up, so concurrent callers get different ids and a
  // removed id is not handed out again.
  const ListenerId id = impl_->next_listener++;
  impl_->listeners[id] = {event, std::move(handler)};
  return id;
}

void GtkShell::unlisten_impl(ListenerId id) {
  std::lock_guard lock(impl_->listeners_mutex);
  // An unknown or already removed id erases nothing.
  impl_->listeners.erase(id);
}

}  // namespace vantorel::platform
