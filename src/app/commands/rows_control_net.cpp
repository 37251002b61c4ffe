#include "app/commands/rows.h"
#include "control/bluetooth.h"
#include "control/wifi_connect.h"
#include "control/wifi_list.h"
#include "app/commands/on_blocking_pool.h"

namespace app::commands {

namespace {

// The work on the runtime's blocking pool, awaited by the command's task.
base::Result<Json> on_pool(Context& c, std::function<base::Result<Json>()> work) {
  return on_blocking_pool<Json>(c, std::move(work), "the blocking work did not finish");
}

base::Result<Json> null_or_error(const base::Status& s) {
  if (!s) return base::err(s.error());
  return Json(nullptr);
}

}  // namespace

std::vector<Row> control_net_rows() {
  return {
      // A scan gives its results time to come, and a connection waits for the network's answer:
      // both wait in the window's lane, holding no task worker.
      wait_row<form::Flag>("control_wifi_list", {"scan"},
                           [](Context& c, bool scan) -> Deferred {
                             return Wait([&platform = c.platform, scan] {
                               return control::control_wifi_list(platform.wlan_api(), scan);
                             });
                           }),
      // The network is named by its SSID text, never by its place in a list the page drew.
      wait_row<form::Text, form::Text, form::Text, form::I32, form::Flag>(
          "control_wifi_connect", {"ssid", "profile", "password", "auth", "secure"},
          [](Context& c, std::string ssid, std::string profile, std::string password, std::int32_t auth,
             bool secure) -> Deferred {
            control::WifiJoin join{std::move(ssid), std::move(profile), std::move(password), auth, secure};
            return Wait([&platform = c.platform, join = std::move(join)] {
              return null_or_error(control::control_wifi_connect(platform.wlan_api(), join));
            });
          }),
      row<>("control_wifi_disconnect", Run::kTask, {},
            [](Context& c) {
              return on_pool(c, [&c] { return null_or_error(control::control_wifi_disconnect(c.platform.wlan_api())); });
            }),
      row<>("control_bt_list", Run::kTask, {},
            [](Context& c) { return on_pool(c, [&c] { return control::control_bt_list(c.platform.bluetooth_api()); }); }),
  };
}

}  // namespace app::commands
