/*
 * Reports what is playing, controls the media session and opens a music app. The first row answers
 * from a cache on the loop, and the other two run off it.
 */
#include "app/commands/rows.h"
#include "isla/music_apps.h"
#include "isla/now_playing.h"

namespace app::commands {

std::vector<Row> media_rows() {
  return {
      row<>("media_now", Run::kLoop, {},
            [](Context& c) {
              const auto cache = isla::find_now_playing_cache(c.shell);
              // A shell without a cache gives the same reply as an empty cache: both pass nullopt
              // on.
              return state::now_playing_json(cache ? cache->get() : std::nullopt);
            }),
      // Each step waits for the playing application's answer, in the window's lane.
      wait_row<form::Text>("media_control", {"action"},
                           [](Context& c, std::string action) -> Deferred {
                             // Holds the media object by reference, so that must outlive the job.
                             return Wait([&media = c.platform.media(), action = std::move(action)] {
                               return detail::to_reply(isla::control_media_session(media, action));
                             });
                           }),
      row<form::Text>("open_music", Run::kTask, {"app"},
                      [](Context& c, std::string app) { return isla::open_music(c.platform, app); }),
  };
}

}  // namespace app::commands
