// Library import: copies the user's videos, images and scene folders into the library folder
// under fresh ids and appends them to the library. The user's files are never changed.
//
// The library folder is "library" in the application-data folder: id.ext for a copied file,
// a folder named by the id for a scene folder, "thumbs" for thumbnails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "base/result.h"
#include "state/item.h"
#include "wall/env.h"

namespace wall {

// "w", the nanoseconds since 1970 in lower-case hex, and a process-wide counter of three hex
// digits, so two ids made in the same clock tick differ. Letters and digits only.
std::string new_item_id(base::Clock& clock);

// Whole seconds since 1970, 0 before it.
std::uint64_t unix_now_secs(base::Clock& clock);

// The kind an extension (lower case, without the dot) is imported as; empty when it is none.
std::string kind_of_extension(const std::string& ext);

// Copies the tree of `from` into `to` (created as needed); the bytes copied, or the first error.
// Links inside the tree are not followed and nothing but files and folders is copied, so the copy
// never leaves `from` and never loops. A file that would take the total past `most` ends the copy
// uncopied, and the answer is then larger than `most`.
base::Result<std::uint64_t> copy_folder(const std::filesystem::path& from, const std::filesystem::path& to,
                                        std::uint64_t most);

// Imports each path (a file, or a scene folder with an index.html) in order; the new items. An
// empty or damaged picture or video is refused, and so is one larger than its kind's bound
// (import_limits.h), before it is looked into or copied. The refusals, and the word on each new video the
// wallpaper page cannot play, go to the main window as one toast when something was imported,
// else the refusals are the error. Starts the video optimisation of each new video; one that
// cannot play is re-encoded whatever its size.
base::Result<std::vector<state::Item>> import_wallpapers(const Env& env, const std::vector<std::string>& paths);

// Starts `task` off the calling thread; an error in the UI language when it will not run.
using Spawn = std::function<base::Status(std::function<void()> task)>;
using Imported = std::function<void(base::Result<std::vector<state::Item>>)>;

// Opens the import dialog (files, or with `folder` one scene folder) and returns at once. Once
// the user has chosen, import_wallpapers runs on the choice as a task given to `spawn`, and
// `done` receives its result, or the error of a task that will not run; a cancelled dialog gives
// no items at once, without a task.
void pick_files(const Env& env, bool folder, const Spawn& spawn, Imported done);

base::Json items_json(const std::vector<state::Item>& items);

}  // namespace wall
