/*
 * Edits the saved assignments, items and favourites, then brings the wallpaper windows into line
 * with them. Removal takes two steps: take_out_item drops the item and returns the paths that may
 * go, and remove_item_files deletes them afterwards. The paths come from saved text, so each
 * passes own_scene_folder or inside_folder before it is listed.
 */
#include "wall/library.h"

#include <algorithm>

#include "base/path_text.h"
#include "base/unicode.h"
#include "state/app_state.h"
#include "state/events.h"
#include "state/store.h"
#include "wall/desktop_picture.h"
#include "wall/labels.h"
#include "wall/names.h"
#include "wall/status.h"
#include "wall/texts.h"
#include "wall/windows.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

// A scene imported as a folder lives in a folder of its own right inside the library.
bool own_scene_folder(const fs::path& folder, const fs::path& library) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  const fs::path l = fs::weakly_canonical(fs::absolute(library, ec), ec);
  if (ec) return false;
  // Only a direct child of the library qualifies, because the folder is later deleted with all it
  // holds; the thumbs folder is ruled out by name.
  return f.parent_path() == l && f.filename() != "thumbs" && f != l;
}

}  // namespace

bool inside_folder(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  const fs::path rel = p.lexically_relative(f);
  // The relative path is "." for the folder itself, starts with ".." for a path outside it, and is
  // empty when none can be formed, as between two drives.
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

base::Status set_wallpaper(const Env& env, std::uint64_t monitor, const std::string& id) {
  state::Item item;
  {
    auto s = state::app_state(env.shell).lock();
    const state::Item* found = state::find_item(*s, id);
    if (!found) return state::text_error(text::kNoSuchWallpaper);
    // Copied because the pointer leads into the locked state, and the load message is sent after
    // the lock is gone.
    item = *found;
    s->config.assignments[std::to_string(monitor)] = id;
    state::save_state(*s);
  }
  // A failure returns here, so the assignment stays saved but no load message or status refresh
  // follows.
  QB_TRY_OK(attach_wall_window(env, monitor));
  const std::string label = wall_label(monitor);
  state::emit_load(env.shell, label, state::LoadMessage{label, item});
  refresh_wall_statuses(env);
  return {};
}

void clear_wallpaper(const Env& env, std::uint64_t monitor) {
  {
    auto s = state::app_state(env.shell).lock();
    s->config.assignments.erase(std::to_string(monitor));
    state::save_state(*s);
  }
  close_wall_window(env.shell, monitor);
  refresh_static_wallpaper(env.platform.shell_items());
  refresh_wall_statuses(env);
}

base::Result<ItemFiles> take_out_item(const Env& env, const std::string& id) {
  state::Item item;
  std::vector<std::uint64_t> monitors;
  fs::path library;
  {
    auto s = state::app_state(env.shell).lock();
    const auto& items = s->library.items();
    auto it = std::find_if(items.begin(), items.end(), [&](const state::Item& i) { return i.id == id; });
    if (it == items.end()) return state::text_error(text::kNotFound);
    if (it->builtin) return state::text_error(text::kBuiltinUndeletable);
    // The copy must come before the erase, which invalidates the iterator.
    item = *it;
    s->library.erase(it);
    auto& a = s->config.assignments;
    for (auto e = a.begin(); e != a.end();) {
      // A key that is not a number names no window to close, so its entry stays even when it holds
      // this id.
      const auto index = e->second == id ? parse_index(e->first) : std::nullopt;
      if (index) {
        monitors.push_back(*index);
        e = a.erase(e);
      } else {
        ++e;
      }
    }
    state::save_state(*s);
    library = s->dir / "library";
  }
  for (auto m : monitors) close_wall_window(env.shell, m);
  if (!monitors.empty()) refresh_static_wallpaper(env.platform.shell_items());
  refresh_wall_statuses(env);

  // Only the library's own copies go; a path edited to point elsewhere is left alone.
  ItemFiles files;
  const fs::path src = base::to_path(item.src);
  // A scene whose page is called index.html is taken for a folder import and goes as a whole
  // folder or not at all; other items go as single files.
  if (item.kind == "scene" && src.filename() == "index.html") {
    if (src.has_parent_path() && own_scene_folder(src.parent_path(), library))
      files.folders.push_back(src.parent_path());
  } else if (inside_folder(src, library)) {
    files.files.push_back(src);
  }
  // A thumbnail that is the source itself is skipped: it is either listed already or was refused
  // above.
  if (item.thumb && *item.thumb != item.src && inside_folder(base::to_path(*item.thumb), library))
    files.files.push_back(base::to_path(*item.thumb));
  return files;
}

void remove_item_files(const ItemFiles& files) {
  // With an error code these calls report failure without throwing, so one file that cannot be
  // deleted does not keep the rest.
  std::error_code ec;
  for (const auto& f : files.files) fs::remove(f, ec);
  for (const auto& f : files.folders) fs::remove_all(f, ec);
}

base::Status rename_item(const Env& env, const std::string& id, const std::string& name) {
  auto s = state::app_state(env.shell).lock();
  state::Item* item = state::find_item(*s, id);
  if (!item || item->builtin) return state::text_error(text::kCantRename);
  item->name = std::string(base::first_chars(base::trim_unicode_space(name), 60));
  state::save_state(*s);
  return {};
}

std::vector<std::string> toggle_favorite(const Env& env, const std::string& id) {
  auto s = state::app_state(env.shell).lock();
  auto& favs = s->config.favorites;
  if (auto it = std::find(favs.begin(), favs.end(), id); it != favs.end())
    favs.erase(it);
  else
    favs.push_back(id);
  state::save_state(*s);
  return favs;
}

}  // namespace wall
