/*
 * Produces an item's icon as a data URL: a cache lookup, then extraction in a blocking job,
 * shaping and PNG encoding. The cache lives in the shell's state and keeps the two styles of an
 * item under separate keys, so switching style never shows the wrong image.
 */
#include "dock/dock_icon.h"

#include <optional>

#include "dock/icon_extract.h"
#include "dock/icon_tile.h"
#include "shell/blocking.h"

namespace dock {
namespace {

constexpr std::uint32_t kIconSide = 192;
constexpr std::uint32_t kPlainSide = 165;

std::string item_path(platform::Platform& platform, const std::string& key) {
  // The program's own item has no path as its key, so the running executable stands in; an empty
  // path results when it cannot be read.
  if (key != kSelfKey) return key;
  auto& processes = platform.processes();
  const auto exe = processes.image_path(processes.current_pid());
  return exe ? exe->string() : std::string();
}

}  // namespace

std::shared_ptr<IconCache> icon_cache(shell::Shell& shell) {
  if (auto cache = shell.state<IconCache>()) return cache;
  shell.manage<IconCache>(std::make_shared<IconCache>());  // the first one made stays
  return shell.state<IconCache>();
}

Rgba shape_icon(const Rgba& image, bool mac) {
  if (mac) return render_mac_icon(image, kIconSide);
  Rgba out = blank_image(kIconSide, kIconSide);
  // Whole-number division: (192 - 165) / 2 is 13, so the odd pixel of the margin falls on the
  // right and bottom.
  constexpr int kInset = (kIconSide - kPlainSide) / 2;
  composite_over(out, fit_icon_centered(trim_transparent(image), kPlainSide), kInset, kInset);
  return out;
}

// Never extracts anything, so a miss comes back at once as an empty value.
std::optional<std::string> cached_icon(shell::Shell& shell, const std::string& key, bool mac) {
  return icon_cache(shell)->find(icon_cache_key(key, mac));
}

base::Result<std::string> dock_icon(const IconEnv& env, const std::string& key, bool mac) {
  const auto cache = icon_cache(env.shell);
  const std::string cache_key = icon_cache_key(key, mac);
  if (auto hit = cache->find(cache_key)) return std::move(*hit);

  platform::Platform& platform = env.platform;
  base::Clock& clock = env.clock;
  // The path is worked out before the job starts and moves into it by value, while platform and
  // clock are held by reference and must outlive the job.
  QB_TRY(image, shell::await_blocking<std::optional<Rgba>>(
                    env.spawn_blocking,
                    [&platform, &clock, path = item_path(platform, key)] { return extract_icon_on_own_thread(platform, path, clock); },
                    "the icon job did not run to its end"));
  // Failures are not cached, so the next request tries the extraction again.
  if (!*image) return base::err(kNoIcon);
  QB_TRY(url, png_data_url(shape_icon(**image, mac)));
  cache->store(cache_key, *url);
  return std::move(*url);
}

}  // namespace dock
