// The front end names every command it may call in one typed table (frontend/src/core/commands.ts);
// the two sides are written apart, so this check reads that table and holds its names equal to
// what the app and the plug-ins register. A command added on one side only fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/fakes/fake_plugin_services.h"
#include "src/app/plugins/shell_plugins.h"
#include "tests/app/command_harness.h"

namespace vantorel {
namespace {

// The method names of the `CommandSignatures` interface, one per line: `name(` or `'plugin:x|y'(`.
std::set<std::string> frontend_command_names() {
  std::ifstream in(std::string(VANTOREL_FRONTEND_DIR) + "/src/core/commands.ts");
  EXPECT_TRUE(in) << "the front end's command table is missing";
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const auto start = source.find("export interface CommandSignatures {");
  EXPECT_NE(start, std::string::npos);
  if (start == std::string::npos) return {};
  const auto end = source.find("\n}\n", start);
  const std::string body = source.substr(start, end - start);
  static const std::regex row(R"(\n  '?([a-z_]+|plugin:[a-z-]+\|[a-z_]+)'?\()");
  std::set<std::string> names;
  for (std::sregex_iterator it(body.begin(), body.end(), row), stop; it != stop; ++it) names.insert((*it)[1]);
  return names;
}

std::set<std::string> difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::set<std::string> out;
  for (const auto& n : a)
    if (!b.count(n)) out.insert(n);
  return out;
}

TEST(FrontendCommandsAgreementTest, FrontEndTableNamesExactlyWhatTheBackEndRegisters) {
  testing::CommandHarness h;
  PluginPermissions perms(scope_folders("/tmp/vantorel-agreement", "/tmp/vantorel-agreement", ""));
  platform::FakeDialogs dialogs;
  platform::FakeClipboard clipboard;
  platform::FakeGlobalShortcuts shortcuts;
  PluginServices services{perms, h.autostart, h.desktop, dialogs, clipboard, shortcuts};
  CommandRegistry plugins;
  register_shell_plugins(plugins, services);

  std::set<std::string> backend;
  for (const auto& n : h.registry.names()) backend.insert(n);
  for (const auto& n : plugins.names()) backend.insert(n);
  const std::set<std::string> frontend = frontend_command_names();

  // A sanity floor so a change in the table's layout cannot pass by matching nothing.
  EXPECT_GT(frontend.size(), 100u);
  EXPECT_EQ(difference(frontend, backend), std::set<std::string>{})
      << "named by the front end, unknown to the back end";
  EXPECT_EQ(difference(backend, frontend), std::set<std::string>{}) << "registered, missing from the front end's table";
}

}  // namespace
}  // namespace vantorel
