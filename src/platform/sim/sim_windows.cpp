/*
 * Carries out window, monitor, input and hot-key calls on one model shared through the core and
 * guarded by core_.mu. A changing call typically takes the lock, asks fail_now whether it must
 * fail, alters the model, writes a journal entry, and calls the notifier only after the lock is
 * released. A handle carries its process id in the upper half: a few window calls pass foreign
 * handles on through forward, and answer_peer is the receiving end, running the same local code.
 * Input and hot keys work on state kept directly in the core, such as the pressed keys and the
 * queue of hot-key ids.
 */
#include "platform/sim/sim_windows.h"

#include <algorithm>
#include <chrono>

#include "platform/sim/json_util.h"

namespace sim {
using base::Json;
using platform::Hwnd;
using platform::Rect;
using Lock = std::unique_lock<std::mutex>;

// ------------------------------------------------------------------------- peers

base::Result<Json> SimWindows::forward(Hwnd h, Json request) {
  // The upper 32 bits name the owner: 0x0000002A00000005 goes to process 42. The full handle still
  // travels in the request, because the peer looks it up unchanged.
  const auto pid = static_cast<platform::Pid>(h >> 32);
  request["hwnd"] = hwnd_json(h);
  QB_TRY(reply, peers_.request(pid, request));
  // The shape is checked before value() is used, since that works only on objects. After this test
  // callers can read "result" from the reply directly; a reply with "error" reaches them as a
  // failed result.
  if (!reply->is_object() || reply->contains("error"))
    return base::err(reply->is_object() ? reply->value("error", std::string("bad reply")) : "bad reply");
  return reply;
}

// Handles requests that forward and find_window send from another process. Problems come back as
// an object with "error", which forward turns into a failed result.
Json SimWindows::answer_peer(const Json& req) {
  const std::string op = req.value("op", "");
  // This request names no window, so it is handled before the handle is required. It searches only
  // the local model; calling find_window here would make two processes ask each other in turn.
  if (op == "find_window") {
    std::optional<std::string> cls, title;
    if (req.contains("class") && req["class"].is_string()) cls = req["class"].get<std::string>();
    if (req.contains("title") && req["title"].is_string()) title = req["title"].get<std::string>();
    // The lock is confined to this branch. The methods used further down lock core_.mu themselves,
    // and a std::mutex must not be locked twice by one thread.
    Lock l(core_.mu);
    return {{"hwnd", hwnd_json(core_.model.find(0, 0, cls, title))}};
  }
  auto h = req.contains("hwnd") ? hwnd_from_json(req["hwnd"]) : base::Result<Hwnd>(base::err("missing hwnd"));
  if (!h) return {{"error", h.error()}};
  // Refusing foreign handles ends the chain at this process: past this line is_window,
  // get_window_text and the others take their local branch and never forward again.
  if (foreign(*h)) return {{"error", "not a window of this process"}};
  if (op == "show_window") {
    if (!req.contains("cmd") || !req["cmd"].is_number_integer()) return {{"error", "missing cmd"}};
    // kPeer tells the model that the request came from outside; the same call made in this process
    // passes kLocal.
    return {{"result", show_local(*h, static_cast<platform::ShowCmd>(req["cmd"].get<int>()), Requester::kPeer)}};
  }
  if (op == "set_foreground_window") return {{"result", foreground_local(*h, Requester::kPeer)}};
  if (op == "get_window_text") return {{"result", get_window_text(*h)}};
  if (op == "is_window_visible") return {{"result", is_window_visible(*h)}};
  if (op == "is_iconic") return {{"result", is_iconic(*h)}};
  if (op == "is_window") return {{"result", is_window(*h)}};
  return {{"error", "unknown request `" + op + "`"}};
}

// ------------------------------------------------------------------------- creation and lookup

Hwnd SimWindows::create_window(const platform::CreateWindowParams& params) {
  Hwnd h = 0;
  {
    Lock l(core_.mu);
    // The failure test comes before the model is touched, so a failed creation leaves no window
    // behind and sends no notification.
    if (core_.fail_now("create_window")) return 0;
    h = core_.model.add_own(params, core_.own_exe);
  }
  if (h) core_.notifier.notify();
  return h;
}

bool SimWindows::destroy_window(Hwnd h) {
  {
    Lock l(core_.mu);
    // The model also holds windows with other roles, such as the shell's and those of simulated
    // applications. They are found here but refused.
    const Window* w = core_.model.get(h);
    // DestroyWindow works only on windows of the calling process.
    if (!w || w->role != Role::kOwn) return false;
    core_.model.destroy(h);
  }
  core_.notifier.notify();
  return true;
}

// The local model has priority; peers are asked only when it has no match, in the order live_peers
// gives, and the first usable answer wins. A failure from fail_now ends the search before any peer
// is asked.
Hwnd SimWindows::find_window(const std::optional<std::string>& class_name, const std::optional<std::string>& title) {
  {
    Lock l(core_.mu);
    if (core_.fail_now("find_window")) return 0;
    if (Hwnd h = core_.model.find(0, 0, class_name, title)) return h;
  }
  // A criterion that was not given is sent as JSON null. answer_peer accepts only strings, so it
  // leaves such a criterion unset too.
  Json req{{"op", "find_window"}, {"class", class_name ? Json(*class_name) : Json()}, {"title", title ? Json(*title) : Json()}};
  for (auto pid : peers_.live_peers()) {
    // No lock is held while waiting for another process. Otherwise a peer's request arriving in
    // the meantime would be stuck on core_.mu, and two processes searching at once could block
    // each other.
    auto reply = peers_.request(pid, req);
    if (!reply || !reply->is_object() || !reply->contains("hwnd")) continue;
    // A peer without a match answers with handle 0, so a well-formed reply may still mean that the
    // search goes on.
    auto h = hwnd_from_json((*reply)["hwnd"]);
    // A peer answers only with its own handles.
    if (h && *h && (*h >> 32) == pid) return *h;
  }
  return 0;
}

Hwnd SimWindows::find_window_ex(Hwnd parent, Hwnd child_after, const std::optional<std::string>& class_name,
                                const std::optional<std::string>& title) {
  // Only the local model is searched, whatever handles are passed; no peer takes part.
  Lock l(core_.mu);
  return core_.model.find(parent, child_after, class_name, title);
}

std::vector<Hwnd> SimWindows::enum_windows() {
  Lock l(core_.mu);
  return core_.model.top_level();
}

std::vector<Hwnd> SimWindows::enum_child_windows(Hwnd parent) {
  Lock l(core_.mu);
  return core_.model.descendants(parent);
}

Hwnd SimWindows::window_from_point(platform::Point p) {
  Lock l(core_.mu);
  return core_.model.window_from_point(p);
}

Hwnd SimWindows::get_ancestor(Hwnd h, platform::Ancestor kind) {
  Lock l(core_.mu);
  return core_.model.ancestor(h, kind);
}

Hwnd SimWindows::get_parent(Hwnd h) {
  Lock l(core_.mu);
  return core_.model.parent_of(h);
}

Hwnd SimWindows::get_owner(Hwnd h) {
  Lock l(core_.mu);
  const Window* w = core_.model.get(h);
  return w ? w->owner : 0;
}

Hwnd SimWindows::get_desktop_window() {
  Lock l(core_.mu);
  return core_.model.desktop_window();
}

Hwnd SimWindows::get_shell_window() {
  Lock l(core_.mu);
  return core_.model.progman();
}

// ------------------------------------------------------------------------- attributes

bool SimWindows::is_window(Hwnd h) {
  if (foreign(h)) {
    auto r = forward(h, {{"op", "is_window"}});
    // A peer that cannot be reached, reports an error or leaves out "result" counts as having no
    // such window.
    return r && r->value("result", false);
  }
  Lock l(core_.mu);
  return core_.model.is_window(h);
}

std::string SimWindows::get_class_name(Hwnd h) {
  Lock l(core_.mu);
  // The desktop is recognised before the ordinary lookup and gets the class name that Windows uses
  // for it. The test on h keeps a null handle from being taken for the desktop, whatever
  // desktop_window() returns.
  if (h && h == core_.model.desktop_window()) return "#32769";
  const Window* w = core_.model.get(h);
  return w ? w->class_name : std::string();
}

std::string SimWindows::get_window_text(Hwnd h) {
  if (foreign(h)) {
    auto r = forward(h, {{"op", "get_window_text"}});
    // An empty string can mean an untitled window, an unknown one or a peer that failed to answer;
    // callers cannot tell these apart.
    return r ? r->value("result", std::string()) : std::string();
  }
  Lock l(core_.mu);
  // w points into the model and may be used only under the lock, so the title is copied out before
  // the lock ends.
  const Window* w = core_.model.get(h);
  return w ? w->title : std::string();
}

bool SimWindows::set_window_text(Hwnd h, const std::string& text) {
  {
    Lock l(core_.mu);
    // An unsuccessful change returns from inside the lock and skips the notification.
    if (!core_.model.set_title(h, text)) return false;
  }
  core_.notifier.notify();
  return true;
}

platform::Pid SimWindows::get_window_process_id(Hwnd h) {
  Lock l(core_.mu);
  // The desktop reports process 0, the same value as an unknown window.
  if (h && h == core_.model.desktop_window()) return 0;
  const Window* w = core_.model.get(h);
  return w ? w->pid : 0;
}

std::optional<std::string> SimWindows::get_window_app_id(Hwnd h) {
  Lock l(core_.mu);
  const Window* w = core_.model.get(h);
  return w ? w->app_id : std::nullopt;
}

std::optional<Rect> SimWindows::get_window_rect(Hwnd h) {
  Lock l(core_.mu);
  // The desktop covers the primary monitor only, not the union of all monitors. If none is marked
  // primary, the ordinary lookup below decides.
  if (h && h == core_.model.desktop_window()) {
    for (const auto& m : core_.model.monitors())
      if (m.primary) return m.rect;
  }
  const Window* w = core_.model.get(h);
  return w ? std::optional<Rect>(w->rect) : std::nullopt;
}

std::optional<Rect> SimWindows::get_frame_bounds(Hwnd h) {
  Lock l(core_.mu);
  return core_.model.frame_bounds(h);
}

std::uint32_t SimWindows::get_window_long(Hwnd h, platform::WindowLong which) {
  Lock l(core_.mu);
  return core_.model.get_long(h, which);
}

std::uint32_t SimWindows::set_window_long(Hwnd h, platform::WindowLong which, std::uint32_t value) {
  std::uint32_t prev = 0;
  {
    Lock l(core_.mu);
    // A result of 0 is ambiguous: it is returned for an unknown window and also when the previous
    // value was 0. Only the unknown window skips the notification.
    if (!core_.model.get(h)) return 0;
    prev = core_.model.set_long(h, which, value);
  }
  core_.notifier.notify();
  return prev;
}

bool SimWindows::is_window_visible(Hwnd h) {
  if (foreign(h)) {
    auto r = forward(h, {{"op", "is_window_visible"}});
    return r && r->value("result", false);
  }
  Lock l(core_.mu);
  return core_.model.visible(h);
}

bool SimWindows::is_iconic(Hwnd h) {
  if (foreign(h)) {
    auto r = forward(h, {{"op", "is_iconic"}});
    return r && r->value("result", false);
  }
  Lock l(core_.mu);
  const Window* w = core_.model.get(h);
  return w && w->minimized();
}

bool SimWindows::is_zoomed(Hwnd h) {
  Lock l(core_.mu);
  const Window* w = core_.model.get(h);
  return w && w->maximized();
}

bool SimWindows::is_cloaked(Hwnd h) {
  Lock l(core_.mu);
  const Window* w = core_.model.get(h);
  return w && w->cloaked;
}

bool SimWindows::set_layered_alpha(Hwnd h, std::uint8_t alpha) {
  {
    Lock l(core_.mu);
    if (!core_.model.set_alpha(h, alpha)) return false;
  }
  core_.notifier.notify();
  return true;
}

std::optional<std::uint8_t> SimWindows::get_layered_alpha(Hwnd h) {
  Lock l(core_.mu);
  const Window* w = core_.model.get(h);
  // nullopt covers both an unknown window and one that has no alpha value.
  return w ? w->alpha : std::nullopt;
}

namespace {
// Where OLE keeps a window's drop target, as Windows does.
constexpr std::string_view kDropTargetProp = "OleDropTargetInterface";
}  // namespace

// Also reads the drop target that register_drag_drop stores: after a registration with target 500,
// asking for "OleDropTargetInterface" gives 500, and after revoke_drag_drop it gives 0.
std::uintptr_t SimWindows::get_prop(Hwnd h, const std::string& name) {
  Lock l(core_.mu);
  const Window* w = core_.model.get(h);
  if (!w) return 0;
  auto it = w->props.find(name);
  return it == w->props.end() ? 0 : it->second;
}

bool SimWindows::register_drag_drop(Hwnd h, std::uintptr_t target) {
  Lock l(core_.mu);
  Window* w = core_.model.get(h);
  // One window holds at most one target, so a second registration fails until the first is
  // revoked. A target of 0 is refused because get_prop uses 0 for a missing property. Refusals are
  // not journalled.
  if (!w || !target || w->props.count(kDropTargetProp)) return false;
  w->props.emplace(kDropTargetProp, target);
  core_.journal.add("register_drag_drop", {{"hwnd", hwnd_json(h)}, {"target", target}});
  return true;
}

bool SimWindows::revoke_drag_drop(Hwnd h) {
  Lock l(core_.mu);
  Window* w = core_.model.get(h);
  if (!w) return false;
  auto it = w->props.find(kDropTargetProp);
  if (it == w->props.end()) return false;
  w->props.erase(it);
  core_.journal.add("revoke_drag_drop", {{"hwnd", hwnd_json(h)}});
  return true;
}

// ------------------------------------------------------------------------- placement

Hwnd SimWindows::set_parent(Hwnd child, Hwnd new_parent) {
  Hwnd prev = 0;
  {
    Lock l(core_.mu);
    auto& m = core_.model;
    // Must be worked out before the move, because the child may leave the chain by it. The second
    // test below catches a child that is in the chain only afterwards. A child moved from the
    // chain to an ordinary window is thus journalled although the later test alone would miss it.
    const bool chain = m.in_desktop_chain(child) || m.in_desktop_chain(new_parent);
    if (core_.fail_now("set_parent")) return 0;
    prev = m.set_parent(child, new_parent);
    if (chain || m.in_desktop_chain(child))
      core_.journal.add("set_parent", {{"child", hwnd_json(child)}, {"parent", hwnd_json(new_parent)}, {"previous", hwnd_json(prev)}});
  }
  // A previous parent of 0 sends no notification, so observers hear only of moves that returned a
  // parent.
  if (prev) core_.notifier.notify();
  return prev;
}

bool SimWindows::set_window_pos(Hwnd h, Hwnd insert_after, int x, int y, int cx, int cy, std::uint32_t flags) {
  bool ok = false;
  {
    Lock l(core_.mu);
    auto& m = core_.model;
    // insert_after need not name a window, as Windows also takes special placement values there,
    // so it is looked up before its chain is tested.
    const bool chain = m.in_desktop_chain(h) || (m.get(insert_after) && m.in_desktop_chain(insert_after));
    if (core_.fail_now("set_window_pos")) return false;
    ok = m.set_window_pos(h, insert_after, x, y, cx, cy, flags);
    // Changes in the desktop chain are journalled even when the model rejects them, with "ok"
    // false. A failure from fail_now returned earlier and leaves no entry.
    if (chain)
      core_.journal.add("set_window_pos", {{"hwnd", hwnd_json(h)}, {"insertAfter", hwnd_json(insert_after)}, {"x", x},
                                           {"y", y}, {"cx", cx}, {"cy", cy}, {"flags", flags}, {"ok", ok}});
  }
  if (ok) core_.notifier.notify();
  return ok;
}

// Shared by show_window and answer_peer. The result is the earlier state given by the model, not a
// sign of success, and false is also returned for an unknown window. For a known window the
// notification follows even if nothing changed.
bool SimWindows::show_local(Hwnd h, platform::ShowCmd cmd, Requester who) {
  bool prev = false;
  {
    Lock l(core_.mu);
    if (!core_.model.get(h)) return false;
    prev = core_.model.show_window(h, cmd, who);
  }
  core_.notifier.notify();
  return prev;
}

bool SimWindows::show_window(Hwnd h, platform::ShowCmd cmd) {
  if (foreign(h)) {
    auto r = forward(h, {{"op", "show_window"}, {"cmd", static_cast<int>(cmd)}});
    return r && r->value("result", false);
  }
  return show_local(h, cmd, Requester::kLocal);
}

bool SimWindows::foreground_local(Hwnd h, Requester who) {
  {
    Lock l(core_.mu);
    auto& m = core_.model;
    if (core_.fail_now("set_foreground_window")) return false;
    if (!m.get(h)) return false;
    // The front window is compared with the root of h, so asking for a child of the front window
    // succeeds at once. Neither the refusal checks nor a notification follow.
    if (m.foreground() == m.ancestor(h, platform::Ancestor::kRoot)) return true;
    // An application may keep itself from coming to the front, whatever the rule.
    const bool unwilling = refuses_front(core_, m.ancestor(h, platform::Ancestor::kRoot));
    bool refused = unwilling;
    // An unwilling window short-circuits the test, so the model is never asked and its foreground
    // stays as it was. Otherwise set_foreground applies the rule and can report a refusal through
    // the pointer. A failure that is not a refusal returns false without a journal entry.
    if (unwilling || !m.set_foreground(h, who, &refused)) {
      if (refused)
        core_.journal.add("foreground_refused", {{"hwnd", hwnd_json(h)}, {"foreground", hwnd_json(m.foreground())},
                                                 {"rule", unwilling ? "window" : rule_name(m.rule())}});
      return false;
    }
  }
  core_.notifier.notify();
  return true;
}

bool SimWindows::set_foreground_window(Hwnd h) {
  if (foreign(h)) {
    auto r = forward(h, {{"op", "set_foreground_window"}});
    return r && r->value("result", false);
  }
  return foreground_local(h, Requester::kLocal);
}

Hwnd SimWindows::get_foreground_window() {
  Lock l(core_.mu);
  return core_.model.foreground();
}

// ------------------------------------------------------------------------- messages

std::optional<std::intptr_t> SimWindows::deliver(Hwnd h, std::uint32_t msg, std::uintptr_t wparam,
                                                 std::intptr_t lparam, const char* how) {
  // These flags carry decisions out of the locked block, since the handler and the notifier run
  // after it.
  bool own = false, closed = false;
  {
    Lock l(core_.mu);
    auto& m = core_.model;
    const Window* w = m.get(h);
    // Written before the window is tested, so a message to a missing window is also recorded, with
    // "delivered" false.
    core_.journal.add(how, {{"hwnd", hwnd_json(h)}, {"msg", msg}, {"wparam", wparam}, {"lparam", lparam},
                            {"delivered", w != nullptr}});
    if (!w) return std::nullopt;
    // Read now because destroy below may leave w dangling.
    own = w->role == Role::kOwn;
    if (msg == platform::wm::kSpawnWorker && w->role == Role::kProgman) {
      m.spawn_worker(h);
      closed = true;  // the desktop changed
    } else if (msg == platform::wm::kClose && w->role == Role::kApp && !keeps_open(core_, h)) {
      m.destroy(h);  // the application closes
      closed = true;
    }
  }
  // Runs without the lock so that a handler which calls back into this class can take core_.mu. An
  // own window receives even a close message here instead of being destroyed by this method.
  if (own) core_.deliver(h, msg, wparam, lparam);
  if (closed) core_.notifier.notify();
  // Zero only says that the window existed; no answer from the window's handler is passed back.
  // Callers should test whether the optional holds a value.
  return 0;
}

std::optional<std::intptr_t> SimWindows::send_message_timeout(Hwnd h, std::uint32_t msg, std::uintptr_t wparam,
                                                              std::intptr_t lparam, std::uint32_t, std::uint32_t) {
  // Messages do not cross to another process: a foreign handle fails here without a journal entry.
  // The unnamed last two parameters, flags and timeout, have no effect.
  if (foreign(h)) return std::nullopt;
  {
    // The lock is released again before deliver is called, as deliver takes it itself.
    Lock l(core_.mu);
    if (core_.fail_now("send_message_timeout")) {
      // A forced failure leaves the same kind of entry as a message to a missing window, so the
      // journal shows the attempt either way.
      core_.journal.add("send_message", {{"hwnd", hwnd_json(h)}, {"msg", msg}, {"wparam", wparam}, {"lparam", lparam},
                                         {"delivered", false}});
      return std::nullopt;
    }
  }
  return deliver(h, msg, wparam, lparam, "send_message");
}

bool SimWindows::post_message(Hwnd h, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  if (foreign(h)) return false;
  // Posting takes the same immediate path as sending and differs in the journal name and in not
  // asking fail_now. True means that the window existed.
  return deliver(h, msg, wparam, lparam, "post_message").has_value();
}

void SimWindows::broadcast_setting_change(const std::string& area, std::uint32_t timeout_ms) {
  {
    Lock l(core_.mu);
    // No window receives a message from this call; its effects are the journal entry and the
    // notification.
    core_.journal.add("setting_change", {{"area", area}, {"timeoutMs", timeout_ms}});
  }
  core_.notifier.notify();  // the taskbar repaints in the colours the values now give
}

// ------------------------------------------------------------------------- monitors

std::vector<platform::DisplayMonitor> SimMonitors::enum_display_monitors() {
  Lock l(core_.mu);
  // A failure gives an empty list, which looks the same as a machine without monitors.
  if (core_.fail_now("enum_display_monitors")) return {};
  return core_.model.monitors();
}

platform::Hmonitor SimMonitors::monitor_from_window(Hwnd h) {
  Lock l(core_.mu);
  return core_.model.monitor_from_window(h);
}

platform::Hmonitor SimMonitors::monitor_from_point(platform::Point p) {
  Lock l(core_.mu);
  return core_.model.monitor_from_point(p);
}

// ------------------------------------------------------------------------- input

platform::Point SimInput::get_cursor_pos() {
  Lock l(core_.mu);
  return core_.cursor;
}

bool SimInput::is_key_down(int vk) {
  Lock l(core_.mu);
  // Mouse buttons can be asked for as well, because send_input stores the left and right button
  // under their key codes.
  return core_.keys_down.count(vk) > 0;
}

int SimInput::send_input(const std::vector<platform::InputEvent>& events) {
  using K = platform::InputEvent::Kind;
  // Decides whether the batch ends with a notification. Moves and the left button set it; keys,
  // the right button and the wheel do not.
  bool moved = false;
  {
    // Held for the whole batch, so other callers see the keys and cursor either before all events
    // or after all of them.
    Lock l(core_.mu);
    // Blocked input (a window of higher integrity has the focus): nothing is inserted.
    if (core_.fail_now("send_input")) return 0;
    for (const auto& e : events) {
      // The empty kind remains in the journal if an event matches none of the cases.
      Json j{{"kind", ""}};
      switch (e.kind) {
        case K::kKeyDown: j = {{"kind", "key_down"}, {"vk", e.vk}}; core_.keys_down.insert(e.vk); break;
        case K::kKeyUp: j = {{"kind", "key_up"}, {"vk", e.vk}}; core_.keys_down.erase(e.vk); break;
        case K::kMouseMove:
          j = {{"kind", "mouse_move"}, {"x", e.point.x}, {"y", e.point.y}};
          core_.cursor = e.point;
          moved = true;
          break;
        case K::kLeftDown: j = {{"kind", "left_down"}}; core_.keys_down.insert(platform::vk::kLButton); moved = true; break;
        case K::kLeftUp: j = {{"kind", "left_up"}}; core_.keys_down.erase(platform::vk::kLButton); moved = true; break;
        case K::kRightDown: j = {{"kind", "right_down"}}; core_.keys_down.insert(platform::vk::kRButton); break;
        case K::kRightUp: j = {{"kind", "right_up"}}; core_.keys_down.erase(platform::vk::kRButton); break;
        case K::kWheel: j = {{"kind", "wheel"}, {"delta", e.wheel}}; break;
      }
      core_.journal.add("send_input", std::move(j));
      // Only keyboard events are reported to the model as own input; mouse events are not.
      if (e.kind == K::kKeyDown || e.kind == K::kKeyUp) core_.model.note_own_input();
    }
    // Gets the complete batch after the per-event entries, still under the same lock, so no other
    // thread's entry written under that lock can fall between them.
    journal_keys(core_, events);
  }
  // One notification serves the batch: left down, move and left up give three "send_input" entries
  // but a single call here.
  if (moved) core_.notifier.notify();
  // Either the whole batch is applied or, on failure, none of it, so a partial count does not
  // occur. An empty batch also returns 0.
  return static_cast<int>(events.size());
}

// ------------------------------------------------------------------------- hot keys

bool SimHotKeys::register_hot_key(int id, std::uint32_t modifiers, int vk) {
  Lock l(core_.mu);
  // The no-repeat flag is not part of the chord. Control+A registered with it under id 1 therefore
  // blocks Control+A without it under id 2.
  const std::uint32_t mods = modifiers & ~kModNoRepeat;
  const auto same_chord = [&](const HotKey& k) { return k.modifiers == mods && k.vk == vk; };
  // Taken by another registration of ours, or held by another program.
  const bool taken =
      std::any_of(core_.held_hot_keys.begin(), core_.held_hot_keys.end(), same_chord) ||
      std::any_of(core_.hot_keys.begin(), core_.hot_keys.end(), [&](const HotKey& k) { return same_chord(k) && k.id != id; });
  // The check comes before the old registration is removed, so an id whose new chord is taken
  // keeps its previous one.
  if (taken) {
    core_.journal.add("hot_key_register", {{"id", id}, {"modifiers", modifiers}, {"vk", vk}, {"ok", false}});
    return false;
  }
  // An id has one chord at a time. Registering it again replaces the old chord, and repeating the
  // same chord succeeds because the test above skips entries with the same id.
  std::erase_if(core_.hot_keys, [&](const HotKey& k) { return k.id == id; });
  core_.hot_keys.push_back({id, mods, vk, (modifiers & kModNoRepeat) != 0});
  core_.journal.add("hot_key_register", {{"id", id}, {"modifiers", modifiers}, {"vk", vk}, {"ok", true}});
  return true;
}

bool SimHotKeys::unregister_hot_key(int id) {
  Lock l(core_.mu);
  // The queue is left alone, so presses already queued under this id can still be returned by
  // wait_hot_key.
  const auto removed = std::erase_if(core_.hot_keys, [&](const HotKey& k) { return k.id == id; });
  core_.journal.add("hot_key_unregister", {{"id", id}, {"ok", removed > 0}});
  return removed > 0;
}

std::optional<int> SimHotKeys::wait_hot_key(std::stop_token stop) {
  Lock l(core_.mu);
  // The wait releases the mutex while it sleeps and checks the queue again on each wake-up. It
  // yields the state of the queue, so nullopt means that a stop was requested while the queue was
  // empty; an id already queued is still handed out after a stop request.
  if (!core_.hot_key_cv.wait(l, stop, [&] { return !core_.hot_key_queue.empty(); })) return std::nullopt;
  const int id = core_.hot_key_queue.front();
  core_.hot_key_queue.pop_front();
  return id;
}

}  // namespace sim
