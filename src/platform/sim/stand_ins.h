// The power status from the scenario's power model, and simple stand-ins for the device areas
// until their models arrive: no WLAN interface, no radios, no brightness,
// and shell items that are not available except the desktop picture and the taskbar's app-bar state.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/devices.h"
#include "platform/sim/core.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_versions.h"

namespace sim {

class SimPower final : public platform::Power {
 public:
  // `sleep` puts the sim computer to sleep, false when it already sleeps.
  SimPower(Core& core, std::function<bool()> sleep) : core_(core), sleep_(std::move(sleep)) {}
  std::optional<platform::PowerStatus> get_power_status() override;
  // The computer stays asleep until the sim wakes it; the call returns at once.
  base::Status suspend() override;
  base::Status lock_workstation() override;
  std::optional<platform::SystemPowerStatus> get_system_power_status() override;

 private:
  Core& core_;
  std::function<bool()> sleep_;
};

class SimGdi;
struct IconLook;

// Shell items of existing files and of the scenario's applications (sim_icons.h), which all
// have icons. A file has a shell thumbnail only when a test (or the desktop view) gave it one;
// the bitmaps live in the GDI area's handle table.
class SimShellItems final : public platform::ShellItems {
 public:
  // `elevated`: the shell items of an elevated copy of this program (its shortcut saves may
  // change folders that only administrators may change).
  SimShellItems(Core& core, SimGdi& gdi, bool elevated = false)
      : core_(core), gdi_(gdi), versions_(core.root), elevated_(elevated) {}
  std::unique_ptr<platform::ShellItem> item_from_parsing_name(const std::filesystem::path& path) override;
  base::Result<platform::Image> icon(const std::filesystem::path& file, int size) override;
  base::Result<platform::ShortcutInfo> read_shortcut(const std::filesystem::path& lnk) override;
  std::unique_ptr<platform::ShellLink> load_shell_link(const std::filesystem::path& lnk, bool writable) override;
  // Journalled as "icons_changed".
  void notify_icons_changed() override;
  // The Applications folder is not modelled: reading it fails, and callers fall back on the
  // Start-menu shortcuts.
  base::Result<std::vector<AppEntry>> applications() override;
  std::optional<std::string> version_string(const std::filesystem::path& exe, const std::string& name) override {
    return versions_.get(exe, name);
  }
  SimVersions& versions() { return versions_; }
  std::uintptr_t app_bar_message(std::uint32_t message, platform::Hwnd bar, std::intptr_t lparam) override;
  // Journalled as "app_bar_reserve" and "app_bar_release" when they change the work area.
  bool reserve_top_strip(platform::Hwnd bar, const platform::Rect& strip) override;
  void release_strip(platform::Hwnd bar) override;
  std::filesystem::path desktop_wallpaper() override;
  base::Status set_desktop_wallpaper(const std::filesystem::path& p) override;

  void set_pictures(const std::filesystem::path& file, ShellPictures pictures);
  // IShellItemImageFactory::GetImage for the file's item.
  base::Result<platform::Hbitmap> get_image(const std::string& key, int width, int height, std::uint32_t flags);
  bool has_factory(const std::string& key);
  // The shell's normal name of the item: folders and files by their last component, the
  // Recycle Bin, and the scenario's applications by their programs' descriptions.
  std::optional<std::string> display_name(const std::string& key);
  static std::string key_of(const std::filesystem::path& file);

 private:
  // The icon group LoadImageW reads for this program's icon.
  static constexpr int kAppIconGroup = 32512;
  base::Result<platform::Hbitmap> icon_bitmap(const IconLook& look, int size);
  Core& core_;
  SimGdi& gdi_;
  std::map<std::string, ShellPictures> pictures_;  // under core_.mu, by key_of
  SimVersions versions_;
  const bool elevated_;
};

}  // namespace sim
