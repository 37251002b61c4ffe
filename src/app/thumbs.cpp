#include "app/thumbs.h"

#include <algorithm>

#include "app/base64.h"
#include "base/file.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "state/store.h"

namespace app {

bool plain_file_name(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return false;
  return id.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

base::Result<base::Json> save_thumb(shell::Shell& shell, const std::string& id, const std::string& data) {
  // The base64 part of a data URL lies between the first comma and the next one.
  std::string_view b64 = data;
  if (const auto comma = b64.find(','); comma != std::string_view::npos) {
    b64 = b64.substr(comma + 1);
    b64 = b64.substr(0, b64.find(','));
  }
  auto bytes = decode_base64(b64);
  if (!bytes) return base::err(bytes.error());

  const std::string not_found(state::pick_text({"Not found", "No existe", "Introuvable"}));
  auto locked = state::app_state(shell).lock();
  auto& library = locked->library;
  auto it = std::find_if(library.begin(), library.end(), [&](const state::Item& i) { return i.id == id; });
  if (it == library.end() || !plain_file_name(id)) return base::err(not_found);
  const auto file = locked->dir / "library" / "thumbs" / (id + ".jpg");
  if (auto st = base::write_file_atomic(file, *bytes); !st) return base::err(st.error());
  it->thumb = file.string();
  const state::Item copy = *it;
  state::save_state(*locked);
  return state::item_json(copy);
}

std::uint64_t optimize_videos(shell::Shell& shell, const WallCalls& wall) {
  std::vector<std::string> ids;
  {
    auto data = state::app_state(shell).lock();
    for (const auto& item : data->library)
      if (item.kind == "video" && !item.builtin) ids.push_back(item.id);
  }
  for (const auto& id : ids) wall.spawn_video_optimizer(id, true);
  return ids.size();
}

}  // namespace app
