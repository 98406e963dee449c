#include "platform/linux/gtk_host.h"

#include "platform/linux/gtk_shell_impl.h"

#include <filesystem>

namespace vantorel::platform {

extern const char kBodyGuardScript[];

namespace {

// The request guard goes into every frame's window object from inside the web processes (the
// library in the folder below); without it, a frame's first empty document would go unguarded.
void load_frame_guard(WebKitWebContext* context) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "web-process";
  // Programs built elsewhere in the tree (the host's test programs) use the build's folder.
  if (ec || !std::filesystem::exists(folder, ec)) folder = VANTOREL_WEB_PROCESS_DIR;
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(kBodyGuardScript));
}

}  // namespace

std::string web_process_tunables(const char* current) {
  // glibc's own starting threshold: blocks from 128 KiB up are mapped, and unmapped when freed.
  constexpr std::string_view kThreshold = "glibc.malloc.mmap_threshold=131072";
  const std::string have = current ? current : "";
  if (have.find("glibc.malloc.mmap_threshold=") != std::string::npos) return have;
  return have.empty() ? std::string(kThreshold) : have + ":" + std::string(kThreshold);
}

void tune_web_process_allocator() {
  g_setenv("GLIBC_TUNABLES", web_process_tunables(g_getenv("GLIBC_TUNABLES")).c_str(), TRUE);
}

bool start_gtk(int& argc, char**& argv, std::string_view app_id) {
  const std::string id(app_id);
  g_set_prgname(id.c_str());
  if (!gtk_init_check(&argc, &argv)) return false;
  gdk_set_program_class(id.c_str());
  return true;
}

GtkShell::GtkShell(HostConfig config, ShellOptions options)
    : impl_(std::make_unique<Impl>(this, std::move(config), std::move(options))) {
  impl_->ui_thread = std::this_thread::get_id();
  // The pixels live in the configuration, which the shell holds as long as the icon.
  impl_->icon = gdk_pixbuf_new_from_data(impl_->config.icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 16, 16, 16 * 4,
                                         nullptr, nullptr);
  const std::string data_dir = std::string(g_get_user_data_dir()) + "/" + impl_->options.identifier + "/webdata";
  const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + impl_->options.identifier + "/webcache";
  auto* manager = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                                  cache_dir.c_str(), nullptr);
  impl_->web_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  load_frame_guard(impl_->web_context);
  // Never registered as local: that would break every module script and fetch on the origin.
  webkit_web_context_register_uri_scheme(impl_->web_context, "app", &Impl::on_scheme_request, impl_.get(), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl_->web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  if (impl_->options.automation) {
    webkit_web_context_set_automation_allowed(impl_->web_context, TRUE);
    g_signal_connect(impl_->web_context, "automation-started", G_CALLBACK(&Impl::on_automation_started), impl_.get());
  }
}

GtkShell::~GtkShell() {
  for (auto& [label, w] : impl_->windows) {
    g_signal_handlers_disconnect_matched(w.window, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(&Impl::on_destroy), nullptr);
  }
  impl_->windows.clear();
  if (impl_->web_context) g_object_unref(impl_->web_context);
  if (impl_->icon) g_object_unref(impl_->icon);
}

void GtkShell::set_command_sink(CommandSink app_commands, CommandSink plugin_commands, PluginGate gate) {
  impl_->app_commands = std::move(app_commands);
  impl_->plugin_commands = std::move(plugin_commands);
  impl_->gate = std::move(gate);
}

void GtkShell::create_configured_windows() {
  if (impl_->options.automation || impl_->windows_created) return;
  impl_->windows_created = true;
  if (impl_->config.main_window) impl_->create("main", impl_->main_options());
}

int GtkShell::run(const std::function<void()>& ready) {
  create_configured_windows();
  if (ready) ready();
  gtk_main();
  impl_->loop_done.store(true);
  return impl_->exit_code;
}

void GtkShell::exit_impl(int code) {
  post_to_ui([this, code] {
    impl_->exit_code = code;
    // Views go first so that their web processes are not left busy when the loop ends.
    std::vector<GtkWidget*> toplevels;
    for (auto& [label, w] : impl_->windows) toplevels.push_back(w.window);
    for (GtkWidget* w : toplevels) gtk_widget_destroy(w);
    gtk_main_quit();
  });
}

}  // namespace vantorel::platform
