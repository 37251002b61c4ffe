// The notification-area icon and its menu: Open, Pause / resume all, Check for updates, Start
// with the computer (a check item), Quit. Texts follow the UI language.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "app/wall_calls.h"
#include "base/result.h"
#include "shell/shell.h"

namespace app {

struct TrayLabels {
  std::string open;
  std::string pause;
  std::string update;
  std::string quit;
};
TrayLabels tray_labels();
std::string autostart_label();

// The six items in menu order, the `autostart` check mark on exactly when `autostart` is.
shell::TrayModel tray_menu_model(bool autostart);

// The tray's items once set-up has built them, so that texts and the check mark can change
// later without rebuilding the menu. Safe to use from any thread.
class TrayMenu {
 public:
  explicit TrayMenu(shell::Shell& shell) : shell_(shell) {}

  // Hands the icon and the menu to the shell; "sin icono" without an icon.
  base::Status install(shell::TrayModel menu, std::optional<platform::Image> icon);
  bool installed() const;
  // Every item's text in the current UI language.
  void relabel();
  // Sets the `autostart` check mark; nothing before the tray is installed.
  void set_autostart_check(bool on);
  std::optional<shell::TrayModel> model() const;

 private:
  shell::Shell& shell_;
  mutable std::mutex mu_;
  std::optional<shell::TrayModel> model_;
};

// Unminimises, shows and focuses the window `main`; nothing when there is none.
void show_main_window(shell::Shell& shell);
// show_main_window, then `tovask:goto` "settings" to main.
void open_settings_view(shell::Shell& shell);

// The `autostart` item: flips the setting, saves it and changes the start-with-Windows entry; the
// check mark follows the setting and the pages hear it, also when the entry could not be changed
// (reported on the error stream).
void toggle_autostart(shell::Shell& shell, const WallCalls& wall, TrayMenu& tray);

}  // namespace app
