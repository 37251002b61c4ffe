// The addresses of imported scenes on the asset origin. A scene is untrusted: its address holds a
// token of its own, bound to the scene's folder (or to its one page), and reaches nothing else.
#pragma once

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

  // Opens the file of a decoded request path below the token ("/index.html", "/img/a.png"):
  // only a file of the scene, after the checks of the asset scope `root`.
  base::Result<ScopedFile> open(std::string_view request_path, const std::filesystem::path& root) const;
  // The scene's page as a request path below the token.
  std::string page_path(const std::filesystem::path& real_page) const;
};

class SceneGrants {
 public:
  // The token of the scene whose page is `real_page`, a real path below the real `root`: a page
  // named index.html is a scene folder and is granted the folder it lies in (never `root` itself);
  // any other page is a scene of one page. A scene keeps its token for the life of the shell.
  std::pair<std::string, SceneGrant> grant(const std::filesystem::path& real_page, const std::filesystem::path& root);
  std::optional<SceneGrant> find(std::string_view token) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, SceneGrant, std::less<>> by_token_;
  std::map<std::filesystem::path, std::string> by_base_;
};

}  // namespace shell::web
