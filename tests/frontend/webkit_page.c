// Runs a bundled test page in WebKitGTK, set up as the app sets up its views (canvas filters on),
// and prints what the page posts to its "done" handler. Usage: webkit_page DIR [PAGE]
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

// Shows a page from a local folder in a WebKitGTK window and turns its "done" message into output
// and an exit status. main sets up the scheme and the message handler before it loads the page,
// then waits in gtk_main; serve answers the page's app: requests from root meanwhile. Either
// on_done or on_timeout ends the loop. status starts at 2 and becomes 0 only when a message
// arrives, so a timeout exits with 2, as wrong usage does.
static const char* root;
static int status = 2;

static const char* type_of(const char* path) {
  // The last dot counts, so "a.min.js" is a script. Matching is case-sensitive, and unknown
  // endings fall through to the generic type.
  const char* dot = strrchr(path, '.');
  if (!dot) return "application/octet-stream";
  if (!strcmp(dot, ".html")) return "text/html";
  if (!strcmp(dot, ".js")) return "text/javascript";
  if (!strcmp(dot, ".css")) return "text/css";
  if (!strcmp(dot, ".woff2")) return "font/woff2";
  return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Only files under the page's folder are served.
  if (!path || strstr(path, "..")) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  char* file = g_build_filename(root, path, NULL);
  gchar* contents = NULL;
  gsize length = 0;
  if (!g_file_get_contents(file, &contents, &length, NULL)) {
    // A file that can't be read still needs an answer, or the page would go on waiting for it.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    g_free(file);
    return;
  }
  // The stream takes over contents and releases it with g_free, so contents must not be freed here
  // as well.
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, (gssize)length, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)length, type_of(file));
  g_object_unref(stream);
  g_free(file);
}

static void on_done(WebKitUserContentManager* m, WebKitJavascriptResult* r, gpointer data) {
  (void)m;
  (void)data;
  JSCValue* value = webkit_javascript_result_get_js_value(r);
  char* text = jsc_value_to_string(value);
  fputs(text, stdout);
  fputc('\n', stdout);
  fflush(stdout);
  g_free(text);
  status = 0;
  gtk_main_quit();
}

static gboolean on_timeout(gpointer data) {
  (void)data;
  fputs("webkit_page: the page posted nothing in time\n", stderr);
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: webkit_page DIR [PAGE]\n", stderr);
    return 2;
  }
  // The arguments are read before gtk_init, which may remove options it knows from argv.
  root = argv[1];
  char uri[512];
  snprintf(uri, sizeof uri, "app://localhost/%s", argc > 2 ? argv[2] : "index.html");
  gtk_init(&argc, &argv);
  WebKitWebContext* ctx = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(ctx, "app", serve, NULL, NULL);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(ucm, "done");
  // The part after "::" has to match the handler name registered above, or on_done is not called.
  g_signal_connect(ucm, "script-message-received::done", G_CALLBACK(on_done), NULL);
  WebKitSettings* settings = webkit_settings_new();
  WebKitFeatureList* features = webkit_settings_get_all_features();
  // Features are found by identifier; where the list is null or has no CanvasFilters, the settings
  // keep their defaults.
  for (gsize i = 0; features && i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* f = webkit_feature_list_get(features, i);
    if (!strcmp(webkit_feature_get_identifier(f), "CanvasFilters"))
      webkit_settings_set_feature_enabled(settings, f, TRUE);
  }
  if (features) webkit_feature_list_unref(features);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1920, 1080);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm, "settings", settings, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_timeout_add_seconds(240, on_timeout, NULL);
  gtk_main();
  gtk_widget_destroy(window);
  return status;
}
