/*
 * Ties each imported scene to an origin of its own and opens files for it. grant() turns a real
 * page path into a folder or one-page grant, hashes the grant's base with the stored key, and
 * keeps the grant in memory under the resulting token. The way back runs from a Host header
 * through scene_token_of_host() and find() to SceneGrant::open(). Grants are not written to disk,
 * so after a restart a token is found only once its scene is granted again.
 */
#include "shell/web/scene_grants.h"

#include <sodium.h>

#include <iostream>
#include <span>

#include "base/file.h"
#include "base/hex.h"
#include "base/path_text.h"

namespace shell::web {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSceneHostSuffix = ".localhost:";
constexpr std::size_t kTokenDigits = 32;
constexpr std::size_t kKeyBytes = crypto_generichash_KEYBYTES;

bool is_token(std::string_view s) {
  if (s.size() != kTokenDigits) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string random_key() {
  (void)sodium_init();
  std::string key(kKeyBytes, '\0');
  randombytes_buf(key.data(), key.size());
  return key;
}

}  // namespace

std::optional<std::string_view> scene_token_of_host(std::string_view host, std::uint16_t port) {
  const std::string tail = std::string(kSceneHostSuffix) + std::to_string(port);
  // For port 8080 the tail has 15 characters, so the host must have exactly 47; this also keeps
  // the substr below in bounds.
  if (host.size() != kTokenDigits + tail.size() || !host.ends_with(tail)) return std::nullopt;
  const std::string_view token = host.substr(0, kTokenDigits);
  if (!is_token(token)) return std::nullopt;
  return token;
}

std::string scene_origin(std::string_view token, std::uint16_t port) {
  return "http://" + std::string(token) + std::string(kSceneHostSuffix) + std::to_string(port);
}

base::Result<ScopedFile> SceneGrant::open(std::string_view request_path, const fs::path& root) const {
  if (request_path.empty() || request_path[0] != '/') return base::err("not a path of the scene");
  if (!folder && request_path.substr(1) != base::path_text(base.filename())) return base::err("not the scene's page");
  // A folder base "/r/s" and "/img/a.png" give "/r/s/img/a.png"; a one-page grant opens its base,
  // never the request's text.
  QB_TRY(file, open_in_scope(folder ? base::path_text(base) + std::string(request_path) : base::path_text(base), root));
  // The scope check only covers `root`, so a link leading from this scene into another one is
  // refused here, by the opened file's real location.
  if (folder ? !is_below(file->real, base) : file->real != base) return base::err("not a file of the scene");
  return std::move(*file);
}

std::string SceneGrant::page_path(const fs::path& real_page) const {
  return "/" + percent_encode(base::path_text(real_page.filename()), false);
}

const std::string& SceneGrants::key(const fs::path& root) {
  if (key_) return *key_;
  const fs::path file = root / base::to_path(kSceneKeyFile);
  auto read = base::read_own_file(file, 4 * kKeyBytes);
  if (read.ok()) {
    if (auto bytes = base::from_hex(read.text); bytes && bytes->size() == kKeyBytes)
      return key_.emplace(std::move(*bytes));
    (void)base::keep_aside(file);
  } else if (read.found == base::OwnFile::Found::kTooLarge) {
    std::cerr << "Quillbeam: imported scenes get new origins: " << read.why << "\n";
  }
  // Set before the write, so that a failed write still leaves one key for the whole run.
  key_ = random_key();
  if (auto st = base::write_file_atomic(file, base::to_hex(*key_)); !st)
    std::cerr << "Quillbeam: imported scenes get new origins on the next start: " << st.error() << "\n";
  return *key_;
}

std::pair<std::string, SceneGrant> SceneGrants::grant(const fs::path& real_page, const fs::path& root) {
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  const fs::path dir = real_page.parent_path();
  SceneGrant g{real_page, false};
  // An index.html lying directly in `root` fails the strict is_below() and stays a one-page grant,
  // as does any page when `root` cannot be resolved.
  if (real_page.filename() == "index.html" && !ec && is_below(dir, real_root)) g = SceneGrant{dir, true};
  const std::string named = base::path_text(g.base);
  std::lock_guard lock(mu_);
  const std::string& k = key(root);
  unsigned char digest[kTokenDigits / 2];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(named.data()), named.size(),
                     reinterpret_cast<const unsigned char*>(k.data()), k.size());
  std::string token = base::to_hex(std::span<const std::uint8_t>(digest, sizeof digest));
  by_token_[token] = g;
  return {std::move(token), std::move(g)};
}

std::optional<SceneGrant> SceneGrants::find(std::string_view token) const {
  std::lock_guard lock(mu_);
  auto it = by_token_.find(token);
  if (it == by_token_.end()) return std::nullopt;
  return it->second;
}

}  // namespace shell::web
