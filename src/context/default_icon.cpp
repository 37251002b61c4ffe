/*
 * Loads the executable's icon through Gdi and turns it into RGBA pixels.
 * try_load_default_window_icon() picks the size, loads the icon, gets its colour and mask bitmaps,
 * reads the colour pixels and consults the mask only when they carry no alpha. A failing step
 * returns an IconError at once, and IconObjects frees the handles held by then.
 * load_default_window_icon() drops the reason and returns nothing instead.
 */
#include "context/default_icon.h"

#include <algorithm>
#include <utility>

namespace context {
namespace {

using platform::Gdi;
using platform::is_valid_handle;

// Larger than any icon Windows makes (4096 x 4096); guards the buffer size against a bad metric.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

// Has to run straight after the failed call, since a later call can replace the last error. Code 5
// becomes 0x80070005; code 0 would read as success, so kEFail is used for it.
IconError call_failed(Gdi& gdi, const char* call) {
  const std::uint32_t code = gdi.get_last_error();
  return {code ? hresult_from_win32(code) : kEFail, std::string(call) + " failed"};
}

// Releases what the load made, colour bitmap, mask bitmap, icon, whichever way it ends.
struct IconObjects {
  Gdi& gdi;
  platform::Hicon icon = 0;
  platform::Hbitmap color = 0;
  platform::Hbitmap mask = 0;

  ~IconObjects() {
    if (is_valid_handle(color)) gdi.delete_object(color);
    if (is_valid_handle(mask)) gdi.delete_object(mask);
    if (is_valid_handle(icon)) gdi.destroy_icon(icon);
  }
};

int metric_or_32(Gdi& gdi, int index) {
  const int v = gdi.get_system_metrics(index);
  return v < 1 ? 32 : v;
}

}  // namespace

std::variant<std::vector<std::uint8_t>, IconError> read_bitmap_pixels(Gdi& gdi, platform::Hbitmap bitmap, int width,
                                                                     int height) {
  if (width < 1 || height < 1) return IconError{kEInvalidArg, "the bitmap size must be positive"};
  // Widened before multiplying, as the product of two ints can overflow. A 32 x 32 icon gives 1024
  // pixels and a buffer of 4096 bytes.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels > kMaxPixels) return IconError{kEOutOfMemory, "the bitmap is too large"};

  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(pixels) * 4, 0);
  const int copied = gdi.get_di_bits(bitmap, width, height, buffer);
  // A partial copy counts as a failure, so no caller gets rows that were left at zero.
  if (copied == height) return buffer;
  const std::uint32_t code = gdi.get_last_error();
  if (code != 0) return IconError{hresult_from_win32(code), {}};
  return IconError{kEFail, "GetDIBits copied " + std::to_string(copied) + " of " + std::to_string(height) + " scan lines"};
}

std::variant<IconImage, IconError> try_load_default_window_icon(Gdi& gdi) {
  const int width = metric_or_32(gdi, platform::sm::kCxIcon);
  const int height = metric_or_32(gdi, platform::sm::kCyIcon);

  const platform::Hmodule module = gdi.get_module_handle();
  if (module == 0) return call_failed(gdi, "GetModuleHandleW");

  // Stands before the load so that each later return runs its destructor. An error's code is read
  // while the return value is built, which comes before the handles are deleted.
  IconObjects objects{gdi};
  objects.icon = gdi.load_image_icon(module, kAppIconGroup, width, height);
  if (!is_valid_handle(objects.icon)) {
    objects.icon = 0;
    return call_failed(gdi, "LoadImageW");
  }

  auto info = gdi.get_icon_info(objects.icon);
  if (!info) return call_failed(gdi, "GetIconInfo");
  // Both handles are stored before the colour check, so that the mask of a monochrome icon is
  // released too.
  objects.color = info->color;
  objects.mask = info->mask;
  if (!is_valid_handle(objects.color)) return IconError{kENotSupported, "monochrome icons are not supported"};

  auto color = read_bitmap_pixels(gdi, objects.color, width, height);
  if (auto* e = std::get_if<IconError>(&color)) return std::move(*e);
  auto& pixels = std::get<std::vector<std::uint8_t>>(color);

  bool has_alpha = false;
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 0) {
      has_alpha = true;
      break;
    }
  if (!has_alpha) {
    // No alpha in the image: opaque where the AND mask is black.
    auto mask = read_bitmap_pixels(gdi, objects.mask, width, height);
    if (auto* e = std::get_if<IconError>(&mask)) return std::move(*e);
    const auto& mask_pixels = std::get<std::vector<std::uint8_t>>(mask);
    const std::size_t n = std::min(pixels.size(), mask_pixels.size()) / 4;
    for (std::size_t i = 0; i < n; ++i) pixels[i * 4 + 3] = mask_pixels[i * 4] == 0 ? 255 : 0;
  }

  // Blue and red change places, green and alpha stay: the bytes 10, 20, 30, 255 become 30, 20, 10,
  // 255.
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);

  IconImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.rgba = std::move(pixels);
  return image;
}

std::optional<IconImage> load_default_window_icon(Gdi& gdi) {
  auto r = try_load_default_window_icon(gdi);
  if (auto* image = std::get_if<IconImage>(&r)) return std::move(*image);
  return std::nullopt;
}

}  // namespace context
