/*
 * Serves the widgets: system and battery readings, hit zones, the editor, the saved layout, and
 * two requests over the network. Zones and layouts have argument forms of their own, whose decode
 * functions check the JSON before a handler runs, so the handlers receive finished values. The
 * network rows first get the app's shared client, and only then build a Wait job around it.
 */
#include <chrono>

#include "app/app.h"
#include "app/commands/rows.h"
#include "platform/platform.h"
#include "state/bounds.h"
#include "state/widget_item.h"
#include "widgets/claude_usage.h"
#include "widgets/sys_stats.h"
#include "widgets/widget_editor.h"
#include "widgets/widget_fetch.h"
#include "widgets/widget_zones.h"

namespace app::commands {

// The widgets' own argument forms, read from JSON by their own rules.
struct ZonesForm {
  using type = std::vector<widgets::Zone>;
  static constexpr std::string_view name = "JSON";
};
struct LayoutForm {  // null or left out: no layout
  using type = std::optional<std::vector<state::WidgetItem>>;
  static constexpr std::string_view name = "JSON?";
};

}  // namespace app::commands

namespace base {

// The specialisations must stand in base, where decode is declared, and ahead of widgets_rows,
// whose rows use them. That is why app::commands is closed and opened again around them.
template <>
Result<std::vector<widgets::Zone>> decode<app::commands::ZonesForm>(std::string_view c, const Json& a, std::string_view k) {
  QB_TRY(value, decode<form::AnyJson>(c, a, k));
  auto zones = widgets::zones_from_json(*value);
  // Bad zones are reported with the command and the argument key.
  if (!zones) return arg_error(c, k, zones.error());
  return std::move(*zones);
}

template <>
Result<std::optional<std::vector<state::WidgetItem>>> decode<app::commands::LayoutForm>(std::string_view c, const Json& a,
                                                                                       std::string_view k) {
  QB_TRY(value, decode<form::JsonOpt>(c, a, k));
  // Null gives an empty optional, which differs from a layout with no items in it.
  if (value->is_null()) return std::optional<std::vector<state::WidgetItem>>();
  auto layout = state::widget_item_from_value(*value);
  if (!layout) return arg_error(c, k, layout.error());
  // Fits the layout in place before it is handed on, and a failure here rejects the whole
  // argument.
  QB_TRY_OK(state::fit_page_layout(*layout));
  return std::optional<std::vector<state::WidgetItem>>(std::move(*layout));
}

}  // namespace base

namespace app::commands {
namespace {

// The one check for a missing app that both network rows rely on.
base::Result<std::shared_ptr<const net::Client>> https_client(Context& c) {
  if (!c.app) return base::err("the HTTPS client is not set up");
  return c.app->net();
}

}  // namespace

std::vector<Row> widgets_rows() {
  return {
      // A few reads of files kept open: answered at once, without a thread's wake-up.
      row<form::FlagOpt>("sys_stats", Run::kLoop, {"procs"}, [](Context& c, std::optional<bool> procs) {
        // Leaving procs out counts as false.
        auto stats = widgets::stats_state(c.shell, c.platform.system_info(), c.app ? c.app->clock() : base::real_clock());
        return stats->sample(procs.value_or(false));
      }),
      row<>("battery_state", Run::kLoop, {}, [](Context& c) { return widgets::battery_state(c.platform.power()); }),
      row<ZonesForm>("widgets_hit", Run::kLoop, {"items"},
                     [](Context& c, std::vector<widgets::Zone> zones) { widgets::widgets_hit(c.shell, std::move(zones)); }),
      row<>("widgets_edit", Run::kTask, {}, [](Context& c) { return widgets::open_widget_editor(c.shell, c.platform); }),
      row<LayoutForm, form::FlagOpt>("widgets_save", Run::kLoop, {"layout", "grid"},
                                     [](Context& c, std::optional<std::vector<state::WidgetItem>> layout,
                                        std::optional<bool> grid) { widgets::widgets_save(c.shell, std::move(layout), grid); }),
      // The fetch and the login's request wait on the network in the window's lane.
      wait_row<form::Text, form::TextOpt, form::TextOpt>(
          "widget_fetch", {"url", "auth", "header"},
          [](Context& c, std::string url, std::optional<std::string> auth, std::optional<std::string> header) -> Deferred {
            auto client = https_client(c);
            if (!client) return base::Result<Json>(base::err(client.error()));
            // The job shares ownership of the client and has its own copies of the arguments, so
            // it needs nothing from c.
            return Wait([client = *client, args = widgets::FetchArgs{url, auth, header}] {
              return widgets::widget_fetch(*client, args);
            });
          }),
      wait_row<>("claude_usage", {}, [](Context& c) -> Deferred {
        auto client = https_client(c);
        if (!client) return base::Result<Json>(base::err(client.error()));
        // c.app cannot be null here, because https_client has already failed without it. The time
        // is taken at the call, not when the job starts, in whole milliseconds: 1.5 s after the
        // epoch gives 1500.
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             c.app->clock().system().time_since_epoch()).count();
        return Wait([client = *client, &files = c.platform.files(), now] {
          // Hands over a lookup of environment variables, so claude_usage names the ones it wants.
          return widgets::claude_usage(*client, [&files](const char* name) { return files.environment_variable(name); },
                                       now);
        });
      }),
  };
}

}  // namespace app::commands
