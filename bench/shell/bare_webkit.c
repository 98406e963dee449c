// The floor for start-up: a bare WebKitGTK window, created hidden, that loads an empty page from a
// custom scheme and is shown by the page's first script.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// An array rather than a pointer, so sizeof gives the text's length plus its closing zero byte.
static const char kPage[] =
    "<!doctype html><html><head><script>window.webkit.messageHandlers.shown.postMessage(1)</script>"
    "</head><body></body></html>";

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  // The length leaves out the zero byte. No destroy function is passed because the stream reads
  // straight from static storage, which outlives it.
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, NULL);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  // The request holds its own reference to the stream, so only the local one is dropped here.
  g_object_unref(stream);
}

static void on_shown(WebKitUserContentManager* m, WebKitJavascriptResult* r, gpointer window) {
  (void)m;
  (void)r;
  gtk_widget_show(GTK_WIDGET(window));
}

int main(int argc, char** argv) {
  g_set_prgname("bare-webkit");
  gtk_init(&argc, &argv);
  WebKitWebContext* ctx = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(ctx, "bench", serve, NULL, NULL);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(ucm, "shown");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 524, 110);
  // Connected before the load starts, so the page's first message finds a handler. The signal
  // detail must equal the registered name and the one the script posts to.
  g_signal_connect(ucm, "script-message-received::shown", G_CALLBACK(on_shown), window);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  // Only the view becomes visible here; its parent window stays hidden until on_shown runs.
  gtk_widget_show(view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_main();
  return 0;
}
