/*
 * Fills the command registry with the page-facing commands for files, dialogs, clipboard,
 * shortcuts, opening addresses, autostart and folder lookup. Each body reads its arguments from
 * the call's context, asks one of the services to do the work and returns JSON, with null where
 * there is nothing to report. The bodies hold the services by reference, so those must outlive the
 * registered commands. Permissions are the shared state: the dialogs add picked paths to them, and
 * the file commands look their paths up there. Many service failures are rethrown as CommandError
 * with a text for the page.
 */
#include "src/app/plugins/shell_plugins.h"
#include "src/core/log.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "src/core/base64.h"
#include "src/app/permissions.h"
#include "src/app/plugins/scoped_fs.h"
#include "src/core/text.h"
#include "src/app/general_commands.h"
#include "src/app/plugins/window_plugin.h"
#include "src/core/recording_files.h"

namespace vantorel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void add(CommandRegistry& r, std::string name, CommandMode mode, CommandBody body) {
  r.add({std::move(name), mode, std::move(body)});
}

// The gate has checked already; the body locates the path again and works from the admitting
// folder down without following links, so a link planted or swapped in between cannot lead it out.
ScopedPath scoped(PluginServices& s, const CommandContext& ctx, const std::string& path) {
  // The command's own name is the scope key, so the same path can be admitted for one file command
  // and refused for another.
  auto at = s.permissions.locate(ctx.request.name, path);
  if (!at) throw CommandError("forbidden path: " + path);
  return *at;
}

// For example, "failed to open file at path: /a/b.txt with error: No such file or directory". The
// detail is the system's own reason.
[[noreturn]] void io_failure(const char* what, const std::string& path, const std::string& detail) {
  throw CommandError(std::string("failed to ") + what + " at path: " + path + " with error: " + detail);
}

// Runs one file operation and turns its failures into the page's texts.
template <typename F>
auto file_op(const char* what, const std::string& path, F&& op) {
  // The bodies call scoped inside op, so the lookup and the file work share one try block. A
  // CommandError from the lookup passes through unchanged. A link met later gives the same
  // "forbidden path" text as a refused lookup, so the page sees one kind of refusal.
  try {
    return op();
  } catch (const ScopeEscape&) {
    throw CommandError("forbidden path: " + path);
  } catch (const ScopedIoError& e) {
    io_failure(what, path, e.what());
  }
}

// A value that is not an array fails the call, but extensions are read leniently: a missing or
// non-array list leaves the filter without any, and entries that are not strings are skipped. So
// ["png", 5] gives just "png". Without filters the result is an empty list.
std::vector<platform::FileFilter> read_filters(const CommandArgs& a) {
  auto filters = a.optional_with("filters", [](const json& v) {
    if (!v.is_array()) throw ArgMismatch("invalid type: " + json_kind_text(v) + ", expected a sequence");
    std::vector<platform::FileFilter> out;
    for (const auto& f : v) {
      platform::FileFilter filter{read_field<std::string>(f, "name"), {}};
      const auto ext = f.find("extensions");
      if (ext != f.end() && ext->is_array())
        for (const auto& e : *ext)
          if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
      out.push_back(std::move(filter));
    }
    return out;
  });
  return filters.value_or(std::vector<platform::FileFilter>{});
}

// Shared by open and save. Absent arguments become empty texts or false. The parent comes from the
// request's window label rather than from an argument, so a page cannot name another window as the
// dialog's owner.
platform::FileDialogOptions dialog_options(const CommandContext& ctx) {
  const auto& a = ctx.args;
  platform::FileDialogOptions o;
  o.title = a.optional<std::string>("title").value_or("");
  o.default_path = a.optional<std::string>("defaultPath").value_or("");
  o.filters = read_filters(a);
  o.multiple = a.optional<bool>("multiple").value_or(false);
  o.directory = a.optional<bool>("directory").value_or(false);
  o.parent = ctx.request.window_label;
  return o;
}

platform::MessageOptions message_options(const CommandContext& ctx, platform::MessageButtons buttons) {
  const auto& a = ctx.args;
  platform::MessageOptions o;
  o.message = a.required<std::string>("message");
  o.title = a.optional<std::string>("title").value_or("Vantorel");
  const auto kind = a.optional<std::string>("kind").value_or("info");
  // An unknown kind is shown as Info instead of failing the call.
  o.kind = kind == "error"     ? platform::MessageKind::Error
           : kind == "warning" ? platform::MessageKind::Warning
                               : platform::MessageKind::Info;
  o.buttons = buttons;
  o.ok_label = a.optional<std::string>("okLabel").value_or("");
  o.cancel_label = a.optional<std::string>("cancelLabel").value_or("");
  o.parent = ctx.request.window_label;
  return o;
}

}  // namespace

// Each body resolves its path through scoped at the moment of use and passes the result straight
// to scoped_fs; no path or descriptor is kept between commands. Argument errors are raised before
// file_op starts, so they keep their own text.
void register_fs_plugin(CommandRegistry& r, PluginServices& s) {
  const auto A = CommandMode::Async;
  add(r, "plugin:fs|exists", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto path = ctx.args.required<std::string>("path");
    return file_op("check", path, [&] { return scoped_fs::exists(scoped(s, ctx, path)); });
  });
  add(r, "plugin:fs|read_file", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto path = ctx.args.required<std::string>("path");
    // The reply is JSON, which cannot carry raw bytes, so they travel as base64 text.
    return base64_encode(file_op("open file", path, [&] { return scoped_fs::read(scoped(s, ctx, path)); }));
  });
  add(r, "plugin:fs|read_text_file", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto path = ctx.args.required<std::string>("path");
    const auto bytes = file_op("open file", path, [&] { return scoped_fs::read(scoped(s, ctx, path)); });
    // Invalid UTF-8 is replaced rather than failing the whole reply.
    return utf8_or_replaced(std::string(bytes.begin(), bytes.end()));
  });
  add(r, "plugin:fs|read_dir", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto path = ctx.args.required<std::string>("path");
    const auto entries = file_op("read directory", path, [&] { return scoped_fs::list(scoped(s, ctx, path)); });
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& e : entries) {
      // A name that is not UTF-8 is listed with U+FFFD in place of the bytes that cannot be shown.
      out.push_back({{"name", utf8_or_replaced(e.name)},
                     {"isDirectory", e.is_directory},
                     {"isFile", e.is_file},
                     {"isSymlink", e.is_symlink}});
    }
    return out;
  });
  add(r, "plugin:fs|mkdir", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto path = ctx.args.required<std::string>("path");
    const bool recursive = ctx.args.optional<bool>("recursive").value_or(false);
    file_op("create directory", path, [&] { scoped_fs::make_dir(scoped(s, ctx, path), recursive); });
    return nullptr;
  });
  add(r, "plugin:fs|remove", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto path = ctx.args.required<std::string>("path");
    const bool recursive = ctx.args.optional<bool>("recursive").value_or(false);
    file_op("remove", path, [&] { scoped_fs::remove(scoped(s, ctx, path), recursive); });
    return nullptr;
  });
  add(r, "plugin:fs|copy_file", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto from = ctx.args.required<std::string>("fromPath");
    const auto to = ctx.args.required<std::string>("toPath");
    // The source is read into memory in full before the target is opened. A source that cannot be
    // read therefore leaves the target untouched, and copying a file onto itself works although
    // the write truncates it first. Both paths are looked up under the same command name.
    const auto bytes = file_op("copy file", from, [&] { return scoped_fs::read(scoped(s, ctx, from)); });
    file_op("copy file", to, [&] { scoped_fs::write(scoped(s, ctx, to), bytes.data(), bytes.size()); });
    return nullptr;
  });
  // The bytes come as the raw body, the path percent-encoded in the "path" header.
  add(r, "plugin:fs|write_file", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    auto h = ctx.request.headers.find("path");
    if (h == ctx.request.headers.end()) throw CommandError("missing file path");
    const std::string path = percent_decode(h->second);
    // An empty body is valid and leaves an empty file.
    file_op("write file", path,
            [&] { scoped_fs::write(scoped(s, ctx, path), ctx.request.raw.data(), ctx.request.raw.size()); });
    return nullptr;
  });
}

void register_dialog_plugin(CommandRegistry& r, PluginServices& s) {
  const auto A = CommandMode::Async;
  add(r, "plugin:dialog|open", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto o = dialog_options(ctx);
    auto picked = s.dialogs.open(o);
    // A cancelled dialog is a normal outcome, so the page gets null and not an error.
    if (!picked || picked->empty()) return nullptr;
    // The picks are admitted before the reply goes out, so the page's next file command can
    // already use them.
    for (const auto& p : *picked)
      o.directory ? s.permissions.admit_picked_folder(p) : s.permissions.admit_picked_file(p);
    // The reply's shape follows the option and not the number of picks: one file chosen with
    // multiple set is still a list of one, otherwise it is a plain path.
    if (o.multiple) return *picked;
    return picked->front();
  });
  add(r, "plugin:dialog|save", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    auto o = dialog_options(ctx);
    // Saving names one file, so whatever the page sent for these two options is overridden.
    o.multiple = o.directory = false;
    auto picked = s.dialogs.save(o);
    if (!picked) return nullptr;
    s.permissions.admit_picked_file(*picked);
    remember_chosen_save_path(*picked);
    return *picked;
  });
  add(r, "plugin:dialog|message", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    s.dialogs.message(message_options(ctx, platform::MessageButtons::Ok));
    return nullptr;
  });
  add(r, "plugin:dialog|ask", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    // Same dialog as the message command, but here the user's answer is the reply.
    return s.dialogs.message(message_options(ctx, platform::MessageButtons::YesNo));
  });
  add(r, "plugin:dialog|confirm", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    return s.dialogs.message(message_options(ctx, platform::MessageButtons::OkCancel));
  });
}

void register_clipboard_plugin(CommandRegistry& r, PluginServices& s) {
  const auto A = CommandMode::Async;
  add(r, "plugin:clipboard-manager|read_text", A, [&s](CommandContext&) -> nlohmann::ordered_json {
    auto text = s.clipboard.read_text();
    // Missing text is reported as an error, so the page can tell it from text that is present but
    // empty.
    if (!text)
      throw CommandError(
          "The clipboard contents were not available in the requested format or the clipboard is empty.");
    return *text;
  });
  add(r, "plugin:clipboard-manager|write_text", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    s.clipboard.write_text(ctx.args.required<std::string>("text"));
    return nullptr;
  });
  add(r, "plugin:clipboard-manager|read_image", A, [&s](CommandContext&) -> nlohmann::ordered_json {
    auto image = s.clipboard.read_image();
    if (!image)
      throw CommandError(
          "The clipboard contents were not available in the requested format or the clipboard is empty.");
    // The pairs form one JSON object. The image goes out as encoded PNG in base64, with its size
    // alongside.
    return {{"width", image->width}, {"height", image->height}, {"png", base64_encode(image->png)}};
  });
  // The encoded image file comes as the raw body.
  add(r, "plugin:clipboard-manager|write_image", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    // Both checks come before the clipboard is touched: a call with JSON arguments has no image in
    // it, and an empty body cannot be decoded.
    if (!ctx.request.is_raw || ctx.request.raw.empty())
      throw CommandError("expected the image file as the request body");
    try {
      s.clipboard.write_image(ctx.request.raw);
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    }
    return nullptr;
  });
}

void register_global_shortcut_plugin(CommandRegistry& r, PluginServices& s) {
  const auto A = CommandMode::Async;
  add(r, "plugin:global-shortcut|register", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto shortcut = ctx.args.required<std::string>("shortcut");
    auto& windows = ctx.app.windows;
    const std::string label = ctx.request.window_label;
    try {
      // The callback runs long after this command has returned, so label and shortcut are copied
      // into it and ctx is not used. Only the window list is held by reference, and it must
      // outlive the registration. Events go to the window that registered the shortcut.
      s.shortcuts.register_shortcut(shortcut, [&windows, label, shortcut](platform::ShortcutState state) {
        // No page call is waiting when the key is pressed, so a failed delivery can only be
        // logged. Letting it escape would throw into the code that invoked the callback.
        try {
          windows.emit_to(
              label, kShortcutEvent,
              {{"shortcut", shortcut}, {"state", state == platform::ShortcutState::Pressed ? "Pressed" : "Released"}});
        } catch (const std::exception& e) {
          write_log("WARN", "[shortcut] the event of " + shortcut + " did not reach " + label + ": " + e.what());
        }
      });
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    }
    return nullptr;
  });
  add(r, "plugin:global-shortcut|unregister", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    s.shortcuts.unregister_shortcut(ctx.args.required<std::string>("shortcut"));
    return nullptr;
  });
  add(r, "plugin:global-shortcut|is_registered", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    return s.shortcuts.is_registered(ctx.args.required<std::string>("shortcut"));
  });
  add(r, "plugin:global-shortcut|unregister_all", A, [&s](CommandContext&) -> nlohmann::ordered_json {
    // No window label is passed, so the request is not limited to the calling window's shortcuts.
    s.shortcuts.unregister_all();
    return nullptr;
  });
}

void register_opener_plugin(CommandRegistry& r, PluginServices& s) {
  const auto A = CommandMode::Async;
  add(r, "plugin:opener|open_url", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    const auto url = ctx.args.required<std::string>("url");
    // The address is tested before anything is started; a refused one never reaches the desktop
    // service.
    if (!s.permissions.admits_url(url)) throw CommandError("Not allowed to open url " + url);
    try {
      // One argument of its own: the address never passes through a shell.
      s.desktop.spawn({"xdg-open", url});
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    }
    return nullptr;
  });
  add(r, "plugin:opener|reveal_item_in_dir", A, [&s](CommandContext& ctx) -> nlohmann::ordered_json {
    show_in_folder(s.desktop, ctx.args.required_path("path"));
    return nullptr;
  });
}

void register_autostart_plugin(CommandRegistry& r, PluginServices& s) {
  const auto A = CommandMode::Async;
  // Each command below captures its own copy, because this local is gone by the time a body runs.
  // It turns any standard exception from the service into a CommandError with the same text.
  auto guarded = [](auto f) {
    try {
      return f();
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    }
  };
  add(r, "plugin:autostart|enable", A, [&s, guarded](CommandContext&) -> nlohmann::ordered_json {
    // The comma runs the call first and then yields an empty json value, which the page receives
    // as null.
    return guarded([&] { return s.autostart.enable(), json(); });
  });
  add(r, "plugin:autostart|disable", A, [&s, guarded](CommandContext&) -> nlohmann::ordered_json {
    return guarded([&] { return s.autostart.disable(), json(); });
  });
  add(r, "plugin:autostart|is_enabled", A, [&s, guarded](CommandContext&) -> nlohmann::ordered_json {
    return guarded([&] { return json(s.autostart.is_enabled()); });
  });
}

// The user's well-known folders by name: the same folders the file scopes admit.
void register_path_plugin(CommandRegistry& r, PluginServices& s) {
  add(r, "plugin:path|resolve_directory", CommandMode::Sync, [&s](CommandContext& ctx) -> json {
    const auto name = ctx.args.required<std::string>("directory");
    const auto folder = s.permissions.named_folder(name);
    // An unknown name and a folder that is not configured both come back as an empty path, so they
    // share one message.
    if (folder.empty()) throw CommandError("unknown or unset folder: " + name);
    return folder.string();
  });
}

// The single entry point for the host. The window commands need no services; every other group
// keeps a reference to the ones given here.
void register_shell_plugins(CommandRegistry& plugins, PluginServices& services) {
  register_window_plugin(plugins);
  register_path_plugin(plugins, services);
  register_autostart_plugin(plugins, services);
  register_opener_plugin(plugins, services);
  register_dialog_plugin(plugins, services);
  register_fs_plugin(plugins, services);
  register_clipboard_plugin(plugins, services);
  register_global_shortcut_plugin(plugins, services);
}

}  // namespace vantorel
