#include "app/app.h"
#include "app/commands/rows.h"
#include "app/tray.h"
#include "dock/dock_commands.h"
#include "dock/dock_icon.h"
#include "dock/dock_state.h"
#include "dock/dock_window.h"
#include "dock/taskbar_setting.h"
#include "isla/quick_actions.h"
#include "spot/app_list.h"
#include "spot/spot_window.h"
#include "spot/start_window.h"

namespace app::commands {
namespace {

// The dock's commands with what they need of the program around them.
dock::DockCommandEnv dock_env(Context& c) {
  dock::DockHooks hooks;
  hooks.show_main = [&shell = c.shell] { show_main_window(shell); };
  hooks.quit = [app = c.app]() -> base::Status {
    if (!app) return base::err("there is no running program to quit");
    app->quit_app();
    return {};
  };
  // Each toggle runs on a thread of its own and the click is answered at once.
  hooks.toggle_search = [&c] {
    return c.runtime.spawn_thread("dock-search", [&shell = c.shell, &platform = c.platform] { spot::toggle_spot(shell, platform); });
  };
  hooks.toggle_start = [&c] {
    return c.runtime.spawn_thread("dock-start", [&shell = c.shell, &platform = c.platform] { spot::toggle_start(shell, platform); });
  };
  return {c.shell, c.platform, c.label, std::move(hooks)};
}

}  // namespace

std::vector<Row> dock_rows() {
  return {
      // A cached icon answers at once. Otherwise the extraction, with its retries, is a wait in
      // the window's lane; icons past its bound queue, since the pages do not ask again. The
      // retries wait for the shell in real time: the computer's clock stands still while it
      // sleeps, and an icon asked for then would wait until it wakes.
      wait_row<form::Text, form::Flag>(
          "dock_icon", {"key", "mac"},
          [](Context& c, std::string key, bool mac) -> Deferred {
            if (auto hit = dock::cached_icon(c.shell, key, mac)) return base::Result<Json>(Json(std::move(*hit)));
            return Wait([&shell = c.shell, &platform = c.platform, key = std::move(key), mac]() -> base::Result<Json> {
              // Already on a thread of its own: the extraction's thread is started from here.
              const dock::IconEnv env{shell, platform, base::real_clock(), [](std::function<void()> job) { job(); }};
              QB_TRY(url, dock::dock_icon(env, key, mac));
              return Json(std::move(*url));
            });
          },
          WaitLanes::Overflow::kQueue),
      row<>("dock_state", Run::kLoop, {},
            [](Context& c) { return state::dock_state_json(dock::build_dock_state(c.shell, c.platform)); }),
      row<form::Number, form::Number, form::Number, form::Number>(
          "dock_hit", Run::kLoop, {"x", "y", "w", "h"},
          [](Context& c, double x, double y, double w, double h) { dock::set_dock_hit_rect(c.shell, x, y, w, h); }),
      row<form::Text>("dock_click", Run::kLoop, {"key"}, [](Context& c, std::string key) -> base::Result<Json> {
        auto env = dock_env(c);
        QB_TRY(started, dock::dock_click(env, key));
        return Json(*started);
      }),
      row<form::Text, form::Text>("dock_menu", Run::kLoop, {"key", "action"},
                                  [](Context& c, std::string key, std::string action) {
                                    auto env = dock_env(c);
                                    return dock::dock_menu(env, key, action);
                                  }),
      row<form::TextList>("dock_reorder", Run::kLoop, {"keys"}, [](Context& c, std::vector<std::string> keys) {
        auto env = dock_env(c);
        return dock::dock_reorder(env, keys);
      }),
      row<form::TextList, form::TextOpt>("dock_drop", Run::kLoop, {"paths", "target"},
                                         [](Context& c, std::vector<std::string> paths, std::optional<std::string> target) {
                                           auto env = dock_env(c);
                                           return dock::dock_drop(env, paths, target);
                                         }),
      // The start menus' shortcuts read in the window's lane.
      wait_row<>(
          "dock_apps", {},
          [](Context& c) -> Deferred {
            return Wait([&platform = c.platform]() -> base::Result<Json> { return spot::dock_apps(platform, run_here); });
          },
          WaitLanes::Overflow::kQueue),
      row<>("toggle_win_taskbar", Run::kLoop, {},
            [](Context& c) { return Json(dock::toggle_hide_taskbar(c.shell, c.platform)); }),
      // Windows' own taskbar settings page; whether it opens is not reported.
      row<>("taskbar_settings", Run::kLoop, {},
            [](Context& c) { (void)isla::open_with_explorer(c.platform.processes(), "ms-settings:taskbar"); }),
  };
}

}  // namespace app::commands
