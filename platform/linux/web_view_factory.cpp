// Web views: the page scripts injected first, the settings, console forwarding and the navigation policy.
#include "platform/linux/gtk_shell_impl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/log_sink.h"

namespace vantorel::platform {

extern const char kBridgeScript[];
extern const char kBodyGuardScript[];

gboolean GtkShell::Impl::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                          gpointer data) {
  auto* self = static_cast<Impl*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* req = webkit_navigation_action_get_request(action);
  const std::string uri = webkit_uri_request_get_uri(req);
  const bool ours = uri.rfind(std::string(kOrigin) + "/", 0) == 0 || uri == kOrigin ||
                    (!self->options.dev_url.empty() && origin_of(uri) == self->dev_origin()) || uri == "about:blank";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !ours) {
    webkit_policy_decision_ignore(decision);
    // A page that seems stuck after a click on a link is explained by this line.
    constexpr std::size_t kShown = 200;
    log_line("WARN", std::string("[window] navigation refused: ") + uri.substr(0, kShown));
    return TRUE;
  }
  return FALSE;
}

void GtkShell::Impl::on_console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* pair = static_cast<std::pair<Impl*, std::string>*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(value)) return;
  JSCValue* level = jsc_value_object_get_property(value, "level");
  JSCValue* text = jsc_value_object_get_property(value, "text");
  char* l = jsc_value_to_string(level);
  char* t = jsc_value_to_string(text);
  std::string line = std::string("[console.") + (l ? l : "log") + "] " + pair->second + ": " + (t ? t : "") + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  g_free(l);
  g_free(t);
  g_object_unref(level);
  g_object_unref(text);
}

// A camera page gets the camera and nothing else: no microphone (recorded natively) and no
// screen sharing.
gboolean GtkShell::Impl::on_camera_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  const bool camera_only = webkit_user_media_permission_is_for_video_device(media) &&
                           !webkit_user_media_permission_is_for_audio_device(media) &&
                           !webkit_user_media_permission_is_for_display_device(media);
  if (camera_only)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

// A page whose process ended (out of memory, a crash) leaves its window showing the last frame
// and answering nothing. The window gets its page back, the log says why, and the person is told
// that what the page held is gone.
void GtkShell::Impl::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                               gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const std::string label = self->label_of(view);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it ran out of memory"
                    : reason == WEBKIT_WEB_PROCESS_CRASHED             ? "it crashed"
                                                                       : "it was ended";
  log_line("ERROR", "[window] " + label + ": the page's process ended (" + why + "); the page is loaded again");
  webkit_web_view_reload(view);
  // A window of its own, tied to no other: the window whose page died may be closed meanwhile.
  GtkWidget* notice = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                                             "This window's page stopped because %s, and was loaded again.", why);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(notice),
                                           "Work in it that was not saved is lost. A very large image or export "
                                           "can cause this: try a smaller one.");
  gtk_window_set_title(GTK_WINDOW(notice), "Page reloaded");
  gtk_window_set_keep_above(GTK_WINDOW(notice), TRUE);
  g_signal_connect(notice, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(notice);
}

WebKitWebView* GtkShell::Impl::make_view(const std::string& label, bool automation, WebKitWebView* related) {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // First, and in every frame: no page code runs before it.
  WebKitUserScript* guard = webkit_user_script_new(kBodyGuardScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, guard);
  webkit_user_script_unref(guard);
  const std::string prelude = "window.__VANTOREL_LABEL__ = " + nlohmann::json(label).dump() + ";\n";
  const std::string script = prelude + kBridgeScript;
  WebKitUserScript* us = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, us);
  webkit_user_script_unref(us);
  webkit_user_content_manager_register_script_message_handler(ucm, "vantorelConsole");
  auto* tag = new std::pair<Impl*, std::string>(this, label);
  g_signal_connect_data(
      ucm, "script-message-received::vantorelConsole", G_CALLBACK(on_console_message), tag,
      [](gpointer p, GClosure*) { delete static_cast<std::pair<Impl*, std::string>*>(p); }, GConnectFlags(0));

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The pages draw their canvases themselves and animate little: composited layers would cost a GL
  // context, its shader compiler and a texture copy of every layer in each web process (on machines
  // without a GPU, all of it in main memory), for nothing the pages show.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The blur effect of the drawing engine relies on canvas filters, which are off by default.
  if (WebKitFeatureList* features = webkit_settings_get_all_features()) {
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
      WebKitFeature* f = webkit_feature_list_get(features, i);
      if (std::strcmp(webkit_feature_get_identifier(f), "CanvasFilters") == 0)
        webkit_settings_set_feature_enabled(settings, f, TRUE);
    }
    webkit_feature_list_unref(features);
  }
  const bool camera =
      std::find(options.camera_windows.begin(), options.camera_windows.end(), label) != options.camera_windows.end();
  if (camera) {
    webkit_settings_set_enable_media_stream(settings, TRUE);
    if (options.mock_capture_devices) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  }
  auto* view = related != nullptr
                   ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                                  ucm, "settings", settings, "is-controlled-by-automation",
                                                  automation ? TRUE : FALSE, nullptr))
                   : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                                  "user-content-manager", ucm, "settings", settings,
                                                  "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  g_object_unref(ucm);
  g_object_unref(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  if (camera) g_signal_connect(view, "permission-request", G_CALLBACK(on_camera_permission), nullptr);
  return view;
}

}  // namespace vantorel::platform
