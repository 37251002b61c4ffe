// The desktop view at "/": the sim's screen with every window in place, its scene pushed over a
// WebSocket, and its operations (cursor, tray, dialogs, drops, the file browser).
#include <algorithm>

#include "base/base64.h"
#include "base/json_args.h"
#include "base/path_text.h"
#include "context/page_store.h"
#include "shell/web/http_util.h"
#include "shell/web/web_shell.h"

namespace shell::web {
namespace fs = std::filesystem;
using platform::Hwnd;

// Builds the callbacks for the view's sockets. view_conns_ holds weak references, as push_scene
// has to lock each one before use, so the map doesn't keep a closed connection alive.
std::shared_ptr<WsHandler> WebShell::make_view_ws() {
  auto ws_handler = std::make_shared<WsHandler>();
  ws_handler->max_message = 1 << 20;
  ws_handler->on_open = [this](const WsPtr& ws) {
    view_conns_[ws->id()] = ws;
    view_open_ = true;
    // A new view needs the whole scene now: while none was open, view_changed posted nothing, so
    // there may be no push on its way.
    ws->send(base::to_json(Json{{"t", "scene"}, {"scene", scene()}}));
  };
  ws_handler->on_message = [this](const WsPtr& ws, std::string m) {
    auto parsed = base::parse_json(m, {.refuse_duplicate_keys = false});
    // No id could be read from such a message, so the error frame goes out without one.
    if (!parsed) return ws->send(base::to_json(Json{{"t", "error"}, {"error", "malformed message: " + parsed.error()}}));
    const Json& j = *parsed;
    if (!j.is_object()) return ws->send(R"({"t":"error","error":"malformed message"})");
    const auto op = base::text_or("view", j, "op");
    const auto args = j.find("args");
    // An op that cannot be read becomes a failed result and takes the same reply path as an
    // operation that failed. Missing arguments count as an empty object.
    auto result = op ? view_api(*op, args == j.end() ? Json::object() : *args) : base::Result<Json>(base::err(op.error()));
    // A message without an id has still been carried out by now; its sender just hears nothing,
    // not even about a failure.
    if (!j.contains("id")) return;
    Json reply{{"t", "reply"}, {"id", j["id"]}, {"ok", result.ok()}};
    if (result.ok())
      reply["value"] = *result;
    else
      reply["error"] = result.error();
    ws->send(base::to_json(reply));
  };
  ws_handler->on_close = [this](const WsPtr& ws) {
    view_conns_.erase(ws->id());
    // view_open_ must follow view_conns_ wherever entries come or go, because view_changed relies
    // on it to decide whether to wake the loop.
    view_open_ = !view_conns_.empty();
  };
  return ws_handler;
}

Response WebShell::serve_view(const Request& req, std::string_view rest) {
  const std::string_view path = path_of(rest);
  if (path.rfind("/api/", 0) == 0) {
    if (req.method() != http::verb::post) return refuse(req, http::status::method_not_allowed, "use POST");
    // Dropping the five characters of "/api/" leaves the operation's name, so a POST to
    // "/api/tray" runs "tray".
    return view_api_http(req, path.substr(5));
  }
  // The query is already cut off, so "/?x=1" also opens desktop.html. The key, not the request
  // path, then decides the content type, which gives "/" the type of an HTML page.
  const std::string key = path == "/" ? std::string("/desktop.html") : std::string(path);
  auto file = view_files_.find_page(key);
  if (!file) return refuse(req, http::status::not_found, "not found");
  return text_response(req, http::status::ok, std::move(*file), std::string(context::content_type_for(key)));
}

// The HTTP twin of the socket's on_message: both end in view_api. An empty body means no
// arguments. A body that is not JSON is refused in plain text, while a failed operation answers
// 400 with a JSON body holding "ok":false and the error.
Response WebShell::view_api_http(const Request& req, std::string_view op) {
  Json args = Json::object();
  if (!req.body().empty()) {
    auto parsed = base::parse_json(req.body(), {.refuse_duplicate_keys = false});
    if (!parsed) return refuse(req, http::status::bad_request, "malformed JSON: " + parsed.error());
    args = std::move(*parsed);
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

// Collects the full state on every call, not a difference from the last one, so a view that missed
// a push is up to date again with the next.
Json WebShell::scene() {
  Json wins = Json::array();
  for (const auto& w : windows()) {
    auto url = window_url(w.label);
    // The handle travels as text because a JavaScript number cannot hold every 64-bit integer
    // exactly. A window whose URL cannot be had is still listed, with an empty one.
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
    // Both tables are indexed by the enum's numeric value, so their order has to match the enums
    // of d.kind and d.level. A new enumerator without a string here would read past the end.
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
  // The icon's pixels stay out of the scene, which is sent often; iconRevision goes instead, and
  // the tray_icon operation returns the pixels.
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

// With no view open there is nothing to push, and the loop is not woken for it: a view that opens
// gets the whole scene at once.
void WebShell::view_changed() {
  // schedule_scene_push uses view_conns_ and the timer without a lock, so a call from another
  // thread has to be posted to the loop.
  if (on_loop_thread())
    schedule_scene_push();
  else if (view_open_)
    post([this] { schedule_scene_push(); });
}

// At most one scene every 30 ms; a change after a quiet spell goes out as soon as the job that
// made it is done, with whatever else that job changed.
void WebShell::schedule_scene_push() {
  // One waiting push covers all changes made before it fires, since push_scene reads the state
  // only then.
  if (scene_pending_ || view_conns_.empty()) return;
  scene_pending_ = true;
  // With a gap of 30 ms and the last push at 100 ms, a change at 110 waits until 130, while a
  // change at 200 gets an expiry of now.
  scene_timer_->expires_at(std::max(std::chrono::steady_clock::now(), last_scene_push_ + kScenePushGap));
  scene_timer_->async_wait([this](boost::system::error_code) {
    // Cleared before the push, so that a change raised during it can schedule the next one.
    scene_pending_ = false;
    push_scene();
  });
}

void WebShell::push_scene() {
  // Taken before the scene is built, so the gap runs from start to start and the time spent
  // building counts towards it.
  last_scene_push_ = std::chrono::steady_clock::now();
  // The frame is serialised once and the same text goes to each view.
  const std::string frame = base::to_json(Json{{"t", "scene"}, {"scene", scene()}});
  for (auto it = view_conns_.begin(); it != view_conns_.end();) {
    if (auto ws = it->second.lock()) {
      ws->send(frame);
      ++it;
    } else {
      // The connection is gone; erase returns the following entry, which is why only the other
      // branch advances the iterator.
      it = view_conns_.erase(it);
    }
  }
  view_open_ = !view_conns_.empty();
}

// Turns what changed on the simulated desktop into window events, then schedules a push. The take
// calls empty their queues, so each request or drag is handled once, and one for a window without
// a label is dropped. It must run on the loop thread, as it calls schedule_scene_push directly.
void WebShell::on_desktop_change() {
  for (Hwnd h : desktop_.take_close_requests())
    if (auto label = label_of(h)) window_close_requested(*label);
  for (const auto& d : desktop_.take_file_drags())
    if (auto label = label_of(d.hwnd)) deliver_file_drag(*label, d.phase, d.paths, d.screen);
  const Hwnd fg = platform().windows().get_foreground_window();
  // The old window loses focus before the new one gains it. A window without a label gets no event
  // but is still remembered: going from a labelled window A to an unlabelled one sends only A's
  // loss, and coming back sends A's gain.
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
    // A window seen for the first time only has its size recorded. A plain move keeps width and
    // height, so it raises no resize.
    if (it != last_sizes_.end() && it->second != size) window_resized(w.label, size.first, size.second);
    last_sizes_[w.hwnd] = size;
  }
  schedule_scene_push();
}

// The web view's own drag events, with the pointer in physical pixels of the window.
void WebShell::deliver_file_drag(const std::string& label, const std::string& phase, const Json& paths,
                                 platform::Point screen) {
  // A pointer at (500, 300) over a window whose corner is at (400, 250) is reported as (100, 50).
  // If the window has no handle or rectangle, the screen position is passed on unchanged.
  platform::Point at = screen;
  if (auto h = native_handle(label))
    if (auto r = platform().windows().get_window_rect(*h)) at = {screen.x - r->left, screen.y - r->top};
  const Json payload = phase == "leave" ? Json(nullptr)
                                        : Json{{"paths", paths}, {"position", {{"x", at.x}, {"y", at.y}}}};
  deliver(label, "shell:drag-" + phase, payload);
}

void WebShell::begin_drag(const std::string& label) {
  // The label is captured by value because the job may run after the caller's string is gone.
  // Without a handle or a rectangle no drag starts.
  on_loop([this, label] {
    auto h = native_handle(label);
    if (!h) return;
    auto r = platform().windows().get_window_rect(*h);
    if (!r) return;
    drag_ = Drag{label, platform().input().get_cursor_pos(), *r};
    schedule_scene_push();
  });
}

// Places the window by the cursor's distance from where the drag began, not from the last step, so
// skipped cursor updates add no error. With a start cursor of (300, 200) and a window corner at
// (100, 50), a cursor at (320, 190) puts the corner at (120, 40).
void WebShell::follow_drag(int x, int y, bool left_down) {
  if (!drag_) return;
  if (!left_down) {
    // The release ends the drag without moving the window; the push then tells the views that
    // "drag" is null.
    drag_.reset();
    schedule_scene_push();
    return;
  }
  (void)set_position(drag_->label, drag_->start_rect.left + (x - drag_->start_cursor.x),
                     drag_->start_rect.top + (y - drag_->start_cursor.y));
}

// The one entry for operations from both the socket and HTTP. Each branch returns, and a name that
// matches none ends in the error at the bottom.
base::Result<Json> WebShell::view_api(std::string_view op, const Json& args) {
  if (op == "scene") return scene();
  if (op == "cursor") {
    // The sim checks the arguments first.
    QB_TRY(r, desktop_.control("cursor", args));
    // Reached only if the sim accepted the cursor. A missing "left" counts as a released button
    // and so ends a running drag.
    follow_drag(args.value("x", 0), args.value("y", 0), args.value("left", false));
    return r;
  }
  if (op == "control") {
    // The operation is nested one level down: {"op":"control","args":{"op":"move","args":{…}}}
    // hands "move" and the inner object to the sim.
    QB_TRY(control_op, base::text_or(op, args, "op"));
    const auto inner = args.find("args");
    return desktop_.control(*control_op, inner == args.end() ? Json::object() : *inner);
  }
  if (op == "tray") {
    // A kind other than the three tested below, even an unknown word, is taken as a plain click.
    QB_TRY(kind, base::text_or(op, args, "kind", "click"));
    QB_TRY(id, base::text_or(op, args, "id"));
    TrayEvent ev{*kind == "menu"           ? TrayEvent::Kind::kMenuItem
                 : *kind == "double_click" ? TrayEvent::Kind::kDoubleClick
                 : *kind == "right_click"  ? TrayEvent::Kind::kRightClick
                                           : TrayEvent::Kind::kClick,
                 *id};
    tray_event(ev);
    return Json(nullptr);
  }
  if (op == "dialog") {
    // Text, negative and fractional ids are turned away here, before get() converts the number. A
    // missing answer is passed on as null.
    if (!args.contains("id") || !args["id"].is_number_unsigned()) return base::err("a dialog id is required");
    QB_TRY(st, answer_dialog(args["id"].get<std::uint64_t>(), args.value("answer", Json())));
    return Json(nullptr);
  }
  if (op == "drop") {
    QB_TRY(label, base::text_or(op, args, "label"));
    // Checked here so that the sender hears of a wrong label; deliver_file_drag returns nothing.
    if (!has_window(*label)) return base::err("no window labelled " + *label);
    QB_TRY(x, base::number_or(op, args, "x", 0));
    QB_TRY(y, base::number_or(op, args, "y", 0));
    Json paths = args.value("paths", Json::array());
    if (!paths.is_array()) return base::err("paths must be a list");
    // x and y are screen pixels, like those of the sim's own drags; deliver_file_drag makes them
    // relative to the window.
    deliver_file_drag(*label, "drop", paths, {static_cast<int>(*x), static_cast<int>(*y)});
    return Json(nullptr);
  }
  if (op == "close") {
    QB_TRY(label, base::text_or(op, args, "label"));
    if (!has_window(*label)) return base::err("no window labelled " + *label);
    // Takes the same path as a WM_CLOSE picked up by on_desktop_change.
    window_close_requested(*label);
    return Json(nullptr);
  }
  if (op == "window_url") {
    QB_TRY(label, base::text_or(op, args, "label"));
    QB_TRY(url, window_url(*label));
    return Json(*url);
  }
  if (op == "tray_icon") {
    const auto t = tray();
    return Json{{"width", t.icon.width}, {"height", t.icon.height}, {"rgba", base::encode_base64(t.icon.rgba)}};
  }
  if (op == "files") {
    QB_TRY(profile, platform().files().known_folder(platform::KnownFolder::kProfile));
    // The drive is two levels above the profile: "/sim/C/Users/me" gives "/sim/C". Without a "dir"
    // text the listing starts at the profile.
    const fs::path drive = profile->parent_path().parent_path();
    const fs::path dir = args.contains("dir") && args["dir"].is_string() ? base::to_path(args["dir"].get<std::string>()) : *profile;
    std::error_code ec;
    // Links and ".." are resolved on both sides before the comparison, so it is made on real
    // locations and not on how the path was spelled.
    const fs::path real = fs::weakly_canonical(dir, ec);
    const fs::path real_drive = fs::weakly_canonical(drive, ec);
    auto rel = real.lexically_relative(real_drive);
    // For a drive of "/sim/C", "/sim/C/Users" gives "Users" and the drive itself gives ".", both
    // accepted; "/sim/D" gives "../D" and is refused. An empty result means that no relative path
    // exists.
    if (ec || rel.empty() || *rel.begin() == "..") return base::err("the folder is outside the simulated drive");
    Json entries = Json::array();
    for (const auto& e : fs::directory_iterator(real, ec)) {
      const auto name = base::path_text(e.path().filename());
      if (name.empty() || name[0] == '.') continue;
      // Kept apart from ec, so an entry whose type cannot be read is listed as a file and doesn't
      // fail the whole listing.
      std::error_code sec;
      const bool is_dir = e.is_directory(sec);
      entries.push_back({{"name", name}, {"path", base::path_text(e.path())}, {"dir", is_dir},
                         {"size", is_dir ? 0 : static_cast<std::uint64_t>(e.file_size(sec))}});
    }
    if (ec) return base::err("cannot list " + base::path_text(real) + ": " + ec.message());
    // At the drive's root the parent is null, since the folder above would be refused.
    return Json{{"dir", base::path_text(real)}, {"parent", real == real_drive ? Json(nullptr) : Json(base::path_text(real.parent_path()))},
                {"entries", entries}};
  }
  return base::err("unknown view operation " + std::string(op));
}

}  // namespace shell::web
