/*
 * Turns a widget's kind into something to open: a Windows protocol address handed to Explorer, a
 * media command, or the editor callback. The calendar and the weather first look for a registered
 * application and otherwise fall back to a quick action or a web page built from the stored city.
 * Launch results are dropped on purpose.
 */
#include "widgets/click_actions.h"

#include "base/unicode.h"
#include "isla/now_playing.h"
#include "isla/quick_actions.h"
#include "state/app_state.h"

namespace widgets {
namespace {

constexpr std::string_view kWeatherPage = "https://www.msn.com/es-es/eltiempo/pronostico/in-";

void open(platform::Platform& platform, const std::string& target) {
  (void)isla::open_with_explorer(platform.processes(), target);
}

// The registered application's protocol (HKEY_CLASSES_ROOT\<protocol> opens for reading), else
// `fallback`.
void open_app_or(platform::Platform& platform, const char* protocol, const std::function<void()>& fallback) {
  if (platform.registry().key_exists(platform::Hive::kClassesRoot, protocol))
    open(platform, std::string(protocol) + ":");
  else
    fallback();
}

}  // namespace

std::string weather_slug_char(char32_t c) {
  if (!base::is_unicode_alnum(c)) return "+";
  std::string out;
  base::utf8_append(out, c);
  return out;
}

// Works by code point, not by byte, so accented letters survive: "San José" ends the address as
// "San+José". The loop ends only because each decode consumes at least one byte.
std::string weather_page_url(std::string_view city) {
  std::string url(kWeatherPage);
  while (!city.empty()) {
    const auto [cp, len] = base::utf8_decode(city);
    url += weather_slug_char(cp);
    city.remove_prefix(len);
  }
  return url;
}

void run_widget_action(const ActionEnv& env, std::string_view kind) {
  auto& p = env.platform;
  if (kind == "calendar") {
    open_app_or(p, "outlookcal", [&] { (void)isla::run_quick_action(p, "notifications"); });
  } else if (kind == "weather") {
    open_app_or(p, "bingweather", [&] {
      // The city is copied while the temporary lock lives; the lock is gone before Explorer is
      // started.
      const std::string city = state::app_state(env.shell).lock()->config.weather_city;
      open(p, weather_page_url(city));
    });
  } else if (kind == "battery") {
    open(p, "ms-settings:batterysaver");
  } else if (kind == "clock" || kind == "world") {
    open(p, "ms-clock:");
  } else if (kind == "music") {
    (void)isla::control_media_session(p.media(), "toggle");
  } else if (kind == "notes") {
    // The callback may be empty, and then a click on the notes does nothing.
    if (env.open_editor) env.open_editor();
  }
}

}  // namespace widgets
