/*
 * Plays a file drag as a series of steps, comparing the window now under the pointer with the one
 * remembered from the step before. The differences become enter, over, drop and leave events. The
 * remembered window and paths are guarded by mu_, and the events go to the handler after it is
 * released.
 */
#include "platform/sim/sim_file_drag.h"

#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"

namespace sim {
using base::Json;
using platform::Hwnd;
using Phase = FileDragEvent::Phase;

void SimFileDrag::set_handler(FileDragHandler handler) {
  std::lock_guard l(mu_);
  handler_ = std::move(handler);
}

// With `at` empty, `under` stays 0, so a window still under the drag gets its leave event and
// nothing else happens.
Hwnd SimFileDrag::step(SimPlatform& sim, std::vector<std::string> paths, std::optional<platform::Point> at, bool drop) {
  platform::Point p = at ? *at : sim.input().get_cursor_pos();
  if (at) sim.set_cursor(p, true);
  Hwnd under = 0;
  if (at) {
    auto& w = sim.windows();
    under = w.get_ancestor(w.window_from_point(p), platform::Ancestor::kRoot);
  }
  std::vector<FileDragEvent> events;
  FileDragHandler handler;
  {
    std::lock_guard l(mu_);
    if (at) paths_ = std::move(paths);
    // Moving from window A to B gives leave A, then enter B; a second step on B gives over.
    // Letting go on a window just reached gives enter, then drop, so a drop always follows an
    // enter.
    if (over_ && over_ != under) events.push_back({Phase::kLeave, over_, paths_, p});
    if (under && under != over_) events.push_back({Phase::kEnter, under, paths_, p});
    if (under && drop) events.push_back({Phase::kDrop, under, paths_, p});
    else if (under && under == over_) events.push_back({Phase::kOver, under, paths_, p});
    over_ = drop ? 0 : under;
    // Cleared only after the events have copied the paths, as a leave on cancel still reports
    // them.
    if (!at || drop) paths_.clear();
    // Copied so that it can be called without mu_; a handler that calls set_handler or step would
    // otherwise deadlock.
    handler = handler_;
  }
  if (!at || drop) sim.set_cursor(p, false);
  if (handler)
    for (const auto& e : events) handler(e);
  return under;
}

std::optional<base::Result<Json>> apply_file_drag_control(SimPlatform& sim, std::string_view op, const Json& args) {
  if (op != "drag_files") return std::nullopt;
  QB_TRY(cancel, get_bool_or(args, "cancel", false));
  if (*cancel) {
    sim.file_drag().step(sim, {}, std::nullopt, false);
    return Json{{"hwnd", nullptr}};
  }
  QB_TRY(drop, get_bool_or(args, "drop", false));
  QB_TRY(x, get_int(args, "x"));
  QB_TRY(y, get_int(args, "y"));
  const auto list = args.find("paths");
  if (list == args.end() || !list->is_array()) return base::err("`paths` must be a list of paths");
  std::vector<std::string> paths;
  for (const auto& v : *list) {
    if (!v.is_string()) return base::err("`paths` must be a list of paths");
    paths.push_back(v.get<std::string>());
  }
  if (paths.empty()) return base::err("`paths` is empty");
  const Hwnd under = sim.file_drag().step(sim, std::move(paths), platform::Point{static_cast<int>(*x), static_cast<int>(*y)}, *drop);
  return Json{{"hwnd", under ? hwnd_json(under) : Json(nullptr)}};
}

}  // namespace sim
