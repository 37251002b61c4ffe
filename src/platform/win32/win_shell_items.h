// The ShellItems area: shell items and their pictures, shortcuts, version resources, app bars
// and the desktop picture.
#pragma once

#include <mutex>
#include <set>

#include "platform/devices.h"

namespace win32 {

class WinShellItems final : public platform::ShellItems {
 public:
  std::unique_ptr<platform::ShellItem> item_from_parsing_name(const std::filesystem::path& path) override;
  base::Result<platform::Image> icon(const std::filesystem::path& file, int size) override;
  base::Result<platform::ShortcutInfo> read_shortcut(const std::filesystem::path& lnk) override;
  // Not yet run: Wine has no shell:AppsFolder, so this fails there.
  base::Result<std::vector<AppEntry>> applications() override;
  std::optional<std::string> version_string(const std::filesystem::path& exe, const std::string& name) override;
  std::uintptr_t app_bar_message(std::uint32_t message, platform::Hwnd bar, std::intptr_t lparam) override;
  // Under Wine the calls succeed but the work area does not shrink.
  bool reserve_top_strip(platform::Hwnd bar, const platform::Rect& strip) override;
  void release_strip(platform::Hwnd bar) override;
  std::unique_ptr<platform::ShellLink> load_shell_link(const std::filesystem::path& lnk, bool writable) override;
  void notify_icons_changed() override;
  std::filesystem::path desktop_wallpaper() override;
  base::Status set_desktop_wallpaper(const std::filesystem::path& p) override;

 private:
  std::mutex mu_;
  std::set<platform::Hwnd> bars_;  // windows registered with ABM_NEW
};

// A shortcut file written through IShellLinkW and IPersistFile::Save.
base::Status write_shortcut(const std::filesystem::path& lnk, const platform::ShortcutInfo& info);

}  // namespace win32
