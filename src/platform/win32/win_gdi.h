// The Gdi and Libraries areas: icons and bitmaps through user32/gdi32, and LoadLibraryW.
#pragma once

#include "platform/gdi.h"
#include "platform/system.h"

namespace win32 {

class WinGdi final : public platform::Gdi {
 public:
  int get_system_metrics(int index) override;
  platform::Hmodule get_module_handle() override;
  platform::Hicon load_image_icon(platform::Hmodule module, int resource_id, int width, int height) override;
  std::optional<platform::IconInfo> get_icon_info(platform::Hicon icon) override;
  std::optional<platform::BitmapInfo> get_object_bitmap(platform::Hbitmap bitmap) override;
  int get_di_bits(platform::Hbitmap bitmap, int width, int height, std::span<std::uint8_t> out) override;
  bool delete_object(platform::Hbitmap bitmap) override;
  bool destroy_icon(platform::Hicon icon) override;
  std::uint32_t get_last_error() override;
};

// Only libraries of the system folder, so that no copy beside the program is taken instead.
class WinLibraries final : public platform::Libraries {
 public:
  base::Result<std::unique_ptr<platform::LoadedLibrary>> load_library(const std::string& name) override;
};

}  // namespace win32
