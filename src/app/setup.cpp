#include "app/setup.h"

#include <charconv>
#include <iostream>

#include "app/app.h"
#include "app/watchers.h"
#include "control/control.h"
#include "dock/dock_window.h"
#include "dock/taskbar_setting.h"
#include "isla/island.h"
#include "isla/weather.h"
#include "isla/now_playing.h"
#include "menubar/menubar.h"
#include "spot/hotkey.h"
#include "spot/spot_state.h"
#include "state/app_state.h"
#include "state/builtin.h"
#include "state/lang.h"
#include "state/store.h"
#include "widgets/widget_editor.h"

namespace app {

std::vector<state::MonitorInfo> monitors_from(const std::vector<platform::DisplayMonitor>& screens) {
  std::optional<platform::Point> primary;
  for (const auto& s : screens)
    if (s.primary) {
      primary = platform::Point{s.rect.left, s.rect.top};
      break;
    }
  std::vector<state::MonitorInfo> out;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const auto& s = screens[i];
    state::MonitorInfo m;
    m.index = i;
    m.name = s.device_name.empty() ? state::fallback_monitor_name(i) : s.device_name;
    m.x = s.rect.left;
    m.y = s.rect.top;
    m.w = s.rect.width();
    m.h = s.rect.height();
    m.scale = s.scale;
    m.primary = primary ? (m.x == primary->x && m.y == primary->y) : i == 0;
    out.push_back(std::move(m));
  }
  return out;
}

bool is_screen_key(std::string_view key, std::size_t screens) {
  if (!key.empty() && key.front() == '+') key.remove_prefix(1);
  if (key.empty() || key.find_first_not_of("0123456789") != std::string_view::npos) return false;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
  return ec == std::errc() && end == key.data() + key.size() && n < screens;
}

void prune_assignments(state::Config& config, std::size_t screens) {
  std::erase_if(config.assignments, [&](const auto& entry) { return !is_screen_key(entry.first, screens); });
}

namespace {

// One setting read under the lock, which is released at once.
bool read_flag(shell::Shell& shell, bool state::Config::*flag) {
  auto data = state::app_state(shell).lock();
  return data->config.*flag;
}

void report(std::string_view what, const base::Status& st) {
  if (!st) std::cerr << what << st.error() << "\n";
}

}  // namespace

base::Status App::setup_app() {
  auto& sh = *shell_;
  // The task commands' threads, all of them or none.
  QB_TRY(runtime, shell::TaskRuntime::create(options_.runtime));
  runtime_ = std::move(*runtime);
  // The application-data folder, kept for the exit clean-up; load_state creates it on disk.
  QB_TRY(dir, sh.app_data_dir());
  {
    std::lock_guard lock(mu_);
    app_dir_ = *dir;
  }

  // The shared record: settings and library read from disk, the UI language resolved, the
  // built-in scenes named in it, the screens enumerated with an empty status each, and the
  // assignments of screens that are gone dropped; then the screens that have a wallpaper.
  state::AppStateData data = state::load_state(*dir, platform_.files());
  (void)state::resolve_lang(data.config.lang, platform_.files());
  state::relabel_builtin_wallpapers(data.library.all());
  data.monitors = monitors_from(platform_.monitors().enum_display_monitors());
  data.statuses.assign(data.monitors.size(), state::WallStatus{});
  prune_assignments(data.config, data.monitors.size());
  std::vector<std::uint64_t> dressed;
  for (std::uint64_t i = 0; i < data.monitors.size(); ++i)
    if (wall_.wallpaper_for_monitor(data, i)) dressed.push_back(i);

  // Registered with the shell: from here every handler and thread reaches the record through it,
  // and the island's own record beside it.
  state::register_app_state(sh, std::move(data));
  const auto isla_state = isla::register_isla_state(sh, *clock_);
  isla::register_weather(sh, options_.weather, net_);
  isla::register_now_playing_cache(sh);
  spot::register_spot_state(sh, *clock_);
  // The converter and the video optimisation jobs, found through the shell by their commands.
  wall_.register_background_work();

  // A wallpaper window behind the icons for every screen that has a wallpaper.
  for (const auto i : dressed)
    if (auto st = wall_.attach_wall_window(i); !st)
      std::cerr << "No pude poner el fondo en la pantalla " << i << ": " << st.error() << "\n";

  // The tray menu with the start-with-Windows check, the Run entry written again, the restart
  // registration, the launcher's hot-key thread, then the tray icon with its handler.
  const bool autostart = read_flag(sh, &state::Config::autostart);
  shell::TrayModel menu = tray_menu_model(autostart);
  wall_.init_autostart(autostart);
  wall_.register_restart();
  if (auto st = start_thread("spot-hotkey", [this](std::stop_token s) { spot::spot_hotkey_thread(*shell_, platform_, s); });
      !st)
    return st;
  sh.set_tray_handler([this](const shell::TrayEvent& e) { on_tray_event(e); });
  QB_TRY_OK(tray_->install(std::move(menu), sh.default_window_icon()));

  // The overlay windows the settings switch on (a failure is printed and set-up goes on), the
  // taskbar hidden or shown for the dock, the main window hidden when started with --tray.
  if (read_flag(sh, &state::Config::isla)) report("Isla: ", isla::create_isla_window(sh, platform_));
  if (tray_start_ && sh.has_window("main")) (void)sh.hide("main");
  if (read_flag(sh, &state::Config::dock)) report("Dock: ", dock::create_dock_window(sh, platform_));
  dock::apply_hide_taskbar(sh, platform_);
  if (read_flag(sh, &state::Config::control_center))
    report("Centro de control: ", control::create_control_window(sh, platform_));
  if (read_flag(sh, &state::Config::menu_bar)) report("Barra de menús: ", menubar::create_menubar_window(sh, platform_));

  // The long-lived threads, in their fixed order; each body checks its own settings.
  QB_TRY_OK(start_thread("updater", [this](std::stop_token s) { updater_->watch_loop(s); }));
  QB_TRY(isla_threads, isla::start_isla_threads(isla::Env{sh, platform_, *clock_, *isla_state}));
  for (auto& t : *isla_threads) keep_thread(std::move(t));
  return start_thread("watchers", [this, isla_state](std::stop_token s) {
    // A notes widget opens the editor as a task of its own; the watcher does not wait.
    auto open_editor = [this] { runtime_->spawn([this] { (void)widgets::open_widget_editor(*shell_, platform_); }); };
    watchers_thread({*shell_, platform_, open_editor}, *clock_, *isla_state, wall_.monitor_tick, s);
  });
}

}  // namespace app
