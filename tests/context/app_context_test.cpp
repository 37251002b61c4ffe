/*
 * Checks the record that context_thread_main assembles from the page table and a simulated GDI.
 * Each test makes a temporary folder, roots a simulated platform in it and passes that platform's
 * Gdi to the builder, so the icon comes from the simulation and not from Windows. The first test
 * walks through one record: configuration, package data, permissions, icons, scripts and pages.
 * The second builds two records on one platform and compares them, to separate what must be equal
 * from what each record must own.
 */
#include "context/app_context.h"

#include <gtest/gtest.h>

#include "app_resources.h"
#include "platform/sim/sim_platform.h"
#include "test_support/temp_dir.h"
#include "ui_page_table.h"

namespace {

// The icon bytes enter the simulation only on request. Without them the group is absent, which is
// how a test gets a record that has no default window icon.
std::unique_ptr<sim::SimPlatform> make_sim(const std::filesystem::path& root, bool with_icon) {
  sim::SimOptions o{root, std::nullopt};
  if (with_icon) {
    const auto icon = app_icon_group();
    o.icon_groups[kAppIconGroupId].assign(icon.begin(), icon.end());
  }
  auto made = sim::SimPlatform::create(std::move(o));
  return std::move(made).value();
}

}  // namespace

TEST(AppContext, TheRecordHoldsTheFixedConfigurationAndItsParts) {
  // Declared before the platform, so the folder is destroyed after the platform rooted in it.
  test_support::TempDir dir;
  auto sim = make_sim(dir.path(), true);
  const auto ctx = context::context_thread_main(ui_page_table(), sim->gdi());

  const auto& c = ctx.config;
  EXPECT_EQ(c.product_name, "Dravo OS Quillbeam");
  EXPECT_EQ(c.main_binary_name, "quillbeam");
  EXPECT_EQ(c.version, "0.9.0");
  EXPECT_EQ(c.identifier, "com.corvantix.tovask");
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, *c.product_name) << "the second copy finds the first by this title";
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1200.0, 780.0));
  EXPECT_EQ(std::make_pair(*w.min_width, *w.min_height), std::make_pair(900.0, 600.0));
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.decorations);
  EXPECT_EQ(c.security.asset_scope.allow, std::vector<std::string>{"$APPDATA/**"});
  EXPECT_FALSE(c.security.csp.has_value());
  EXPECT_EQ(c.build.page_folder, "../ui");
  EXPECT_EQ(c.package.icons.back(), "icons/icon.ico");

  ASSERT_EQ(c.plugins.size(), 1u);
  const auto& u = c.plugins.at("updater");
  ASSERT_EQ(u["endpoints"].size(), 1u);
  const std::string endpoint = u["endpoints"][0];
  // A reverse search limited to position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
  // The expected ending is 19 characters long; the number must change together with the text.
  EXPECT_EQ(endpoint.substr(endpoint.size() - 19), "/update/latest.json");
  EXPECT_EQ(u["pubkey"].get<std::string>().size(), 152u);
  EXPECT_EQ(u["windows"], (base::Json{{"installMode", "passive"}}));

  EXPECT_EQ(ctx.package.name, "Dravo OS Quillbeam");
  EXPECT_EQ(ctx.package.version, (base::SemVer{0, 9, 0, {}, {}}));
  EXPECT_EQ(ctx.package.description.size(), 72u);
  EXPECT_EQ(ctx.package.internal_name, "tovask");

  const auto& t = ctx.permissions.table;
  EXPECT_EQ(t.allowed.size(), 99u);
  // The table is ordered by key, so the last entry holds the greatest one.
  EXPECT_EQ(t.allowed.rbegin()->first, "plugin:window|toggle_maximize");
  EXPECT_EQ(t.denied.size(), 2u);
  EXPECT_TRUE(t.command_scopes.empty());
  EXPECT_TRUE(t.global_scopes.empty());
  EXPECT_TRUE(ctx.permissions.command_scope_cache.empty());
  EXPECT_TRUE(ctx.permissions.global_scope_cache->values.empty());
  EXPECT_TRUE(ctx.permissions.catalogue.areas.count("updater"));

  ASSERT_TRUE(ctx.default_window_icon.has_value());
  EXPECT_EQ(ctx.default_window_icon->width, 32u);
  EXPECT_FALSE(ctx.app_icon.has_value());
  EXPECT_FALSE(ctx.tray_icon.has_value());
  ASSERT_TRUE(ctx.page_api_scripts.has_value());
  ASSERT_EQ(ctx.page_api_scripts->size(), 3u);
  EXPECT_NE((*ctx.page_api_scripts)[0].find("window.__SHELL__ ="), std::string::npos);
  EXPECT_NE((*ctx.page_api_scripts)[1].find("plugin:dialog|"), std::string::npos);
  EXPECT_NE((*ctx.page_api_scripts)[2].find("plugin:updater|"), std::string::npos);
  EXPECT_TRUE(ctx.page_store->find_page("/index.html").has_value());
}

TEST(AppContext, BuildsAreEqualButOwnTheirPageStoreAndNeedNoIcon) {
  test_support::TempDir dir;
  auto sim = make_sim(dir.path(), false);
  const auto a = context::context_thread_main(ui_page_table(), sim->gdi());
  const auto b = context::context_thread_main(ui_page_table(), sim->gdi());
  EXPECT_FALSE(a.default_window_icon.has_value()) << "no icon group: no icon, the record is still complete";
  // Comparing addresses shows that the second build made its own store instead of sharing the
  // first.
  EXPECT_NE(a.page_store.get(), b.page_store.get());
  EXPECT_EQ(a.package.version, b.package.version);
  EXPECT_EQ(a.permissions.table.allowed.size(), b.permissions.table.allowed.size());
  EXPECT_EQ(a.config.plugins.at("updater"), b.config.plugins.at("updater"));
  EXPECT_EQ(*a.page_api_scripts, *b.page_api_scripts);
}
