// What the desktop view draws: monitors, cursor, and every window in paint order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/base64.h"

#include "base/path_text.h"
#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/registry_model.h"
#include "platform/sim/sim_audio.h"
#include "platform/sim/sim_bluetooth.h"
#include "platform/sim/sim_bluetooth_winrt.h"
#include "platform/sim/sim_brightness.h"
#include "platform/sim/sim_gdi.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_radios.h"
#include "platform/sim/sim_shortcuts.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_wlan.h"
#include "platform/sim/stand_ins.h"

namespace sim {
namespace fs = std::filesystem;
using base::Json;
using platform::Hwnd;

namespace {

// Builds one window's entry for the view. `h` must be a handle in the model, since both `get` and
// `frame_bounds` are dereferenced unchecked; `paint_order` yields just such handles. Call with
// core.mu held.
Json window_json(const WindowModel& m, Hwnd h) {
  const Window& w = *m.get(h);
  // `alpha` has three readings: null for a window that is not layered, 255 for a layered one whose
  // alpha was never set, and the set value otherwise.
  return {{"hwnd", hwnd_json(h)},
          {"parent", hwnd_json(w.parent)},
          {"owner", hwnd_json(w.owner)},
          {"role", role_name(w.role)},
          {"class", w.class_name},
          {"title", w.title},
          {"pid", w.pid},
          {"exe", w.exe},
          {"appId", w.app_id ? Json(*w.app_id) : Json()},
          {"rect", rect_json(w.rect)},
          {"frame", rect_json(*m.frame_bounds(h))},
          {"style", w.style},
          {"exStyle", w.ex_style},
          {"visible", m.visible(h)},
          {"minimized", w.minimized()},
          {"maximized", w.maximized()},
          {"cloaked", w.cloaked},
          {"alpha", (w.ex_style & platform::ws_ex::kLayered) ? (w.alpha ? Json(*w.alpha) : Json(255)) : Json()},
          {"topmost", w.topmost()},
          {"clickThrough", (w.ex_style & platform::ws_ex::kTransparent) != 0},
          {"fullscreen", w.windowed.has_value()}};
}

// What a shortcut's picture is drawn from, with the source's time stamp, so that the view
// fetches the picture again when the icon location or its file changes; empty for other files.
std::string picture_source(const fs::path& root, const fs::path& file) {
  // The caller can tell three cases apart: empty for a file that is no shortcut, "-" for a
  // shortcut without an icon source, and "path|stamp" for the rest.
  if (ascii_lower(file.extension().string()) != ".lnk") return {};
  const auto source = shortcut_icon_source(root, file);
  if (!source) return "-";
  std::error_code ec;
  // The error_code overload keeps a source that vanished from throwing; its stamp then reads "-",
  // so the text changes again once the file is back.
  const auto stamp = fs::last_write_time(*source, ec);
  return source->string() + "|" + (ec ? std::string("-") : std::to_string(stamp.time_since_epoch().count()));
}

// Merges both desktops into one list. A name found on both appears twice, the user's file first,
// because false sorts before true in the pairs.
Json desktop_files(const fs::path& root, const fs::path& user_desktop, const fs::path& public_desktop) {
  std::vector<std::pair<std::string, bool>> names;
  for (auto [dir, is_public] : {std::pair{user_desktop, false}, {public_desktop, true}}) {
    std::error_code ec;
    // With `ec`, a folder that is missing or cannot be opened gives an end iterator and so adds no
    // names, instead of throwing.
    for (const auto& e : fs::directory_iterator(dir, ec)) names.emplace_back(e.path().filename().string(), is_public);
  }
  // Directory iteration has no defined order; sorting keeps the list the same from one snapshot to
  // the next while the files stay the same.
  std::sort(names.begin(), names.end());
  Json out = Json::array();
  for (const auto& [name, is_public] : names) {
    Json f{{"name", name}, {"public", is_public}};
    if (auto source = picture_source(root, (is_public ? public_desktop : user_desktop) / base::to_path(name)); !source.empty())
      f["picture"] = source;
    out.push_back(std::move(f));
  }
  return out;
}

// Reads from the current user's hive. A missing value and a value of another type both give
// nullopt, so callers need one fallback; the type test must come before `std::get`, which throws
// on the wrong alternative.
std::optional<std::uint32_t> dword_value(const RegistryModel& reg, const std::string& key, const std::string& name) {
  auto v = reg.get_value(platform::Hive::kCurrentUser, key, name);
  if (!v || v->type != platform::RegType::kDword) return std::nullopt;
  return std::get<std::uint32_t>(v->data);
}

// The taskbar as the personalisation values paint it: light or dark, and the accent colour
// (AccentColorMenu, alpha-blue-green-red) when the taskbar shows it. Call with core.mu held.
Json taskbar_look(const RegistryModel& reg) {
  const std::string personalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  // A missing value counts as 0, so the taskbar is dark unless the registry says 1.
  const bool light = dword_value(reg, personalize, "SystemUsesLightTheme").value_or(0) == 1;
  // Stays null unless ColorPrevalence is 1 and the accent value exists, which tells the view to
  // use its plain taskbar colour.
  Json accent;
  const auto menu = dword_value(reg, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent", "AccentColorMenu");
  if (dword_value(reg, personalize, "ColorPrevalence").value_or(0) == 1 && menu) {
    // Holds "#", six hex digits and the terminating null exactly.
    char text[8];
    // Red is in the lowest byte, so the bytes are taken from the bottom up: 0xFFD47800 gives 00,
    // 78, d4 and the text "#0078d4". The alpha byte is dropped.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", *menu & 0xFF, (*menu >> 8) & 0xFF, (*menu >> 16) & 0xFF);
    accent = text;
  }
  return {{"light", light}, {"accent", accent}};
}

}  // namespace

// Gathers the picture in two stages. Monitors, windows, cursor and foreground are read under one
// hold of core_->mu, so they agree with each other; files and device areas follow after it is
// released and may already show a later change.
Json SimPlatform::snapshot() {
  Json snap;
  // Declared outside the locked block so that the paths can be worked out under the lock and the
  // folders read after it.
  fs::path user_desktop, public_desktop;
  {
    std::lock_guard l(core_->mu);
    const WindowModel& m = core_->model;
    Json monitors = Json::array();
    int index = 0;
    for (const auto& mon : m.monitors())
      monitors.push_back({{"index", index++},
                          {"handle", hwnd_json(mon.handle)},
                          {"name", mon.device_name},
                          {"rect", rect_json(mon.rect)},
                          {"work", rect_json(mon.work)},
                          {"scale", mon.scale},
                          {"primary", mon.primary}});
    Json windows = Json::array();
    // Back to front, so a view that draws the array in order gets the overlaps right.
    for (Hwnd h : m.paint_order()) windows.push_back(window_json(m, h));
    snap = {{"version", core_->notifier.version()},
            {"monitors", std::move(monitors)},
            {"virtualScreen", rect_json(m.virtual_screen())},
            {"cursor", {{"x", core_->cursor.x}, {"y", core_->cursor.y}, {"left", core_->keys_down.count(platform::vk::kLButton) > 0}}},
            {"foreground", hwnd_json(m.foreground())},
            {"layout", layout_name(m.layout())},
            {"foregroundRule", rule_name(m.rule())},
            {"taskbarAutohide", m.taskbar_autohide()},
            {"taskbarAlwaysOnTop", (m.app_bar_state() & platform::abs::kAlwaysOnTop) != 0},
            {"wallpaper", core_->wallpaper.string()},
            {"taskbarLook", taskbar_look(core_->registry)},
            {"power", {{"battery", core_->scenario.power.battery},
                       {"charger", core_->scenario.power.charger},
                       {"percent", core_->scenario.power.percent ? Json(*core_->scenario.power.percent) : Json()},
                       {"saver", core_->scenario.power.saver},
                       {"secondsLeft", core_->scenario.power.seconds_left ? Json(*core_->scenario.power.seconds_left) : Json()}}},
            {"suspended", clock_.suspended()},
            {"windows", std::move(windows)}};
    // Depends on the scenario's user, hence still under the lock.
    user_desktop = known_folder_path(core_->root, core_->scenario.user, platform::KnownFolder::kDesktop);
    public_desktop = known_folder_path(core_->root, core_->scenario.user, platform::KnownFolder::kPublicDesktop);
  }
  // Reads directories and icon files from disk, which would hold up other users of core_->mu if it
  // ran inside the block.
  snap["desktopFiles"] = desktop_files(core_->root, user_desktop, public_desktop);
  snap["bluetooth"] = bluetooth_->snapshot();
  snap["radios"] = radio_api_->snapshot();
  snap["wifi"] = wlan_api_->snapshot();
  snap["bluetoothWinrt"] = bluetooth_api_->snapshot();
  snap["hotKeys"] = hot_keys_json();
  snap["audio"] = audio_->snapshot();
  snap["brightness"] = brightness_->snapshot();
  snap["appBehaviour"] = app_behaviour_json(*core_);
  return snap;
}

// Gets the file's icon as a bitmap from the shell items, copies its pixels out through GDI, turns
// them into straight RGBA and returns them in base64. The name is checked before it is joined to
// the desktop folder.
base::Result<Json> SimPlatform::desktop_icon(const std::string& name, bool is_public, int size) {
  if (!safe_file_name(name)) return base::err("`name` must be a plain file name");
  if (size < 16 || size > 256) return base::err("`size` must be from 16 to 256");
  fs::path dir;
  {
    // `get_image` below takes the same non-recursive mutex, so this lock must end with the block.
    std::lock_guard l(core_->mu);
    dir = known_folder_path(core_->root, core_->scenario.user,
                            is_public ? platform::KnownFolder::kPublicDesktop : platform::KnownFolder::kDesktop);
  }
  // `key_of` gives the form of path under which shell items are looked up. kIconOnly passes over a
  // thumbnail set for the file, so the view gets the icon.
  QB_TRY(bitmap, shell_items_->get_image(SimShellItems::key_of(dir / base::to_path(name)), size, size, platform::siigbf::kIconOnly));
  const auto info = gdi_->get_object_bitmap(*bitmap);
  std::vector<std::uint8_t> px;
  // Four bytes a pixel. A bitmap's height can be negative to mark top-down rows, hence `abs`; 48 x
  // 48 needs 9216 bytes.
  if (info) px.resize(static_cast<std::size_t>(info->width) * std::abs(info->height) * 4);
  // A partial copy counts as a failure: the number of rows read must equal the full height.
  const bool read = info && gdi_->get_di_bits(*bitmap, info->width, std::abs(info->height), px) == std::abs(info->height);
  // The caller of `get_image` owns the bitmap. Deleting it before the test below frees it on the
  // failing path too.
  gdi_->delete_object(*bitmap);
  if (!read) return base::err("the icon's pixels cannot be read");
  // Drawn as Explorer draws a shell bitmap: no alpha at all is opaque, colours never above their
  // alpha are premultiplied; the view gets straight red, green, blue, alpha.
  bool any_alpha = false, premultiplied = true;
  // Both flags describe the whole picture, so this pass must finish before the next one changes
  // any pixel. A single colour byte above its alpha marks the picture as straight.
  for (std::size_t i = 0; i < px.size(); i += 4) {
    any_alpha = any_alpha || px[i + 3] != 0;
    premultiplied = premultiplied && px[i] <= px[i + 3] && px[i + 1] <= px[i + 3] && px[i + 2] <= px[i + 3];
  }
  for (std::size_t i = 0; i < px.size(); i += 4) {
    std::uint8_t* c = &px[i];
    // GDI's order is blue, green, red, alpha; the view wants red first.
    std::swap(c[0], c[2]);
    // Dividing by alpha undoes the premultiplication, with half the alpha added to round: colour
    // 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128. Alpha 0 is left out as it would divide
    // by zero, and 255 needs no change.
    if (!any_alpha) c[3] = 255;
    else if (premultiplied && c[3] > 0 && c[3] < 255)
      for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>(std::min(255, (c[k] * 255 + c[3] / 2) / c[3]));
  }
  return Json{{"width", info->width}, {"height", std::abs(info->height)},
              {"rgba", base::encode_base64(std::span<const std::uint8_t>(px))}};
}

}  // namespace sim
