// The asset origin: files of the application-data folder, for the pages of windows whose secret
// the request carries, served on a thread of its own.
#pragma once

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "base/thread.h"
#include "shell/web/server.h"

namespace shell::web {

struct AssetScope {
  std::function<bool(std::string_view secret)> known_secret;
  std::function<base::Result<std::filesystem::path>()> root;
  std::uint16_t page_port = 0;  // the page origin, which may read assets
};

class AssetServer {
 public:
  static base::Result<std::unique_ptr<AssetServer>> start(std::uint16_t port, AssetScope scope);
  // Stops the server and joins its thread.
  ~AssetServer();
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  std::uint16_t port() const { return server_->port(); }

 private:
  explicit AssetServer(AssetScope scope) : scope_(std::move(scope)) {}
  Response route(const Request& req);

  AssetScope scope_;
  boost::asio::io_context io_;
  std::unique_ptr<Server> server_;
  base::Thread thread_;
};

}  // namespace shell::web
