/*
 * Answers power queries from the scenario and serves shell items, their pictures and the app-bar
 * and wallpaper state from the shared Core. An image request runs from `item_from_parsing_name`,
 * which makes the key, through the item and its factory to `get_image`, which chooses the picture
 * under core_.mu and creates the bitmap after releasing it. State changes that the view shows are
 * journalled under the lock, and the notifier is called once the lock is gone. The items and
 * factories handed out keep a reference to their SimShellItems, which must outlive them.
 */
#include "platform/sim/stand_ins.h"

#include <algorithm>

#include "base/path_text.h"
#include "platform/sim/json_util.h"
#include "platform/sim/registry_model.h"
#include "platform/sim/sim_gdi.h"
#include "platform/sim/sim_icons.h"
#include "platform/sim/sim_shortcuts.h"

namespace sim {
using Lock = std::unique_lock<std::mutex>;

namespace {
base::Status not_available(const std::string& what) { return base::err(what + ": not available"); }
}  // namespace

// Shares the failure name "get_power_status" with `get_system_power_status`, so a failure set up
// under that name reaches both calls.
std::optional<platform::PowerStatus> SimPower::get_power_status() {
  Lock l(core_.mu);
  if (core_.fail_now("get_power_status")) return std::nullopt;
  const PowerSpec& p = core_.scenario.power;
  platform::PowerStatus s;
  s.has_battery = p.battery;
  // A computer without a battery is on mains whatever the scenario's charger flag says.
  s.on_ac = !p.battery || p.charger;
  if (p.battery) s.percent = p.percent;
  // An unknown charge or a full battery does not count as charging, even with the charger
  // connected.
  s.charging = p.battery && p.charger && p.percent && *p.percent < 100;
  s.saver = p.saver;
  return s;
}

// The same scenario in the raw shape of Windows' SYSTEM_POWER_STATUS. Fields that are not set here
// keep the struct's defaults, which stand for what is unknown.
std::optional<platform::SystemPowerStatus> SimPower::get_system_power_status() {
  Lock l(core_.mu);
  if (core_.fail_now("get_power_status")) return std::nullopt;
  const PowerSpec& p = core_.scenario.power;
  platform::SystemPowerStatus s;
  s.system_status_flag = p.saver ? 1 : 0;
  if (!p.battery) {
    s.ac_line_status = 1;
    // 128 is Windows' flag for no battery; charge and remaining time stay at their defaults.
    s.battery_flag = 128;
    return s;
  }
  s.ac_line_status = p.charger ? 1 : 0;
  if (!p.percent) return s;  // the charge and the flags unknown
  const int pc = *p.percent;
  s.battery_life_percent = static_cast<std::uint8_t>(pc);
  // Bits as Windows defines them: 1 high, 2 low, 4 critical. So 80 gives 1, 50 gives 0, 20 gives 2
  // and 3 gives 6; the limits 66 and 33 themselves give 0.
  s.battery_flag = pc > 66 ? 1 : (pc < 5 ? 2 | 4 : (pc < 33 ? 2 : 0));
  // Added to the level bits: 20 percent on the charger reads 2 | 8 = 10.
  if (p.charger && pc < 100) s.battery_flag |= 8;
  // A remaining time makes sense just while the battery drains.
  if (!p.charger && p.seconds_left) s.battery_life_time = *p.seconds_left;
  return s;
}

// `sleep_` is called without core_.mu held. Its false becomes the error.
base::Status SimPower::suspend() {
  if (!sleep_()) return base::err("the computer already sleeps");
  return {};
}

base::Status SimPower::lock_workstation() {
  Lock l(core_.mu);
  // As the system words a refused lock (ERROR_ACCESS_DENIED as an HRESULT).
  if (core_.fail_now("lock_workstation")) return base::err("Access is denied. (0x80070005)");
  // Reached when the call succeeds, so a refused lock leaves no journal entry.
  core_.journal.add("lock_workstation", base::Json::object());
  return {};
}


namespace {

// Binds a key to the shared `get_image`. It holds no picture, so a picture set after the factory
// was made is still the one returned.
class SimImageFactory final : public platform::ShellImageFactory {
 public:
  SimImageFactory(SimShellItems& items, std::string key) : items_(items), key_(std::move(key)) {}
  base::Result<platform::Hbitmap> get_image(int width, int height, std::uint32_t flags) override {
    return items_.get_image(key_, width, height, flags);
  }

 private:
  SimShellItems& items_;
  const std::string key_;
};

class SimShellItem final : public platform::ShellItem {
 public:
  SimShellItem(SimShellItems& items, std::string key) : items_(items), key_(std::move(key)) {}
  std::unique_ptr<platform::ShellImageFactory> image_factory() override {
    // Asked at the time of the call, so a later `set_pictures` can still take the factory away or
    // give it back.
    if (!items_.has_factory(key_)) return nullptr;
    return std::make_unique<SimImageFactory>(items_, key_);
  }
  std::optional<std::string> display_name() override { return items_.display_name(key_); }

 private:
  SimShellItems& items_;
  const std::string key_;
};

// Shell names are ruled out first, as they are not file paths and an ending of ".lnk" in one would
// mean nothing.
bool is_shortcut_name(const std::string& key) {
  return !is_shell_name(key) && ascii_lower(base::path_text(base::to_path(key).extension())) == ".lnk";
}

// The picture scaled by the nearest pixel to fit inside width x height, keeping its shape.
ShellPictures fit_inside(const ShellPictures& p, int width, int height) {
  // The tighter side decides: 400 x 200 into 100 x 100 gives min(0.25, 0.5) = 0.25 and so 100 x
  // 50. The picture's sides must be above zero.
  const double f = std::min(static_cast<double>(width) / p.width, static_cast<double>(height) / p.height);
  ShellPictures out;
  // A very flat picture keeps at least one pixel: 1000 x 2 into 100 x 100 would otherwise come out
  // 0 high.
  out.width = std::max(1, static_cast<int>(p.width * f));
  out.height = std::max(1, static_cast<int>(p.height * f));
  out.bgra.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Multiplying before dividing keeps the fraction, and as x is below out.width the result
      // stays below p.width.
      const std::size_t sx = static_cast<std::size_t>(x) * p.width / out.width;
      const std::size_t sy = static_cast<std::size_t>(y) * p.height / out.height;
      std::copy_n(&p.bgra[(sy * p.width + sx) * 4], 4, &out.bgra[(static_cast<std::size_t>(y) * out.width + x) * 4]);
    }
  return out;
}

}  // namespace

// Makes one key for the different spellings of a path: absolute, with "." and ".." folded away.
// The folding works on the text alone, so the file need not exist and links are not followed.
std::string SimShellItems::key_of(const std::filesystem::path& file) {
  std::error_code ec;
  const auto abs = std::filesystem::absolute(file, ec);
  return (ec ? file : abs).lexically_normal().string();
}

std::unique_ptr<platform::ShellItem> SimShellItems::item_from_parsing_name(const std::filesystem::path& path) {
  if (path.empty()) return nullptr;
  // A shell name is its own key; `key_of` would turn it into a path below the current folder.
  const std::string key = is_shell_name(path.string()) ? path.string() : key_of(path);
  {
    Lock l(core_.mu);
    std::error_code ec;
    // Null when neither the icon model knows the key nor the file exists.
    if (!icon_look_locked(core_, key) && !std::filesystem::exists(path, ec)) return nullptr;
  }
  return std::make_unique<SimShellItem>(*this, key);
}

// Items have a factory by default; just an entry in `pictures_` that says otherwise takes it away.
bool SimShellItems::has_factory(const std::string& key) {
  Lock l(core_.mu);
  auto it = pictures_.find(key);
  return it == pictures_.end() || it->second.factory;
}

void SimShellItems::set_pictures(const std::filesystem::path& file, ShellPictures pictures) {
  Lock l(core_.mu);
  pictures_[key_of(file)] = std::move(pictures);
}

// Tries in turn the thumbnail set for the key, a shortcut's .ico file, the look of a shortcut's
// other source, and the look of the item itself. The bitmap returned belongs to the caller.
base::Result<platform::Hbitmap> SimShellItems::get_image(const std::string& key, int width, int height,
                                                         std::uint32_t flags) {
  ShellPictures picture;
  std::optional<IconLook> look;
  std::optional<std::vector<std::uint8_t>> drawn;  // a shortcut's icon file at the asked size
  {
    Lock l(core_.mu);
    auto it = pictures_.find(key);
    // An entry without a width carries no thumbnail; it may be there for its `factory` flag alone.
    const bool has = it != pictures_.end() && it->second.width > 0;
    // Journalled before the checks, so refused requests show up as well.
    core_.journal.add("shell_get_image", {{"path", key}, {"width", width}, {"height", height}, {"flags", flags},
                                          {"thumbnail", has}});
    if (width < 1 || height < 1) return base::err("GetImage: invalid size (0x80070057)");
    if (has && !(flags & platform::siigbf::kIconOnly)) {
      picture = it->second;
    } else {
      // Reached without a usable thumbnail or with kIconOnly, so asking for both kinds at once
      // also ends here.
      if (flags & platform::siigbf::kThumbnailOnly) return base::err("GetImage: no thumbnail (0x8004B200)");
      // A shortcut shows the icon its icon location names, else its target's; one whose
      // source is gone shows the plain file icon.
      if (is_shortcut_name(key))
        if (auto source = shortcut_icon_source(core_.root, key)) {
          if (ascii_lower(source->extension().string()) == ".ico")
            drawn = ico_file_picture(*source, std::max(width, height));
          else
            look = icon_look_locked(core_, is_shell_name(source->string()) ? source->string() : key_of(*source));
        }
      // Also the way out for a shortcut whose source gave neither pixels nor a look.
      if (!drawn && !look) look = icon_look_locked(core_, key);
      if (!drawn && !look) return base::err("GetImage: no icon (0x80004005)");
    }
  }
  if (drawn) {
    // Icons are square at the longer side: a request for 32 x 48 yields 48 x 48.
    const int size = std::max(width, height);
    const platform::Hbitmap bitmap = gdi_.create_bitmap(size, size, std::move(*drawn));
    if (!bitmap) return base::err("GetImage: out of memory (0x8007000E)");
    return bitmap;
  }
  if (look) return icon_bitmap(*look, std::max(width, height));
  // Thumbnails are shrunk, never enlarged: a smaller one comes back at its own size, and with
  // kBiggerSizeOk a larger one does too.
  if (!(flags & platform::siigbf::kBiggerSizeOk) && (picture.width > width || picture.height > height))
    picture = fit_inside(picture, width, height);
  const platform::Hbitmap bitmap = gdi_.create_bitmap(picture.width, picture.height, std::move(picture.bgra));
  if (!bitmap) return base::err("GetImage: out of memory (0x8007000E)");
  return bitmap;
}

// This program's icon comes from its icon group as LoadImageW scales it; the rest are drawn.
base::Result<platform::Hbitmap> SimShellItems::icon_bitmap(const IconLook& look, int size) {
  if (look.own_exe) {
    const platform::Hicon icon = gdi_.load_image_icon(gdi_.get_module_handle(), kAppIconGroup, size, size);
    if (platform::is_valid_handle(icon)) {
      // As with GetIconInfo, mask and colour are fresh bitmaps owned by the caller, so the icon
      // can go at once. The mask is deleted and the colour bitmap passed on.
      const auto info = gdi_.get_icon_info(icon);
      gdi_.destroy_icon(icon);
      if (info && platform::is_valid_handle(info->mask)) gdi_.delete_object(info->mask);
      if (info && platform::is_valid_handle(info->color)) return info->color;
    }
  }
  // Also the fallback when this program's icon cannot be loaded or has no colour bitmap.
  const platform::Hbitmap bitmap = gdi_.create_bitmap(size, size, draw_icon(look, size));
  if (!bitmap) return base::err("GetImage: out of memory (0x8007000E)");
  return bitmap;
}

base::Result<platform::Image> SimShellItems::icon(const std::filesystem::path&, int) {
  return base::err(not_available("icon").error());
}

base::Result<std::vector<platform::ShellItems::AppEntry>> SimShellItems::applications() {
  return base::err(not_available("the Applications folder").error());
}

base::Result<platform::ShortcutInfo> SimShellItems::read_shortcut(const std::filesystem::path& lnk) {
  return read_shortcut_file(core_.root, lnk);
}

std::unique_ptr<platform::ShellLink> SimShellItems::load_shell_link(const std::filesystem::path& lnk, bool writable) {
  return load_shortcut_link(core_, lnk, writable, elevated_);
}

void SimShellItems::notify_icons_changed() {
  {
    Lock l(core_.mu);
    core_.journal.add("icons_changed", base::Json::object());
  }
  // Outside the block, so that whoever is woken can take core_.mu without waiting for this call.
  core_.notifier.notify();
}

std::optional<std::string> SimShellItems::display_name(const std::string& key) {
  if (!is_shell_name(key)) {
    // A path that ends in a separator has no last component and so no name.
    const std::string name = base::path_text(base::to_path(key).filename());
    if (name.empty()) return std::nullopt;
    return name;
  }
  const std::string lower = ascii_lower(key);
  if (lower == "shell:recyclebinfolder") return "Recycle Bin";
  constexpr std::string_view kApps = "shell:appsfolder\\";
  if (!lower.starts_with(kApps)) return std::nullopt;
  const std::string id = lower.substr(kApps.size());
  std::optional<ProcessSpec> program;
  {
    Lock l(core_.mu);
    // The last matching process wins. It is copied, so that the version lookup below runs without
    // the lock.
    for (const auto& p : core_.scenario.processes)
      if (p.app_id && ascii_lower(*p.app_id) == id) program = p;
  }
  if (!program) return std::nullopt;
  // The program's FileDescription comes first; without one the name is the file name less its
  // extension, so "notepad.exe" shows as "notepad".
  if (!program->path.empty())
    if (auto description = versions_.get(program->path, "FileDescription")) return description;
  return base::path_text(base::to_path(program->exe).stem());
}

// Handles reading and setting the taskbar state; other messages change nothing and answer 0.
std::uintptr_t SimShellItems::app_bar_message(std::uint32_t message, platform::Hwnd, std::intptr_t lparam) {
  if (message == platform::abm::kGetState) {
    Lock l(core_.mu);
    return static_cast<std::uintptr_t>(core_.model.app_bar_state());
  }
  if (message != platform::abm::kSetState) return 0;
  {
    Lock l(core_.mu);
    core_.model.set_app_bar_state(lparam);
    core_.journal.add("app_bar_set_state", {{"state", static_cast<std::int64_t>(lparam)}});
  }
  core_.notifier.notify();
  return 0;
}

bool SimShellItems::reserve_top_strip(platform::Hwnd bar, const platform::Rect& strip) {
  {
    Lock l(core_.mu);
    // The model gives three answers: no value when it refuses the strip, false when the strip is
    // already reserved, true when the work area was laid out again. The second is a success
    // without a journal entry or a notification.
    const auto changed = core_.model.reserve_top_strip(bar, strip);
    if (!changed) return false;
    if (!*changed) return true;
    core_.journal.add("app_bar_reserve", {{"hwnd", hwnd_json(bar)}, {"bottom", strip.bottom}});
  }
  core_.notifier.notify();
  return true;
}

void SimShellItems::release_strip(platform::Hwnd bar) {
  {
    Lock l(core_.mu);
    // Releasing a bar that holds no strip stays silent.
    if (!core_.model.release_strip(bar)) return;
    core_.journal.add("app_bar_release", {{"hwnd", hwnd_json(bar)}});
  }
  core_.notifier.notify();
}

std::filesystem::path SimShellItems::desktop_wallpaper() {
  Lock l(core_.mu);
  return core_.wallpaper;
}

base::Status SimShellItems::set_desktop_wallpaper(const std::filesystem::path& p) {
  {
    Lock l(core_.mu);
    core_.wallpaper = p;
    core_.journal.add("set_desktop_wallpaper", {{"path", p.string()}});
  }
  core_.notifier.notify();
  return {};
}

}  // namespace sim
