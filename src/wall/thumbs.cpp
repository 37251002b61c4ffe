#include "wall/thumbs.h"

#include <functional>
#include <memory>
#include <optional>

#include "base/base64.h"
#include "base/file.h"
#include "base/path_text.h"
#include "base/unicode.h"
#include "shell/blocking.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "state/store.h"
#include "wall/thumbnail_render.h"

namespace wall {

bool plain_file_name(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return false;
  return id.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

namespace {

std::string not_found() { return std::string(state::pick_text({"Not found", "No existe", "Introuvable"})); }

// The item's source and thumbnail file, looked up under the lock; none for an unknown item or an
// id that cannot be a file name.
struct ThumbTarget {
  std::string src;
  std::filesystem::path file;
};
std::optional<ThumbTarget> thumb_target(shell::Shell& shell, const std::string& id) {
  auto locked = state::app_state(shell).lock();
  const state::Item* item = state::find_item(*locked, id);
  if (!item || !plain_file_name(id)) return std::nullopt;
  return ThumbTarget{item->src, locked->dir / "library" / "thumbs" / base::to_path(id + ".jpg")};
}

// Sets the item's `thumb` and saves; none when the item went away meanwhile.
std::optional<state::Item> set_thumb(shell::Shell& shell, const std::string& id, const std::filesystem::path& file) {
  auto locked = state::app_state(shell).lock();
  state::Item* item = state::find_item(*locked, id);
  if (!item) return std::nullopt;
  item->thumb = base::utf8_lossy(base::path_text(file));
  state::Item copy = *item;
  state::save_state(*locked);
  return copy;
}

// Runs `work` on the blocking pool and waits for it.
base::Status run_blocking(const SpawnBlocking& spawn_blocking, std::function<base::Status()> work) {
  auto r = shell::await_blocking<base::Status>(spawn_blocking, std::move(work), "the blocking job did not run to its end");
  if (!r) return base::err(r.error());
  return *r;
}

}  // namespace

base::Result<base::Json> native_thumb(shell::Shell& shell, platform::Platform& platform,
                                      const SpawnBlocking& spawn_blocking, const std::string& id) {
  auto target = thumb_target(shell, id);
  if (!target) return base::err(not_found());
  QB_TRY_OK(run_blocking(spawn_blocking, [&platform, &target] { return render_thumbnail(platform, target->src, target->file); }));
  auto item = set_thumb(shell, id, target->file);
  if (!item) return base::err(not_found());
  return state::item_json(*item);
}

base::Result<base::Json> save_thumb(shell::Shell& shell, const std::string& id, const std::string& data) {
  if (data.size() > kMaxThumbData)
    return base::err(std::string(state::pick_text({"The picture is too large (over 16 MiB)",
                                                   "La imagen es demasiado grande (más de 16 MiB)",
                                                   "L'image est trop grande (plus de 16 Mio)"})));
  // The base64 part of a data URL lies between the first comma and the next one.
  std::string_view b64 = data;
  if (const auto comma = b64.find(','); comma != std::string_view::npos) {
    b64 = b64.substr(comma + 1);
    b64 = b64.substr(0, b64.find(','));
  }
  QB_TRY(bytes, base::decode_base64(b64));

  auto target = thumb_target(shell, id);
  if (!target) return base::err(not_found());
  // Written without the lock; the item is looked up again afterwards.
  QB_TRY_OK(base::write_file_atomic(target->file, *bytes));
  auto item = set_thumb(shell, id, target->file);
  if (!item) {
    std::error_code ec;
    std::filesystem::remove(target->file, ec);
    return base::err(not_found());
  }
  return state::item_json(*item);
}

}  // namespace wall
