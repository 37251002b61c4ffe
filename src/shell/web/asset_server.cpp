#include "shell/web/asset_server.h"

#include <boost/asio/post.hpp>
#include <fstream>

#include "shell/web/http_util.h"

namespace shell::web {
namespace fs = std::filesystem;

base::Result<std::unique_ptr<AssetServer>> AssetServer::start(std::uint16_t port, AssetScope scope) {
  std::unique_ptr<AssetServer> s(new AssetServer(std::move(scope)));
  Routes routes{[raw = s.get()](const Request& r) { return raw->route(r); }, nullptr};
  QB_TRY(server, Server::listen(s->io_, port, std::move(routes)));
  s->server_ = std::move(*server);
  QB_TRY(thread, base::Thread::start("web-shell", [raw = s.get()](std::stop_token) {
    auto guard = boost::asio::make_work_guard(raw->io_);
    raw->io_.run();
  }));
  s->thread_ = std::move(*thread);
  return s;
}

AssetServer::~AssetServer() {
  if (thread_.joinable()) {
    boost::asio::post(io_, [this] { server_->stop(); });
    io_.stop();
    thread_.join();
  } else if (server_) {
    server_->stop();
  }
}

Response AssetServer::route(const Request& req) {
  if (!host_is_local(header(req, http::field::host), port()))
    return refuse(req, http::status::forbidden, "forbidden host");
  const auto origin = header(req, http::field::origin);
  const bool origin_ok = origin.empty() || origin == "null" || origin_is(origin, scope_.page_port) || origin_is(origin, port());
  if (!origin_ok) return refuse(req, http::status::forbidden, "forbidden origin");
  const std::string allow_origin = origin.empty() ? local_origin(scope_.page_port) : std::string(origin);
  auto cors = [&](auto& res) {
    res.set(http::field::access_control_allow_origin, allow_origin);
    res.set(http::field::vary, "Origin");
    res.set("Cross-Origin-Resource-Policy", "cross-origin");
  };
  // Refusals carry the same headers, so the page can read why its request failed.
  auto deny = [&](http::status st, std::string why) {
    auto res = refuse(req, st, std::move(why));
    cors(res);
    return res;
  };
  if (req.method() == http::verb::options) {
    auto res = text_response(req, http::status::no_content, "");
    cors(res);
    res.set(http::field::access_control_allow_methods, "GET, HEAD");
    res.set(http::field::access_control_allow_headers, "Range");
    return res;
  }
  if (req.method() != http::verb::get && req.method() != http::verb::head)
    return deny(http::status::method_not_allowed, "method not allowed");

  const std::string_view path = path_of(std::string_view(req.target().data(), req.target().size()));
  if (path.size() < 2) return deny(http::status::not_found, "not found");
  const auto slash = path.find('/', 1);
  if (slash == std::string_view::npos || !scope_.known_secret(path.substr(1, slash - 1)))
    return deny(http::status::forbidden, "unknown window");
  auto decoded = percent_decode(path.substr(slash));
  if (!decoded) return deny(http::status::bad_request, "malformed path");
  std::string local = std::move(*decoded);
  while (local.size() > 1 && local[0] == '/' && local[1] == '/') local.erase(0, 1);
  auto root = scope_.root();
  if (!root) return deny(http::status::internal_server_error, "no application folder");
  auto file = resolve_in_scope(local, *root);
  if (!file) return deny(http::status::forbidden, "refused: " + file.error());

  std::error_code ec;
  const auto size = fs::file_size(*file, ec);
  if (ec) return deny(http::status::not_found, "no such file");
  const std::string type = asset_content_type(*file);
  const auto range_h = header(req, http::field::range);
  if (!range_h.empty()) {
    auto range = parse_range(range_h, size);
    if (!range) {
      auto res = text_response(req, http::status::range_not_satisfiable, "");
      res.set(http::field::content_range, "bytes */" + std::to_string(size));
      cors(res);
      return res;
    }
    constexpr std::uint64_t kChunk = 8u << 20;  // open-ended ranges are answered in pieces
    const std::uint64_t last = std::min(range->last, range->first + kChunk - 1);
    std::string body(static_cast<std::size_t>(last - range->first + 1), '\0');
    std::ifstream in(*file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(range->first));
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    if (!in) return deny(http::status::internal_server_error, "read error");
    StringResponse res{http::status::partial_content, req.version()};
    res.set(http::field::content_type, type);
    res.set(http::field::accept_ranges, "bytes");
    res.set(http::field::content_range,
            "bytes " + std::to_string(range->first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    res.set(http::field::cache_control, "no-cache");
    cors(res);
    res.keep_alive(req.keep_alive());
    if (req.method() != http::verb::head) res.body() = std::move(body);
    res.prepare_payload();
    if (req.method() == http::verb::head) res.content_length(last - range->first + 1);
    return res;
  }
  http::file_body::value_type body;
  boost::beast::error_code bec;
  body.open(file->c_str(), boost::beast::file_mode::scan, bec);
  if (bec) return deny(http::status::not_found, "cannot open the file");
  FileResponse res{http::status::ok, req.version()};
  res.set(http::field::content_type, type);
  res.set(http::field::accept_ranges, "bytes");
  res.set(http::field::cache_control, "no-cache");
  cors(res);
  res.keep_alive(req.keep_alive());
  if (req.method() == http::verb::head) {
    res.content_length(size);
  } else {
    res.body() = std::move(body);
    res.prepare_payload();
  }
  return res;
}

}  // namespace shell::web
