// The asset origin: files of the application-data folder, for the pages of windows whose secret
// the request carries, served by a few threads of its own (one until the first request comes).
// An HTML page of the folder is an imported scene: it is only ever served from the scene's own
// origin on the same port ("<token>.localhost", scene_grants.h), which reaches the scene's folder
// and nothing else.
#pragma once

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "shell/io_threads.h"
#include "shell/web/http_util.h"
#include "shell/web/scene_grants.h"
#include "shell/web/server.h"

namespace shell::web {

struct AssetScope {
  std::function<bool(std::string_view secret)> known_secret;
  std::function<base::Result<std::filesystem::path>()> root;
  std::uint16_t page_port = 0;  // the page origin, which may read assets
};

struct AssetLimits {
  std::size_t threads = 4;
  // Files sent at once to the pages of one window; more are answered 503 until one ends. A
  // browser opens six connections to an origin, so pages never meet it.
  std::size_t max_streams_per_window = 16;
  // An open-ended range is answered with at most this much; the browser asks for the rest.
  std::uint64_t max_range_piece = 8u << 20;
  // Asset requests carry no body.
  ServerLimits connections{.max_request_body = 16u << 10};
};

class AssetServer {
 public:
  static base::Result<std::unique_ptr<AssetServer>> start(std::uint16_t port, AssetScope scope, AssetLimits limits = {});
  // Stops the server and joins its threads.
  ~AssetServer();
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  std::uint16_t port() const { return server_->port(); }

 private:
  class Streams;
  AssetServer(AssetScope scope, AssetLimits limits);
  Response route(const Request& req);
  Response route_window(const Request& req, std::string_view path);
  Response route_scene(const Request& req, std::string_view token);
  // Sets a route's own headers on an answer, by the file's content type (empty for an answer
  // without the file).
  using Marks = std::function<void(http::fields& res, std::string_view content_type)>;
  // The file, whole or the range asked for; `stream_key` names whose places it takes.
  Response send_file(const Request& req, ScopedFile file, const std::string& stream_key, const Marks& mark);
  bool admits(const Request& req) const;

  AssetScope scope_;
  AssetLimits limits_;
  std::shared_ptr<Streams> streams_;
  SceneGrants scenes_;
  boost::asio::io_context io_;
  std::unique_ptr<Server> server_;
  IoThreads threads_;
};

}  // namespace shell::web
