// Vantorel: start-up and wiring of the shell, the commands and the setup hook.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "context/app_context.h"
#include "platform/linux/gtk_host.h"
#include "platform/linux/media_module.h"
#include "platform/linux/shared_module.h"
#include "platform/linux/loopback_media_server.h"
#include "platform/linux/shell_services.h"
#include "platform/linux/x11_desktop_windows.h"
#include "platform/linux/x11_pointer.h"
#include "platform/linux/x11_screen.h"
#include "platform/linux/x11_screen_pointer.h"
#include "platform/linux/x11_frame_grabber.h"
#include "src/core/base64.h"
#include "platform/log_sink.h"
#include "platform/resource_directory.h"
#include "src/annotated_encoder/export_inputs.h"
#include "src/capture/capture_core.h"
#include "src/core/png_codec.h"
#include "src/capture/excluding_source.h"
#include "src/gif_recorder/gif_reader.h"
#include "src/app/jump_list.h"
#include "src/core/app_state.h"
#include "platform/linux/xdg/autostart.h"
#include "src/core/command.h"
#include "src/app/allocator.h"
#include "src/app/command_table.h"
#include "src/app/general_commands.h"
#include "src/app/host_config.h"
#include "src/app/launch_actions.h"
#include "src/core/log.h"
#include "src/app/permissions.h"
#include "src/app/plugins/shell_plugins.h"
#include "src/app/setup.h"
#include "src/app/single_instance.h"
#include "src/app/startup.h"
#include "src/core/task_pool.h"
#include "src/app/tray_menu.h"
#include "src/native_recorder/microphone.h"
#include "src/ocr/ocr_module.h"
#include "src/core/vocabulary.h"

namespace vantorel {
namespace {

struct Options {
  bool automation = false;
  std::string dev_url;
};

// Only the exact word --automation is recognised; other arguments pass without complaint and reach
// the launch action through args in run. The development URL comes from the environment, not from
// the command line.
Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) o.automation = true;
  }
  o.dev_url = dev_url_from_environment();
  return o;
}

// Gives an empty string when the folder cannot be read, for example because it was deleted. The
// error_code form keeps that from throwing.
std::string working_directory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

// The tray wants an encoded image; the context carries the icon as raw RGBA.
std::vector<std::uint8_t> icon_png(const context::AppContext& ctx) {
  platform::RgbaImage icon;
  // The size is fixed, so the context's icon must hold 16 x 16 x 4 = 1024 bytes.
  icon.width = 16;
  icon.height = 16;
  icon.pixels.assign(ctx.icon_rgba.begin(), ctx.icon_rgba.end());
  try {
    return encode_png(icon, false);
  } catch (const std::exception& e) {
    write_log("WARN", std::string("The tray icon could not be encoded: ") + e.what());
    // build_tray takes an empty image as a sign to make no tray, so a failed encode costs the tray
    // and not the start.
    return {};
  }
}

// Builds the program in dependency order, then stays in shell.run until the end. The callbacks
// below hold references to this function's locals, so a new service must be declared before
// whatever refers to it. Early exits return 101 for a failed context, 1 for a refused start or a
// missing display, and 0 after a hand-over.
int run(int argc, char** argv) {
  // Before any thread starts: it sets the environment the web processes inherit.
  platform::tune_web_process_allocator();
  const Options options = parse_options(argc, argv);
  // Copied before start_gtk is given argv, because GTK's initialisation may remove the options it
  // handles itself.
  const std::vector<std::string> args(argv, argv + argc);

  PendingNotificationState pending_notification;
  // Both pending states come before app, which is built on them; the store_launch_action step
  // later fills this one from args.
  PendingTaskbarAction pending_action;

  // The platform reports what it recovered from into the app's own log.
  platform::set_log_sink([](std::string_view level, std::string_view message) { write_log(level, message); });

  // Empty until the context thread fills it. Writing to it by reference from there is sound
  // because build_on_context_thread waits for that thread before it returns.
  std::optional<context::AppContext> app_context;
  if (build_on_context_thread([&] { app_context.emplace(context::make_app_context()); }) != ContextBuild::Ok) {
    return kExitContextFailed;
  }

  // A later launch hands its arguments to the running instance and ends here, before any window
  // or log line of its own. WebDriver sessions are separate apps under test.
  if (!options.automation) {
    // Three outcomes: true means the running instance took the arguments, false with no text means
    // this launch carries on as the first instance, and false with text means it must stop.
    std::string refusal;
    if (hand_over_to_running_instance(args, working_directory(), refusal)) return 0;
    // A second full instance would fight the first for the hotkeys, the tray and the files.
    if (!refusal.empty()) {
      std::fprintf(stderr, "Vantorel is not starting: %s\n", refusal.c_str());
      return 1;
    }
  }

  // The taskbar identity: program name and window class, which the desktop entry's
  // StartupWMClass names too.
  if (!platform::start_gtk(argc, argv, kAppId)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return 1;
  }

  platform::ShellOptions shell_options;
  shell_options.identifier = app_context->config.identifier;
  shell_options.automation = options.automation;
  shell_options.dev_url = options.dev_url;
  shell_options.camera_windows = {std::string(kWebcamBubbleWindow)};
  // Driven sessions may stand WebKit's pretend cameras in for the machine's (tests have none).
  const char* mock_camera = std::getenv("VANTOREL_MOCK_CAMERA");
  // Needs both --automation and a value that starts with '1'. The null test has to precede the
  // look at the first character.
  shell_options.mock_capture_devices = options.automation && mock_camera != nullptr && *mock_camera == '1';
  platform::GtkShell shell(host_config_from(*app_context), shell_options);
  // The web process takes longest to come up: start main's page now and build the rest meanwhile.
  shell.create_configured_windows();

  // hardware_concurrency may return 0 when the count is unknown, hence the floor of two. Eight
  // cores give 8 workers and 4 blocking threads; a count of 0 gives 2 and 2.
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  TaskPool workers(cores);
  // Start-up jobs such as asset decoding, the probes and the jump list go to this pool, so they do
  // not take threads from the commands that dispatch_command queues on workers.
  TaskPool blocking(std::max(2u, cores / 2));
  AppServices app{shell, pending_notification, pending_action, workers, blocking};

  // Decode every asset once, off the UI thread, while the web process is still starting: by the
  // time the pages ask for their files they are served from memory.
  blocking.post([table = &app_context->assets] {
    // The results are dropped; the calls are made to fill the table's memory. The table lives in
    // app_context, which is declared before the pool and so is destroyed after it.
    for (const auto& entry : table->entries()) table->get_shared(entry);
  });

  tune_allocator_for_large_buffers();
  // Shared by the capture commands and the start-up probes. The eyedropper, GIF and media
  // notification services open X11 sources of their own without this wrapper.
  const std::shared_ptr<platform::ScreenSource> screen =
      capture::excluding_windows(platform::make_x11_screen_source(), shell);

  const platform::NativeAccess native{
      [&shell](const std::function<void()>& fn) { shell.run_on_ui(fn); },
      [&shell](std::function<void()> fn) { shell.post_to_ui(std::move(fn)); },
      [&shell](const std::string& label) { return shell.native_window(label); },
      [&shell](const std::string& label) { return shell.native_view(label); },
  };
  platform::XdgAutostart autostart{std::string(kAppId)};
  platform::LinuxDesktop desktop;
  platform::GtkWorkArea work_area(native);
  platform::WebKitPrinter printer(native);
  platform::GtkDialogs dialogs(native);
  platform::GtkClipboardService clipboard(native);
  platform::X11GlobalShortcuts shortcuts;
  platform::AppIndicatorTray tray(native);
  // Declared ahead of the media access and the export services, whose callbacks refer to it.
  PluginPermissions permissions(scope_folders_from_environment());
  // The two tests play different parts: a picked path is admitted at once, while the scope folders
  // count only when media_url asks to admit a file by name.
  auto media_access = std::make_shared<media::MediaAccess>(
      std::filesystem::temp_directory_path(),
      [&permissions](const std::filesystem::path& p) { return permissions.picked(p); },
      [&permissions](const std::filesystem::path& p) { return permissions.in_scope_folders(p); });
  auto media_server = std::make_shared<platform::LoopbackMediaServer>(
      [media_access](const std::filesystem::path& p) { return media_access->admits(p); });
  // A failed start is logged and the program goes on without local playback; media_url reports an
  // error when the server gives it no URL.
  if (std::string error; !media_server->start(&error))
    write_log("ERROR", "[media] the local media server could not start: " + error);

  // Serves the read_symlink call below, whose throwing form would end the program if the link
  // could not be read.
  std::error_code ignored_error;
  // Designated initialisers must follow the order in which CommandServices declares its members,
  // so a new entry goes in its declared place.
  CommandServices services{
      .general = {autostart, desktop, work_area, printer},
      .capture = {screen},
      .scrolling = {platform::make_x11_desktop_windows(), png_capture_result},
      .eyedropper = {shell,
                     clipboard,
                     platform::make_x11_screen_source(),
                     [] { return platform::make_x11_screen_pointer(); },
                     [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
                     {}},
      .voice_input = platform::make_module_audio_input(),
      .gif = {platform::make_x11_screen_source(), platform::make_x11_pointer_source},
      .video = {[] { return platform::make_x11_frame_grabber(); }, platform::make_module_mp4_encoder,
                native_recorder::microphone_access(platform::make_module_audio_input()),
                [&shell](const std::string& e, const nlohmann::ordered_json& p) { shell.emit(e, p); },
                std::filesystem::temp_directory_path(),
                [windows = platform::make_x11_desktop_windows(),
                 self = std::filesystem::read_symlink("/proc/self/exe", ignored_error)](const platform::ScreenRect& r) {
                  // True if a single viewable window of this executable covers the whole
                  // rectangle; two windows that cover it only together do not count.
                  for (const auto& w : windows->list()) {
                    if (!w.viewable || w.exe_path != self.string()) continue;
                    // The frame is preferred and the client area stands in when there is none. A
                    // window with neither is passed over by the test on f.
                    const auto& f = w.frame ? w.frame : w.client;
                    // With a window at x = 0 and width 1920, a rectangle at x = 100 and width 800
                    // fits, since 0 <= 100 and 1920 >= 900. The sums are made in 64 bits so that a
                    // large position plus width cannot overflow.
                    if (f && f->x <= r.x && f->y <= r.y &&
                        f->x + std::int64_t{f->width} >= r.x + std::int64_t{r.width} &&
                        f->y + std::int64_t{f->height} >= r.y + std::int64_t{r.height})
                      return true;
                  }
                  return false;
                }},
      .annotated_export = {
          platform::make_module_mp4_encoder,
          [&permissions](const std::string& path) {
            // The recordings folder is tried first, so admit_path is asked only about paths
            // outside it.
            return annotated_encoder::in_recordings_folder(path, std::filesystem::temp_directory_path()) ||
                   permissions.admit_path("annotated-export", path).has_value();
          },
          [](std::string_view text) { return vantorel::base64_decode(text); }, platform::make_module_video_source,
          [media_access](const std::string& path) {
            // The same files a page may play, and never through a link.
            const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
            // The error code keeps both file tests from throwing. A missing file fails
            // is_regular_file and is refused. The path was normalised first because admits turns
            // down one that still has "." or ".." steps.
            std::error_code ec;
            return p.is_absolute() && !std::filesystem::is_symlink(p, ec) && std::filesystem::is_regular_file(p, ec) &&
                   media_access->admits(p);
          },
          [](const std::string& path) {
            std::string ext = std::filesystem::path(path).extension().string();
            // Makes ".GIF" match as well. The unsigned char parameter matters because tolower is
            // undefined for negative values, which bytes above 127 could otherwise become.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            return ext == ".gif";
          },
          gif_recorder::open_gif_animation, gif_recorder::create_gif_animation},
      .ocr_resources = platform::resource_directory,
      .ocr_run =
          [](const ocr::ResourceDirectory& resources, std::string_view data_url,
             const ocr::PartialRegions* on_partial) {
            // The module is looked up when a recognition runs, so start-up does not depend on it.
            return platform::module_table<ocr::OcrModule>(ocr::kOcrModuleFile, ocr::kOcrModuleEntry)
                .run(resources, data_url, on_partial);
          },
      .media = {media_access, media_server},
      .media_notification = {platform::make_x11_screen_source(),
                             [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }},
  };
  CommandRegistry commands;
  register_all_commands(commands, services);

  // Plugin commands have a registry of their own, so their names cannot collide with the
  // application's, and a lookup in one never finds an entry of the other.
  CommandRegistry plugins;
  PluginServices plugin_services{permissions, autostart, desktop, dialogs, clipboard, shortcuts};
  register_shell_plugins(plugins, plugin_services);

  // The first two callbacks return false for an unknown name without having called respond. All
  // three work on locals of run by reference.
  shell.set_command_sink(
      [&](CommandRequest request, Responder respond) {
        return dispatch_command(commands, app, std::move(request), std::move(respond));
      },
      [&](CommandRequest request, Responder respond) {
        return dispatch_command(plugins, app, std::move(request), std::move(respond));
      },
      [&](const CommandRequest& request) { return check_plugin_permission(permissions, request); });

  // The steps are only stored here; setup_app receives them in the callback given to shell.run.
  SetupSteps steps;
  // Neither the probes (a round trip to the X server) nor the desktop entry's file is needed for
  // the launcher's first frame: they run beside it.
  steps.capture_probes = [screen, &blocking] { blocking.post([screen] { capture::run_capture_probes(*screen); }); };
  steps.jump_list = [&blocking] { blocking.post([] { jump_list::build_jump_list(); }); };
  steps.store_launch_action = [&] {
    // This launch's own action is stored before the server starts, so no handed-over launch can
    // arrive ahead of it.
    store_launch_action(pending_action, args);
    // Automated sessions skipped the hand-over above, and for the same reason they do not listen
    // for later launches.
    if (!options.automation) {
      start_single_instance_server([&](Handover h) { on_second_instance(shell, h.args, h.cwd); },
                                   [&](std::function<void()> f) { shell.post_to_ui(std::move(f)); });
    }
  };
  // Encoded once here. The step refers to it and copies the bytes when it calls build_tray, so the
  // image must stay alive as long as the steps.
  const std::vector<std::uint8_t> tray_icon = icon_png(*app_context);
  steps.build_tray = [&] { build_tray(app, tray, tray_icon); };
  steps.tray_shown = [&] { return tray.shown(); };

  // Setup runs from inside the shell's run call, and what that call returns becomes the exit
  // status of the process.
  return shell.run([&] { setup_app(app, setup_environment_from_process(), steps); });
}

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) { return vantorel::run(argc, argv); }
