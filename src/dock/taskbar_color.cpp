/*
 * Switches the taskbar between dark, coloured and original looks by rewriting eight registry
 * values of the current user. apply_taskbar_mode drives it: a mode that writes first saves the
 * present values to a JSON file, and "off" reads that file back through parse_color_backup and
 * write_saved. One table, taskbar_color_values, decides both what is saved and what a restore may
 * write, so a value written here must also be listed there. The backup file is the only state kept
 * between calls, and its presence marks the original values as already saved.
 */
#include "dock/taskbar_color.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <system_error>

#include "base/file.h"
#include "base/json.h"
#include "platform/platform.h"
#include "state/lang.h"

namespace dock {
namespace fs = std::filesystem;
using platform::Hive;
using platform::RegValue;

namespace {

constexpr const char* kPersonalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const char* kDwm = "Software\\Microsoft\\Windows\\DWM";
constexpr const char* kAccent = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";

// HSL lightness of the seven shades. write_palette takes index 3 (0.40) for the accent and index 5
// (0.24) for the Start colour, so reordering the list changes those too.
constexpr std::array<float, 7> kShadeLightness = {0.72f, 0.62f, 0.52f, 0.40f, 0.31f, 0.24f, 0.17f};

constexpr std::uint32_t kWmSettingChange = 0x001A;
constexpr std::uint32_t kBroadcastTimeoutMs = 200;

bool same_ascii(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The table's spelling of a known value; nothing for any other.
const ColorValueName* known_value(std::string_view key, std::string_view name) {
  // Registry key and value names ignore case, so an entry spelled in another case still matches.
  for (const auto& v : taskbar_color_values())
    if (same_ascii(v.key, key) && same_ascii(v.name, name)) return &v;
  return nullptr;
}

void append_le(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void append_utf16z(std::vector<std::uint8_t>& out, const std::string& text) {
  // The registry keeps texts as UTF-16 with a final NUL; the sim's are ASCII in practice.
  for (unsigned char c : text) append_le(out, c, 2);
  append_le(out, 0, 2);
}

// RegGetValueW with RRF_RT_ANY: a DWORD as it is, anything else as its bytes.
SavedRegValue read_saved(platform::Registry& reg, const ColorValueName& v) {
  auto got = reg.get_value(Hive::kCurrentUser, v.key, v.name);
  if (!got) return MissingValue{};
  std::vector<std::uint8_t> bytes;
  if (const auto* d = std::get_if<std::uint32_t>(&got->data)) {
    if (got->type == platform::RegType::kDword) return *d;
    // A 32-bit number of a type other than kDword is kept as four bytes, low byte first:
    // 0x01020304 becomes 04 03 02 01.
    append_le(bytes, *d, 4);
  } else if (const auto* q = std::get_if<std::uint64_t>(&got->data)) {
    append_le(bytes, *q, 8);
  } else if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&got->data)) {
    bytes = *b;
  } else if (const auto* s = std::get_if<std::string>(&got->data)) {
    append_utf16z(bytes, *s);
  } else if (const auto* m = std::get_if<std::vector<std::string>>(&got->data)) {
    // Each part ends with its own NUL and the list with one more, so even an empty list gives two
    // bytes.
    for (const auto& part : *m) append_utf16z(bytes, part);
    append_le(bytes, 0, 2);
  }
  if (bytes.empty()) return MissingValue{};
  return bytes;
}

// Whether the value is as the entry says afterwards; a value already missing counts as deleted.
bool write_saved(platform::Registry& reg, const ColorValueName& v, const SavedRegValue& val) {
  if (const auto* d = std::get_if<std::uint32_t>(&val)) return reg.set_value(Hive::kCurrentUser, v.key, v.name, RegValue::dword(*d)).ok();
  // The backup keeps no registry type, so whatever was not saved as a DWORD goes back as binary.
  if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&val))
    return reg.set_value(Hive::kCurrentUser, v.key, v.name, RegValue::binary(*b)).ok();
  return reg.delete_value(Hive::kCurrentUser, v.key, v.name).ok() || !reg.get_value(Hive::kCurrentUser, v.key, v.name);
}

// A failed write is ignored: the remaining values are still written, and apply_taskbar_mode does
// not report it.
void write_dword(platform::Registry& reg, const char* key, const char* name, std::uint32_t v) {
  (void)reg.set_value(Hive::kCurrentUser, key, name, RegValue::dword(v));
}

void broadcast_theme_change(platform::Windows& windows) {
  for (const char* area : {"ImmersiveColorSet", "WindowsThemeElement"})
    windows.broadcast_setting_change(area, kBroadcastTimeoutMs);
}

base::Json val_json(const SavedRegValue& val) {
  if (const auto* d = std::get_if<std::uint32_t>(&val)) return base::Json{{"Dword", *d}};
  if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&val)) return base::Json{{"Binary", *b}};
  return "Missing";
}

base::Result<SavedRegValue> val_from_json(const base::Json& j) {
  if (j.is_string() && j.get<std::string>() == "Missing") return SavedRegValue{MissingValue{}};
  // With exactly one member, begin() is valid and its key names the kind.
  if (!j.is_object() || j.size() != 1) return base::err(std::string("`val` is not a saved registry value"));
  const auto it = j.begin();
  const std::string variant = it.key();
  const base::Json& v = it.value();
  if (variant == "Dword") {
    // Checked before the narrowing cast: 4294967295 passes, while 4294967296 and -1 are refused
    // instead of wrapping.
    if (!base::is_whole_number(v) || !v.is_number_unsigned() || v.get<std::uint64_t>() > 0xFFFFFFFFu)
      return base::err(std::string("a Dword is not a 32-bit number"));
    return SavedRegValue{static_cast<std::uint32_t>(v.get<std::uint64_t>())};
  }
  if (variant == "Binary") {
    if (!v.is_array()) return base::err(std::string("Binary is not a list of bytes"));
    std::vector<std::uint8_t> bytes;
    for (const auto& b : v) {
      if (!base::is_whole_number(b) || !b.is_number_unsigned() || b.get<std::uint64_t>() > 255)
        return base::err(std::string("Binary is not a list of bytes"));
      bytes.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    }
    return SavedRegValue{std::move(bytes)};
  }
  return base::err("unknown registry value kind `" + variant + "`");
}

// Red ends up in the lowest byte: #123456 with alpha 0xFF000000 gives 0xFF563412. The alpha must
// arrive already shifted into the top byte.
std::uint32_t abgr(const Rgb& c, std::uint32_t alpha) {
  return alpha + (std::uint32_t{c.b} << 16) + (std::uint32_t{c.g} << 8) + c.r;
}

// Blue ends up in the lowest byte: #123456 with alpha 0xC4000000 gives 0xC4123456.
std::uint32_t argb(const Rgb& c, std::uint32_t alpha) {
  return alpha + (std::uint32_t{c.r} << 16) + (std::uint32_t{c.g} << 8) + c.b;
}

void write_palette(platform::Registry& reg, std::string_view colour) {
  const auto shades = taskbar_palette(colour);
  std::vector<std::uint8_t> palette;
  // Four bytes a shade, red first; the seven shades and the fixed entry below make 32 bytes.
  for (const auto& s : shades) palette.insert(palette.end(), {s.r, s.g, s.b, 0});
  palette.insert(palette.end(), {0x58, 0x58, 0x58, 0x00});
  (void)reg.set_value(Hive::kCurrentUser, kAccent, "AccentPalette", RegValue::binary(std::move(palette)));
  write_dword(reg, kAccent, "AccentColorMenu", abgr(shades[3], 0xFF000000u));
  write_dword(reg, kAccent, "StartColorMenu", abgr(shades[5], 0xFF000000u));
  write_dword(reg, kDwm, "AccentColor", abgr(shades[3], 0xFF000000u));
  // Unlike the colours above, this value has red above blue, hence argb; using abgr here would
  // exchange the two.
  write_dword(reg, kDwm, "ColorizationColor", argb(shades[3], 0xC4000000u));
  write_dword(reg, kPersonalize, "ColorPrevalence", 1);
}

// Puts the known values of the backup back; what could not be written stays in the backup for
// the next try. An unreadable backup is kept aside and nothing is written.
void restore_values(platform::Platform& platform, const fs::path& path) {
  using Found = base::OwnFile::Found;
  auto read = base::read_own_file(path, kMaxColorBackupBytes);
  if (read.found == Found::kMissing) return;
  auto entries =
      read.ok() ? parse_color_backup(read.text) : base::Result<std::vector<ColorEntry>>(base::err(read.why));
  if (!entries) {
    std::cerr << "Taskbar colours not restored, their backup is kept aside: " << entries.error() << "\n";
    // The reader has already moved a file that is too large, so only the other unreadable ones are
    // moved here.
    if (read.found != Found::kTooLarge) (void)base::keep_aside(path);
    return;
  }
  std::vector<ColorEntry> failed;
  std::error_code ec;
  for (const auto& e : *entries) {
    // The file's key and name serve only for this lookup; the strings that reach the registry are
    // the table's own.
    const ColorValueName* known = known_value(e.key, e.name);
    if (!known) continue;  // the colour mode never saved it, so it never writes it
    if (!write_saved(platform.registry(), *known, e.val)) failed.push_back(e);
  }
  // Rewriting the file with the failures alone makes the next "off" retry just those and leave the
  // values already restored untouched.
  if (failed.empty()) {
    fs::remove(path, ec);
  } else if (auto st = base::write_file_atomic(path, format_color_backup(failed)); !st) {
    std::cerr << "Taskbar colours partly restored: " << st.error() << "\n";
  }
  broadcast_theme_change(platform.windows());
}

base::Status back_up_values(platform::Registry& reg, const fs::path& path) {
  std::error_code ec;
  // The first backup wins: going from "dark" to "color" would otherwise save the dark values as
  // the user's own. symlink_status does not follow links, so a dangling link counts as a backup
  // too, and so does a path whose status cannot be told.
  if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) return {};
  std::vector<ColorEntry> entries;
  for (const auto& v : taskbar_color_values()) entries.push_back({v.key, v.name, read_saved(reg, v)});
  const std::string text = format_color_backup(entries);
  // Never a backup that the next read would refuse.
  if (text.size() > kMaxColorBackupBytes)
    return state::text_error({"The taskbar colours are too large to back up, so they were left as they are",
                              "Los colores de la barra de tareas son demasiado grandes para guardar una copia, así "
                              "que se han dejado como estaban",
                              "Les couleurs de la barre des tâches sont trop volumineuses pour être sauvegardées : "
                              "elles restent telles quelles"});
  return base::write_file_atomic(path, text);
}

// One RGB component of an HSL colour, where t is the hue, shifted by a third of a turn for red and
// blue. The result climbs from p to q over the first sixth of the turn, stays at q up to a half,
// falls back to p by two thirds and rests there. Only one turn is added or removed, so t must lie
// between -1 and 2.
float channel(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
  return p;
}

// The clamp comes before the cast because converting a float outside the byte's range is
// undefined. 0.5 gives 127.5, which rounds to 128.
std::uint8_t unit_to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v * 255), 0.0f, 255.0f)); }

}  // namespace

const std::array<ColorValueName, 8>& taskbar_color_values() {
  // Static, so the pointers that known_value hands out stay valid after the call.
  static const std::array<ColorValueName, 8> values = {{{kPersonalize, "SystemUsesLightTheme"},
                                                        {kPersonalize, "EnableTransparency"},
                                                        {kPersonalize, "ColorPrevalence"},
                                                        {kDwm, "AccentColor"},
                                                        {kDwm, "ColorizationColor"},
                                                        {kAccent, "AccentColorMenu"},
                                                        {kAccent, "StartColorMenu"},
                                                        {kAccent, "AccentPalette"}}};
  return values;
}

std::string format_color_backup(const std::vector<ColorEntry>& entries) {
  base::Json list = base::Json::array();
  for (const auto& e : entries) list.push_back({{"key", e.key}, {"name", e.name}, {"val", val_json(e.val)}});
  return list.dump(2);
}

base::Result<std::vector<ColorEntry>> parse_color_backup(std::string_view text) {
  QB_TRY(j, base::parse_json(text));
  if (!j->is_array()) return base::err(std::string("a taskbar colour backup is a list"));
  std::vector<ColorEntry> out;
  for (const auto& e : *j) {
    // The contains checks run first, so the lookups after them never name an absent member. Extra
    // members are ignored, but one bad entry rejects the whole backup.
    if (!e.is_object() || !e.contains("key") || !e.contains("name") || !e.contains("val") || !e["key"].is_string() ||
        !e["name"].is_string())
      return base::err(std::string("a taskbar colour backup entry needs `key`, `name` and `val`"));
    QB_TRY(val, val_from_json(e["val"]));
    out.push_back({e["key"].get<std::string>(), e["name"].get<std::string>(), std::move(*val)});
  }
  return out;
}

bool valid_taskbar_color(std::string_view colour) {
  // The length test comes first, so colour[0] exists even when the text is empty.
  return colour.size() == 7 && colour[0] == '#' &&
         std::all_of(colour.begin() + 1, colour.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Keeps the colour's hue and, within bounds, its saturation, and replaces its lightness with each
// of kShadeLightness. #336699 is 0.2, 0.4, 0.6: saturation is 0.4 / 0.8 = 0.5 and hue 3.5 / 6 =
// 0.583. At lightness 0.40 that makes q 0.6 and p 0.2, so shade 3 is #336699 again.
std::array<Rgb, 7> taskbar_palette(std::string_view colour) {
  float r = 0.35f, g = 0.30f, b = 0.60f;
  std::string_view hex = colour;
  while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() == 6) {
    // More lenient than valid_taskbar_color: a leading plus is accepted, so "+12345" reads as
    // 0x012345.
    std::string_view digits = hex.front() == '+' ? hex.substr(1) : hex;
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      // At most six digits, all checked as hexadecimal, so stoul cannot throw and the value fits
      // 32 bits.
      const auto v = static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16));
      r = static_cast<float>((v >> 16) & 0xFF) / 255;
      g = static_cast<float>((v >> 8) & 0xFF) / 255;
      b = static_cast<float>(v & 0xFF) / 255;
    }
  }
  const float mx = std::max({r, g, b});
  const float mn = std::min({r, g, b});
  float hue = 0, sat = 0;
  // A grey has no hue and would make d zero, so it skips the divisions and keeps hue 0.
  if (mx != mn) {
    const float d = mx - mn;
    const float l = (mx + mn) * 0.5f;
    sat = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
      hue = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
      hue = (b - r) / d + 2;
    else
      hue = (r - g) / d + 4;
    // Up to here the hue counts sixths of a turn, while channel expects whole turns.
    hue /= 6;
  }
  // Pure red drops from 1 to 0.62. A grey rises from 0 to 0.25 and, with its hue of 0, comes out
  // faintly red.
  sat = std::clamp(sat, 0.25f, 0.62f);
  std::array<Rgb, 7> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float L = kShadeLightness[i];
    const float q = L >= 0.5f ? L + sat - L * sat : L * (1 + sat);
    const float p = 2 * L - q;
    out[i] = {unit_to_byte(channel(p, q, hue + 1.0f / 3)), unit_to_byte(channel(p, q, hue)),
              unit_to_byte(channel(p, q, hue - 1.0f / 3))};
  }
  return out;
}

base::Status apply_taskbar_mode(platform::Platform& platform, const fs::path& app_dir, std::string_view mode,
                                std::string_view colour) {
  // Refused before the backup or the registry is touched.
  if (mode != "off" && mode != "dark" && mode != "color")
    return state::text_error({"Unknown taskbar mode", "Modo de barra desconocido", "Mode de barre inconnu"});
  const fs::path path = app_dir / kColorBackupFile;
  if (mode == "off") {
    restore_values(platform, path);
    return {};
  }
  auto& reg = platform.registry();
  // Without a record of the values before the first change nothing could put them back.
  QB_TRY_OK(back_up_values(reg, path));
  write_dword(reg, kPersonalize, "SystemUsesLightTheme", 0);
  write_dword(reg, kPersonalize, "EnableTransparency", 1);
  // "dark" leaves the accent values as they are and only switches their use off; write_palette
  // switches it on.
  if (mode == "dark")
    write_dword(reg, kPersonalize, "ColorPrevalence", 0);
  else
    write_palette(reg, colour);
  // Sent after the last write, so a program that reads the registry in response finds the complete
  // set.
  broadcast_theme_change(platform.windows());
  return {};
}

}  // namespace dock
