// The force-quit panel's list and its kills: grouped by application, the shell left out, and only
// processes the panel was shown, while they still run what they were listed as.
#include "menubar_fixture.h"

namespace {
using namespace menubar_test;

constexpr const char* kRefused = "Windows didn't let it close (is it a system or administrator app?)";

class MenuBarKill : public MenuBarTest {
 protected:
  void SetUp() override {
    MenuBarTest::SetUp();
    begin();
  }
  Json apps() { return page("menubar_apps").value(); }
  base::Result<Json> kill(const Json& pids) { return page("menubar_kill", {{"pids", pids}}); }
  Json find(const Json& list, const std::string& key_part) {
    for (const auto& a : list)
      if (a["key"].get<std::string>().find(key_part) != std::string::npos) return a;
    return Json();
  }
};

TEST_F(MenuBarKill, ListsApplicationsOnceEachWithTheirProcessesAndNotTheShell) {
  // A second notepad window adds nothing but itself.
  open_window({{"class", "Notepad"}, {"title", "Notas"}, {"pid", 5312},
               {"rect", {{"left", 0}, {"top", 0}, {"right", 500}, {"bottom", 400}}}});
  const Json list = apps();
  for (const auto& a : list) {
    EXPECT_EQ(a.dump().substr(0, 8), "{\"name\":") << "key order";
    EXPECT_EQ(a["key"].get<std::string>().find("explorer.exe"), std::string::npos) << a.dump();
  }
  EXPECT_EQ(find(list, "Notepad")["pids"], Json::array({5312}));
  EXPECT_FALSE(find(list, "Paint").is_null());
}

TEST_F(MenuBarKill, EndsListedProcessesAndAnswersTheLastFailure) {
  const Json list = apps();
  const Json notepad = find(list, "Notepad");
  ASSERT_FALSE(notepad.is_null());
  EXPECT_TRUE(kill(Json::array()).value().is_null());
  EXPECT_TRUE(kill(notepad["pids"]).value().is_null());
  EXPECT_FALSE(alive(5312));

  // A guarded process is refused by taskkill; one not listed is not touched.
  ASSERT_TRUE(control("guard_process", {{"pid", 7144}}).ok());
  EXPECT_EQ(kill(Json::array({7144})).error(), kRefused);
  EXPECT_EQ(kill(Json::array({7144, 12345})).error(), kGone) << "the last failure";
  EXPECT_EQ(kill(Json::array({12345, 7144})).error(), kRefused);
  EXPECT_EQ(taskkills().size(), 4u) << "12345 never reached taskkill";

  EXPECT_FALSE(kill(Json::array({"5312"})).ok());
  EXPECT_FALSE(kill(Json::array({-1})).ok());
  EXPECT_FALSE(page("menubar_kill").ok());
}

TEST_F(MenuBarKill, NeverReachesAProcessNotListedOrReusedSinceTheList) {
  (void)apps();
  // The shell and this program are not in the list, whatever the page sends.
  const platform::Pid self = sim_->processes().current_pid();
  EXPECT_EQ(kill(Json::array({4120, self})).error(), kGone);
  EXPECT_TRUE(taskkills().empty());
  EXPECT_TRUE(alive(4120));

  // The listed notepad ends, and another program comes back under its id.
  ASSERT_TRUE(control("end_process", {{"pid", 5312}}).ok());
  const auto started = control("start_process", {{"pid", 5312}, {"exe", "calc.exe"}, {"path", "Windows/System32/calc.exe"}});
  ASSERT_TRUE(started.ok()) << started.error();
  open_window({{"class", "CalcFrame"}, {"title", "Calculadora"}, {"pid", 5312},
               {"rect", {{"left", 0}, {"top", 0}, {"right", 300}, {"bottom", 400}}}});
  EXPECT_EQ(kill(Json::array({5312})).error(), kGone);
  EXPECT_TRUE(taskkills().empty());
  EXPECT_TRUE(alive(5312));

  // Listed anew, it is the calculator's to end.
  const Json list = apps();
  ASSERT_FALSE(find(list, "calc").is_null());
  EXPECT_TRUE(kill(Json::array({5312})).value().is_null());
  EXPECT_FALSE(alive(5312));
}

}  // namespace
