// The bounds of the settings' lists and texts: config.json brought within them without losing
// the other settings, and what a page hands in beyond them refused in the user's language.
#include <gtest/gtest.h>

#include "state/bounds.h"
#include "state/lang.h"
#include "state/store.h"
#include "state_fixture.h"

using base::Json;
using state::Config;
using state::WidgetItem;
namespace fs = std::filesystem;

namespace {

class BoundsTest : public state_test::StateTest {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  // The language is set through a free function and outlives the test, so it is put back for tests
  // that expect English messages.
  void TearDown() override { state::set_ui_lang(state::UiLang::kEnglish); }
  // Success yields no text, so a table row can state acceptance and refusal in the same error
  // column.
  std::string error_of(const base::Status& s) { return s.ok() ? "" : s.error(); }
};

// numbered("w", 3) gives w0, w1, w2. The entries differ from each other, which the tests need for
// map keys, widget ids and pins.
std::vector<std::string> numbered(const std::string& prefix, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

WidgetItem widget(std::string id, double x = 0.5, double y = 0.5, std::string size = "s") {
  return WidgetItem{std::move(id), "notes", x, y, std::move(size), std::nullopt, std::nullopt, std::nullopt, {}};
}

}  // namespace

TEST_F(BoundsTest, ARecordAtEveryBoundIsSavedAndReadBackWhole) {
  // Builds the largest record that is still allowed, then checks that fitting leaves it alone and
  // that it survives a save and a load.
  Config c;
  const std::string word(state::kMaxWordBytes, 'w');
  // Walking the field table takes the bounds from the code under test, so a text, list or map key
  // added there is covered without a change here. Fields of other types match no branch and keep
  // their defaults; the widget layout is filled by hand below.
  for (const auto& f : state::config_fields()) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(c.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            c.*member = std::string(f.max_bytes, 'x');
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            // The number keeps entries distinct and the padding brings each to exactly max_bytes:
            // with a bound of 256, "12" is followed by 254 letters.
            for (const auto& n : numbered("", f.max_items)) (c.*member).push_back(n + std::string(f.max_bytes - n.size(), 'e'));
          } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
            // Keys that collided would leave the map short of max_items. The letter after the
            // number prevents it: "1k..." never equals "12k...".
            for (const auto& n : numbered("", f.max_items)) (c.*member)[n + std::string(f.max_bytes - n.size(), 'k')] = word;
          }
        },
        f.ref);
  }
  for (const auto& id : numbered("", state::kMaxWidgets)) {
    WidgetItem w = widget(id + std::string(state::kMaxWordBytes - id.size(), 'i'));
    // emplace returns a reference to the text it made, so kind and tz both get the longest word.
    w.kind = w.tz.emplace(word);
    w.text = std::string(state::kMaxNoteBytes, 'n');
    // opts written compact: {"key":"..."} is 10 bytes besides the key.
    w.opts = Json{{"key", std::string(state::kMaxOptsBytes - 10, 'k')}};
    c.widget_layout.push_back(std::move(w));
  }
  // fit_config works on the record it is given, so it gets a copy and c stays as the reference for
  // the comparison after loading.
  Config fitted = c;
  ASSERT_FALSE(state::fit_config(fitted)) << "the record is at its bounds, not past them";

  state::AppStateData d;
  d.dir = dir_;
  d.files = &files();
  d.config = c;
  state::save_state(d);
  state::AppStateData back = state::load_state(dir_, files());
  EXPECT_FALSE(fs::exists(dir_ / "config.json.bad"));
  // Seals may be filled in by the reading and were never set in c, so they are cleared before the
  // records are compared.
  back.config.ai_key_seal = {};
  for (auto& w : back.config.widget_layout) w.key_seal = {};
  EXPECT_TRUE(back.config == c) << "config.json of " << fs::file_size(dir_ / "config.json") << " bytes";
}

TEST_F(BoundsTest, APageRecordPastABoundIsRefusedInTheUsersLanguage) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(Config&);
    state::UiLang lang;
    const char* error;
  };
  // The refused rows go one past a bound, 2049 bytes against 2048 or 257 against 256, and the
  // accepted row sits exactly on it. A bound that is off by one therefore fails here.
  const Case cases[] = {
      {"a text", [](Config& c) { c.ai_model = std::string(2049, 'm'); }, state::UiLang::kSpanish,
       "El ajuste «aiModel» es demasiado largo (máximo 2048 bytes)"},
      {"a list", [](Config& c) { c.widgets = numbered("k", 257); }, state::UiLang::kFrench,
       "Le réglage « widgets » a trop d'entrées (256 au plus)"},
      {"a list's entry", [](Config& c) { c.widgets = {"clock", std::string(257, 'k')}; }, state::UiLang::kEnglish,
       "An entry of the setting “widgets” is too long (at most 256 bytes)"},
      {"at the bounds", [](Config& c) { c.ai_key = std::string(2048, 'k'), c.widgets = numbered("k", 256); },
       state::UiLang::kEnglish, ""},
      // Keys other commands own are taken from the stored record, whatever the page sent.
      {"owned keys", [](Config& c) { c.dock_pinned = numbered("p", 300), c.widget_layout.resize(300), c.lang = std::string(3000, 'l'); },
       state::UiLang::kEnglish, ""},
  };
  for (const auto& c : cases) {
    Config record;
    c.change(record);
    // Set before the check, because the error text is made in the language current at that moment.
    state::set_ui_lang(c.lang);
    EXPECT_EQ(error_of(state::check_page_config(record)), c.error) << c.name;
  }
}

TEST_F(BoundsTest, APageLayoutIsPlacedWithinTheScreenOrRefused) {
  // Positions are fractions held within 0 to 1: 1e308 becomes 1.0, -0.5 becomes 0.0 and 1.5
  // becomes 1.0. The unknown size "xxl" turns into "s", while "l" is kept.
  std::vector<WidgetItem> layout = {widget("a", 1e308, -0.5, "xxl"), widget("b", 0.25, 1.5, "l"), widget("c", 0.5, 0.5, "")};
  ASSERT_TRUE(state::fit_page_layout(layout).ok());
  EXPECT_EQ(std::make_tuple(layout[0].x, layout[0].y, layout[0].size), std::make_tuple(1.0, 0.0, std::string("s")));
  EXPECT_EQ(std::make_tuple(layout[1].x, layout[1].y, layout[1].size), std::make_tuple(0.25, 1.0, std::string("l")));
  EXPECT_EQ(layout[2].size, "");

  struct Case {
    const char* name;
    std::vector<WidgetItem> layout;
    state::UiLang lang;
    const char* error;
  };
  std::vector<WidgetItem> many;
  // The ids are distinct, so the count alone causes the refusal and not the rule against an id
  // given twice.
  for (const auto& id : numbered("w", 257)) many.push_back(widget(id));
  WidgetItem note = widget("n");
  note.text = std::string(100000, 't');
  WidgetItem opts = widget("o");
  opts.opts = Json{{"q", std::string(5000, 'q')}};
  WidgetItem tz = widget("z");
  tz.tz = std::string(300, 'z');
  const Case cases[] = {
      {"too many", many, state::UiLang::kSpanish, "Demasiados widgets (máximo 256)"},
      {"an id twice", {widget("a"), widget("b"), widget("a")}, state::UiLang::kFrench,
       "Deux widgets ont le même identifiant « a »"},
      {"a long note", {note}, state::UiLang::kEnglish, "A widget's “text” is too long (at most 8192 bytes)"},
      {"long options", {opts}, state::UiLang::kSpanish, "El campo «opts» de un widget es demasiado largo (máximo 4096 bytes)"},
      {"a long time zone", {tz}, state::UiLang::kEnglish, "A widget's “tz” is too long (at most 256 bytes)"},
  };
  // Taken by value because fit_page_layout changes its argument in place and the table is const.
  for (auto c : cases) {
    state::set_ui_lang(c.lang);
    const auto before = c.layout;
    EXPECT_EQ(error_of(state::fit_page_layout(c.layout)), c.error) << c.name;
    EXPECT_EQ(c.layout, before) << c.name << ": a refused layout is left as it was";
  }
}

TEST_F(BoundsTest, PinsAreAddedOnceAndNotPastAFullDock) {
  std::vector<std::string> pins = {"a", "b"};
  // A key is skipped if it is pinned already, like b, or came earlier in the same call, like the
  // second c.
  ASSERT_TRUE(state::add_pins(pins, {"b", "c", "c", "d"}).ok());
  EXPECT_EQ(pins, (std::vector<std::string>{"a", "b", "c", "d"}));

  state::set_ui_lang(state::UiLang::kSpanish);
  // With 255 pins there is room for one. p0 is pinned already, so x and y would make 257 and
  // neither is added; x alone then makes 256.
  auto full = numbered("p", 255);
  EXPECT_EQ(error_of(state::add_pins(full, {"p0", "x", "y"})), "El Dock está lleno (máximo 256 elementos)");
  EXPECT_EQ(full.size(), 255u) << "nothing is added when the pins would pass their bound";
  ASSERT_TRUE(state::add_pins(full, {"p0", "x"}).ok());
  EXPECT_EQ(full.size(), 256u);
  EXPECT_TRUE(state::add_pins(full, {"p3"}).ok()) << "a key pinned already is no new entry";

  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(error_of(state::add_pins(pins, {std::string(2049, 'p')})),
            "Le chemin de cet élément est trop long pour le Dock (2048 octets au plus)");
  // Still the four pins from above: a refused path leaves the list as it was.
  EXPECT_EQ(pins.size(), 4u);
}
