// The floor for uploads: a bare WebKitGTK scheme handler that reads 20 POST bodies of 8 MiB that its
// page sends, and prints the page's throughput.
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

// Serves a page from memory that uploads to the same handler and times itself, so the two sides
// meet in one process. The uploads run one after another, each waiting for its reply, and the page
// then posts its result as a message, which prints it and ends the main loop. The figure is in
// decimal megabytes: 167772160 bytes in 2 s gives about 83.9.
static const char kPage[] =
    "<!doctype html><script>(async()=>{const b=new Uint8Array(8*1024*1024);for(let i=0;i<b.length;i++)b[i]=i*7;"
    "const t0=performance.now();for(let i=0;i<20;i++){await (await fetch('/up',{method:'POST',body:b.buffer})).text();}"
    "const "
    "s=(performance.now()-t0)/1000;window.webkit.messageHandlers.done.postMessage(String(20*8*1048576/s/1e6));})()"
    "</script>";

// Answers both kinds of request. One without a body gets the page; one with a body is read to its
// end and gets the byte count as text, 8388608 for a full upload.
static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  const char* body = kPage;
  gsize body_len = sizeof kPage - 1;
  char reply[32];
  GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
  if (in) {
    static char buf[65536];
    gsize total = 0, got = 0;
    while (g_input_stream_read_all(in, buf, sizeof buf, &got, NULL, NULL) && got > 0) total += got;
    // The request hands over its own reference to the body stream, so it is released here.
    g_object_unref(in);
    body_len = (gsize)snprintf(reply, sizeof reply, "%zu", (size_t)total);
    body = reply;
  }
  // The reply is read after this function returns, when the local buffer is gone. The stream
  // therefore gets a heap copy, which it frees itself.
  GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(body, body_len), (gssize)body_len, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)body_len, "text/html");
  g_object_unref(stream);
}

static void on_done(WebKitUserContentManager* m, WebKitJavascriptResult* r, gpointer data) {
  (void)m;
  (void)data;
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(r));
  printf("%s\n", text);
  fflush(stdout);
  g_free(text);
  gtk_main_quit();
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* ctx = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(ctx, "bench", serve, NULL, NULL);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(ucm, "done");
  // The name after the colons must match the handler registered above and the one the page posts
  // to, or the result never arrives and the main loop keeps running.
  g_signal_connect(ucm, "script-message-received::done", G_CALLBACK(on_done), NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Both properties can be set only at construction, so the view is built with g_object_new.
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
  gtk_main();
  return 0;
}
