// The thumbnail commands: a thumbnail made by the core, or one sent by the main window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/task_runtime.h"
#include "base/json.h"
#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace app {

// An id is used as a file name only when it is a plain one: not empty, no path separator, no
// drive colon, no NUL, not "." or "..".
bool plain_file_name(std::string_view id);

// The most page data save_thumb takes (16 MiB of text).
inline constexpr std::size_t kMaxThumbData = std::size_t{16} << 20;

// Makes library/thumbs/<id>.jpg from the item's source on the runtime's blocking pool, sets the
// item's `thumb` and saves; replies the updated item.
base::Result<base::Json> native_thumb(shell::Shell& shell, platform::Platform& platform, shell::TaskRuntime& runtime,
                                      const std::string& id);

// Stores the JPEG picture in `data` (a data URL or bare base64) as library/thumbs/<id>.jpg,
// sets the item's `thumb` and saves; replies the updated item.
base::Result<base::Json> save_thumb(shell::Shell& shell, const std::string& id, const std::string& data);

}  // namespace app
