/*
 * Sends a typed question to an AI service and opens a preset's key page in the browser. The
 * question's row copies the settings it needs out of the shared state, refuses early if it cannot
 * ask, and leaves the request to a Wait job.
 */
#include "app/app.h"
#include "app/commands/rows.h"
#include "base/unicode.h"
#include "isla/quick_actions.h"
#include "spot/ai_ask.h"
#include "state/app_state.h"

namespace app::commands {
namespace {

spot::AiSettings ai_settings(shell::Shell& shell) {
  auto data = state::app_state(shell).lock();
  // A reference into the locked state: the returned strings are copies made while data still holds
  // the lock.
  const auto& c = data->config;
  return {c.ai_preset, std::string(base::trim_unicode_space(c.ai_key)), std::string(base::trim_unicode_space(c.ai_model))};
}

}  // namespace

std::vector<Row> ai_rows() {
  return {
      // The question waits on the network in the launcher's lane.
      wait_row<form::Text>("ai_ask", {"q"}, [](Context& c, std::string q) -> Deferred {
        const spot::AiSettings settings = ai_settings(c.shell);
        // A key of nothing but spaces is empty after the trim, so it stops here too.
        if (settings.key.empty()) return base::Result<Json>(base::err("no_key"));
        if (!c.app) return base::Result<Json>(base::err("the HTTPS client is not set up"));
        // The job owns its client, settings and question, since it runs after this handler has
        // returned.
        return Wait([client = c.app->net(), settings, q = std::move(q)]() -> base::Result<Json> {
          QB_TRY(text, spot::ask_ai(*client, settings, q));
          return Json(std::move(*text));
        });
      }),
      row<form::Text>("ai_key_page", Run::kLoop, {"preset"}, [](Context& c, std::string preset) -> base::Status {
        const auto url = spot::ai_key_page_url(preset);
        if (!url) return base::err("preset");
        // Whether the browser starts is not waited for or reported.
        (void)isla::open_with_explorer(c.platform.processes(), *url);
        return {};
      }),
  };
}

}  // namespace app::commands
