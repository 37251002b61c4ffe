#include "app/thumbs.h"


#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "app/base64.h"
#include "base/file.h"
#include "base/unicode.h"
#include "dock/thumbnail_render.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "state/store.h"

namespace app {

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
  return ThumbTarget{item->src, locked->dir / "library" / "thumbs" / (id + ".jpg")};
}

// Sets the item's `thumb` and saves; none when the item went away meanwhile.
std::optional<state::Item> set_thumb(shell::Shell& shell, const std::string& id, const std::filesystem::path& file) {
  auto locked = state::app_state(shell).lock();
  state::Item* item = state::find_item(*locked, id);
  if (!item) return std::nullopt;
  item->thumb = base::utf8_lossy(file.string());
  state::Item copy = *item;
  state::save_state(*locked);
  return copy;
}

// Runs `work` on the blocking pool and waits for it.
base::Status run_blocking(shell::TaskRuntime& runtime, std::function<base::Status()> work) {
  auto done = std::make_shared<std::promise<base::Status>>();
  auto result = done->get_future();
  runtime.spawn_blocking([done, work = std::move(work)] { done->set_value(work()); });
  try {
    return result.get();
  } catch (const std::future_error&) {
    // The job was dropped or ended by an exception before it answered.
    return base::err("the blocking job did not run to its end");
  }
}

}  // namespace

base::Result<base::Json> native_thumb(shell::Shell& shell, platform::Platform& platform, shell::TaskRuntime& runtime,
                                      const std::string& id) {
  auto target = thumb_target(shell, id);
  if (!target) return base::err(not_found());
  if (auto s = run_blocking(runtime, [&platform, &target] { return dock::render_thumbnail(platform, target->src, target->file); });
      !s)
    return base::err(s.error());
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
  auto bytes = decode_base64(b64);
  if (!bytes) return base::err(bytes.error());

  auto target = thumb_target(shell, id);
  if (!target) return base::err(not_found());
  // Written without the lock; the item is looked up again afterwards.
  if (auto st = base::write_file_atomic(target->file, *bytes); !st) return base::err(st.error());
  auto item = set_thumb(shell, id, target->file);
  if (!item) {
    std::error_code ec;
    std::filesystem::remove(target->file, ec);
    return base::err(not_found());
  }
  return state::item_json(*item);
}

}  // namespace app
