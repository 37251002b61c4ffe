// A fresh sim for the radio, Wi-Fi and Bluetooth tests, driven through its control operations.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sim/control.h"
#include "platform/sim/sim_platform.h"
#include "state/lang.h"
#include "test_support/temp_dir.h"

namespace control_test {

class NetTest : public ::testing::Test {
 protected:
  // Waits on operations that hang end here, so a hung call costs the test this much.
  static constexpr auto kShort = std::chrono::milliseconds(20);

  void SetUp() override {
    auto made = sim::SimPlatform::create({dir_.path(), std::nullopt});
    ASSERT_TRUE(made.ok()) << made.error();
    sim_ = std::move(*made);
  }
  void TearDown() override { state::set_ui_lang(state::UiLang::kEnglish); }

  base::Json control(const std::string& op, const base::Json& args = base::Json::object()) {
    auto r = sim::apply_control(*sim_, op, args);
    EXPECT_TRUE(r.ok()) << op << ": " << r.error();
    return r.ok() ? *r : base::Json();
  }
  base::Json snapshot(const char* area) { return sim_->snapshot()[area]; }

  test_support::TempDir dir_;
  std::unique_ptr<sim::SimPlatform> sim_;
};

}  // namespace control_test
