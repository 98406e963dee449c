#pragma once
// The shell's plug-in commands ("plugin:<namespace>|<command>") that the pages use: windows,
// files, dialogs, clipboard, global shortcuts, the link opener and start at log-in. The host runs
// check_plugin_permission before any of them.
#include "platform/autostart.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/global_shortcuts.h"
#include "src/core/command.h"
#include "src/app/permissions.h"
#include "src/core/vocabulary.h"

namespace vantorel {

// Must outlive the registry.
struct PluginServices {
  PluginPermissions& permissions;
  platform::Autostart& autostart;
  platform::Desktop& desktop;
  platform::Dialogs& dialogs;
  platform::Clipboard& clipboard;
  platform::GlobalShortcuts& shortcuts;
};

// Everything below, the window plug-in included.
void register_shell_plugins(CommandRegistry& plugins, PluginServices& services);

void register_fs_plugin(CommandRegistry& plugins, PluginServices& services);
void register_dialog_plugin(CommandRegistry& plugins, PluginServices& services);
void register_clipboard_plugin(CommandRegistry& plugins, PluginServices& services);
void register_global_shortcut_plugin(CommandRegistry& plugins, PluginServices& services);
void register_opener_plugin(CommandRegistry& plugins, PluginServices& services);
void register_autostart_plugin(CommandRegistry& plugins, PluginServices& services);
void register_path_plugin(CommandRegistry& plugins, PluginServices& services);

// The event a registered shortcut sends to the window that registered it:
// {"shortcut": "Ctrl+Shift+F", "state": "Pressed" | "Released"}.
inline const std::string kShortcutEvent{events::kGlobalShortcut};

}  // namespace vantorel
