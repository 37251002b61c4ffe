#include "app/commands/rows.h"
#include "state/lang.h"
#include "state/set_lang.h"

namespace app::commands {

std::vector<Row> app_rows() {
  return {
      row<>("get_lang", Run::kLoop, {}, [](Context&) { return Json(std::string(state::lang_code(state::ui_lang()))); }),
      row<form::Text>("set_lang", Run::kLoop, {"lang"},
                      [](Context& c, std::string lang) {
                        return Json(state::set_lang(c.shell, c.platform.files(), lang, nullptr));
                      }),
  };
}

}  // namespace app::commands
