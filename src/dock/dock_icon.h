// The page command dock_icon: any application key or shell path as a 192 x 192 PNG data URL,
// plain or as a rounded tile, cached.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/result.h"
#include "dock/icon_cache.h"
#include "dock/tile_image.h"
#include "platform/platform.h"
#include "shell/blocking.h"
#include "shell/shell.h"

namespace dock {

// The error when the shell gave no picture (the same in every language).
inline constexpr const char* kNoIcon = "sin icono";
// The key that names this program itself.
inline constexpr const char* kSelfKey = "::quillbeam";

struct IconEnv {
  shell::Shell& shell;
  platform::Platform& platform;
  base::Clock& clock;  // the retries' sleeps: a clock that runs while the computer sleeps
  shell::SpawnBlocking spawn_blocking;
};

// The shell's one icon cache, made on first use.
std::shared_ptr<IconCache> icon_cache(shell::Shell& shell);

// The image as the 192 x 192 icon: a tile (mac), or trimmed, fitted to 165 and centred.
Rgba shape_icon(const Rgba& image, bool mac);

// The cached answer for (key, mac), if any.
std::optional<std::string> cached_icon(shell::Shell& shell, const std::string& key, bool mac);

// Answers from the cache, else extracts the item's picture on a thread of its own (from the
// blocking pool), shapes and encodes it, and caches the answer. Failures are not cached.
base::Result<std::string> dock_icon(const IconEnv& env, const std::string& key, bool mac);

}  // namespace dock
