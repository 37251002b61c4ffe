/*
 * Tests how a path or shell location is opened and which process call results. Each case calls the
 * opener on the sim's processes and then reads the sim's journal, which records the operation with
 * its target, parameters and folder. Shell locations must start Explorer, everything else must go
 * to the shell's open call, and failures must come back as texts in the interface language. The
 * folder helper is checked on its own with plain strings.
 */
#include <gtest/gtest.h>

#include "dock/open_path.h"
#include "spot_fixture.h"

namespace spot_test {
namespace {

class OpenPathTest : public SpotTest {
 protected:
  void SetUp() override {
    SpotTest::SetUp();
    start();
    // Gives the sim a file to find at C:\Tools\app.exe; without it, opening that path would fail
    // as the missing program does below.
    wall_test::write(sim_->root() / "Tools" / "app.exe", "MZ");
  }
};

TEST(ParentFolder, TakesEverythingBeforeTheLastComponent) {
  // Separators at the end or doubled are skipped: "C:\Tools\" has "Tools" as its last component,
  // which leaves "C:\". A drive or file system root keeps its separator as a parent, while a bare
  // root or a bare name has no parent and gives an empty string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Tools\\app.exe", "C:\\Tools"}, {"C:\\app.exe", "C:\\"},          {"C:\\Tools\\", "C:\\"},
      {"C:\\Tools\\\\app.exe", "C:\\Tools"}, {"D:\\", ""},                    {"app.exe", ""},
      {"/home/alex/Notas.txt", "/home/alex"}, {"/Notas.txt", "/"},           {"C:/Tools/app.exe", "C:/Tools"},
  };
  for (const auto& [path, parent] : cases) EXPECT_EQ(dock::parent_folder(path), parent) << path;
}

TEST_F(OpenPathTest, ShellLocationsGoToExplorerAloneAndTheRestToTheShell) {
  struct Case {
    std::string target;
    bool explorer;
  };
  const std::vector<Case> cases = {
      {"shell:Downloads", true}, {"ms-settings:", true}, {"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", true},
      {"shel", false},           {"https://example.com/a", false},
  };
  for (const auto& c : cases) {
    // The last sequence number marks where this case begins, so only records made by the call are
    // read. The call's own result is ignored, since "shel" cannot be opened and the journal
    // matters here.
    const auto all = sim_->journal();
    (void)dock::open_path(sim_->processes(), c.target, {"x", "y"});
    const auto records = sim_->journal(all.empty() ? 0 : all.back().seq);
    std::vector<std::string> ops;
    for (const auto& r : records) ops.push_back(r.op);
    if (c.explorer) {
      // The whole list is compared, so a second operation beside the expected one fails as well.
      ASSERT_EQ(ops, std::vector<std::string>{"spawn_detached"}) << c.target;
      EXPECT_EQ(records[0].args["argv"], Json::array({"explorer", c.target})) << "the arguments are dropped";
      EXPECT_EQ(records[0].args["noWindow"], true);
    } else {
      ASSERT_EQ(ops, std::vector<std::string>{"shell_open"}) << c.target;
      EXPECT_EQ(records[0].args["target"], c.target);
    }
  }
}

TEST_F(OpenPathTest, AProgramGetsQuotedArgumentsAndItsFolder) {
  const std::string exe = "C:\\Tools\\app.exe";
  ASSERT_TRUE(dock::open_path(sim_->processes(), exe, {"a b", "c"}).ok());
  const auto opened = journal("shell_open");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["parameters"], "\"a b\" \"c\"");
  // Five characters for the quoted "a b", one space and three for the quoted "c" make nine, so
  // nothing trails the last quote.
  EXPECT_EQ(opened[0]["parameters"].get<std::string>().size(), 9u);
  EXPECT_EQ(opened[0]["directory"], "C:\\Tools");
  ASSERT_TRUE(dock::open_path(sim_->processes(), exe, {}).ok());
  EXPECT_EQ(journal("shell_open")[1]["parameters"], "") << "no arguments, an empty string";
}

// A quote or a trailing backslash in an argument (a dropped drive, D:\) must neither end the
// argument early nor swallow the next one.
TEST_F(OpenPathTest, TheProgramReadsBackExactlyTheArgumentsGiven) {
  const std::vector<std::vector<std::string>> cases = {
      {"D:\\", "x"},         {"C:\\dir with space\\", "next"}, {"say \"hi\"", "y"}, {"\" /c calc", "z"},
      {"a\\\"b", "\\\\"},    {"", "empty before"},             {"\"", "\"\""},     {"tab\there", "end\\"},
  };
  for (const auto& args : cases) {
    ASSERT_TRUE(dock::open_path(sim_->processes(), "C:\\Tools\\app.exe", args).ok());
    EXPECT_EQ(journal("shell_open").back()["args"], Json(args)) << journal("shell_open").back()["parameters"];
  }
}

TEST_F(OpenPathTest, FailuresGiveTheirTexts) {
  EXPECT_EQ(dock::open_path(sim_->processes(), "C:\\Tools\\missing.exe", {}).error(), "Couldn't open");
  state::set_ui_lang(state::UiLang::kSpanish);
  EXPECT_EQ(dock::open_path(sim_->processes(), "C:\\Tools\\missing.exe", {}).error(), "No se pudo abrir");
  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(dock::open_path(sim_->processes(), "shel", {}).error(), "Impossible d'ouvrir");
  // The forced failure hits the start of Explorer, whose error is passed on as it is and not
  // replaced by the translated text.
  ASSERT_TRUE(sim_->fail_next("run").ok());
  const auto explorer = dock::open_path(sim_->processes(), "shell:Downloads", {});
  ASSERT_FALSE(explorer.ok());
  EXPECT_NE(explorer.error().find("cannot start explorer"), std::string::npos) << "the system's text: " << explorer.error();
}

}  // namespace
}  // namespace spot_test
