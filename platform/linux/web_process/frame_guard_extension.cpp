// Loaded by the web engine into every web process. The request guard must hold in every frame,
// and the engine runs user scripts only in documents it loads: a frame's first, empty document
// (an <iframe> whose load was refused, or one not yet navigated) gets none, and the page that made
// it can reach its native fetch at once. The engine clears a frame's window object before any
// script can touch it, whatever document the frame holds, so the guard goes in there.
#include <webkit2/webkit-web-extension.h>

namespace {

gchar* guard_source = nullptr;

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!guard_source) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return;
  JSCValue* result = jsc_context_evaluate(context, guard_source, -1);
  if (result) g_object_unref(result);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*,
                                                                               GVariant* user_data) {
  if (!user_data || !g_variant_is_of_type(user_data, G_VARIANT_TYPE_STRING)) return;
  guard_source = g_variant_dup_string(user_data, nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
