/*
 * Holds the switches that make simulated applications refuse what is done to them, and the
 * operations that set them. apply_menubar_control lets five operation names through to
 * foreground_control, which edits the shared sets in core.apps, the window model or the process
 * list under core.mu. The small lookup functions read those sets back for callers that already
 * hold the lock. Operations that change state here notify waiters after letting the lock go.
 */
#include "platform/sim/sim_foreground.h"

#include <algorithm>

#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_processes.h"

namespace sim {
using base::Json;
using platform::Hwnd;
using Lock = std::unique_lock<std::mutex>;

namespace {

Json hwnd_list(const std::set<Hwnd>& set) {
  Json out = Json::array();
  for (Hwnd h : set) out.push_back(hwnd_json(h));
  return out;
}

base::Result<platform::Pid> pid_arg(const Json& args) {
  QB_TRY(pid, get_int(args, "pid"));
  // Tested on the wide integer before the cast: 1 to 4294967295 pass, while 0 and 4294967296 are
  // refused.
  if (*pid <= 0 || *pid > 0xFFFFFFFFll) return base::err("`pid` is out of range");
  return static_cast<platform::Pid>(*pid);
}

}  // namespace

// A handle or id that is in no set gives false, so an application behaves normally until a switch
// is set for it.
bool refuses_front(const Core& core, Hwnd root) { return core.apps.refuses_front.contains(root); }
bool keeps_open(const Core& core, Hwnd h) { return core.apps.keeps_open.contains(h); }
bool guarded(const Core& core, platform::Pid pid) { return core.apps.guarded.contains(pid); }

void journal_keys(Core& core, const std::vector<platform::InputEvent>& events) {
  using K = platform::InputEvent::Kind;
  Json down = Json::array(), up = Json::array();
  for (const auto& e : events) {
    if (e.kind == K::kKeyDown) down.push_back(e.vk);
    if (e.kind == K::kKeyUp) up.push_back(e.vk);
  }
  // A call holding only other input, such as mouse events, leaves no journal entry.
  if (down.empty() && up.empty()) return;
  const Hwnd target = core.model.foreground();
  core.journal.add("keys", {{"hwnd", hwnd_json(target)},
                            {"down", std::move(down)},
                            {"up", std::move(up)},
                            {"delivered", target != 0 && !core.apps.ignores_keys.contains(target)}});
}

Json app_behaviour_json(Core& core) {
  // The sets are copied into the JSON while the lock is held, so the result can be used after it
  // is released.
  Lock l(core.mu);
  const AppBehaviour& a = core.apps;
  return {{"ignoresKeys", hwnd_list(a.ignores_keys)},
          {"refusesFront", hwnd_list(a.refuses_front)},
          {"keepsOpen", hwnd_list(a.keeps_open)},
          {"guarded", Json(std::vector<platform::Pid>(a.guarded.begin(), a.guarded.end()))}};
}

// Expects one of the five names apply_menubar_control lets through: whatever matches no branch is
// handled as app_behaviour at the end.
base::Result<Json> SimPlatform::foreground_control(std::string_view op, const Json& args) {
  if (op == "click_desktop") {
    Hwnd h = 0;
    {
      Lock l(core_->mu);
      auto& m = core_->model;
      // The icon view is looked for under progman first; failing that, the loop below takes the
      // first top-level window that contains one.
      const Hwnd view = m.find(m.progman(), 0, std::string("SHELLDLL_DefView"), std::nullopt);
      Hwnd icons = view ? m.ancestor(view, platform::Ancestor::kRoot) : 0;
      for (Hwnd t : m.top_level())
        if (!icons && m.find(t, 0, std::string("SHELLDLL_DefView"), std::nullopt)) icons = t;
      if (!icons) return base::err("the desktop shows no icons");
      m.focus_desktop(icons);
      core_->journal.add("click_desktop", {{"hwnd", hwnd_json(icons)}});
      h = icons;
    }
    core_->notifier.notify();
    return Json{{"hwnd", hwnd_json(h)}};
  }
  if (op == "end_process") {
    QB_TRY(pid, pid_arg(args));
    {
      // Covers the lookup and the guard only; terminate runs after it is released. The lookup
      // comes first because the result of terminate is dropped, so an unknown id has to be
      // reported here.
      Lock l(core_->mu);
      const auto& procs = core_->scenario.processes;
      if (std::none_of(procs.begin(), procs.end(), [&](const ProcessSpec& p) { return p.pid == *pid; }))
        return base::err("no process " + std::to_string(*pid));
      // A guard denies taskkill, but this is the process ending by itself, so the guard goes
      // first. It also keeps a later process under the same id from inheriting it.
      core_->apps.guarded.erase(*pid);
    }
    (void)processes_->terminate(*pid, 0);
    return Json::object();
  }
  if (op == "start_process") {
    QB_TRY(pid, pid_arg(args));
    QB_TRY(exe, get_string(args, "exe"));
    QB_TRY(where, get_string(args, "path"));
    // Checked before the lock is taken and the process list touched, so a name holding a path
    // never gets into the list.
    if (!safe_file_name(*exe)) return base::err("`exe` must be a plain file name");
    {
      Lock l(core_->mu);
      auto& procs = core_->scenario.processes;
      // Ids stay unique in the list; reusing one takes end_process first.
      if (std::any_of(procs.begin(), procs.end(), [&](const ProcessSpec& p) { return p.pid == *pid; }))
        return base::err("process " + std::to_string(*pid) + " is running");
      procs.push_back({*pid, 0, *exe, *where, std::nullopt});
      core_->journal.add("start_process", {{"pid", *pid}, {"exe", *exe}, {"path", *where}});
    }
    core_->notifier.notify();
    return Json::object();
  }
  if (op == "guard_process") {
    QB_TRY(pid, pid_arg(args));
    QB_TRY(on, get_bool_or(args, "guarded", true));
    {
      Lock l(core_->mu);
      // The id is not looked up, so a guard can be set before start_process adds the process.
      // Setting or clearing it twice changes nothing more.
      if (*on)
        core_->apps.guarded.insert(*pid);
      else
        core_->apps.guarded.erase(*pid);
    }
    core_->notifier.notify();
    return Json::object();
  }
  // app_behaviour
  if (!args.contains("hwnd")) return base::err("missing `hwnd`");
  QB_TRY(h, hwnd_from_json(args["hwnd"]));
  // Pairs each JSON key with a pointer to its set, so one loop serves them all; a new per-window
  // switch needs a row here and a field in AppBehaviour.
  const std::pair<const char*, std::set<Hwnd> AppBehaviour::*> flags[] = {
      {"ignoresKeys", &AppBehaviour::ignores_keys},
      {"refusesFront", &AppBehaviour::refuses_front},
      {"keepsOpen", &AppBehaviour::keeps_open}};
  {
    Lock l(core_->mu);
    const Window* w = core_->model.get(*h);
    // Only application windows take these switches; the desktop and other roles are refused along
    // with unknown handles.
    if (!w || w->role != Role::kApp) return base::err("no application window " + std::to_string(*h));
    for (const auto& [key, set] : flags) {
      if (!args.contains(key)) continue;
      if (!args[key].is_boolean()) return base::err(std::string("`") + key + "` must be true or false");
      // {"keepsOpen": true} adds the window to keeps_open and leaves the other two sets alone;
      // false takes it out again.
      if (args[key].get<bool>())
        (core_->apps.*set).insert(*h);
      else
        (core_->apps.*set).erase(*h);
    }
  }
  core_->notifier.notify();
  return Json::object();
}

std::optional<base::Result<Json>> apply_menubar_control(SimPlatform& sim, std::string_view op, const Json& args) {
  // Keep this list in step with the branches of foreground_control: a name missing here is
  // answered with nullopt and never reaches its branch.
  if (op != "app_behaviour" && op != "guard_process" && op != "end_process" && op != "start_process" &&
      op != "click_desktop")
    return std::nullopt;
  return sim.foreground_control(op, args);
}

}  // namespace sim
