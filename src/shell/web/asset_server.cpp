#include "shell/web/asset_server.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>

#include "shell/web/http_util.h"

namespace shell::web {

// Counts the files being sent to each window's pages.
class AssetServer::Streams : public std::enable_shared_from_this<Streams> {
 public:
  explicit Streams(std::size_t max) : max_(std::max<std::size_t>(max, 1)) {}

  // Holds one of the window's places while it lives; nullptr when it has none left.
  std::shared_ptr<void> take(std::string_view secret) {
    std::lock_guard lock(mu_);
    auto it = open_.try_emplace(std::string(secret), 0).first;
    if (it->second >= max_) return nullptr;
    ++it->second;
    return std::make_shared<Place>(shared_from_this(), it->first);
  }

 private:
  struct Place {
    Place(std::shared_ptr<Streams> s, std::string k) : streams(std::move(s)), key(std::move(k)) {}
    ~Place() { streams->give_back(key); }
    std::shared_ptr<Streams> streams;
    std::string key;
  };

  void give_back(const std::string& key) {
    std::lock_guard lock(mu_);
    auto it = open_.find(key);
    if (it != open_.end() && --it->second == 0) open_.erase(it);
  }

  const std::size_t max_;
  std::mutex mu_;
  std::map<std::string, std::size_t, std::less<>> open_;
};

namespace {

// The window secret an asset target starts with ("/<secret>/<path>"); empty when there is none.
std::string_view secret_of(std::string_view path) {
  if (path.size() < 2 || path[0] != '/') return {};
  const auto slash = path.find('/', 1);
  if (slash == std::string_view::npos) return {};
  return path.substr(1, slash - 1);
}

std::string_view target_of(const Request& req) { return std::string_view(req.target().data(), req.target().size()); }

// The headers that let `allow_origin` read an answer (none when it is empty).
void set_cors(http::fields& res, std::string_view allow_origin) {
  if (!allow_origin.empty()) res.set(http::field::access_control_allow_origin, std::string(allow_origin));
  res.set(http::field::vary, "Origin");
  res.set("Cross-Origin-Resource-Policy", "cross-origin");
}

StringResponse preflight(const Request& req, std::string_view allow_origin) {
  auto res = text_response(req, http::status::no_content, "");
  set_cors(res, allow_origin);
  res.set(http::field::access_control_allow_methods, "GET, HEAD");
  res.set(http::field::access_control_allow_headers, "Range");
  return res;
}

bool is_read(const Request& req) { return req.method() == http::verb::get || req.method() == http::verb::head; }

}  // namespace

AssetServer::AssetServer(AssetScope scope, AssetLimits limits)
    : scope_(std::move(scope)),
      limits_(limits),
      streams_(std::make_shared<Streams>(limits.max_streams_per_window)),
      threads_(io_, "web-assets", std::max<std::size_t>(limits.threads, 1)) {}

base::Result<std::unique_ptr<AssetServer>> AssetServer::start(std::uint16_t port, AssetScope scope, AssetLimits limits) {
  std::unique_ptr<AssetServer> s(new AssetServer(std::move(scope), limits));
  Routes routes{[raw = s.get()](const Request& r) { return raw->route(r); }, nullptr,
                [raw = s.get()](const Request& r) { return raw->admits(r); }};
  QB_TRY(server, Server::listen(s->io_, port, std::move(routes), limits.connections));
  s->server_ = std::move(*server);
  // One thread accepts; the others start with the first request, when pages begin to load files.
  if (auto st = s->threads_.grow_to(1); !st) return base::err("cannot start the thread web-assets: " + st.error());
  return s;
}

AssetServer::~AssetServer() {
  (void)threads_.stop(std::chrono::steady_clock::time_point::max());
  server_.reset();  // nothing runs on io_ any more
}

bool AssetServer::admits(const Request& req) const {
  const auto host = header(req, http::field::host);
  if (const auto token = scene_token_of_host(host, port())) return scenes_.find(*token).has_value();
  const auto secret = secret_of(path_of(target_of(req)));
  return host_is_local(host, port()) && !secret.empty() && scope_.known_secret(secret);
}

Response AssetServer::route(const Request& req) {
  if (threads_.size() < limits_.threads)
    if (auto st = threads_.grow_to(limits_.threads); !st)
      std::cerr << "Quillbeam: the asset server goes on with " << threads_.size() << " threads: " << st.error() << "\n";
  const auto host = header(req, http::field::host);
  if (host_is_local(host, port())) return route_window(req, path_of(target_of(req)));
  if (const auto token = scene_token_of_host(host, port())) return route_scene(req, *token);
  return refuse(req, http::status::forbidden, "forbidden host");
}

// "/<window secret>/<full path>": the pages of that window, and only they, read any file of the
// scope. An HTML page is not served here: it is sent on to its scene's own origin.
Response AssetServer::route_window(const Request& req, std::string_view path) {
  const auto origin = header(req, http::field::origin);
  if (!origin.empty() && !origin_is(origin, scope_.page_port)) return refuse(req, http::status::forbidden, "forbidden origin");
  // The page origin under whichever local name the page was loaded.
  const std::string allow_origin = origin.empty() ? local_origin(scope_.page_port) : std::string(origin);
  // Refusals carry the same headers, so the page can read why its request failed.
  auto deny = [&](http::status st, std::string why) {
    auto res = refuse(req, st, std::move(why));
    set_cors(res, allow_origin);
    return res;
  };
  if (req.method() == http::verb::options) return preflight(req, allow_origin);
  if (!is_read(req)) return deny(http::status::method_not_allowed, "method not allowed");

  if (path.size() < 2) return deny(http::status::not_found, "not found");
  const std::string_view secret = secret_of(path);
  if (secret.empty() || !scope_.known_secret(secret)) return deny(http::status::forbidden, "unknown window");
  auto decoded = percent_decode(path.substr(secret.size() + 1));
  if (!decoded) return deny(http::status::bad_request, "malformed path");
  std::string local = std::move(*decoded);
  while (local.size() > 1 && local[0] == '/' && local[1] == '/') local.erase(0, 1);
  auto root = scope_.root();
  if (!root) return deny(http::status::internal_server_error, "no application folder");
  auto opened = open_in_scope(local, *root);
  if (!opened) return deny(http::status::forbidden, "refused: " + opened.error());

  if (asset_content_type(opened->real) == "text/html") {
    // The frame follows this to an address without the window's secret; no referrer goes along.
    auto [token, grant] = scenes_.grant(opened->real, *root);
    const std::string_view target = target_of(req);
    const auto query = target.find('?');
    auto res = text_response(req, http::status::found, "");
    res.set(http::field::location, scene_origin(token, port()) + grant.page_path(opened->real) +
                                       std::string(query == std::string_view::npos ? "" : target.substr(query)));
    res.set("Referrer-Policy", "no-referrer");
    return res;
  }
  // A file of the scope opened as a page (in a frame, say) runs no script and has no origin,
  // so it never reads the scope with this window's secret.
  return send_file(req, std::move(*opened), std::string(secret), [&](http::fields& res, std::string_view) {
    set_cors(res, allow_origin);
    res.set("Content-Security-Policy", "sandbox");
  });
}

// "<token>.localhost": one imported scene's own files, for the scene itself. Another origin may
// load the scene's page into a frame (the wallpaper page does), but reads none of its files; a
// refusal says nothing.
Response AssetServer::route_scene(const Request& req, std::string_view token) {
  auto forbidden = [&] { return refuse(req, http::status::forbidden, "forbidden"); };
  const auto grant = scenes_.find(token);
  if (!grant) return forbidden();
  const auto origin = header(req, http::field::origin);
  if (!origin.empty() && origin != scene_origin(token, port())) return forbidden();
  const auto site = header(req, "Sec-Fetch-Site");
  if (!site.empty() && site != "same-origin" && site != "none" && header(req, "Sec-Fetch-Mode") != "navigate")
    return forbidden();
  if (!is_read(req)) return refuse(req, http::status::method_not_allowed, "method not allowed");

  auto decoded = percent_decode(path_of(target_of(req)));
  if (!decoded) return forbidden();
  auto root = scope_.root();
  if (!root) return refuse(req, http::status::internal_server_error, "no application folder");
  auto opened = grant->open(*decoded, *root);
  if (!opened) return forbidden();
  // Its page runs sandboxed wherever it is opened, not only in the frame the wallpaper gives it,
  // and only the pages or the scene itself may frame it.
  const std::string page = "sandbox allow-scripts allow-same-origin; frame-ancestors 'self' " +
                           local_origin(scope_.page_port) + " http://localhost:" + std::to_string(scope_.page_port);
  return send_file(req, std::move(*opened), "scene:" + std::string(token),
                   [&](http::fields& res, std::string_view type) {
                     res.set("Cross-Origin-Resource-Policy", "same-origin");
                     if (type == "text/html") res.set("Content-Security-Policy", page);
                   });
}

Response AssetServer::send_file(const Request& req, ScopedFile file, const std::string& stream_key, const Marks& mark) {
  const std::uint64_t size = file.size;
  std::uint64_t first = 0, length = size;
  const auto range_h = header(req, http::field::range);
  if (!range_h.empty()) {
    auto range = parse_range(range_h, size);
    if (!range) {
      auto res = text_response(req, http::status::range_not_satisfiable, "");
      res.set(http::field::content_range, "bytes */" + std::to_string(size));
      mark(res, "");
      return res;
    }
    first = range->first;
    length = std::min(range->last - first, limits_.max_range_piece - 1) + 1;
  }
  FileResponse res{range_h.empty() ? http::status::ok : http::status::partial_content, req.version()};
  const std::string type = asset_content_type(file.real);
  res.set(http::field::content_type, type);
  res.set(http::field::accept_ranges, "bytes");
  if (!range_h.empty())
    res.set(http::field::content_range,
            "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) + "/" + std::to_string(size));
  res.set(http::field::cache_control, "no-cache");
  mark(res, type);
  res.keep_alive(req.keep_alive());
  if (req.method() == http::verb::head) {
    res.content_length(length);
    return res;
  }
  auto hold = streams_->take(stream_key);
  if (!hold) {
    auto busy = refuse(req, http::status::service_unavailable, "too many files are being sent to this window");
    mark(busy, "");
    busy.set(http::field::retry_after, "1");
    return busy;
  }
  res.body() = FileRangeBody::value_type{std::move(file.file), first, length, std::move(hold)};
  res.prepare_payload();
  return res;
}

}  // namespace shell::web
