/*
 * Checks how the language setting is resolved, how texts are picked in that language, and how a
 * change of language spreads. The current language is one value for the whole process, which the
 * fixture sets to English before and after each test. Resolving a setting also sets that value,
 * and the text and scene functions read it. The last test follows a full change through the
 * record, the saved file, the scene names and the events.
 */
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "state/builtin.h"
#include "state/lang.h"
#include "state/set_lang.h"
#include "state/store.h"
#include "state_fixture.h"

using base::Json;
using state::UiLang;

namespace {

class LangTest : public state_test::StateTest {
 protected:
  void SetUp() override { state::set_ui_lang(UiLang::kEnglish); }
  void TearDown() override { state::set_ui_lang(UiLang::kEnglish); }
};

}  // namespace

TEST_F(LangTest, ResolvingTheSetting) {
  // Each simulation needs its own root folder and must outlive the file pointers taken from it
  // below.
  auto spanish_windows = state_test::make_sim(root_.path() / "es");  // the default scenario is es-ES
  auto german_windows = state_test::make_sim(root_.path() / "de", Json{{"language", "de-DE"}});
  auto french_windows = state_test::make_sim(root_.path() / "fr", Json{{"language", "fr-CA"}});
  struct Case {
    const char* setting;
    platform::Files* windows;
    const char* code;
  };
  platform::Files* es = &spanish_windows->files();
  platform::Files* de = &german_windows->files();
  platform::Files* fr = &french_windows->files();
  // Blank settings and the exact text "auto" follow Windows; a Windows language other than Spanish
  // or French gives English. Any other setting is trimmed and matched by its first two letters
  // without regard to case, so "espanol" gives es. "Auto" and " auto" are not the exact word and
  // end as English. The last literal is split because the f after \xA0 would be read as another
  // hex digit.
  const std::vector<Case> cases = {
      {"", es, "es"},       {"  \t", fr, "fr"},   {"\xE3\x80\x80", es, "es"},  // ideographic space only
      {"auto", fr, "fr"},   {"", de, "en"},       {"auto", de, "en"},
      {"Auto", es, "en"},   {"AUTO", es, "en"},   {" auto", es, "en"},
      {"es", fr, "es"},     {"ES", fr, "es"},     {" es ", fr, "es"},
      {"es-MX", fr, "es"},  {"espanol", fr, "es"}, {"fr", es, "fr"},
      {"FR-ca", es, "fr"},  {"en", es, "en"},     {"de", es, "en"},
      {"e", es, "en"},      {"\xC2\xA0" "fr", es, "fr"},
  };
  const UiLang expect_lang[] = {UiLang::kEnglish, UiLang::kSpanish, UiLang::kFrench};
  for (const auto& c : cases) {
    EXPECT_EQ(state::resolve_lang(c.setting, *c.windows), c.code) << "[" << c.setting << "]";
    const std::string_view code = c.code;
    // Checks the side effect as well as the answer: the process language must have changed to the
    // same code.
    EXPECT_EQ(state::ui_lang(), expect_lang[code == "es" ? 1 : code == "fr" ? 2 : 0]) << c.setting;
  }
}

TEST_F(LangTest, PickingTexts) {
  constexpr state::TextTriple kAlert{"Quillbeam {v} available", "Quillbeam {v} disponible", "Quillbeam {v} disponible"};
  constexpr state::TextTriple kHello{"Hello", "Hola", "Bonjour"};
  EXPECT_EQ(state::pick_text(kHello), "Hello");
  state::set_ui_lang(UiLang::kFrench);
  EXPECT_EQ(state::pick_text(kHello), "Bonjour");
  EXPECT_EQ(state::pick_text(kAlert, {{"v", "1.2.0"}}), "Quillbeam 1.2.0 disponible");
  EXPECT_EQ(state::pick_text(kAlert, {{"w", "x"}}), "Quillbeam {v} disponible") << "a place without a value stays";
  // The index counts from 0 and the shown number from 1, so index 1 gives 2.
  EXPECT_EQ(state::fallback_monitor_name(1), "Écran 2");
  state::set_ui_lang(UiLang::kSpanish);
  EXPECT_EQ(state::fallback_monitor_name(1), "Pantalla 2");
}

TEST_F(LangTest, BuiltInScenesFollowTheLanguage) {
  auto list = state::builtin_wallpapers();
  ASSERT_EQ(list.size(), 6u);
  const char* ids[] = {"builtin-sakura", "builtin-ciudad", "builtin-espada",
                       "builtin-aurora", "builtin-seda",   "builtin-estrellas"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(list[i].id, ids[i]);
    // "builtin-" is 8 characters long, so "builtin-sakura" gives "scenes/sakura.html".
    EXPECT_EQ(list[i].src, "scenes/" + list[i].id.substr(8) + ".html");
    EXPECT_EQ(list[i].kind, "scene");
    EXPECT_TRUE(list[i].builtin);
    EXPECT_FALSE(list[i].thumb);
    EXPECT_TRUE(list[i].accent && list[i].accent->find("gradient(") != std::string::npos);
    EXPECT_EQ(list[i].added + list[i].size, 0u);
  }
  EXPECT_EQ(list[0].name, "Sakura at sunset");

  list.push_back({"u1", "Mine", "video", "/x.mp4", std::nullopt, false, 1, std::nullopt, 1});
  // Marked as built in, but with an id that matches no known scene; relabelling must keep its
  // name.
  list.push_back({"builtin-gone", "Old", "scene", "scenes/old.html", std::nullopt, true, 0, std::nullopt, 0});
  state::set_ui_lang(UiLang::kFrench);
  state::relabel_builtin_wallpapers(list);
  const char* french[] = {"Sakura au coucher du soleil", "Ville de nuit", "La colline de l'épée",
                          "Aurore boréale", "Soie liquide", "Voyage stellaire"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(list[i].name, french[i]);
  EXPECT_EQ(list[6].name, "Mine");
  EXPECT_EQ(list[7].name, "Old");
}

TEST_F(LangTest, SetLangStoresSavesRelabelsAndAnnounces) {
  shell::test::TestShell sh(state_test::shell_setup(), *sim_);
  for (const char* label : {"main", "dock"}) {
    shell::WindowOptions o;
    o.label = label;
    ASSERT_TRUE(sh.create_window(o).ok());
  }
  state::register_app_state(sh, state::load_state(dir_, files()));
  sh.take_events();
  int tray_relabels = 0;
  struct Case {
    const char* requested;
    const char* stored;
    const char* code;  // the scenario's Windows language is Spanish
  };
  // "ES" is stored as the empty text, just as "auto" is, and its code then comes from the Windows
  // language. The repeated "en" shows that an unchanged language still saves, announces and
  // relabels.
  for (const Case& c : {Case{"ES", "", "es"}, Case{"fr", "fr", "fr"}, Case{"auto", "", "es"}, Case{"en", "en", "en"},
                        Case{"en", "en", "en"}}) {
    EXPECT_EQ(state::set_lang(sh, files(), c.requested, [&] { ++tray_relabels; }), c.code) << c.requested;
    {
      // The inner block ends this hold before the next round, where set_lang has to change the
      // same record.
      auto data = state::app_state(sh).lock();
      EXPECT_EQ(data->config.lang, c.stored);
      // The second item is the night city scene, whose name shows that the library in the record
      // was relabelled too.
      EXPECT_EQ(data->library[1].name, std::string(c.code) == "fr"   ? "Ville de nuit"
                                       : std::string(c.code) == "es" ? "Ciudad de noche"
                                                                     : "City at night");
    }
    EXPECT_EQ(Json::parse(state_test::read_text(dir_ / "config.json"))["lang"], c.stored);
    const auto sent = sh.take_events();
    ASSERT_EQ(sent.size(), 3u) << "config to both windows, then the language to all";
    EXPECT_EQ(sent[0].event, "tovask:config");
    EXPECT_EQ(sent[0].payload["lang"], c.stored);
    EXPECT_EQ(sent[2].event, "tovask:lang");
    EXPECT_EQ(sent[2].label, "");
    EXPECT_EQ(sent[2].payload, c.code);
  }
  EXPECT_EQ(tray_relabels, 5) << "also when the language did not change";
}
