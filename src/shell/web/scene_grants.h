// The origins of imported scenes on the asset server. A scene is untrusted: it is served under a
// host name of its own, "<token>.localhost:<asset port>" (Chromium takes every name below
// localhost for loopback itself), so it runs as an origin of its own that reaches the scene's
// folder, or its one page, and nothing else: neither another scene nor any window.
//
// A token is a keyed hash of the scene's real path, so the same scene keeps its origin, and with
// it its storage, across restarts, while nobody without the key can work out another scene's. The
// key lives in the application folder, which no scene reads. A shell on WebView2 would map one
// virtual host per scene folder in the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/web/http_util.h"

namespace shell::web {

struct SceneGrant {
  std::filesystem::path base;  // real path of the scene's folder, or of its one page
  bool folder = false;

  // Opens the file of a decoded request path of the scene's origin ("/index.html", "/img/a.png"):
  // only a file of the scene, after the checks of the asset scope `root`.
  base::Result<ScopedFile> open(std::string_view request_path, const std::filesystem::path& root) const;
  // The scene's page as a request path of the scene's origin.
  std::string page_path(const std::filesystem::path& real_page) const;
};

// The file in the application folder that holds the key of the scene tokens.
inline constexpr std::string_view kSceneKeyFile = "scene_origins.key";

// "<token>.localhost:<port>" as a Host header names it: the token; nothing for any other host.
std::optional<std::string_view> scene_token_of_host(std::string_view host, std::uint16_t port);
// "http://<token>.localhost:<port>"
std::string scene_origin(std::string_view token, std::uint16_t port);

class SceneGrants {
 public:
  // The token of the scene whose page is `real_page`, a real path below the real `root`: a page
  // named index.html is a scene folder and is granted the folder it lies in (never `root` itself);
  // any other page is a scene of one page. Only a granted token is found; a scene has the same
  // token whenever it is granted, in this run or a later one on the same application folder.
  std::pair<std::string, SceneGrant> grant(const std::filesystem::path& real_page, const std::filesystem::path& root);
  std::optional<SceneGrant> find(std::string_view token) const;

 private:
  // The key kept in `root`, made there the first time; a key of this run alone when it cannot be
  // kept. Called with mu_ held.
  const std::string& key(const std::filesystem::path& root);

  mutable std::mutex mu_;
  std::optional<std::string> key_;
  std::map<std::string, SceneGrant, std::less<>> by_token_;
};

}  // namespace shell::web
