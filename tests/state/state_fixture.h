// A sim on a temporary root (for real data protection and the display language) and a test
// shell with the windows of the system, for the state tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "base/file.h"
#include "context/permissions.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "test_support/capture_cerr.h"
#include "test_support/temp_dir.h"

#include "state/settings_json.h"

namespace state {
// Records print as their full form in test failures.
inline void PrintTo(const Config& c, std::ostream* os) { *os << base::to_json(settings_json(c, true, true)); }
}  // namespace state

namespace state_test {

inline std::unique_ptr<sim::SimPlatform> make_sim(const std::filesystem::path& root,
                                                  const base::Json& patch = base::Json::object()) {
  auto scenario = sim::default_scenario_json();
  for (const auto& [k, v] : patch.items()) scenario[k] = v;
  auto s = sim::SimPlatform::create({root, scenario});
  if (!s) {
    ADD_FAILURE() << s.error();
    return nullptr;
  }
  return std::move(*s);
}

inline shell::ShellSetup shell_setup() {
  shell::ShellSetup s;
  s.identifier = "com.corvantix.tovask";
  s.product_name = "Dravo OS Quillbeam";
  s.version = "0.9.0";
  s.permissions = std::make_shared<context::PagePermissionTable>(*context::build_page_permission_table());
  return s;
}

inline std::string read_text(const std::filesystem::path& p) {
  auto r = base::read_file(p);
  return r ? *r : std::string("<missing>");
}

using test_support::CaptureCerr;

class StateTest : public ::testing::Test {
 protected:
  test_support::TempDir root_;
  std::unique_ptr<sim::SimPlatform> sim_ = make_sim(root_.path() / "sim");
  std::filesystem::path dir_ = root_.path() / "appdata";
  platform::Files& files() { return sim_->files(); }
};

}  // namespace state_test
