/*
 * Tests the rules that decide which commands a page may call. One shared table, built by the real
 * builder, is first inspected entry by entry and then used to judge a list of calls through
 * check_call. A smaller table made by hand covers remote origins and denials that overlap with
 * grants. Window labels in grants are patterns, so the last test checks the matcher on its own.
 */
#include "context/permissions.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

using context::PageOrigin;

// The table is built on the first call and shared by the tests, which only read it.
const context::PagePermissionTable& table() {
  static const auto built = context::build_page_permission_table();
  EXPECT_TRUE(built.ok());
  return built.value();
}

std::string refusal(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

TEST(PermissionTable, GrantsTheOperationsOfEveryAreaToTheNineWindows) {
  const auto& t = table();
  EXPECT_EQ(t.allowed.size(), 99u);
  // Only the core sends events: sending one is denied to every window, whatever allows it.
  ASSERT_EQ(t.denied.size(), 2u);
  // Both commands also appear among the allowed ones. A denial therefore has to outweigh a grant,
  // which the judging test confirms for several windows.
  for (const char* key : {"plugin:event|emit", "plugin:event|emit_to"}) {
    ASSERT_TRUE(t.denied.contains(key)) << key;
    const auto& list = t.denied.at(key);
    ASSERT_EQ(list.size(), 1u) << key;
    EXPECT_EQ(list[0].context.kind, PageOrigin::Kind::local);
    std::vector<std::string> windows;
    for (const auto& p : list[0].windows) windows.push_back(p.text());
    EXPECT_EQ(windows, (std::vector<std::string>{"control", "dock", "isla", "main", "menubar",
                                                 "spot", "start", "wall-*", "wedit"}));
  }
  EXPECT_TRUE(t.command_scopes.empty());
  EXPECT_TRUE(t.global_scopes.empty());
  EXPECT_FALSE(t.program_commands_declared);

  std::size_t grants = 0;
  std::map<std::string, int> per_area;
  // The group captures the area name. After the bar come lower-case words joined by single
  // underscores, so capitals, digits and doubled underscores fail the test.
  const std::regex form("plugin:([a-z]+)\\|[a-z]+(_[a-z]+)*");
  std::string previous;
  for (const auto& [key, list] : t.allowed) {
    std::smatch m;
    // A fatal check, because the captured area is read on the next line and is meaningless without
    // a match.
    ASSERT_TRUE(std::regex_match(key, m, form)) << key;
    ++per_area[m[1].str()];
    EXPECT_LT(previous, key);  // byte order
    previous = key;
    // Two operations are granted twice, which explains the totals: 97 keys with one grant and 2
    // keys with two make 101 grants.
    const bool twice =
        key == "plugin:window|is_maximized" || key == "plugin:window|internal_toggle_maximize";
    EXPECT_EQ(list.size(), twice ? 2u : 1u) << key;
    for (const auto& g : list) {
      ++grants;
      EXPECT_EQ(g.context.kind, PageOrigin::Kind::local);
      EXPECT_TRUE(g.webviews.empty());
      EXPECT_FALSE(g.scope);
      std::vector<std::string> windows;
      for (const auto& p : g.windows) windows.push_back(p.text());
      EXPECT_EQ(windows, (std::vector<std::string>{"control", "dock", "isla", "main", "menubar",
                                                   "spot", "start", "wall-*", "wedit"}));
    }
  }
  EXPECT_EQ(grants, 101u);
  // Counts keys, not grants, so the numbers add up to 99. The updater area is missing, which is
  // why its commands are refused to every window in the next test.
  EXPECT_EQ(per_area, (std::map<std::string, int>{{"app", 8},
                                                  {"dialog", 3},
                                                  {"event", 4},
                                                  {"image", 5},
                                                  {"menu", 22},
                                                  {"path", 8},
                                                  {"resources", 1},
                                                  {"tray", 12},
                                                  {"webview", 4},
                                                  {"window", 32}}));
  for (const char* used :
       {"plugin:event|listen", "plugin:window|minimize", "plugin:window|toggle_maximize",
        "plugin:window|close", "plugin:window|start_dragging", "plugin:dialog|message",
        "plugin:app|shell_version", "plugin:event|emit_to",
        "plugin:menu|set_as_help_menu_for_nsapp"})
    EXPECT_TRUE(t.allowed.contains(used)) << used;
  // Byte order puts a word before its longer forms.
  const auto pos = [&](const char* key) {
    // Walks the ordered map from the start to get a key's position, so neighbours differ by one.
    return std::distance(t.allowed.begin(), t.allowed.find(key));
  };
  EXPECT_EQ(pos("plugin:event|emit") + 1, pos("plugin:event|emit_to"));
  // The two names first differ at "a" against "e", so "is_maximizable" comes directly before
  // "is_maximized".
  EXPECT_EQ(pos("plugin:window|is_maximizable") + 1, pos("plugin:window|is_maximized"));
}

TEST(PermissionTable, JudgesCallsByOriginNameAndWindowLabel) {
  struct Case {
    const char* name;
    const char* window;
    bool local;
    bool admitted;
  };
  // The star may stand for nothing, so "wall-" is admitted, while "wall" lacks the dash and is
  // refused. Labels and command names are case-sensitive, and a trailing space makes another name.
  // Names without the "plugin:" prefix skip the table for local pages, which is why even an
  // unknown window may use them.
  const Case cases[] = {
      {"plugin:event|listen", "wall-2", true, true},
      {"plugin:event|listen", "dock", true, true},
      {"plugin:event|listen", "wedit", true, true},
      {"plugin:event|listen", "wall-", true, true},
      {"plugin:event|listen", "wall-x", true, true},
      {"plugin:event|listen", "wall-12", true, true},
      {"plugin:event|listen", "wall", true, false},
      {"plugin:event|listen", "wall0", true, false},
      {"plugin:event|listen", "Wall-0", true, false},
      {"plugin:event|listen", "Main", true, false},
      {"plugin:event|listen", "main2", true, false},
      {"plugin:event|listen", "", true, false},
      {"plugin:window|is_maximized", "main", true, true},
      {"plugin:window|start_dragging", "main", true, true},
      {"plugin:window|internal_toggle_maximize", "main", true, true},
      {"plugin:dialog|message", "control", true, true},
      {"plugin:dialog|message", "menubar", true, true},
      {"plugin:updater|check", "main", true, false},
      {"plugin:updater|check", "wall-0", true, false},
      {"plugin:window|set_ignore_cursor_events", "main", true, false},
      {"plugin:window|set_size", "dock", true, false},
      {"plugin:Window|close", "main", true, false},
      {"plugin:window|close ", "main", true, false},
      // No page sends events, from any window.
      {"plugin:event|emit", "wall-1", true, false},
      {"plugin:event|emit", "main", true, false},
      {"plugin:event|emit_to", "wall-1", true, false},
      {"plugin:event|emit_to", "main", true, false},
      {"plugin:event|emit_to", "wedit", true, false},
      {"plugin:event|unlisten", "wall-1", true, true},
      // The program's own commands are not judged for local pages, whatever the window.
      {"set_wallpaper", "main", true, true},
      {"set_wallpaper", "Main", true, true},
      {"update_check", "somewhere", true, true},
      // A page the shell did not serve may call nothing at all.
      {"set_wallpaper", "main", false, false},
      {"plugin:event|listen", "main", false, false},
      {"plugin:window|is_maximized", "wall-0", false, false},
  };
  for (const auto& c : cases) {
    // The label is given twice, as that of the window and that of the web view, so the two agree
    // in all of these calls.
    const context::CallContext call{
        c.name, c.window, c.window,
        c.local ? PageOrigin::local() : PageOrigin::remote("https://elsewhere.test/page.html")};
    const base::Status status = context::check_call(table(), call);
    EXPECT_EQ(status.ok(), c.admitted) << c.name << " from " << c.window;
    if (!c.admitted) {
      // The text is the same for an unknown command, a wrong window, a denial and a foreign
      // origin. It names the command but not the reason.
      EXPECT_EQ(status.error(), refusal(c.name));
    }
  }
  // The web view's label alone admits nothing: no grant names web views.
  EXPECT_FALSE(context::check_call(table(), {"plugin:event|listen", "stray", "main", {}}).ok());
}

TEST(PermissionTable, RemoteAndDenyingGrantsFollowTheSameRule) {
  // Makes a grant for one window pattern. Without a URL the pattern for the origin stays unset, as
  // local grants need none.
  auto grant = [](PageOrigin::Kind kind, const char* url, const char* window) {
    context::OperationGrant g;
    g.context.kind = kind;
    if (url) g.context.url_pattern = *context::LabelPattern::compile(url);
    g.windows.push_back(*context::LabelPattern::compile(window));
    return g;
  };
  context::PagePermissionTable t;
  // The window pattern admits everything here, so only the origin can decide the result.
  t.allowed["plugin:event|listen"] = {grant(PageOrigin::Kind::remote, "https://ok.test/*", "*")};
  t.allowed["plugin:window|close"] = {grant(PageOrigin::Kind::local, nullptr, "*")};
  // Overlaps with the grant above: "main" matches only the grant and is admitted, while "wall-1"
  // matches both and is refused.
  t.denied["plugin:window|close"] = {grant(PageOrigin::Kind::local, nullptr, "wall-*")};

  const auto listen_from = [&](PageOrigin origin) {
    return context::check_call(t, {"plugin:event|listen", "w", "w", std::move(origin)}).ok();
  };
  EXPECT_TRUE(listen_from(PageOrigin::remote("https://ok.test/a")));
  EXPECT_FALSE(listen_from(PageOrigin::remote("https://bad.test/a")));
  // A remote grant does not include local pages, even though they are otherwise treated more
  // freely.
  EXPECT_FALSE(listen_from(PageOrigin::local()));
  EXPECT_TRUE(context::check_call(t, {"plugin:window|close", "main", "main", {}}).ok());
  const auto denied = context::check_call(t, {"plugin:window|close", "wall-1", "wall-1", {}});
  EXPECT_EQ(denied.error(), refusal("plugin:window|close"));
}

TEST(LabelPattern, StarMatchesAnyRunAndEverythingElseItself) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  // A pattern must cover the whole label, so "abcX" fails for "a*b*c". The fixed parts may not
  // share characters: "a*a" needs two letters and rejects "a". A question mark and brackets have
  // no special meaning and match only themselves.
  const Case cases[] = {
      {"wall-*", "wall-0", true},  {"wall-*", "wall-", true},    {"wall-*", "wall", false},
      {"wall-*", "xwall-1", false}, {"main", "main", true},      {"main", "main2", false},
      {"main", "Main", false},     {"main", "", false},          {"*", "", true},
      {"*", "anything", true},     {"a*b*c", "abc", true},       {"a*b*c", "aXbYc", true},
      {"a*b*c", "ac", false},      {"a*b*c", "abcX", false},     {"a*a", "a", false},
      {"a*a", "aa", true},         {"*-*", "-", true},           {"*-*", "ab", false},
      {"w?ll", "wall", false},     {"w?ll", "w?ll", true},       {"[ab]", "a", false},
  };
  for (const auto& c : cases) {
    const auto p = context::LabelPattern::compile(c.pattern);
    ASSERT_TRUE(p) << c.pattern;
    EXPECT_EQ(p->matches(c.label), c.matches) << c.pattern << " / " << c.label;
  }
  // An empty pattern is refused when compiled, so it can't be put in a grant by mistake; "*" is
  // the way to match an empty label.
  EXPECT_FALSE(context::LabelPattern::compile(""));
}

}  // namespace
