// What a test shell sent and what the sim shows, read back the way the overlay tests check them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"

namespace test_support {

// The payloads of the events of this name, in order, each expected to have gone to `label`.
inline std::vector<base::Json> event_payloads(shell::test::TestShell& sh, const std::string& event,
                                              const std::string& label) {
  std::vector<base::Json> out;
  for (const auto& e : sh.events())
    if (e.event == event) {
      EXPECT_EQ(e.label, label) << event;
      out.push_back(e.payload);
    }
  return out;
}

// The application window of this class in the sim; 0, and a failure, when there is none.
inline platform::Hwnd app_window_of(sim::SimPlatform& sim, const std::string& class_name) {
  const base::Json snap = sim.snapshot();
  for (const auto& w : snap["windows"])
    if (w["class"] == class_name && w["role"] == "app") return sim::hwnd_from_json(w["hwnd"]).value();
  ADD_FAILURE() << "no window of class " << class_name;
  return 0;
}

}  // namespace test_support
