// The GDI area: the executable's icon groups, icons and bitmaps in a handle table, system
// metrics, and each calling thread's last error. Everything is kept under the model lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "platform/gdi.h"
#include "platform/sim/core.h"

namespace sim {

class SimGdi final : public platform::Gdi {
 public:
  // `icon_groups`: resource id to the bytes of an ICO file.
  SimGdi(Core& core, std::map<int, std::vector<std::uint8_t>> icon_groups);

  int get_system_metrics(int index) override;
  platform::Hmodule get_module_handle() override;
  platform::Hicon load_image_icon(platform::Hmodule module, int resource_id, int width, int height) override;
  std::optional<platform::IconInfo> get_icon_info(platform::Hicon icon) override;
  std::optional<platform::BitmapInfo> get_object_bitmap(platform::Hbitmap bitmap) override;
  int get_di_bits(platform::Hbitmap bitmap, int width, int height, std::span<std::uint8_t> out) override;
  bool delete_object(platform::Hbitmap bitmap) override;
  bool destroy_icon(platform::Hicon icon) override;
  std::uint32_t get_last_error() override;

  void set_system_metric(int index, int value);
  // A 32-bit bitmap of width x height pixels, rows top to bottom (blue, green, red, alpha), for the
  // other sim areas that hand out bitmaps; the caller of their call owns it. 0 for a bad size.
  platform::Hbitmap create_bitmap(int width, int height, std::vector<std::uint8_t> bgra);
  // Icons and bitmaps made and not yet released.
  std::size_t live_objects();

 private:
  struct Icon {
    int width = 0;
    int height = 0;
    bool monochrome = false;
    std::vector<std::uint8_t> bgra;  // colour icons
    std::vector<std::uint8_t> mask;  // 1 = AND bit set; twice the height when monochrome
  };
  struct Bitmap {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 32;
    std::vector<std::uint8_t> bgra;  // as GetDIBits gives it at 32 bits
  };

  // Call with the model lock held.
  void fail_with(std::uint32_t code);
  std::uint64_t next_handle();
  platform::Hbitmap add_bitmap(int width, int height, std::vector<std::uint8_t> bgra, int bits_per_pixel = 32);
  platform::Hbitmap add_mask(int width, int height, const std::vector<std::uint8_t>& bits);

  Core& core_;
  const std::map<int, std::vector<std::uint8_t>> groups_;
  const platform::Hmodule module_;
  std::map<int, int> metrics_;
  std::map<std::uint64_t, Icon> icons_;
  std::map<std::uint64_t, Bitmap> bitmaps_;
  std::uint64_t next_ = 0;
  std::map<std::thread::id, std::uint32_t> last_error_;
};

}  // namespace sim
