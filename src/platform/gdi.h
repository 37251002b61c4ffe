// Icons and bitmaps: the few user32/gdi32 calls the core makes to turn the executable's icon
// into pixels. Handles are opaque numbers; 0 is no object and, for the calls that say so, an
// all-ones value is a failure too. Every object a call makes belongs to the caller, who
// releases it with the call named beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

using Hmodule = std::uint64_t;
using Hicon = std::uint64_t;
using Hbitmap = std::uint64_t;

// INVALID_HANDLE_VALUE as a handle number.
inline constexpr std::uint64_t kAllOnesHandle = ~std::uint64_t{0};

inline bool is_valid_handle(std::uint64_t h) { return h != 0 && h != kAllOnesHandle; }

// GetSystemMetrics indices.
namespace sm {
inline constexpr int kCxIcon = 11;
inline constexpr int kCyIcon = 12;
inline constexpr int kXVirtualScreen = 76;  // the virtual screen's origin, left of or above the primary monitor
inline constexpr int kYVirtualScreen = 77;
}  // namespace sm

// Win32 error codes the GDI area reports through get_last_error().
namespace win_error {
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kInvalidData = 13;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kModNotFound = 126;
inline constexpr std::uint32_t kInvalidCursorHandle = 1402;
inline constexpr std::uint32_t kResourceTypeNotFound = 1813;
inline constexpr std::uint32_t kResourceNameNotFound = 1814;
}  // namespace win_error

// ICONINFO as GetIconInfo fills it.
struct IconInfo {
  bool is_icon = true;
  std::uint32_t hotspot_x = 0;
  std::uint32_t hotspot_y = 0;
  Hbitmap mask = 0;   // monochrome AND mask; twice the height for a monochrome icon
  Hbitmap color = 0;  // 0 for a monochrome icon
};

// BITMAP as GetObjectW fills it for a bitmap (the fields the core reads).
struct BitmapInfo {
  int width = 0;
  int height = 0;  // negative for a top-down DIB section
  int bits_per_pixel = 0;
};

class Gdi {
 public:
  virtual ~Gdi() = default;
  // GetSystemMetrics; 0 when the index is unknown.
  virtual int get_system_metrics(int index) = 0;
  // GetModuleHandleW(nullptr): the executable itself; 0 on failure.
  virtual Hmodule get_module_handle() = 0;
  // LoadImageW(module, MAKEINTRESOURCE(resource_id), IMAGE_ICON, width, height, LR_DEFAULTCOLOR):
  // picks the image of the icon group that suits the size best and scales it to exactly
  // width x height. 0 (or all ones) on failure. Release with destroy_icon.
  virtual Hicon load_image_icon(Hmodule module, int resource_id, int width, int height) = 0;
  // GetIconInfo: new colour and mask bitmaps, each released with delete_object.
  virtual std::optional<IconInfo> get_icon_info(Hicon icon) = 0;
  // GetObjectW(bitmap, sizeof(BITMAP)): its size and depth; nullopt when it is not a bitmap
  // (always, for an area that keeps no bitmaps of its own).
  virtual std::optional<BitmapInfo> get_object_bitmap(Hbitmap) { return std::nullopt; }
  // GetDIBits of lines 0..height-1 of any bitmap through a device context (a memory one made with
  // CreateCompatibleDC(nullptr), or the screen's from GetDC(nullptr), released again) into `out`
  // as 32 bits per pixel, BI_RGB, rows top to bottom (negative height in the header),
  // DIB_RGB_COLORS: blue, green, red, fourth byte (the bitmap's alpha for a 32-bit bitmap). A
  // monochrome bitmap comes out black (0,0,0,0) and white (255,255,255,0). `out` holds at least
  // width * height * 4 bytes. Returns the number of lines copied, 0 on failure.
  virtual int get_di_bits(Hbitmap bitmap, int width, int height, std::span<std::uint8_t> out) = 0;
  // DeleteObject on a bitmap.
  virtual bool delete_object(Hbitmap bitmap) = 0;
  // DestroyIcon.
  virtual bool destroy_icon(Hicon icon) = 0;
  // GetLastError of the calling thread: the code the last failing call of this area set.
  virtual std::uint32_t get_last_error() = 0;
};

}  // namespace platform
