/*
 * Gives pages the island's information and power state, and lets them resize it, hold it open,
 * raise an alert or hand it files to convert. The rows run on the loop and pass their arguments to
 * the isla and alerts functions, keeping no state here.
 */
#include <algorithm>

#include "alerts/isla_alert.h"
#include "app/commands/rows.h"
#include "isla/island.h"

namespace app::commands {

std::vector<Row> isla_rows() {
  return {
      row<>("isla_info", Run::kLoop, {}, [](Context& c) { return isla::isla_info(c.shell, c.label); }),
      row<>("isla_power", Run::kLoop, {}, [](Context& c) { return isla::isla_power_json(c.platform.power()); }),
      row<form::Number, form::Number>("isla_resize", Run::kLoop, {"w", "h"},
                                      [](Context& c, double w, double h) { return isla::set_solid_size(c.shell, w, h); }),
      // A page never holds the island for more than 15 s per call.
      row<form::U32, form::Flag>("isla_peek", Run::kLoop, {"ms", "important"},
                                 [](Context& c, std::uint32_t ms, bool important) {
                                   // A call with 20000 is cut to 15000, and one with 4000 stays as
                                   // it is. The template argument is spelled out because ms and
                                   // the literal differ in type.
                                   isla::hold_isla_open(c.shell, std::min<std::uint32_t>(ms, 15000), important);
                                 }),
      row<form::Text, form::Text, form::Text>("isla_alert", Run::kLoop, {"icon", "title", "text"},
                                              [](Context& c, std::string icon, std::string title, std::string text) {
                                                // The page picks the icon and the texts, but the
                                                // last value is fixed.
                                                alerts::emit_isla_alert(c.shell, icon, title, text, 3500);
                                              }),
      row<form::TextList>("isla_convert_files", Run::kLoop, {"paths"},
                          [](Context& c, std::vector<std::string> paths) {
                            return isla::isla_convert_files(c.shell, c.platform, paths);
                          }),
  };
}

}  // namespace app::commands
