// A sim on a temporary root, and small helpers the platform tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/sim/json_util.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_platform.h"
#include "test_support/temp_dir.h"

namespace sim_test {

// Starts a sim on the given root, with the default scenario when none is passed. A failed start is
// reported to gtest and gives null, so callers check the pointer before using it.
inline std::unique_ptr<sim::SimPlatform> make_sim(const std::filesystem::path& root,
                                                  std::optional<base::Json> scenario = std::nullopt) {
  auto s = sim::SimPlatform::create({root, std::move(scenario)});
  if (!s) {
    ADD_FAILURE() << s.error();
    return nullptr;
  }
  return std::move(*s);
}

// The default scenario with some of its keys replaced.
inline base::Json scenario_with(const base::Json& patch) {
  auto j = sim::default_scenario_json();
  // Keys are replaced whole, not merged: a patch with one monitor leaves one monitor, not the
  // default two.
  for (const auto& [k, v] : patch.items()) j[k] = v;
  return j;
}

// Creates a visible popup unless another style is given; a result of 0 means that the window was
// not created.
inline platform::Hwnd own_window(platform::Windows& w, const std::string& title, platform::Rect r,
                                 std::uint32_t style = platform::ws::kPopup | platform::ws::kVisible,
                                 std::uint32_t ex_style = 0, platform::Hwnd parent = 0) {
  platform::CreateWindowParams p;
  p.class_name = "QuillbeamWindow";
  p.title = title;
  p.style = style;
  p.ex_style = ex_style;
  p.rect = r;
  p.parent = parent;
  return w.create_window(p);
}

inline platform::Hwnd hwnd_of(const base::Json& j) { return sim::hwnd_from_json(j).value(); }

// Index in the snapshot's paint order, -1 when missing.
inline int paint_index(const base::Json& snapshot, platform::Hwnd h) {
  const auto& ws = snapshot["windows"];
  for (std::size_t i = 0; i < ws.size(); ++i)
    if (hwnd_of(ws[i]["hwnd"]) == h) return static_cast<int>(i);
  return -1;
}

// Looks through everything recorded since the sim started, so it cannot tell when or how often the
// operation happened.
inline bool journal_has(sim::SimPlatform& s, const std::string& op) {
  for (const auto& r : s.journal())
    if (r.op == op) return true;
  return false;
}

class SimTest : public ::testing::Test {
 protected:
  // Must stay declared before sim_: members are built in this order, so the folder exists when the
  // sim starts, and they are destroyed in reverse, so the sim ends first.
  test_support::TempDir dir_;
  std::unique_ptr<sim::SimPlatform> sim_ = make_sim(dir_.path());
  platform::Windows& win() { return sim_->windows(); }
};

}  // namespace sim_test
