#include "app/commands/rows.h"
#include "isla/music_apps.h"
#include "isla/now_playing.h"

namespace app::commands {

std::vector<Row> media_rows() {
  return {
      row<>("media_now", Run::kLoop, {},
            [](Context& c) {
              const auto cache = isla::find_now_playing_cache(c.shell);
              return state::now_playing_json(cache ? cache->get() : std::nullopt);
            }),
      row<form::Text>("media_control", Run::kTask, {"action"},
                      [](Context& c, std::string action) { return isla::control_media_session(c.platform.media(), action); }),
      row<form::Text>("open_music", Run::kTask, {"app"},
                      [](Context& c, std::string app) { return isla::open_music(c.platform, app); }),
  };
}

}  // namespace app::commands
