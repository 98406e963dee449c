/*
 * Holds permission data as compile-time tables; the code that enforces them has to read them from
 * here. A call poses two separate questions: whether the window's label is in the window list, and
 * whether the command's key is in the command table. No entry names a window, so the listed
 * windows all share one set of commands. An entry's scope number then tells whether the folder
 * list applies to its arguments. Everything is constexpr with static storage, so the string views
 * stay valid for the whole run and threads can read the tables without a lock.
 */
#pragma once
// The window capability, resolved at build time: which pages may call which shell and plug-in
// commands, and the path and address scopes those commands are held to. The app's own commands
// are not listed here; every window may call them.
#include <array>
#include <cstdint>
#include <string_view>

namespace vantorel::context {

// The windows the capability covers (exact labels). Any other window gets no plug-in command.
inline constexpr std::array<std::string_view, 7> kCapabilityWindows{
    "annotation-overlay", "annotation-sidebar", "eyedropper",    "main",
    "media-notification", "recording-border",   "webcam-bubble",
};

// One row of the command table. The table's length is written out by hand, so it must change with
// the rows. A row too many does not compile, but a row too few does: the missing ones are filled
// with empty keys at the end. An empty key sorts before every other, so such a filler would break
// the ascending order that a binary search depends on.
struct GrantedCommand {
  // Keys are compared byte by byte, which fixes where a new row goes. A key that is the start of
  // another comes first, as "plugin:fs|write" before "plugin:fs|write_file". The bar has a higher
  // code than letters, digits, '-' and '_', so the rows of a namespace called "fs-extra" would
  // have to stand before those of "fs", not after them.
  std::string_view key;  // "plugin:<namespace>|<command>"
  // A count, not a set of flags. For example, "plugin:fs|exists" and "plugin:window|outer_size"
  // hold two, while "plugin:fs|open" holds one. Since both grants cover the same windows, the
  // second does not widen who may call the command.
  std::uint8_t grants;   // grants held by the key (two for a few keys, with identical windows)
  // Numbered from 1 up to kCommandScopeCount, so 0 stays free to mean that the row has no scope of
  // its own. Several rows may share a number: "plugin:fs|open", "plugin:fs|write" and
  // "plugin:fs|write_file" all use 2, whereas "plugin:fs|remove" is alone with 5. A row such as
  // "plugin:fs|mkdir" carries 0 and so does not refer to the folder list.
  std::uint8_t scope;    // command-scope number, 0 for none
};

// Sorted by key; looked up by binary search.
inline constexpr std::array<GrantedCommand, 139> kAllowedCommands{{
    {"plugin:app|bundle_type", 1, 0},
    {"plugin:app|identifier", 1, 0},
    {"plugin:app|name", 1, 0},
    {"plugin:app|register_listener", 1, 0},
    {"plugin:app|remove_listener", 1, 0},
    {"plugin:app|tauri_version", 1, 0},
    {"plugin:app|version", 1, 0},
    {"plugin:autostart|disable", 1, 0},
    {"plugin:autostart|enable", 1, 0},
    {"plugin:autostart|is_enabled", 1, 0},
    {"plugin:clipboard-manager|read_image", 1, 0},
    {"plugin:clipboard-manager|read_text", 1, 0},
    {"plugin:clipboard-manager|write_image", 1, 0},
    {"plugin:clipboard-manager|write_text", 1, 0},
    {"plugin:dialog|ask", 1, 0},
    {"plugin:dialog|confirm", 1, 0},
    {"plugin:dialog|message", 1, 0},
    {"plugin:dialog|open", 1, 0},
    {"plugin:dialog|save", 1, 0},
    {"plugin:event|emit", 1, 0},
    {"plugin:event|emit_to", 1, 0},
    {"plugin:event|listen", 1, 0},
    {"plugin:event|unlisten", 1, 0},
    {"plugin:fs|copy_file", 1, 3},
    {"plugin:fs|exists", 2, 4},
    {"plugin:fs|mkdir", 1, 0},
    {"plugin:fs|open", 1, 2},
    {"plugin:fs|read_dir", 1, 0},
    {"plugin:fs|read_file", 2, 1},
    {"plugin:fs|read_text_file", 1, 0},
    {"plugin:fs|read_text_file_lines", 1, 0},
    {"plugin:fs|read_text_file_lines_next", 1, 0},
    {"plugin:fs|remove", 1, 5},
    {"plugin:fs|scope-app-index", 1, 0},
    {"plugin:fs|scope-app-recursive", 1, 0},
    {"plugin:fs|write", 1, 2},
    {"plugin:fs|write_file", 1, 2},
    {"plugin:global-shortcut|is_registered", 1, 0},
    {"plugin:global-shortcut|register", 1, 0},
    {"plugin:global-shortcut|unregister", 1, 0},
    {"plugin:global-shortcut|unregister_all", 1, 0},
    {"plugin:image|from_bytes", 1, 0},
    {"plugin:image|from_path", 1, 0},
    {"plugin:image|new", 1, 0},
    {"plugin:image|rgba", 1, 0},
    {"plugin:image|size", 1, 0},
    {"plugin:menu|append", 1, 0},
    {"plugin:menu|create_default", 1, 0},
    {"plugin:menu|get", 1, 0},
    {"plugin:menu|insert", 1, 0},
    {"plugin:menu|is_checked", 1, 0},
    {"plugin:menu|is_enabled", 1, 0},
    {"plugin:menu|items", 1, 0},
    {"plugin:menu|new", 1, 0},
    {"plugin:menu|popup", 1, 0},
    {"plugin:menu|prepend", 1, 0},
    {"plugin:menu|remove", 1, 0},
    {"plugin:menu|remove_at", 1, 0},
    {"plugin:menu|set_accelerator", 1, 0},
    {"plugin:menu|set_as_app_menu", 1, 0},
    {"plugin:menu|set_as_help_menu_for_nsapp", 1, 0},
    {"plugin:menu|set_as_window_menu", 1, 0},
    {"plugin:menu|set_as_windows_menu_for_nsapp", 1, 0},
    {"plugin:menu|set_checked", 1, 0},
    {"plugin:menu|set_enabled", 1, 0},
    {"plugin:menu|set_icon", 1, 0},
    {"plugin:menu|set_text", 1, 0},
    {"plugin:menu|text", 1, 0},
    {"plugin:opener|open_url", 1, 0},
    {"plugin:opener|reveal_item_in_dir", 1, 0},
    {"plugin:path|basename", 1, 0},
    {"plugin:path|dirname", 1, 0},
    {"plugin:path|extname", 1, 0},
    {"plugin:path|is_absolute", 1, 0},
    {"plugin:path|join", 1, 0},
    {"plugin:path|normalize", 1, 0},
    {"plugin:path|resolve", 1, 0},
    {"plugin:path|resolve_directory", 1, 0},
    {"plugin:resources|close", 1, 0},
    {"plugin:tray|get_by_id", 1, 0},
    {"plugin:tray|new", 1, 0},
    {"plugin:tray|remove_by_id", 1, 0},
    {"plugin:tray|set_icon", 1, 0},
    {"plugin:tray|set_icon_as_template", 1, 0},
    {"plugin:tray|set_menu", 1, 0},
    {"plugin:tray|set_show_menu_on_left_click", 1, 0},
    {"plugin:tray|set_temp_dir_path", 1, 0},
    {"plugin:tray|set_title", 1, 0},
    {"plugin:tray|set_tooltip", 1, 0},
    {"plugin:tray|set_visible", 1, 0},
    {"plugin:webview|get_all_webviews", 1, 0},
    {"plugin:webview|internal_toggle_devtools", 1, 0},
    {"plugin:webview|webview_position", 1, 0},
    {"plugin:webview|webview_size", 1, 0},
    {"plugin:window|available_monitors", 2, 0},
    {"plugin:window|center", 1, 0},
    {"plugin:window|close", 1, 0},
    {"plugin:window|create", 1, 0},
    {"plugin:window|current_monitor", 2, 0},
    {"plugin:window|cursor_position", 1, 0},
    {"plugin:window|destroy", 1, 0},
    {"plugin:window|get_all_windows", 1, 0},
    {"plugin:window|hide", 1, 0},
    {"plugin:window|inner_position", 1, 0},
    {"plugin:window|inner_size", 1, 0},
    {"plugin:window|internal_toggle_maximize", 1, 0},
    {"plugin:window|is_always_on_top", 1, 0},
    {"plugin:window|is_closable", 1, 0},
    {"plugin:window|is_decorated", 1, 0},
    {"plugin:window|is_enabled", 1, 0},
    {"plugin:window|is_focused", 1, 0},
    {"plugin:window|is_fullscreen", 1, 0},
    {"plugin:window|is_maximizable", 1, 0},
    {"plugin:window|is_maximized", 1, 0},
    {"plugin:window|is_minimizable", 1, 0},
    {"plugin:window|is_minimized", 1, 0},
    {"plugin:window|is_resizable", 1, 0},
    {"plugin:window|is_visible", 1, 0},
    {"plugin:window|maximize", 1, 0},
    {"plugin:window|minimize", 1, 0},
    {"plugin:window|monitor_from_point", 1, 0},
    {"plugin:window|outer_position", 2, 0},
    {"plugin:window|outer_size", 2, 0},
    {"plugin:window|primary_monitor", 2, 0},
    {"plugin:window|scale_factor", 1, 0},
    {"plugin:window|set_always_on_top", 1, 0},
    {"plugin:window|set_decorations", 1, 0},
    {"plugin:window|set_focus", 1, 0},
    {"plugin:window|set_fullscreen", 1, 0},
    {"plugin:window|set_min_size", 1, 0},
    {"plugin:window|set_position", 1, 0},
    {"plugin:window|set_resizable", 1, 0},
    {"plugin:window|set_size", 1, 0},
    {"plugin:window|show", 1, 0},
    {"plugin:window|start_dragging", 1, 0},
    {"plugin:window|theme", 1, 0},
    {"plugin:window|title", 1, 0},
    {"plugin:window|toggle_maximize", 1, 0},
    {"plugin:window|unmaximize", 1, 0},
}};

// Denied commands: none.
inline constexpr std::array<std::string_view, 0> kDeniedCommands{};

// Command scopes 1 to 5 all admit the same four folders and deny nothing.
inline constexpr std::uint8_t kCommandScopeCount = 5;
// One list stands for all the numbered scopes, so a change here reaches reading, writing, copying
// and removing alike; giving one command different folders would need a list of its own. The names
// after the dollar sign are stored as plain text and must be replaced by real folders before a
// path is compared with them.
inline constexpr std::array<std::string_view, 4> kCommandScopeAllow{"$TEMP/**", "$DESKTOP/**", "$DOWNLOAD/**",
                                                                    "$DOCUMENT/**"};

// Namespace-wide scopes: `fs` admits nothing by itself; `opener` admits these addresses.
inline constexpr std::array<std::string_view, 4> kOpenerUrlAllow{"mailto:*", "tel:*", "http://*", "https://*"};

}  // namespace vantorel::context
