/*
 * Answers GDI calls from memory. Loading an icon decodes one image of an icon group and scales it
 * to the size asked for; asking for its info then copies it into new bitmaps, whose size and
 * pixels are read through their own handles until they are deleted. The public calls take the
 * model lock and the private helpers expect it held. Since std::mutex is not recursive, a helper
 * that called a public method would deadlock.
 */
#include "platform/sim/sim_gdi.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/icon_decode.h"

namespace sim {
using platform::Hbitmap;
using platform::Hicon;
using platform::Hmodule;
namespace win_error = platform::win_error;
namespace sm = platform::sm;
using Lock = std::unique_lock<std::mutex>;

namespace {

// Handle numbers below this are never given to objects; the module handle sits below it.
constexpr std::uint64_t kFirstObject = 0x10000;
constexpr std::uint64_t kModuleLow = 0x1000;

}  // namespace

SimGdi::SimGdi(Core& core, std::map<int, std::vector<std::uint8_t>> icon_groups)
    : core_(core),
      groups_(std::move(icon_groups)),
      module_((static_cast<std::uint64_t>(core.own_pid) << 32) | kModuleLow),
      metrics_{{platform::sm::kCxIcon, 32}, {platform::sm::kCyIcon, 32}} {}

void SimGdi::fail_with(std::uint32_t code) { last_error_[std::this_thread::get_id()] = code; }

// The process id fills the upper 32 bits and a counter from 0x10000 the lower ones: with pid 7 the
// first handle is 0x700010000 and the next 0x700010001. Icons and bitmaps share the counter, so a
// number is not given out twice, even after its object is released.
std::uint64_t SimGdi::next_handle() { return (static_cast<std::uint64_t>(core_.own_pid) << 32) | (kFirstObject + next_++); }

Hbitmap SimGdi::add_bitmap(int width, int height, std::vector<std::uint8_t> bgra, int bits_per_pixel) {
  const Hbitmap h = next_handle();
  bitmaps_.emplace(h, Bitmap{width, height, bits_per_pixel, std::move(bgra)});
  return h;
}

Hbitmap SimGdi::create_bitmap(int width, int height, std::vector<std::uint8_t> bgra) {
  // Both sides are widened before multiplying, so the product is not computed in int. A 2 x 3
  // bitmap must bring exactly 24 bytes; get_di_bits relies on this when it indexes rows.
  if (width < 1 || height < 1 || bgra.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return 0;
  Lock l(core_.mu);
  return add_bitmap(width, height, std::move(bgra));
}

// A monochrome bitmap, kept as GetDIBits shows it at 32 bits: black where the bit is clear,
// white where it is set.
Hbitmap SimGdi::add_mask(int width, int height, const std::vector<std::uint8_t>& bits) {
  std::vector<std::uint8_t> bgra(bits.size() * 4, 0);
  // Only the three colour bytes are set and alpha stays 0 for set and clear bits alike.
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) std::memset(&bgra[i * 4], 255, 3);
  return add_bitmap(width, height, std::move(bgra), 1);
}

int SimGdi::get_system_metrics(int index) {
  Lock l(core_.mu);
  if (core_.fail_now("get_system_metrics")) return 0;
  // Stored values win over the model, so set_system_metric can also replace the virtual screen's
  // origin. An unknown index gives 0, the same as the injected failure, and neither touches the
  // last error.
  auto it = metrics_.find(index);
  if (it != metrics_.end()) return it->second;
  if (index == sm::kXVirtualScreen) return core_.model.virtual_screen().left;
  if (index == sm::kYVirtualScreen) return core_.model.virtual_screen().top;
  return 0;
}

void SimGdi::set_system_metric(int index, int value) {
  Lock l(core_.mu);
  metrics_[index] = value;
}

Hmodule SimGdi::get_module_handle() {
  Lock l(core_.mu);
  if (core_.fail_now("get_module_handle")) {
    fail_with(win_error::kModNotFound);
    return 0;
  }
  return module_;
}

Hicon SimGdi::load_image_icon(Hmodule module, int resource_id, int width, int height) {
  Lock l(core_.mu);
  // Every refusal goes through here, so that the thread's last error and the journal entry stay in
  // step. The journal has the size as requested, while a success logs the size actually used.
  auto fail = [&](std::uint32_t code, const std::string& why) -> Hicon {
    fail_with(code);
    core_.journal.add("load_image", {{"id", resource_id}, {"width", width}, {"height", height}, {"error", why}});
    return 0;
  };
  if (core_.fail_now("load_image")) return fail(win_error::kNotEnoughMemory, "injected");
  if (module != module_) return fail(win_error::kModNotFound, "not the module handle");
  if (width < 0 || height < 0 || width > kMaxIconSide || height > kMaxIconSide)
    return fail(win_error::kInvalidParameter, "size out of range");
  if (groups_.empty()) return fail(win_error::kResourceTypeNotFound, "the module has no icon groups");
  auto group = groups_.find(resource_id);
  if (group == groups_.end()) return fail(win_error::kResourceNameNotFound, "no such icon group");
  auto entries = read_ico(group->second);
  if (!entries) return fail(win_error::kInvalidData, entries.error());
  // A zero size takes the size of the group's first image, as without LR_DEFAULTSIZE.
  const IcoEntry* first = &entries->front();
  // Each side falls back on its own: a request of 0 x 48 on a group whose first image is 32 x 32
  // gives a 32 x 48 icon.
  const int w = width ? width : first->width;
  const int h = height ? height : first->height;
  // The entry is chosen for the final size and then scaled, so the icon has exactly w x h pixels
  // even if the group holds no image of that size.
  auto picture = decode_entry(*pick_entry(*entries, w, h));
  if (!picture) return fail(win_error::kInvalidData, picture.error());
  IconPicture scaled = scale_picture(*picture, w, h);

  const Hicon handle = next_handle();
  icons_.emplace(handle, Icon{w, h, scaled.monochrome, std::move(scaled.bgra), std::move(scaled.mask)});
  core_.journal.add("load_image", {{"id", resource_id}, {"width", w}, {"height", h}, {"monochrome", scaled.monochrome}});
  return handle;
}

// Each successful call makes new bitmaps that the caller must release with delete_object. They are
// copies, so they outlive destroy_icon and count in live_objects until deleted.
std::optional<platform::IconInfo> SimGdi::get_icon_info(Hicon icon) {
  Lock l(core_.mu);
  if (core_.fail_now("get_icon_info")) {
    fail_with(win_error::kNotEnoughMemory);
    return std::nullopt;
  }
  auto it = icons_.find(icon);
  if (it == icons_.end()) {
    fail_with(win_error::kInvalidCursorHandle);
    return std::nullopt;
  }
  const Icon& i = it->second;
  platform::IconInfo info;
  info.hotspot_x = static_cast<std::uint32_t>(i.width / 2);
  info.hotspot_y = static_cast<std::uint32_t>(i.height / 2);
  // A monochrome icon has no colour bitmap; its mask is twice as high instead, so a 32 x 32 icon
  // gives a 32 x 64 mask.
  info.mask = add_mask(i.width, i.monochrome ? i.height * 2 : i.height, i.mask);
  if (!i.monochrome) info.color = add_bitmap(i.width, i.height, i.bgra);
  return info;
}

std::optional<platform::BitmapInfo> SimGdi::get_object_bitmap(Hbitmap bitmap) {
  Lock l(core_.mu);
  auto it = bitmaps_.find(bitmap);
  if (it == bitmaps_.end()) {
    fail_with(win_error::kInvalidHandle);
    return std::nullopt;
  }
  return platform::BitmapInfo{it->second.width, it->second.height, it->second.bits_per_pixel};
}

int SimGdi::get_di_bits(Hbitmap bitmap, int width, int height, std::span<std::uint8_t> out) {
  Lock l(core_.mu);
  // GetDIBits gives no reason when it fails this way.
  if (core_.fail_now("get_di_bits")) {
    // Stores 0 explicitly, since an earlier failure on this thread would otherwise still be
    // reported.
    fail_with(0);
    return 0;
  }
  auto it = bitmaps_.find(bitmap);
  if (it == bitmaps_.end()) {
    fail_with(win_error::kInvalidHandle);
    return 0;
  }
  // Dividing the buffer size avoids a product that could overflow. For 32 x 32, 4096 bytes give
  // 4096 / 4 / 32 = 32 rows and pass, while 4095 give 31 and fail. The width test comes first and
  // keeps the divisor from being zero.
  if (width < 1 || height < 1 || out.size() / 4 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) {
    fail_with(win_error::kInvalidParameter);
    return 0;
  }
  const Bitmap& b = it->second;
  const int lines = std::min(height, b.height);
  const std::size_t row_bytes = static_cast<std::size_t>(std::min(width, b.width)) * 4;
  // The rows of the two buffers differ in length when the widths do, so each is copied alone.
  // Output beyond the bitmap's width or height is left as it was.
  for (int y = 0; y < lines; ++y)
    std::memcpy(&out[static_cast<std::size_t>(y) * width * 4], &b.bgra[static_cast<std::size_t>(y) * b.width * 4], row_bytes);
  return lines;
}

bool SimGdi::delete_object(Hbitmap bitmap) {
  Lock l(core_.mu);
  if (core_.fail_now("delete_object")) return false;
  // An unknown or already deleted handle gives false and leaves the last error unchanged.
  return bitmaps_.erase(bitmap) > 0;
}

bool SimGdi::destroy_icon(Hicon icon) {
  Lock l(core_.mu);
  if (core_.fail_now("destroy_icon") || icons_.erase(icon) == 0) {
    fail_with(win_error::kInvalidCursorHandle);
    return false;
  }
  return true;
}

std::uint32_t SimGdi::get_last_error() {
  Lock l(core_.mu);
  auto it = last_error_.find(std::this_thread::get_id());
  // Successful calls do not clear the stored code, so it means something only right after a
  // failure on the same thread.
  return it == last_error_.end() ? 0 : it->second;
}

std::size_t SimGdi::live_objects() {
  Lock l(core_.mu);
  return icons_.size() + bitmaps_.size();
}

}  // namespace sim
