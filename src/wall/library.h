// The library commands: the wallpaper of a monitor set or taken away, items removed, renamed and
// starred. Each changes the shared state and saves under its lock, then does the window work,
// sends events, deletes files and refreshes the statuses without it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "wall/env.h"

namespace wall {

// Assigns item `id` to the monitor (saved even when the window then cannot be attached), makes
// sure its window is behind the icons and sends it tovask:load.
base::Status set_wallpaper(const Env& env, std::uint64_t monitor, const std::string& id);

// Removes the monitor's assignment, closes its window and re-applies the desktop picture.
void clear_wallpaper(const Env& env, std::uint64_t monitor);

// The library's own copies of a removed item: its file or scene folder, and its thumbnail.
struct ItemFiles {
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> folders;  // removed with all they hold
};

// Takes a user's item out of the library with its assignments, closes the windows that showed it
// and refreshes the statuses; its files, to be removed with remove_item_files. Only files inside
// the library folder are ever named.
base::Result<ItemFiles> take_out_item(const Env& env, const std::string& id);
// Deletes them; what cannot be deleted stays. A scene folder may hold many thousands of files.
void remove_item_files(const ItemFiles& files);

// The user's item gets `name` without surrounding white space, cut to 60 characters.
base::Status rename_item(const Env& env, const std::string& id, const std::string& name);

// Stars or unstars `id`; the favourites after the change.
std::vector<std::string> toggle_favorite(const Env& env, const std::string& id);

// True when `path` lies strictly inside `folder`, links resolved.
bool inside_folder(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace wall
