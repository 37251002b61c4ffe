#include "shell/web/web_shell.h"

#include <sodium.h>

#include <boost/asio/post.hpp>
#include <fstream>
#include <regex>

#include "base/base64.h"
#include "base/hex.h"
#include "context/page_store.h"
#include "shell/web/http_util.h"

namespace shell::web {
namespace asio = boost::asio;
namespace fs = std::filesystem;
using platform::Hwnd;

namespace {

constexpr std::string_view kIpcPath = "/~ipc";

std::string random_token() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  return base::to_hex(bytes);
}

std::string_view header(const Request& req, http::field f) {
  auto it = req.find(f);
  return it == req.end() ? std::string_view{} : std::string_view(it->value().data(), it->value().size());
}

std::string_view path_of(std::string_view target) {
  const auto q = target.find_first_of("?#");
  return q == std::string_view::npos ? target : target.substr(0, q);
}

std::optional<std::string> query_param(std::string_view target, std::string_view name) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view rest = target.substr(q + 1);
  if (auto h = rest.find('#'); h != std::string_view::npos) rest = rest.substr(0, h);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

StringResponse refuse(const Request& req, http::status s, std::string why) {
  return text_response(req, s, std::move(why) + "\n");
}

// Script text safe inside <script>: "<" never appears raw.
std::string script_safe_json(const Json& j) {
  std::string s = base::to_json(j), out;
  for (char c : s) {
    if (c == '<')
      out += "\\u003c";
    else
      out += c;
  }
  return out;
}

// Inserts `html` right after the opening <head> tag (or <html>, or at the start).
std::string inject_after_head(std::string page, const std::string& html) {
  auto find_tag_end = [&](std::string_view tag) -> std::size_t {
    std::string lower(page.size(), '\0');
    std::transform(page.begin(), page.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t pos = 0;
    while ((pos = lower.find(tag, pos)) != std::string::npos) {
      const char next = pos + tag.size() < lower.size() ? lower[pos + tag.size()] : '>';
      if (next == '>' || std::isspace(static_cast<unsigned char>(next))) {
        const auto end = lower.find('>', pos);
        return end == std::string::npos ? std::string::npos : end + 1;
      }
      pos += tag.size();
    }
    return std::string::npos;
  };
  std::size_t at = find_tag_end("<head");
  if (at == std::string::npos) at = find_tag_end("<html");
  if (at == std::string::npos) at = 0;
  page.insert(at, html);
  return page;
}

}  // namespace

// ------------------------------------------------------------------ life

WebShell::WebShell(ShellSetup setup, platform::Platform& platform, DesktopModel& desktop,
                   const context::PageStore& pages, const context::PageStore& view_files, WebShellOptions options)
    : ShellCore(std::move(setup), platform),
      desktop_(desktop),
      pages_(pages),
      view_files_(view_files),
      options_(std::move(options)) {}

base::Result<std::unique_ptr<WebShell>> WebShell::create(ShellSetup setup, platform::Platform& platform,
                                                         DesktopModel& desktop, const context::PageStore& pages,
                                                         const context::PageStore& view_files, WebShellOptions options) {
  if (sodium_init() < 0) return base::err("libsodium could not start");
  std::unique_ptr<WebShell> s(new WebShell(std::move(setup), platform, desktop, pages, view_files, std::move(options)));
  if (auto st = s->start(); !st) return base::err(st.error());
  return s;
}

base::Status WebShell::start() {
  view_token_ = options_.view_token.empty() ? random_token() : options_.view_token;
  scene_timer_ = std::make_unique<asio::steady_timer>(loop_context());

  page_ws_ = std::make_shared<WsHandler>();
  page_ws_->max_message = options_.max_message;
  page_ws_->on_open = [this](const WsPtr& ws) {
    page_conns_[ws->id()] = PageConn{ws, std::any_cast<std::string>(ws->user), {}, 0};
  };
  page_ws_->on_message = [this](const WsPtr& ws, std::string m) { on_page_message(ws, std::move(m)); };
  page_ws_->on_close = [this](const WsPtr& ws) { page_conns_.erase(ws->id()); };
  page_ws_->on_oversize = [this](const WsPtr& ws, std::string prefix) {
    const std::string why = "the message is too big (over " + std::to_string(options_.max_message >> 20) + " MiB)";
    // Answer the call it carried when its id can be read from the start of the message.
    static const std::regex id_re(R"re("id"\s*:\s*(\d{1,15})[,}])re");
    std::smatch m;
    if (std::regex_search(prefix, m, id_re))
      ws->send(base::to_json(Json{{"t", "reply"}, {"id", std::stoll(m[1])}, {"ok", false}, {"error", why}}));
    else
      ws->send(base::to_json(Json{{"t", "error"}, {"error", why}}));
  };

  view_ws_ = std::make_shared<WsHandler>();
  view_ws_->max_message = 1 << 20;
  view_ws_->on_open = [this](const WsPtr& ws) {
    view_conns_[ws->id()] = ws;
    ws->send(base::to_json(Json{{"t", "scene"}, {"scene", scene()}}));
  };
  view_ws_->on_message = [this](const WsPtr& ws, std::string m) {
    auto j = Json::parse(m, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return ws->send(R"({"t":"error","error":"malformed message"})");
    const std::string op = j.value("op", "");
    auto result = view_api(op, j.value("args", Json::object()));
    if (!j.contains("id")) return;
    Json reply{{"t", "reply"}, {"id", j["id"]}, {"ok", result.ok()}};
    if (result.ok())
      reply["value"] = *result;
    else
      reply["error"] = result.error();
    ws->send(base::to_json(reply));
  };
  view_ws_->on_close = [this](const WsPtr& ws) { view_conns_.erase(ws->id()); };

  echo_ws_ = std::make_shared<WsHandler>();
  echo_ws_->on_message = [](const WsPtr& ws, std::string m) { ws->send(std::move(m)); };

  Routes page_routes{[this](const Request& r) { return route_page(r); },
                     [this](const Request& r, std::any& user) { return route_page_upgrade(r, user); }};
  auto ps = Server::listen(loop_context(), options_.page_port, std::move(page_routes));
  if (!ps) return base::err(ps.error());
  page_server_ = std::move(*ps);
  Routes asset_routes{[this](const Request& r) { return route_asset(r); }, nullptr};
  auto as = Server::listen(net_, options_.asset_port, std::move(asset_routes));
  if (!as) return base::err(as.error());
  asset_server_ = std::move(*as);

  desktop_sub_ = desktop_.subscribe([this] { post([this] { on_desktop_change(); }); });

  auto t = base::Thread::start("web-shell", [this](std::stop_token) {
    auto guard = asio::make_work_guard(net_);
    net_.run();
  });
  if (!t) return base::err("cannot start the web shell thread: " + t.error());
  net_thread_ = std::move(*t);
  return {};
}

WebShell::~WebShell() {
  desktop_.unsubscribe(desktop_sub_);
  asio::post(net_, [this] { asset_server_->stop(); });
  net_.stop();
  net_thread_.join();
  page_server_->stop();
}

std::string WebShell::view_url() const { return local_origin(page_port()) + "/?k=" + view_token_; }

std::string WebShell::secret_for(const std::string& label) {
  std::lock_guard lock(secrets_mu_);
  auto it = secret_by_label_.find(label);
  if (it != secret_by_label_.end()) return it->second;
  const std::string s = random_token();
  secret_by_label_[label] = s;
  label_by_secret_[s] = label;
  return s;
}

std::optional<std::string> WebShell::label_for_secret(std::string_view secret) {
  std::lock_guard lock(secrets_mu_);
  auto it = label_by_secret_.find(secret);
  if (it == label_by_secret_.end()) return std::nullopt;
  return it->second;
}

base::Result<std::string> WebShell::window_url(std::string_view label) {
  for (const auto& w : windows())
    if (w.label == label) return local_origin(page_port()) + "/w/" + secret_for(w.label) + "/" + w.page;
  return base::err("no window labelled " + std::string(label));
}

// ------------------------------------------------------------------ page origin

Response WebShell::route_page(const Request& req) {
  if (!host_is_local(header(req, http::field::host), page_port()))
    return refuse(req, http::status::forbidden, "forbidden host");
  const auto origin = header(req, http::field::origin);
  if (!origin.empty() && !origin_is(origin, page_port())) return refuse(req, http::status::forbidden, "forbidden origin");

  const std::string_view target(req.target().data(), req.target().size());
  const std::string_view path = path_of(target);

  if (path.rfind("/w/", 0) == 0) {
    std::string_view rest = target.substr(3);
    const auto slash = rest.find('/');
    const auto label = label_for_secret(rest.substr(0, slash));
    if (!label) return refuse(req, http::status::forbidden, "unknown window");
    if (!has_window(*label)) return refuse(req, http::status::gone, "the window is closed");
    if (slash == std::string_view::npos) {
      auto res = text_response(req, http::status::moved_permanently, "");
      res.set(http::field::location, std::string(path) + "/");
      return res;
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head)
      return refuse(req, http::status::method_not_allowed, "method not allowed");
    return serve_window_page(req, *label, rest.substr(slash));
  }

  if (path == "/") {
    if (query_param(target, "k") != view_token_)
      return refuse(req, http::status::forbidden, "Open the address that scripts/run printed.");
    auto page = view_files_.find_page("/desktop.html");
    if (!page) return refuse(req, http::status::internal_server_error, "the desktop view is missing");
    auto html = inject_after_head(std::move(*page), "<base href=\"/view/" + view_token_ + "/\">");
    return text_response(req, http::status::ok, std::move(html), "text/html; charset=utf-8");
  }

  const std::string view_prefix = "/view/" + view_token_;
  if (path.rfind(view_prefix + "/", 0) == 0) return serve_view(req, target.substr(view_prefix.size()));
  return refuse(req, http::status::not_found, "not found");
}

Response WebShell::serve_window_page(const Request& req, const std::string& label, std::string_view rest) {
  auto served = context::serve_page(pages_, rest);
  if (!served) return refuse(req, http::status::internal_server_error, "the page store is empty");
  StringResponse res{http::status::ok, req.version()};
  std::string body = std::move(served->body);
  if (served->content_type == "text/html") {
    body = inject_after_head(std::move(body), page_object_script(label, secret_for(label)));
    res.set(http::field::content_type, "text/html; charset=utf-8");
  } else {
    res.set(http::field::content_type, std::string(served->content_type));
  }
  res.set(http::field::cache_control, "no-store");
  if (options_.cross_origin_isolated) {
    res.set("Cross-Origin-Opener-Policy", "same-origin");
    res.set("Cross-Origin-Embedder-Policy", "require-corp");
  }
  res.keep_alive(req.keep_alive());
  if (req.method() != http::verb::head) res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

std::string WebShell::page_object_script(const std::string& label, const std::string& secret) {
  Json cfg{{"label", label},
           {"ipc", "/w/" + secret + std::string(kIpcPath)},
           {"assetBase", local_origin(asset_port()) + "/" + secret},
           {"product", setup().product_name}};
  std::string out = "<script>window.__SHELL_BOOT__=" + script_safe_json(cfg) + ";</script>";
  for (const auto& js : setup().page_api_scripts) out += "<script>" + js + "</script>";
  return out;
}

std::shared_ptr<WsHandler> WebShell::route_page_upgrade(const Request& req, std::any& user) {
  if (!host_is_local(header(req, http::field::host), page_port())) return nullptr;
  // Browsers always send Origin on a WebSocket handshake; only our own pages may connect.
  if (!origin_is(header(req, http::field::origin), page_port())) return nullptr;
  const std::string_view path = path_of(std::string_view(req.target().data(), req.target().size()));
  if (options_.echo_endpoint && path == "/echo") return echo_ws_;
  if (path == "/view/" + view_token_ + "/ws") return view_ws_;
  if (path.rfind("/w/", 0) != 0) return nullptr;
  std::string_view rest = path.substr(3);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos || rest.substr(slash) != kIpcPath) return nullptr;
  auto label = label_for_secret(rest.substr(0, slash));
  if (!label || !has_window(*label)) return nullptr;
  user = *label;
  return page_ws_;
}

void WebShell::on_page_message(const WsPtr& ws, std::string message) {
  auto conn = page_conns_.find(ws->id());
  if (conn == page_conns_.end()) return;
  auto j = Json::parse(message, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return ws->send(R"({"t":"error","error":"malformed message: not a JSON object"})");
  const auto id = j.find("id");
  if (id == j.end() || !id->is_number_integer())
    return ws->send(R"({"t":"error","error":"malformed message: a call needs a whole-number id"})");
  const Json call_id = *id;
  auto fail = [&](const std::string& why) {
    ws->send(base::to_json(Json{{"t", "reply"}, {"id", call_id}, {"ok", false}, {"error", why}}));
  };
  if (j.value("t", "") != "call") return fail("malformed message: unknown kind");
  const auto cmd = j.find("cmd");
  if (cmd == j.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
    return fail("malformed message: a call needs a command name");
  Json args = j.contains("args") ? j["args"] : Json::object();
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) return fail("malformed message: the arguments must be an object");
  if (conn->second.in_flight >= options_.max_calls_in_flight) return fail("too many calls in flight; try again");
  ++conn->second.in_flight;

  std::weak_ptr<WsConnection> weak = ws;
  const std::uint64_t conn_id = ws->id();
  Reply reply([this, weak, conn_id, call_id](bool ok, Json v) {
    Json frame{{"t", "reply"}, {"id", call_id}, {"ok", ok}};
    frame[ok ? "value" : "error"] = std::move(v);
    on_loop([this, weak, conn_id, text = base::to_json(frame)]() mutable {
      if (auto c = page_conns_.find(conn_id); c != page_conns_.end() && c->second.in_flight > 0) --c->second.in_flight;
      if (auto s = weak.lock()) s->send(std::move(text));
    });
  });
  handle_call(Caller{conn->second.label, conn_id, true, ""}, cmd->get<std::string>(), std::move(args), std::move(reply));
}

void WebShell::deliver(std::string_view label, std::string_view event, const Json& payload) {
  auto frame = std::make_shared<std::string>(base::to_json(Json{{"t", "event"}, {"event", event}, {"payload", payload}}));
  on_loop([this, label = std::string(label), event = std::string(event), frame] {
    for (auto& [_, c] : page_conns_) {
      if (!label.empty() && c.label != label) continue;
      if (!c.events.count(event)) continue;
      if (auto ws = c.ws.lock()) ws->send(*frame);
    }
  });
}

void WebShell::listen(const Caller& caller, const std::string& event, bool on) {
  on_loop([this, id = caller.connection, event, on] {
    auto c = page_conns_.find(id);
    if (c == page_conns_.end()) return;
    if (on)
      c->second.events.insert(event);
    else
      c->second.events.erase(event);
  });
}

void WebShell::window_gone(const std::string& label) {
  on_loop([this, label] {
    for (auto& [_, c] : page_conns_)
      if (c.label == label)
        if (auto ws = c.ws.lock()) ws->close(1000, "the window was closed");
  });
}

// ------------------------------------------------------------------ asset origin

Response WebShell::route_asset(const Request& req) {
  if (!host_is_local(header(req, http::field::host), asset_port()))
    return refuse(req, http::status::forbidden, "forbidden host");
  const auto origin = header(req, http::field::origin);
  const bool origin_ok = origin.empty() || origin == "null" || origin_is(origin, page_port()) || origin_is(origin, asset_port());
  if (!origin_ok) return refuse(req, http::status::forbidden, "forbidden origin");
  const std::string allow_origin = origin.empty() ? local_origin(page_port()) : std::string(origin);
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
  if (slash == std::string_view::npos || !label_for_secret(path.substr(1, slash - 1)))
    return deny(http::status::forbidden, "unknown window");
  auto decoded = percent_decode(path.substr(slash));
  if (!decoded) return deny(http::status::bad_request, "malformed path");
  std::string local = std::move(*decoded);
  while (local.size() > 1 && local[0] == '/' && local[1] == '/') local.erase(0, 1);
  auto root = app_data_dir();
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

// ------------------------------------------------------------------ desktop view

Response WebShell::serve_view(const Request& req, std::string_view rest) {
  const std::string_view path = path_of(rest);
  if (path.rfind("/api/", 0) == 0) {
    if (req.method() != http::verb::post) return refuse(req, http::status::method_not_allowed, "use POST");
    return view_api_http(req, path.substr(5));
  }
  const std::string key = path == "/" ? std::string("/desktop.html") : std::string(path);
  auto file = view_files_.find_page(key);
  if (!file) return refuse(req, http::status::not_found, "not found");
  return text_response(req, http::status::ok, std::move(*file), std::string(context::content_type_for(key)));
}

Response WebShell::view_api_http(const Request& req, std::string_view op) {
  Json args = Json::object();
  if (!req.body().empty()) {
    args = Json::parse(req.body(), nullptr, false);
    if (args.is_discarded()) return refuse(req, http::status::bad_request, "malformed JSON");
  }
  auto result = view_api(op, args);
  Json body{{"ok", result.ok()}};
  if (result.ok())
    body["value"] = *result;
  else
    body["error"] = result.error();
  return text_response(req, result.ok() ? http::status::ok : http::status::bad_request, base::to_json(body),
                       "application/json");
}

Json WebShell::scene() {
  Json wins = Json::array();
  for (const auto& w : windows()) {
    auto url = window_url(w.label);
    wins.push_back({{"label", w.label}, {"hwnd", std::to_string(w.hwnd)}, {"url", url ? *url : ""}, {"page", w.page}});
  }
  const auto t = tray();
  Json items = Json::array();
  for (const auto& i : t.items)
    items.push_back({{"id", i.id}, {"text", i.text}, {"separator", i.separator}, {"enabled", i.enabled},
                     {"checkable", i.checkable}, {"checked", i.checked}});
  Json dialogs = Json::array();
  for (const auto& d : pending_dialogs()) {
    Json filters = Json::array();
    for (const auto& f : d.open.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
    static const char* kinds[] = {"message", "confirm", "open"};
    static const char* levels[] = {"info", "warning", "error"};
    dialogs.push_back({{"id", d.id},
                       {"kind", kinds[static_cast<int>(d.kind)]},
                       {"level", levels[static_cast<int>(d.level)]},
                       {"title", d.title},
                       {"text", d.text},
                       {"multiple", d.open.multiple},
                       {"directory", d.open.directory},
                       {"filters", filters}});
  }
  return Json{{"sim", desktop_.snapshot()},
              {"windows", wins},
              {"tray",
               {{"tooltip", t.tooltip},
                {"items", items},
                {"hasIcon", t.icon.width > 0},
                {"iconRevision", tray_icon_revision()}}},
              {"dialogs", dialogs},
              {"drag", drag_ ? Json(drag_->label) : Json(nullptr)}};
}

void WebShell::view_changed() {
  on_loop([this] { schedule_scene_push(); });
}

void WebShell::schedule_scene_push() {
  if (scene_pending_ || view_conns_.empty()) return;
  scene_pending_ = true;
  scene_timer_->expires_after(std::chrono::milliseconds(30));
  scene_timer_->async_wait([this](boost::system::error_code) {
    scene_pending_ = false;
    push_scene();
  });
}

void WebShell::push_scene() {
  const std::string frame = base::to_json(Json{{"t", "scene"}, {"scene", scene()}});
  for (auto it = view_conns_.begin(); it != view_conns_.end();) {
    if (auto ws = it->second.lock()) {
      ws->send(frame);
      ++it;
    } else {
      it = view_conns_.erase(it);
    }
  }
}

void WebShell::on_desktop_change() {
  for (Hwnd h : desktop_.take_close_requests())
    if (auto label = label_of(h)) window_close_requested(*label);
  const Hwnd fg = platform().windows().get_foreground_window();
  if (fg != last_foreground_) {
    if (auto old = label_of(last_foreground_)) window_focus_changed(*old, false);
    if (auto now = label_of(fg)) window_focus_changed(*now, true);
    last_foreground_ = fg;
  }
  for (const auto& w : windows()) {
    auto r = platform().windows().get_window_rect(w.hwnd);
    if (!r) continue;
    const std::pair<int, int> size{r->width(), r->height()};
    auto it = last_sizes_.find(w.hwnd);
    if (it != last_sizes_.end() && it->second != size) window_resized(w.label, size.first, size.second);
    last_sizes_[w.hwnd] = size;
  }
  schedule_scene_push();
}

void WebShell::begin_drag(const std::string& label) {
  on_loop([this, label] {
    auto h = native_handle(label);
    if (!h) return;
    auto r = platform().windows().get_window_rect(*h);
    if (!r) return;
    drag_ = Drag{label, platform().input().get_cursor_pos(), *r};
    schedule_scene_push();
  });
}

void WebShell::follow_drag(int x, int y, bool left_down) {
  if (!drag_) return;
  if (!left_down) {
    drag_.reset();
    schedule_scene_push();
    return;
  }
  (void)set_position(drag_->label, drag_->start_rect.left + (x - drag_->start_cursor.x),
                     drag_->start_rect.top + (y - drag_->start_cursor.y));
}

base::Result<Json> WebShell::view_api(std::string_view op, const Json& args) {
  if (op == "scene") return scene();
  if (op == "cursor") {
    auto r = desktop_.control("cursor", args);
    follow_drag(args.value("x", 0), args.value("y", 0), args.value("left", false));
    return r;
  }
  if (op == "control") return desktop_.control(args.value("op", ""), args.value("args", Json::object()));
  if (op == "tray") {
    const std::string kind = args.value("kind", "click");
    TrayEvent ev{kind == "menu"           ? TrayEvent::Kind::kMenuItem
                 : kind == "double_click" ? TrayEvent::Kind::kDoubleClick
                 : kind == "right_click"  ? TrayEvent::Kind::kRightClick
                                          : TrayEvent::Kind::kClick,
                 args.value("id", "")};
    tray_event(ev);
    return Json(nullptr);
  }
  if (op == "dialog") {
    if (!args.contains("id") || !args["id"].is_number_unsigned()) return base::err("a dialog id is required");
    auto st = answer_dialog(args["id"].get<std::uint64_t>(), args.value("answer", Json()));
    if (!st) return base::err(st.error());
    return Json(nullptr);
  }
  if (op == "drop") {
    const std::string label = args.value("label", "");
    if (!has_window(label)) return base::err("no window labelled " + label);
    Json paths = args.value("paths", Json::array());
    if (!paths.is_array()) return base::err("paths must be a list");
    deliver(label, "shell:drag-drop", Json{{"paths", paths}, {"position", {{"x", args.value("x", 0)}, {"y", args.value("y", 0)}}}});
    return Json(nullptr);
  }
  if (op == "close") {
    const std::string label = args.value("label", "");
    if (!has_window(label)) return base::err("no window labelled " + label);
    window_close_requested(label);
    return Json(nullptr);
  }
  if (op == "window_url") {
    auto url = window_url(args.value("label", ""));
    if (!url) return base::err(url.error());
    return Json(*url);
  }
  if (op == "tray_icon") {
    const auto t = tray();
    return Json{{"width", t.icon.width}, {"height", t.icon.height}, {"rgba", base::encode_base64(t.icon.rgba)}};
  }
  if (op == "files") {
    auto profile = platform().files().known_folder(platform::KnownFolder::kProfile);
    if (!profile) return base::err(profile.error());
    const fs::path drive = profile->parent_path().parent_path();
    const fs::path dir = args.contains("dir") && args["dir"].is_string() ? fs::path(args["dir"].get<std::string>()) : *profile;
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(dir, ec);
    const fs::path real_drive = fs::weakly_canonical(drive, ec);
    auto rel = real.lexically_relative(real_drive);
    if (ec || rel.empty() || *rel.begin() == "..") return base::err("the folder is outside the simulated drive");
    Json entries = Json::array();
    for (const auto& e : fs::directory_iterator(real, ec)) {
      const auto name = e.path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      std::error_code sec;
      const bool is_dir = e.is_directory(sec);
      entries.push_back({{"name", name}, {"path", e.path().string()}, {"dir", is_dir},
                         {"size", is_dir ? 0 : static_cast<std::uint64_t>(e.file_size(sec))}});
    }
    if (ec) return base::err("cannot list " + real.string() + ": " + ec.message());
    return Json{{"dir", real.string()}, {"parent", real == real_drive ? Json(nullptr) : Json(real.parent_path().string())},
                {"entries", entries}};
  }
  return base::err("unknown view operation " + std::string(op));
}

}  // namespace shell::web
