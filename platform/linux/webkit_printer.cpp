// Printing a page. Every GTK call runs on the main thread through NativeAccess::run_on_ui.
#include <stdexcept>

#include "platform/linux/shell_services.h"

namespace vantorel::platform {

void WebKitPrinter::print_page(const std::string& label) {
  WebKitWebView* view = nullptr;
  access_.run_on_ui([&] {
    view = access_.web_view(label);
    if (view != nullptr) g_object_ref(view);
  });
  if (view == nullptr) throw std::runtime_error("web view not found");
  // Posted from the calling thread, so the command answers without waiting for the dialog.
  access_.post_to_ui([view] {
    WebKitPrintOperation* op = webkit_print_operation_new(view);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    g_object_unref(op);
    g_object_unref(view);
  });
}

}  // namespace vantorel::platform
