/*
 * Serves window pages and the desktop view's page over local HTTP, and carries page calls, replies
 * and events over WebSockets. A random secret stands for a window's label in its address:
 * secret_for makes it, and the routes turn it back into the label. An upgrade hands that label to
 * the new connection, on_page_message passes a call to handle_call, and the answer returns through
 * send_reply. Connection state belongs to the loop thread, so work from other threads is moved
 * there; the secret maps have a mutex of their own.
 */
#include "shell/web/web_shell.h"

#include <sodium.h>

#include <regex>

#include "context/page_store.h"
#include "shell/web/call_frame.h"
#include "shell/web/http_util.h"

namespace shell::web {
namespace asio = boost::asio;

namespace {

// Used both for the address given to the page and for the match in route_page_upgrade, so the two
// cannot drift apart.
constexpr std::string_view kIpcPath = "/~ipc";

}  // namespace

// ------------------------------------------------------------------ life

WebShell::WebShell(ShellSetup setup, platform::Platform& platform, DesktopModel& desktop,
                   const context::PageStore& pages, const context::PageStore& view_files, WebShellOptions options)
    : ShellCore(std::move(setup), platform),
      desktop_(desktop),
      pages_(pages),
      view_files_(view_files),
      options_(std::move(options)) {}

// The constructor only stores its arguments; whatever can fail is in start. When start fails, the
// half-started shell is destroyed, which is why the destructor tests page_server_ for null.
base::Result<std::unique_ptr<WebShell>> WebShell::create(ShellSetup setup, platform::Platform& platform,
                                                         DesktopModel& desktop, const context::PageStore& pages,
                                                         const context::PageStore& view_files, WebShellOptions options) {
  if (sodium_init() < 0) return base::err("libsodium could not start");
  std::unique_ptr<WebShell> s(new WebShell(std::move(setup), platform, desktop, pages, view_files, std::move(options)));
  QB_TRY_OK(s->start());
  return s;
}

base::Status WebShell::start() {
  view_token_ = options_.view_token.empty() ? random_token() : options_.view_token;
  scene_timer_ = std::make_unique<asio::steady_timer>(loop_context());

  page_ws_ = std::make_shared<WsHandler>();
  page_ws_->max_message = options_.max_message;
  page_ws_->on_open = [this](const WsPtr& ws) {
    // The label was put in ws->user by route_page_upgrade. The entry holds the socket weakly, so
    // this map does not keep a connection alive.
    page_conns_[ws->id()] = PageConn{ws, std::any_cast<std::string>(ws->user), {}, 0};
  };
  page_ws_->on_message = [this](const WsPtr& ws, std::string m) { on_page_message(ws, std::move(m)); };
  page_ws_->on_close = [this](const WsPtr& ws) {
    page_conns_.erase(ws->id());
    page_closed(ws->id());
  };
  page_ws_->on_oversize = [this](const WsPtr& ws, std::string prefix) {
    // The limit is in bytes and the shift turns it into MiB: the default 8388608 reads as "over 8
    // MiB".
    const std::string why = "the message is too big (over " + std::to_string(options_.max_message >> 20) + " MiB)";
    // Answer the call it carried when its id can be read from the start of the message.
    static const std::regex id_re(R"re("id"\s*:\s*(\d{1,15})[,}])re");
    std::smatch m;
    // The pattern wants a comma or brace after the digits, so an id cut off at the end of the
    // prefix is not taken for a whole one. With at most 15 digits, stoll cannot overflow. Without
    // a match the page gets an error tied to no call.
    if (std::regex_search(prefix, m, id_re))
      ws->send(reply_frame(Json(std::stoll(m[1])), false, Json(why)));
    else
      ws->send(base::to_json(Json{{"t", "error"}, {"error", why}}));
  };

  view_ws_ = make_view_ws();

  echo_ws_ = std::make_shared<WsHandler>();
  echo_ws_->on_message = [](const WsPtr& ws, std::string m) { ws->send(std::move(m)); };

  Routes page_routes{[this](const Request& r) { return route_page(r); },
                     [this](const Request& r, std::any& user) { return route_page_upgrade(r, user); },
                     [this](const Request& r) { return admits_page_request(r); }};
  QB_TRY(ps, Server::listen(loop_context(), options_.page_port, std::move(page_routes), options_.page_limits));
  page_server_ = std::move(*ps);
  // page_port() asks the running page server, so that server must be listening before this line.
  // The scope then holds the real port even when the option was 0.
  AssetScope scope{[this](std::string_view secret) { return label_for_secret(secret).has_value(); },
                   [this] { return app_data_dir(); }, page_port()};
  QB_TRY(assets, AssetServer::start(options_.asset_port, std::move(scope), options_.asset_limits));
  asset_server_ = std::move(*assets);

  // The changes that come while one look is waiting for the loop are all seen by that look.
  desktop_sub_ = desktop_.subscribe([this] {
    // Whoever flips the flag from false posts the look; later changes return here until the loop
    // has taken it up.
    if (desktop_look_posted_.exchange(true)) return;
    post([this] {
      // Cleared before the look, not after: a change that comes during the look then posts another
      // one instead of being lost.
      desktop_look_posted_ = false;
      on_desktop_change();
    });
  });
  return {};
}

WebShell::~WebShell() {
  // The subscription ends first, as its callback posts work to this object. The asset server is
  // ended by hand because its callbacks read the secret maps, which are declared after it and
  // would be destroyed before it.
  desktop_.unsubscribe(desktop_sub_);
  asset_server_.reset();
  if (page_server_) page_server_->stop();
}

std::string WebShell::view_url() const { return local_origin(page_port()) + "/?k=" + view_token_; }

// Makes the secret on the first request for a label and returns the same one afterwards, so a
// window's address stays stable. Both maps are filled under one lock, which keeps each the inverse
// of the other.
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
  // The label must belong to an open window before secret_for is called, so a mistyped label gets
  // an error and leaves no secret behind.
  for (const auto& w : windows())
    if (w.label == label) return local_origin(page_port()) + "/w/" + secret_for(w.label) + "/" + w.page;
  return base::err("no window labelled " + std::string(label));
}

// ------------------------------------------------------------------ page origin

bool WebShell::admits_page_request(const Request& req) {
  // Judges the address alone: a known window secret or the view token. Host, Origin and whether
  // the window is still open are left to route_page. For "/w/abc/app.js" the secret looked up is
  // "abc"; without a second slash it is all that follows "/w/".
  const std::string_view target(req.target().data(), req.target().size());
  const std::string_view path = path_of(target);
  if (path.rfind("/w/", 0) == 0) {
    const std::string_view rest = path.substr(3);
    return label_for_secret(rest.substr(0, rest.find('/'))).has_value();
  }
  if (path == "/") return query_param(target, "k") == view_token_;
  return path.rfind("/view/" + view_token_ + "/", 0) == 0;
}

Response WebShell::route_page(const Request& req) {
  // Checked before any secret: a foreign host name that resolves to this machine would otherwise
  // be answered as if it were our own origin.
  if (!host_is_local(header(req, http::field::host), page_port()))
    return refuse(req, http::status::forbidden, "forbidden host");
  const auto origin = header(req, http::field::origin);
  // An absent Origin passes, since browsers send none on plain navigations; one that is present
  // must be ours.
  if (!origin.empty() && !origin_is(origin, page_port())) return refuse(req, http::status::forbidden, "forbidden origin");

  const std::string_view target(req.target().data(), req.target().size());
  const std::string_view path = path_of(target);

  if (path.rfind("/w/", 0) == 0) {
    // Cut from the target rather than the path, so the query travels on to the page store:
    // "/w/abc/app.html?x=1" gives the secret "abc" and the rest "/app.html?x=1".
    std::string_view rest = target.substr(3);
    const auto slash = rest.find('/');
    const auto label = label_for_secret(rest.substr(0, slash));
    if (!label) return refuse(req, http::status::forbidden, "unknown window");
    // A secret outlives its window, so a closed window is told apart (410) from a secret that was
    // never given out (403).
    if (!has_window(*label)) return refuse(req, http::status::gone, "the window is closed");
    if (slash == std::string_view::npos) {
      // Without the final slash, the browser would resolve the page's relative links against "/w/"
      // and lose the secret.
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
    // The page is loaded from "/", but its files are served below the token's path; the base
    // element sends its relative addresses there.
    auto html = inject_after_head(std::move(*page), "<base href=\"/view/" + view_token_ + "/\">");
    return text_response(req, http::status::ok, std::move(html), "text/html; charset=utf-8");
  }

  const std::string view_prefix = "/view/" + view_token_;
  // The prefix is dropped without its slash, so "/view/<token>/a.js" reaches serve_view as
  // "/a.js".
  if (path.rfind(view_prefix + "/", 0) == 0) return serve_view(req, target.substr(view_prefix.size()));
  return refuse(req, http::status::not_found, "not found");
}

Response WebShell::serve_window_page(const Request& req, const std::string& label, std::string_view rest) {
  auto served = context::serve_page(pages_, rest);
  if (!served) return refuse(req, http::status::internal_server_error, "the page store is empty");
  StringResponse res{http::status::ok, req.version()};
  std::string body = std::move(served->body);
  if (served->content_type == "text/html") {
    // Only HTML is changed: it gets the boot object, which carries this window's secret, and the
    // page API scripts.
    body = inject_after_head(std::move(body), page_object_script(label, secret_for(label), header(req, http::field::host)));
    res.set(http::field::content_type, "text/html; charset=utf-8");
  } else {
    res.set(http::field::content_type, std::string(served->content_type));
  }
  // A stored copy could bring back a boot object with a secret or asset port from an earlier run.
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

std::string WebShell::page_object_script(const std::string& label, const std::string& secret, std::string_view host) {
  // Under the local name the page was loaded by, so its assets are of its own site.
  const std::string asset_origin = host.starts_with("localhost:") ? "http://localhost:" + std::to_string(asset_port())
                                                                 : local_origin(asset_port());
  Json cfg{{"label", label},
           {"ipc", "/w/" + secret + std::string(kIpcPath)},
           {"assetBase", asset_origin + "/" + secret},
           {"product", setup().product_name}};
  // The boot object comes before the API scripts because scripts run in document order, so they
  // can read it at once.
  std::string out = "<script>window.__SHELL_BOOT__=" + script_safe_json(cfg) + ";</script>";
  for (const auto& js : setup().page_api_scripts) out += "<script>" + js + "</script>";
  return out;
}

// Picks the handler for a WebSocket handshake; null means that it is refused. Unlike route_page,
// it also refuses a handshake without an Origin.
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
  // on_open casts this back to std::string, and any_cast throws on another type, so the two must
  // change together.
  user = *label;
  return page_ws_;
}

void WebShell::on_page_message(const WsPtr& ws, std::string message) {
  auto conn = page_conns_.find(ws->id());
  if (conn == page_conns_.end()) return;
  auto read = read_call(message);
  // read_call gives either a call or a ready answer to a message that is no usable call; the
  // latter goes straight back and is never counted as in flight.
  if (auto* answer = std::get_if<std::string>(&read)) return ws->send(std::move(*answer));
  PageCall& call = std::get<PageCall>(read);
  // A refused call is answered directly, not through send_reply, because it was not counted and
  // send_reply would lower the count. With the default limit, the 257th call is refused while 256
  // wait.
  if (conn->second.in_flight >= options_.max_calls_in_flight)
    return ws->send(reply_frame(call.id, false, Json("too many calls in flight; try again")));
  ++conn->second.in_flight;

  const std::uint64_t conn_id = ws->id();
  // The reply may come late and from another thread, so it holds the connection's id and a weak
  // pointer, not the map entry, which may be gone by then.
  Reply reply([this, weak = std::weak_ptr<WsConnection>(ws), conn_id, call_id = call.id](bool ok, Json v) {
    send_reply(conn_id, weak, reply_frame(call_id, ok, v));
  });
  handle_call(Caller{conn->second.label, conn_id, true, ""}, std::move(call.command), std::move(call.args),
              std::move(reply));
}

void WebShell::send_reply(std::uint64_t conn_id, const std::weak_ptr<WsConnection>& weak, std::string text) {
  // page_conns_ has no lock, so off the loop thread this posts itself there and runs again from
  // the top.
  if (!on_loop_thread()) {
    post([this, conn_id, weak, text = std::move(text)]() mutable { send_reply(conn_id, weak, std::move(text)); });
    return;
  }
  // The test for zero keeps the unsigned count from wrapping, which would block the page's further
  // calls.
  if (auto c = page_conns_.find(conn_id); c != page_conns_.end() && c->second.in_flight > 0) --c->second.in_flight;
  if (auto s = weak.lock()) s->send(std::move(text));
}

namespace {

// Written once, whatever the number of pages it goes to.
std::shared_ptr<const std::string> event_frame(std::string_view event, const Json& payload) {
  // Put together by hand so the payload is appended directly to the text. The name goes through
  // to_json for its quotes and escapes; event "x" with payload 1 gives
  // {"t":"event","event":"x","payload":1}.
  std::string text = R"({"t":"event","event":)" + base::to_json(Json(event));
  text += R"(,"payload":)";
  base::append_json(text, payload);
  text += '}';
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

void WebShell::deliver(std::string_view label, std::string_view event, const Json& payload) {
  // An empty label means all windows, passed on as nullopt. An empty set would instead match no
  // window, as in deliver_each with no labels.
  if (label.empty())
    send_event(std::nullopt, std::string(event), event_frame(event, payload));
  else
    send_event(std::set<std::string, std::less<>>{std::string(label)}, std::string(event), event_frame(event, payload));
}

void WebShell::deliver_each(const std::vector<std::string>& labels, std::string_view event, const Json& payload) {
  send_event(std::set<std::string, std::less<>>(labels.begin(), labels.end()), std::string(event), event_frame(event, payload));
}

void WebShell::send_event(std::optional<std::set<std::string, std::less<>>> labels, std::string event,
                          std::shared_ptr<const std::string> frame) {
  // The lambda owns the labels, name and frame, since it may run after the caller's views have
  // ended.
  on_loop([this, labels = std::move(labels), event = std::move(event), frame = std::move(frame)] {
    for (auto& [_, c] : page_conns_) {
      if (labels && !labels->count(c.label)) continue;
      // A page gets an event only after it has asked for it through listen.
      if (!c.events.count(event)) continue;
      if (auto ws = c.ws.lock()) ws->send_shared(frame);
    }
  });
}

void WebShell::listen(const Caller& caller, const std::string& event, bool on) {
  on_loop([this, id = caller.connection, event, on] {
    // The page may have disconnected before this runs; its request is then dropped.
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
    // One window may have several connections, so the loop goes on after a match. 1000 is
    // WebSocket's normal closure code.
    for (auto& [_, c] : page_conns_)
      if (c.label == label)
        if (auto ws = c.ws.lock()) ws->close(1000, "the window was closed");
  });
}

}  // namespace shell::web
