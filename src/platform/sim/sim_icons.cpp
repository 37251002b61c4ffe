/*
 * Decides what icon a shell item has and produces its pixels. A key is first resolved to a look, a
 * colour with a shape and an alpha form, from the scenario, the running program or the disk;
 * draw_icon then paints that look at any size. Pictures from real icon files take a separate path
 * that decodes, scales and premultiplies them. The drawing is computed from the look and size
 * alone, so the same request gives the same bytes.
 */
#include "platform/sim/sim_icons.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/file.h"
#include "base/path_text.h"
#include "platform/sim/icon_decode.h"
#include "platform/sim/registry_model.h"

namespace sim {
namespace fs = std::filesystem;
namespace {

// Both names must be written in lower case, because app_icon_look lowers only the name it is
// given. An empty app_id means the program is known by its executable alone.
struct KnownApp {
  std::string_view exe;
  std::string_view app_id;
  IconLook look;
};

// The applications of the default scenario, between them all three alpha forms.
const KnownApp kKnown[] = {
    {"notepad.exe", "microsoft.windowsnotepad_8wekyb3d8bbwe!app", {{43, 125, 233}, IconShape::kPage, AlphaForm::kPremultiplied}},
    {"explorer.exe", "microsoft.windows.explorer", {{244, 197, 66}, IconShape::kFolder, AlphaForm::kStraight}},
    {"msedge.exe", "msedge", {{15, 157, 138}, IconShape::kDisc, AlphaForm::kStraight}},
    {"mspaint.exe", "microsoft.paint_8wekyb3d8bbwe!app", {{232, 93, 39}, IconShape::kSquare, AlphaForm::kNone}},
    {"applicationframehost.exe",
     "windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel",
     {{118, 118, 128}, IconShape::kDisc, AlphaForm::kPremultiplied}},
    {"dwm.exe", "", {{70, 84, 104}, IconShape::kDisc, AlphaForm::kPremultiplied}},
    {"chrome.exe", "chrome", {{219, 68, 55}, IconShape::kDisc, AlphaForm::kStraight}},
};

constexpr std::array<std::array<std::uint8_t, 3>, 6> kPalette = {
    {{200, 60, 60}, {60, 150, 220}, {90, 170, 80}, {150, 90, 200}, {230, 150, 40}, {40, 170, 170}}};

constexpr std::string_view kAppsFolder = "shell:appsfolder\\";

// Coverage of the shape at the centre of pixel (x, y) of a size x size icon, with a one-pixel
// soft edge.
float shape_coverage(IconShape shape, float x, float y, float size) {
  // A rounded rectangle: qx and qy are how far the point lies beyond the inner box left after
  // taking off the corner radius, and are 0 inside it. Coverage is 0.5 exactly on the outline and
  // reaches 0 or 1 half a pixel to either side.
  auto box = [&](float left, float top, float right, float bottom, float radius) {
    const float qx = std::max({left + radius - x, x - (right - radius), 0.f});
    const float qy = std::max({top + radius - y, y - (bottom - radius), 0.f});
    return std::clamp(radius - std::hypot(qx, qy) + 0.5f, 0.f, 1.f);
  };
  switch (shape) {
    // At size 100 the radius is 42, so a point 42 from the centre gets 0.5 and one 42.5 away gets
    // 0.
    case IconShape::kDisc: return std::clamp(0.42f * size - std::hypot(x - size / 2, y - size / 2) + 0.5f, 0.f, 1.f);
    case IconShape::kPage: return box(0.2f * size, 0.08f * size, 0.8f * size, 0.92f * size, 0.06f * size);
    case IconShape::kFolder:
      return std::max(box(0.08f * size, 0.26f * size, 0.92f * size, 0.84f * size, 0.05f * size),
                      box(0.08f * size, 0.18f * size, 0.45f * size, 0.34f * size, 0.04f * size));
    case IconShape::kSquare: return 1.f;
  }
  return 0.f;
}

}  // namespace

IconLook app_icon_look(std::string_view name) {
  const std::string lower = ascii_lower(std::string(name));
  for (const auto& k : kKnown)
    if (lower == k.exe || (!k.app_id.empty() && lower == k.app_id)) return k.look;
  // FNV-1a over the lowered name, so an unknown application keeps its colour from run to run and
  // whatever the case. Two names may share one of the six colours.
  std::uint32_t hash = 2166136261u;
  for (const unsigned char c : lower) hash = (hash ^ c) * 16777619u;
  return {kPalette[hash % kPalette.size()], IconShape::kDisc, AlphaForm::kPremultiplied};
}

bool is_shell_name(std::string_view name) { return name.starts_with("shell:") || name.starts_with("::"); }

std::optional<IconLook> icon_look_locked(Core& core, const std::string& key) {
  if (is_shell_name(key)) {
    const std::string lower = ascii_lower(key);
    if (lower == "shell:recyclebinfolder") return IconLook{{150, 158, 170}, IconShape::kSquare, AlphaForm::kPremultiplied};
    if (!lower.starts_with(kAppsFolder)) return std::nullopt;
    const std::string id = lower.substr(kAppsFolder.size());
    // An application id is known only while some window in the paint order carries it; without one
    // the key resolves to nothing.
    for (const auto h : core.model.paint_order()) {
      const Window* w = core.model.get(h);
      if (w && w->app_id && ascii_lower(*w->app_id) == id) return app_icon_look(id);
    }
    return std::nullopt;
  }
  const fs::path path = base::to_path(key);
  // Scenario processes come before any look at the disk, so their images need not exist as files.
  // The comparison is of path text, which is why the key must be normalised.
  for (const auto& p : core.scenario.processes)
    if (!p.path.empty() && (core.root / base::to_path(p.path)).lexically_normal() == path) return app_icon_look(p.exe);
  std::error_code ec;
  // Compares the files themselves, not their names, so another path to the running executable
  // matches too.
  if (fs::equivalent(fs::read_symlink("/proc/self/exe", ec), path, ec)) {
    IconLook own = app_icon_look(core.own_exe);
    own.own_exe = true;
    return own;
  }
  if (fs::is_directory(path, ec)) return IconLook{{244, 197, 66}, IconShape::kFolder, AlphaForm::kStraight};
  // An installed program that is not running has its application's icon as well.
  if (ascii_lower(path.extension().string()) == ".exe" && fs::is_regular_file(path, ec)) return app_icon_look(path.filename().string());
  if (fs::exists(path, ec)) return IconLook{{236, 238, 242}, IconShape::kPage, AlphaForm::kPremultiplied};
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ico_file_picture(const fs::path& ico, int size) {
  constexpr std::uintmax_t kMaxIcoBytes = 4 * 1024 * 1024;
  auto text = base::read_file_at_most(ico, kMaxIcoBytes);
  if (!text || !*text) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>((*text)->data());
  auto entries = read_ico(std::span(bytes, (*text)->size()));
  if (!entries || entries->empty()) return std::nullopt;
  auto decoded = decode_entry(*pick_entry(*entries, size, size));
  // Monochrome images are turned down, so the caller gets nothing for them.
  if (!decoded || decoded->monochrome) return std::nullopt;
  IconPicture p = scale_picture(*decoded, size, size);
  bool has_alpha = false;
  // One nonzero alpha byte is enough to trust the alpha channel; only when all are 0 does the mask
  // decide, a set bit meaning transparent.
  for (std::size_t i = 3; i < p.bgra.size() && !has_alpha; i += 4) has_alpha = p.bgra[i] != 0;
  for (std::size_t px = 0; px * 4 < p.bgra.size(); ++px) {
    std::uint8_t* c = &p.bgra[px * 4];
    if (!has_alpha) c[3] = px < p.mask.size() && p.mask[px] ? 0 : 255;
    // Alpha must be settled before this step, which scales the colours by it. A colour of 200 at
    // alpha 128 becomes (25600 + 127) / 255 = 100.
    for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>((c[k] * c[3] + 127) / 255);
  }
  return std::move(p.bgra);
}

std::vector<std::uint8_t> draw_icon(const IconLook& look, int size) {
  // A size below 1 is drawn as a single pixel.
  const auto n = static_cast<std::size_t>(std::max(size, 1));
  std::vector<std::uint8_t> bgra(n * n * 4, 0);
  const auto side = static_cast<float>(n);
  for (std::size_t y = 0; y < n; ++y)
    for (std::size_t x = 0; x < n; ++x) {
      const float cover = shape_coverage(look.shape, x + 0.5f, y + 0.5f, side);
      if (cover <= 0) continue;
      // A little darker towards the bottom, so the icon is not one flat colour.
      const float shade = 1.f - 0.2f * static_cast<float>(y) / side;
      // Without an alpha channel, an edge pixel cannot be blended, so any pixel with some coverage
      // gets its full colour.
      const float alpha = look.form == AlphaForm::kNone ? 1.f : cover;
      // A square picture carries a pale disc, its motif.
      const bool motif = look.shape == IconShape::kSquare && std::hypot(x + 0.5f - side / 2, y + 0.5f - side / 2) < 0.3f * side;
      std::uint8_t* px = &bgra[(y * n + x) * 4];
      for (int c = 0; c < 3; ++c) {
        // The look stores red first and the bitmap blue first, hence 2 - c. The motif keeps 30% of
        // the distance from white: a blue of 39 becomes 255 - 216 * 0.3, stored as 190.
        const float straight = motif ? 255.f - (255.f - look.rgb[2 - c]) * 0.3f : look.rgb[2 - c] * shade;
        // With half coverage in the top row, a colour of 200 is stored as 100 when premultiplied
        // and as 200 when straight; both have alpha 128.
        const float stored = look.form == AlphaForm::kPremultiplied ? straight * alpha : straight;
        px[c] = static_cast<std::uint8_t>(std::clamp(std::round(stored), 0.f, 255.f));
      }
      px[3] = look.form == AlphaForm::kNone ? 0 : static_cast<std::uint8_t>(std::round(alpha * 255));
    }
  return bgra;
}

}  // namespace sim
