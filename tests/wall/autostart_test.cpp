/*
 * Checks start with Windows against the simulated registry and processes: switching it on and off,
 * the messages returned on failure, and what happens at program start. Each test calls the wall
 * functions, then reads back the registry value or the sim's journal of operations.
 */
#include "wall/autostart.h"

#include "wall_fixture.h"

namespace {
using platform::Hive;
using platform::RegValue;
using wall_test::WallTest;

// The per-user key whose values Windows runs at sign-in.
const std::string kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class Autostart : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    start();
  }
  platform::Registry& reg() { return sim_->registry(); }
  // Asked of the sim, so the expected values follow whatever path it reports; the result is
  // dereferenced unchecked.
  std::string exe() { return sim_->processes().image_path(sim_->processes().current_pid())->string(); }
};

TEST_F(Autostart, OnWritesTheQuotedProgramAndRemovesTheOldName) {
  // Planted so that its absence later proves a removal.
  ASSERT_TRUE(reg().set_value(Hive::kCurrentUser, kRun, "Tovask", RegValue::sz("old")).ok());
  ASSERT_TRUE(wall::set_autostart(sim_->processes(), true).ok());
  // The quotes keep a path with spaces together as one program name.
  EXPECT_EQ(*reg().get_value(Hive::kCurrentUser, kRun, "Quillbeam"), RegValue::sz("\"" + exe() + "\" --tray"));
  EXPECT_FALSE(reg().get_value(Hive::kCurrentUser, kRun, "Tovask").ok());
  bool quiet = false;
  // The value alone would not show how it was written; the journal must hold a run of reg.
  for (const auto& r : sim_->journal())
    if (r.op == "run" && r.args["argv"][0] == "reg") quiet = true;
  EXPECT_TRUE(quiet) << "through the registry tool";

  ASSERT_TRUE(wall::set_autostart(sim_->processes(), false).ok());
  EXPECT_FALSE(reg().get_value(Hive::kCurrentUser, kRun, "Quillbeam").ok());
  EXPECT_TRUE(wall::set_autostart(sim_->processes(), false).ok()) << "nothing to remove is no failure";
}

TEST_F(Autostart, FailuresOfTheRegistryToolAreReported) {
  ASSERT_TRUE(sim_->fail_next("registry_write", 2).ok());
  EXPECT_EQ(wall::set_autostart(sim_->processes(), true).error(), "Couldn't turn on start with Windows");
  ASSERT_TRUE(sim_->fail_next("registry_write", 0).ok());

  // Switched on first, so that the failed removal has a value to leave behind.
  ASSERT_TRUE(wall::set_autostart(sim_->processes(), true).ok());
  ASSERT_TRUE(sim_->fail_next("registry_write", 2).ok());
  state::set_ui_lang(state::UiLang::kSpanish);
  EXPECT_EQ(wall::set_autostart(sim_->processes(), false).error(), "No pude desactivar el inicio con Windows")
      << "the value is still there";
  EXPECT_TRUE(reg().get_value(Hive::kCurrentUser, kRun, "Quillbeam").ok());
  ASSERT_TRUE(sim_->fail_next("registry_write", 0).ok());

  // Here the tool itself fails to start, rather than its write.
  ASSERT_TRUE(sim_->fail_next("run", 2).ok());
  EXPECT_FALSE(wall::set_autostart(sim_->processes(), true).ok()) << "reg could not be started";

  // Without the program's own path nothing is run, and the page is told in the user's language.
  sim_->set_own_image({});
  // Counted after the image is cleared; the same size at the end proves that neither call ran
  // anything.
  const auto runs = sim_->journal().size();
  // Still Spanish from the earlier switch; the French call below shows that the language is looked
  // up per call.
  EXPECT_EQ(wall::set_autostart(sim_->processes(), true).error(), "No pude activar el inicio con Windows");
  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(wall::set_autostart(sim_->processes(), false).error(), "Impossible de désactiver le lancement avec Windows");
  EXPECT_EQ(sim_->journal().size(), runs);
}

TEST_F(Autostart, StartUpRewritesOnlyWhenOnAndRegistersTheRestart) {
  wall::init_autostart(sim_->processes(), false);
  EXPECT_FALSE(reg().get_value(Hive::kCurrentUser, kRun, "Quillbeam").ok());
  // A stale path, as left when the program has moved.
  ASSERT_TRUE(reg().set_value(Hive::kCurrentUser, kRun, "Quillbeam", RegValue::sz("\"C:\\old\\quillbeam.exe\" --tray")).ok());
  wall::init_autostart(sim_->processes(), true);
  EXPECT_EQ(*reg().get_value(Hive::kCurrentUser, kRun, "Quillbeam"), RegValue::sz("\"" + exe() + "\" --tray"))
      << "a moved program is found again";
  wall::register_restart(sim_->processes());
  // back() requires the registration to be the last operation journaled.
  EXPECT_EQ(sim_->journal().back().op, "register_restart");
  EXPECT_EQ(sim_->journal().back().args["args"], "--tray");
}

}  // namespace
