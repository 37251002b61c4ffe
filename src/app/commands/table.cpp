#include "app/commands/table.h"

#include "state/lang.h"
#include "state/set_lang.h"

namespace app::commands {

const std::vector<Row>& command_table() {
  static const std::vector<Row> table = {
      // Start-up, quit, shared state, settings and language.
      row<>("get_lang", Run::kLoop, {}, [](Context&) { return Json(std::string(state::lang_code(state::ui_lang()))); }),
      row<form::Text>("set_lang", Run::kLoop, {"lang"},
                      [](Context& c, std::string lang) {
                        return Json(state::set_lang(c.shell, c.platform.files(), lang, nullptr));
                      }),
  };
  return table;
}

}  // namespace app::commands
