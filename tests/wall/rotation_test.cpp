/*
 * Checks how wallpapers move on to another item, first as a plain calculation and then through a
 * running command. The planning test hands a library, settings and a fixed seed to
 * wall::plan_rotation, so even shuffled choices are exact. The fixture test sends rotate_now and
 * follows one change through the settings, the saved file, the load event and the alert. It edits
 * the shared settings under a lock whose block ends before the command is sent.
 */
#include "wall/rotation.h"

#include "wall_fixture.h"

namespace {
using base::Json;
using state::Item;
using wall_test::WallTest;

Item item(const std::string& id) {
  Item i;
  i.id = id;
  i.name = "Name " + id;
  i.kind = "video";
  i.src = "/lib/" + id + ".mp4";
  return i;
}

// Flattens a plan to monitor and item id so one comparison covers the whole result. A missing plan
// becomes the entry 999, "none", which keeps it apart from a plan without changes, an empty map.
std::map<std::uint64_t, std::string> plan(const std::vector<Item>& lib, const state::Config& c, std::uint64_t seed) {
  std::map<std::uint64_t, std::string> out;
  auto p = wall::plan_rotation(lib, c, seed);
  if (!p) return {{999, "none"}};
  for (const auto& ch : *p) out[ch.monitor] = ch.item.id;
  return out;
}

TEST(RotationPlan, OrderFavouritesAndScattering) {
  const std::vector<Item> lib = {item("A"), item("B"), item("C"), item("D")};
  state::Config c;
  c.rotate_shuffle = false;
  c.assignments = {{"0", "D"}, {"1", "B"}, {"2", "gone"}, {"x", "A"}};
  EXPECT_EQ(plan(lib, c, 0), (std::map<std::uint64_t, std::string>{{0, "A"}, {1, "C"}, {2, "A"}}))
      << "the last wraps to the first; an item not in the pool goes to the first; key x is left alone";

  c.rotate_favorites = true;
  c.favorites = {"C", "zzz"};
  EXPECT_EQ(plan(lib, c, 0)[1], "C") << "one favourite in the library: the whole library";
  c.favorites = {"C", "A"};
  c.assignments = {{"0", "A"}, {"1", "B"}};
  EXPECT_EQ(plan(lib, c, 0), (std::map<std::uint64_t, std::string>{{0, "C"}, {1, "A"}}))
      << "the pool is the favourites in library order; a non-favourite goes to the pool's first";

  c.rotate_favorites = false;
  c.rotate_shuffle = true;
  const std::vector<Item> three = {item("A"), item("B"), item("C")};
  c.assignments = {{"0", "A"}};
  EXPECT_EQ(plan(three, c, 10)[0], "C") << "(0 + 10 + 31) mod 3 = 2";
  // With C current the sum still gives index 2, which is C itself, so the choice steps on by one
  // and wraps to index 0.
  c.assignments = {{"0", "C"}};
  EXPECT_EQ(plan(three, c, 10)[0], "A") << "the current item is skipped";
  c.assignments = {{"0", "A"}, {"1", "A"}};
  const auto two = plan(three, c, 10);
  EXPECT_EQ(two.at(0), "C");
  EXPECT_EQ(two.at(1), "B") << "the second change uses n = 1: (13 + 10 + 31) mod 3 = 0, the current, so 1";

  EXPECT_EQ(plan({item("A")}, c, 1), (std::map<std::uint64_t, std::string>{{999, "none"}})) << "a pool of one";
  EXPECT_EQ(wall::rotation_seed(std::chrono::system_clock::time_point{} + std::chrono::nanoseconds(70)), 10u);
  // A time before the epoch gives the seed 1, not a negative count wrapped to a huge unsigned
  // number.
  EXPECT_EQ(wall::rotation_seed(std::chrono::system_clock::time_point{} - std::chrono::seconds(1)), 1u);
}

TEST_F(WallTest, RotationSavesLoadsAlertsAndAnnounces) {
  start();
  {
    auto s = state_->lock();
    s->config.rotate_shuffle = false;
    s->config.assignments = {{"1", "builtin-aurora"}, {"x", "builtin-aurora"}};
  }
  ASSERT_TRUE(call("main", "rotate_now").ok());
  const auto lib = snapshot().library;
  std::size_t at = 0;
  while (at < lib.size() && lib[at].id != "builtin-aurora") ++at;
  // The expected item is read at at + 1 without wrapping, so the starting item must be found and
  // must not be the last.
  ASSERT_LT(at + 1, lib.size());
  const Item& next = lib[at + 1];
  EXPECT_EQ(snapshot().config.assignments.at("1"), next.id);
  EXPECT_EQ(snapshot().config.assignments.at("x"), "builtin-aurora");
  std::string saved;
  // JSON text holds no NUL character, so using it as the delimiter reads the whole file.
  std::getline(std::ifstream(dir() / "config.json"), saved, '\0');
  EXPECT_NE(saved.find(next.id), std::string::npos) << "saved";

  const auto loads = sent("tovask:load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].label, "wall-1");
  EXPECT_EQ(base::to_json(loads[0].payload).rfind(R"({"item":{"accent":)", 0), 0u) << "members in alphabetical order";
  const auto alerts = sent("isla:alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].payload, (Json{{"icon", "image"}, {"title", "New wallpaper"}, {"text", next.name}, {"ms", 3000}, {"important", false}}));

  // Drops the events recorded so far; otherwise the alert and load from the first rotation would
  // fail the checks below.
  sh_->take_events();
  {
    auto s = state_->lock();
    s->config.assignments.clear();
  }
  ASSERT_TRUE(call("main", "rotate_now").ok());
  EXPECT_TRUE(sent("isla:alert").empty()) << "nothing changed: no alert";
  EXPECT_TRUE(sent("tovask:load").empty());
}

}  // namespace
