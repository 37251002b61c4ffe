/*
 * Runs the static wallpaper refresh on a simulated platform and reads the journal to see that the
 * picture already in place is set once more.
 */
#include "wall/desktop_picture.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_platform.h"
#include "test_support/temp_dir.h"

namespace {

TEST(DesktopPicture, TheDesktopPictureIsSetAgain) {
  test_support::TempDir dir;
  auto sim = std::move(sim::SimPlatform::create({dir.path(), sim::default_scenario_json()}).value());
  const auto before = sim->journal().size();
  wall::refresh_static_wallpaper(sim->shell_items());
  const auto after = sim->journal(0);
  // Growth makes back() valid and an entry of the refresh.
  ASSERT_GT(after.size(), before);
  EXPECT_EQ(after.back().op, "set_desktop_wallpaper");
  EXPECT_EQ(after.back().args["path"], "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg") << "the same picture again";
}

}  // namespace
