// The shell's own page operations behind the permission table: listening to events, window, path,
// app and dialog calls, and the hand-over of every other call to the command handler.
#include <string_view>

#include "base/json_args.h"
#include "base/path_text.h"
#include "base/thread.h"
#include "context/permissions.h"
#include "shell/shell_core.h"

namespace shell {
namespace fs = std::filesystem;

// The shell's own operations judge their arguments as the command dispatcher does, with its texts.
using base::flag_or;
using base::text_or;
using base::texts_or_none;

namespace {

// The window operations that change a window rather than read it.
bool changes_window(std::string_view op) {
  // window_op refuses these on another window's label. A new operation that changes a window must
  // be added here too, or a page could run it on any window.
  return op == "minimize" || op == "toggle_maximize" || op == "internal_toggle_maximize" || op == "close" ||
         op == "start_dragging";
}

}  // namespace

void ShellCore::handle_call(Caller caller, std::string name, Json args, Reply reply) {
  // On the loop thread (a page's message, read there) the call is judged at once: no hop
  // through the loop's queue, and a reply given at once goes out from the same handler.
  if (on_loop_thread()) {
    // The lambda moves args and the reply onward, so it can run only once.
    auto judge = [&] { judge_call(caller, name, std::move(args), std::move(reply)); };
    base::run_guarded("event-loop job", std::ref(judge));  // held by reference: no copy on the heap
    return;
  }
  // The job runs after this call has returned, so it owns everything it needs instead of referring
  // to the parameters.
  post([this, caller = std::move(caller), name = std::move(name), args = std::move(args),
        reply = std::make_shared<Reply>(std::move(reply))]() mutable {
    judge_call(caller, name, std::move(args), std::move(*reply));
  });
}

// The permission check stands before any dispatch, so plugin operations and commands both pass
// through it. Without a table every call is refused.
void ShellCore::judge_call(const Caller& caller, const std::string& name, Json args, Reply reply) {
  if (!setup_.permissions) return reply.reject("the shell has no permission table");
  const context::CallContext call{name, caller.label, caller.label,
                                  caller.local ? context::PageOrigin::local() : context::PageOrigin::remote(caller.url)};
  if (auto verdict = context::check_call(*setup_.permissions, call); !verdict) return reply.reject(verdict.error());
  if (name.starts_with("plugin:")) return plugin_call(caller, name, args, std::move(reply));
  Invocation invocation{name, std::move(args), caller.label};
  // The handler returns false for a command it does not take. It must then leave the reply
  // unanswered, because the rejection goes out through the same object.
  if (!command_handler_ || !command_handler_(invocation, reply)) reply.reject("Command " + name + " not found");
}

void ShellCore::plugin_call(const Caller& caller, const std::string& name, const Json& args, Reply reply) {
  // "plugin:<area>|<op>"
  const auto bar = name.find('|');
  if (bar == std::string::npos) return reply.reject("malformed operation name " + name);
  // The prefix "plugin:" is 7 characters long and holds no bar, and judge_call has checked it, so
  // bar is at least 7 and the length can't wrap. In "plugin:window|close" the bar is at 13, which
  // gives the 6 characters "window" and then "close".
  const std::string area = name.substr(7, bar - 7);
  const std::string op = name.substr(bar + 1);
  if (area == "event") return reply.finish(event_op(caller, name, op, args));
  if (area == "window") return reply.finish(window_op(caller, name, op, args));
  if (area == "path") return reply.finish(path_op(name, op, args));
  if (area == "app") return reply.finish(app_op(op));
  // Only dialogs take the reply along, since their answer comes once the user has chosen; the
  // other areas return a result that is sent at once.
  if (area == "dialog") return dialog_op(caller, name, op, args, std::move(reply));
  reply.reject(name + " is not available in this shell");
}

// Pages only listen: every event comes from the core, so a page can pass nothing off as the
// core's to another window.
base::Result<Json> ShellCore::event_op(const Caller& caller, const std::string& name, const std::string& op,
                                       const Json& args) {
  if (op != "listen" && op != "unlisten") return base::err(name + " is not available in this shell");
  QB_TRY(event, text_or(name, args, "event"));
  if (event->empty()) return base::err("an event name is required");
  // Both operations end here, and the flag tells them apart: "unlisten" passes false.
  listen(caller, *event, op == "listen");
  return Json(nullptr);
}

// Position and size stay in physical pixels, with the scale beside them for the page to convert: a
// monitor 1920 pixels wide at 1.5 is reported as 1920, not 1280. A monitor left of the primary one
// has a negative x.
Json ShellCore::monitor_json(const platform::DisplayMonitor& m) {
  return Json{{"name", m.device_name},
              {"position", {{"x", m.rect.left}, {"y", m.rect.top}}},
              {"size", {{"width", m.rect.width()}, {"height", m.rect.height()}}},
              {"scaleFactor", m.scale}};
}

base::Result<Json> ShellCore::window_op(const Caller& caller, const std::string& name, const std::string& op,
                                        const Json& args) {
  // Without a label the call is about the caller's own window.
  QB_TRY(chosen, text_or(name, args, "label", caller.label));
  const std::string& label = *chosen;
  // A page may read any window but change only its own.
  if (label != caller.label && changes_window(op)) {
    const auto texts = state<ShellTexts>();
    return base::err(texts && texts->not_own_window ? texts->not_own_window(label)
                                                    : "a window may change only itself, not " + label);
  }
  // The window is looked up before the operation is examined, so even operations that don't depend
  // on it, such as cursor_position, fail when the label has no window.
  QB_TRY(h, hwnd_of(label));
  auto& w = platform_.windows();
  // A failed read gives a default Rect here, not an error, and the size and position answers are
  // then made from that.
  const auto rect = w.get_window_rect(*h).value_or(platform::Rect{});
  const auto mon = monitor_for(*h);
  const auto style = w.get_window_long(*h, platform::WindowLong::kStyle);
  if (op == "is_maximized") return Json(w.is_zoomed(*h));
  if (op == "is_minimized") return Json(w.is_iconic(*h));
  if (op == "is_visible") return Json(w.is_window_visible(*h));
  if (op == "is_focused") return Json(w.get_foreground_window() == *h);
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
  // window with only a border would pass a plain non-zero test.
  if (op == "is_decorated") return Json((style & platform::ws::kCaption) == platform::ws::kCaption);
  if (op == "is_resizable") return Json((style & platform::ws::kThickFrame) != 0);
  if (op == "is_maximizable") return Json((style & platform::ws::kMaximizeBox) != 0);
  if (op == "is_minimizable") return Json((style & platform::ws::kMinimizeBox) != 0);
  if (op == "is_closable" || op == "is_enabled") return Json((style & platform::ws::kDisabled) == 0);
  if (op == "is_always_on_top")
    return Json((w.get_window_long(*h, platform::WindowLong::kExStyle) & platform::ws_ex::kTopmost) != 0);
  // The window must match the whole monitor exactly. On a 1920 by 1080 monitor with a 40-pixel
  // taskbar, a window filling the 1920 by 1040 work area is not full screen.
  if (op == "is_fullscreen") return Json(rect == mon.rect);
  if (op == "title") return Json(w.get_window_text(*h));
  if (op == "scale_factor") return Json(mon.scale);
  if (op == "inner_size" || op == "outer_size") return Json{{"width", rect.width()}, {"height", rect.height()}};
  if (op == "inner_position" || op == "outer_position") return Json{{"x", rect.left}, {"y", rect.top}};
  if (op == "current_monitor") return monitor_json(mon);
  if (op == "primary_monitor") return monitor_json(monitor_for(0));
  if (op == "available_monitors") {
    Json out = Json::array();
    for (const auto& m : platform_.monitors().enum_display_monitors()) out.push_back(monitor_json(m));
    return out;
  }
  if (op == "cursor_position") {
    auto p = platform_.input().get_cursor_pos();
    return Json{{"x", p.x}, {"y", p.y}};
  }
  if (op == "get_all_windows") {
    Json out = Json::array();
    for (const auto& l : window_labels()) out.push_back(l);
    return out;
  }
  if (op == "theme") return Json("light");
  // From here on the operations change the window. The label is the caller's own by now, as any
  // other was refused above, and the page gets null as the answer.
  if (op == "minimize") {
    w.show_window(*h, platform::ShowCmd::kMinimize);
    view_changed();
    return Json(nullptr);
  }
  if (op == "toggle_maximize" || op == "internal_toggle_maximize") {
    toggle_maximize(label);
    return Json(nullptr);
  }
  if (op == "close") {
    window_close_requested(label);
    return Json(nullptr);
  }
  if (op == "start_dragging") {
    begin_drag(label);
    return Json(nullptr);
  }
  return base::err("plugin:window|" + op + " is not available in this shell");
}

// Apart from resolve_directory, these operations work on the text of the path alone: nothing is
// looked up on disk, so the path need not exist.
base::Result<Json> ShellCore::path_op(const std::string& name, const std::string& op, const Json& args) {
  QB_TRY(path, text_or(name, args, "path"));
  const std::string& p = *path;
  if (op == "basename") return Json(base::path_text(base::to_path(p).filename()));
  if (op == "dirname") return Json(base::path_text(base::to_path(p).parent_path()));
  if (op == "extname") {
    auto e = base::path_text(base::to_path(p).extension());
    // The dot is dropped, so "a.tar.gz" gives "gz". A name without an extension, which includes
    // ".profile", gives an empty text, and that must skip substr(1), which would throw on it.
    return Json(e.empty() ? e : e.substr(1));
  }
  if (op == "is_absolute") return Json(base::to_path(p).is_absolute());
  if (op == "normalize") return Json(base::path_text(base::to_path(p).lexically_normal()));
  if (op == "join") {
    QB_TRY(parts, texts_or_none(name, args, "paths"));
    fs::path out;
    // An absolute part replaces what was joined before it. Relative ones are appended and tidied
    // at the end: "logs", "../data" and "x.txt" become data/x.txt with the platform's separator.
    for (const auto& part : *parts) out /= base::to_path(part);
    return Json(base::path_text(out.lexically_normal()));
  }
  if (op == "resolve_directory") {
    QB_TRY(dir, app_data_dir());
    return Json(dir->string());
  }
  return base::err("plugin:path|" + op + " is not available in this shell");
}

base::Result<Json> ShellCore::app_op(const std::string& op) {
  // A setup made by setup_from_context has an empty name here when the config gives no product
  // name.
  if (op == "name") return Json(setup_.product_name);
  if (op == "version") return Json(setup_.version);
  if (op == "identifier") return Json(setup_.identifier);
  if (op == "shell_version") return Json("1.0.0");
  if (op == "bundle_type") return Json(nullptr);
  if (op == "supports_multiple_windows") return Json(true);
  return base::err("plugin:app|" + op + " is not available in this shell");
}

// Bad arguments are rejected at once. Otherwise the reply moves into the dialog's callback and is
// answered when the dialog is, whether by the user or by a cancel.
void ShellCore::dialog_op(const Caller& caller, const std::string& name, const std::string& op, const Json& args,
                          Reply reply) {
  // A dialog belongs to the page that asked, which alone waits for its answer.
  auto owned = [&](PendingDialog d) {
    // These two fields let the predicate given to DialogQueue::cancel pick out the dialogs of one
    // page.
    d.owner = caller.label;
    d.connection = caller.connection;
    return d;
  };
  if (op == "message") {
    auto d = message_dialog(name, args);
    if (!d) return reply.reject(d.error());
    // Read now, because d is moved into the queue below.
    const bool ok_cancel = d->kind == PendingDialog::Kind::kConfirm;
    // The answer is stored in a std::function, whose target must be copyable; through the shared
    // pointer all copies refer to the one reply.
    auto shared = std::make_shared<Reply>(std::move(reply));
    add_dialog(owned(std::move(*d)), [shared, ok_cancel](const Json& a) {
      // A cancelled dialog answers null, which becomes false for a confirm. A plain message has
      // nothing to decide and resolves to true however it was closed.
      shared->resolve(ok_cancel ? Json(a.is_boolean() && a.get<bool>()) : Json(true));
    });
    return;
  }
  if (op == "open") {
    auto d = open_dialog(name, args);
    if (!d) return reply.reject(d.error());
    auto shared = std::make_shared<Reply>(std::move(reply));
    // Anything other than an array of paths, such as the null of a cancelled dialog, reaches the
    // page as null.
    add_dialog(owned(std::move(*d)), [shared](const Json& a) { shared->resolve(a.is_array() ? a : Json(nullptr)); });
    return;
  }
  reply.reject(name + " is not available in this shell");
}

base::Result<PendingDialog> ShellCore::message_dialog(const std::string& name, const Json& args) {
  QB_TRY(title, text_or(name, args, "title", setup_.product_name));
  QB_TRY(text, text_or(name, args, "message"));
  QB_TRY(kind, text_or(name, args, "kind", "info"));
  QB_TRY(buttons, text_or(name, args, "buttons", "Ok"));
  PendingDialog d;
  d.title = std::move(*title);
  d.text = std::move(*text);
  // An unknown kind is shown as information instead of being refused.
  d.level = *kind == "error" ? MessageKind::kError : *kind == "warning" ? MessageKind::kWarning : MessageKind::kInfo;
  // Only the exact text "OkCancel" makes a confirm; any other value gives a plain message, which
  // dialog_op then resolves to true.
  d.kind = *buttons == "OkCancel" ? PendingDialog::Kind::kConfirm : PendingDialog::Kind::kMessage;
  return d;
}

base::Result<PendingDialog> ShellCore::open_dialog(const std::string& name, const Json& args) {
  OpenDialog o;
  QB_TRY(title, text_or(name, args, "title"));
  QB_TRY(multiple, flag_or(name, args, "multiple", false));
  QB_TRY(directory, flag_or(name, args, "directory", false));
  o.title = std::move(*title);
  o.multiple = *multiple;
  o.directory = *directory;
  const auto filters = args.is_object() ? args.find("filters") : args.end();
  // A missing or null "filters" means no filters. The end test must come first, since the iterator
  // can't be read when nothing was found.
  if (filters != args.end() && !filters->is_null()) {
    if (!filters->is_array()) return base::arg_error(name, "filters", base::type_mismatch(*filters, "a sequence"));
    for (const auto& f : *filters) {
      if (!f.is_object()) return base::arg_error(name, "filters", base::type_mismatch(f, "a map"));
      // Name and extensions are read from the filter f, while errors still carry the operation's
      // name. One bad filter fails the whole call, so no dialog opens with part of its filters.
      QB_TRY(filter_name, text_or(name, f, "name"));
      QB_TRY(extensions, texts_or_none(name, f, "extensions"));
      o.filters.push_back(FileFilter{std::move(*filter_name), std::move(*extensions)});
    }
  }
  PendingDialog d;
  d.kind = PendingDialog::Kind::kOpen;
  // The title is copied before o is moved away on the next line; the other order would read a
  // moved-from text.
  d.title = o.title;
  d.open = std::move(o);
  return d;
}

}  // namespace shell
