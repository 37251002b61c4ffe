#include "shell/web/scene_grants.h"

namespace shell::web {
namespace fs = std::filesystem;

base::Result<ScopedFile> SceneGrant::open(std::string_view request_path, const fs::path& root) const {
  if (request_path.empty() || request_path[0] != '/') return base::err("not a path of the scene");
  if (!folder && request_path.substr(1) != base.filename().string()) return base::err("not the scene's page");
  QB_TRY(file, open_in_scope(folder ? base.string() + std::string(request_path) : base.string(), root));
  if (folder ? !is_below(file->real, base) : file->real != base) return base::err("not a file of the scene");
  return std::move(*file);
}

std::string SceneGrant::page_path(const fs::path& real_page) const {
  return "/" + percent_encode(real_page.filename().string(), false);
}

std::pair<std::string, SceneGrant> SceneGrants::grant(const fs::path& real_page, const fs::path& root) {
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  const fs::path dir = real_page.parent_path();
  SceneGrant g{real_page, false};
  if (real_page.filename() == "index.html" && !ec && is_below(dir, real_root)) g = SceneGrant{dir, true};
  std::lock_guard lock(mu_);
  auto [it, fresh] = by_base_.try_emplace(g.base);
  if (fresh) {
    it->second = random_token();
    by_token_[it->second] = g;
  }
  return {it->second, by_token_.at(it->second)};
}

std::optional<SceneGrant> SceneGrants::find(std::string_view token) const {
  std::lock_guard lock(mu_);
  auto it = by_token_.find(token);
  if (it == by_token_.end()) return std::nullopt;
  return it->second;
}

}  // namespace shell::web
