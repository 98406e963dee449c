// The front end names every event the back end sends in one typed table (`BackendEvents` in
// frontend/src/core/events.ts); this check reads that table and holds its names equal to the back
// end's event list and the launch actions' trigger events. An event added on one side only, or
// spelled differently, fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "src/app/launch_actions.h"
#include "src/core/vocabulary.h"

namespace vantorel {
namespace {

// The property names of the `BackendEvents` interface, one per line: `'name': payload;`.
std::set<std::string> frontend_backend_event_names() {
  std::ifstream in(std::string(VANTOREL_FRONTEND_DIR) + "/src/core/events.ts");
  EXPECT_TRUE(in) << "the front end's event table is missing";
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const auto start = source.find("interface BackendEvents {");
  EXPECT_NE(start, std::string::npos);
  if (start == std::string::npos) return {};
  const auto end = source.find("\n}\n", start);
  const std::string body = source.substr(start, end - start);
  static const std::regex row(R"(\n  '([a-z-]+)':)");
  std::set<std::string> names;
  for (std::sregex_iterator it(body.begin(), body.end(), row), stop; it != stop; ++it) names.insert((*it)[1]);
  return names;
}

TEST(FrontendEventsAgreementTest, FrontEndTableNamesExactlyWhatTheBackEndSends) {
  std::set<std::string> backend;
  for (auto name : events::kAll) backend.insert(std::string(name));
  for (const auto& action : launch_actions())
    if (!action.event.empty()) backend.insert(std::string(action.event));
  const std::set<std::string> frontend = frontend_backend_event_names();

  // A sanity floor so a change in the table's layout cannot pass by matching nothing.
  EXPECT_GT(frontend.size(), 20u);
  for (const auto& name : backend) EXPECT_TRUE(frontend.count(name)) << name << " is sent but not in BackendEvents";
  for (const auto& name : frontend) EXPECT_TRUE(backend.count(name)) << name << " is in BackendEvents but never sent";
}

}  // namespace
}  // namespace vantorel
