/*
 * Builds a simulated desktop under a root folder and joins its areas to one shared Core, then
 * carries out what the user, a test or the desktop view does to it. A start runs from create to
 * init: the scenario is loaded, folders and first files are written, Core's registry and model are
 * filled, the areas are made in order of need and the peer server comes up last. Later changes
 * alter the model or journal under Core's mutex, and where subscribers are to be told, the
 * notifier runs after the mutex is released, so a callback may call back in. The accessors lend
 * references to objects owned here, valid until the platform is destroyed.
 */
#include "platform/sim/sim_platform.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "base/file.h"
#include "base/path_text.h"
#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/peers.h"
#include "platform/sim/sim_audio.h"
#include "platform/sim/sim_bluetooth.h"
#include "platform/sim/sim_bluetooth_winrt.h"
#include "platform/sim/sim_brightness.h"
#include "platform/sim/sim_elevated.h"
#include "platform/sim/sim_file_drag.h"
#include "platform/sim/sim_gdi.h"
#include "platform/sim/sim_libraries.h"
#include "platform/sim/sim_media_frames.h"
#include "platform/sim/sim_media_sessions.h"
#include "platform/sim/sim_notifications.h"
#include "platform/sim/sim_processes.h"
#include "platform/sim/sim_radios.h"
#include "platform/sim/sim_shortcuts.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_system_info.h"
#include "platform/sim/sim_taskkill.h"
#include "platform/sim/sim_transcoding.h"
#include "platform/sim/sim_windows.h"
#include "platform/sim/sim_wlan.h"
#include "platform/sim/stand_ins.h"

namespace sim {
namespace fs = std::filesystem;
using base::Json;
using platform::Hwnd;
using Lock = std::unique_lock<std::mutex>;

SimPlatform::SimPlatform() = default;

// The server's request handler holds a bare pointer to the windows area, so the server has to go
// while windows_ and core_ still live. The other members follow in reverse order of declaration,
// with core_, which the areas refer to, the last of them.
SimPlatform::~SimPlatform() {
  server_.reset();
}

// The scenario is loaded before anything touches the disk, so a bad one leaves no trace. A failure
// inside init discards the half-built object, but folders and files written up to then stay under
// the root.
base::Result<std::unique_ptr<SimPlatform>> SimPlatform::create(SimOptions options) {
  if (options.root.empty()) return base::err("the sim needs a root folder");
  QB_TRY(scenario, load_scenario(options.scenario ? *options.scenario : default_scenario_json()));
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<SimPlatform> sim(new SimPlatform());
  QB_TRY_OK(sim->init(options, std::move(*scenario)));
  return sim;
}

base::Status SimPlatform::init(const SimOptions& options, Scenario scenario) {
  std::error_code ec;
  // A relative root is tied to the working directory of this moment, so a later change of
  // directory does not move the drive.
  const fs::path root = fs::absolute(options.root, ec);
  // Folders that exist already are no error for create_directories, so a second start over the
  // same root gets through here.
  for (const char* sub : {"mutex", "peers", "users"}) {
    fs::create_directories(root / ".sim" / sub, ec);
    if (ec) return base::err("cannot create " + (root / ".sim" / sub).string() + ": " + ec.message());
  }
  for (auto id : all_known_folders()) {
    const fs::path p = known_folder_path(root, scenario.user, id);
    fs::create_directories(p, ec);
    if (ec) return base::err("cannot create " + p.string() + ": " + ec.message());
  }
  // The computer's first files, flushed to the disk together so that it is waited for once per
  // batch; each batch holds a few dozen open files at most. What is there already is kept, and of
  // two files of one name the first is written.
  constexpr std::size_t kSeedBatch = 32;
  // Replacements begun but not yet committed; fewer than 32 wait here between calls of seed.
  std::vector<base::FileReplacement> seeds;
  // Paths already taken during this start, whether or not their batch is committed. They are
  // compared with case, so A.txt and a.txt count as two files.
  std::set<fs::path> seeded;
  // The pointers into seeds hold only because nothing is added until commit_together returns. The
  // batch is cleared before its results are looked at, and the first failed one ends the start.
  auto commit_seeds = [&]() -> base::Status {
    std::vector<base::FileReplacement*> pending;
    for (auto& f : seeds) pending.push_back(&f);
    const auto done = base::commit_together(pending);
    seeds.clear();
    for (const auto& st : done) QB_TRY_OK(st);
    return {};
  };
  // A skipped file counts as success. The size is tested after the push, so the 32nd file commits
  // its own batch: 70 new files go out as 32 and 32 here, and the last 6 wait for the final
  // commit_seeds.
  auto seed = [&](const fs::path& file, std::string_view content) -> base::Status {
    if (fs::exists(file, ec) || !seeded.insert(file).second) return {};
    fs::create_directories(file.parent_path(), ec);
    QB_TRY(made, base::FileReplacement::begin(file));
    QB_TRY_OK(made->append(content));
    seeds.push_back(std::move(*made));
    return seeds.size() < kSeedBatch ? base::Status{} : commit_seeds();
  };
  // The order of these loops settles clashes of path: a desktop file wins over a shortcut or user
  // file at the same place, since the later one is skipped.
  for (const auto& f : scenario.desktop_files) {
    const fs::path dir = known_folder_path(root, scenario.user, f.is_public ? platform::KnownFolder::kPublicDesktop
                                                                           : platform::KnownFolder::kDesktop);
    QB_TRY_OK(seed(dir / base::to_path(f.name), f.content));
  }
  for (const auto& rel : scenario.installed) QB_TRY_OK(seed(root / base::to_path(rel), "MZ"));  // a program's first bytes
  for (const auto& s : scenario.shortcuts) {
    // is_public matters only for a desktop shortcut; with desktop false the link goes to the
    // programs folder whatever is_public says.
    const auto folder = !s.desktop ? platform::KnownFolder::kPrograms
                        : s.is_public ? platform::KnownFolder::kPublicDesktop
                                      : platform::KnownFolder::kDesktop;
    const fs::path lnk = known_folder_path(root, scenario.user, folder) / base::to_path(s.name + ".lnk");
    QB_TRY_OK(seed(lnk, shortcut_file_text({s.target, s.arguments, s.icon, s.icon_index})));
  }
  for (const auto& f : scenario.user_files)
    QB_TRY_OK(seed(known_folder_path(root, scenario.user, platform::KnownFolder::kProfile) / base::to_path(f.path), f.content));
  // Writes the last, partly filled batch; without it up to 31 files would never be committed. When
  // the count was a multiple of 32 the list is empty here.
  QB_TRY_OK(commit_seeds());

  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const auto pid = static_cast<platform::Pid>(::getpid());
  // The scenario moves into Core, so code from here on must read c.scenario and not the parameter.
  // When the link to the executable could not be read, a fixed name stands in for the program's.
  core_ = std::make_unique<Core>(root, std::move(scenario), pid, ec ? std::string("quillbeam") : exe.filename().string());
  Core& c = *core_;

  std::string note;
  // A failed load ends the start, while a load that succeeds with a note is only journaled and the
  // start goes on.
  QB_TRY_OK(c.registry.load(&note));
  if (!note.empty()) c.journal.add("registry_damaged", {{"note", note}});
  // The scenario's values and the wallpaper are handed over in one call. An empty wallpaper adds
  // no entry.
  std::vector<std::tuple<platform::Hive, std::string, std::string, platform::RegValue>> defaults;
  for (const auto& d : c.scenario.registry) defaults.emplace_back(d.hive, d.key, d.name, d.value);
  if (!c.scenario.wallpaper.empty())
    defaults.emplace_back(platform::Hive::kCurrentUser, "Control Panel\\Desktop", "Wallpaper",
                          platform::RegValue::sz(c.scenario.wallpaper));
  if (auto s = c.registry.set_defaults(defaults); !s) return base::err("registry: " + s.error());

  c.wallpaper = c.scenario.wallpaper;
  // The model is filled without taking the mutex: no caller has the platform yet and the peer
  // server is not running. Rule, monitors, taskbar state and layout are set before the first
  // window is added.
  c.model.set_rule(c.scenario.foreground_rule);
  c.model.set_monitors(c.scenario.monitors);
  // The flag is added to the present state, so its other bits stay as they are.
  if (c.scenario.taskbar_autohide) c.model.set_app_bar_state(c.model.app_bar_state() | platform::abs::kAutohide);
  c.model.set_layout(c.scenario.layout);
  // Windows are added from the end of the list: A, B, C go in as C, B, A, which makes the first
  // one listed the newest. The foreground is settled once, when all are in.
  for (auto it = c.scenario.windows.rbegin(); it != c.scenario.windows.rend(); ++it) c.model.add_app(*it);
  c.model.settle_foreground();

  // Each area takes references to those it builds on, so this order is binding: registry before
  // processes, file security before files, GDI before shell items, radios before WLAN and
  // Bluetooth. Moving a line above what it dereferences would use an empty pointer.
  peers_ = std::make_unique<PeerDirectory>(root / ".sim" / "peers", pid);
  windows_ = std::make_unique<SimWindows>(c, *peers_);
  monitors_ = std::make_unique<SimMonitors>(c);
  input_ = std::make_unique<SimInput>(c);
  hot_keys_ = std::make_unique<SimHotKeys>(c);
  registry_ = std::make_unique<SimRegistry>(c);
  processes_ = std::make_unique<SimProcesses>(c, *registry_);
  file_security_ = std::make_unique<SimFileSecurity>(c);
  files_ = std::make_unique<SimFiles>(c, *file_security_);
  elevated_files_ = std::make_unique<SimFiles>(c, *file_security_, /*elevated=*/true);
  sync_ = std::make_unique<SimSync>(c);
  // Sleep asked for through the power area runs the same suspend as the control method, so it too
  // is journaled and announced.
  power_ = std::make_unique<SimPower>(c, [this] { return suspend(); });
  media_ = std::make_unique<SimMedia>(c, clock_);
  audio_ = std::make_unique<SimAudio>(c);
  gdi_ = std::make_unique<SimGdi>(c, options.icon_groups);
  shell_items_ = std::make_unique<SimShellItems>(c, *gdi_);
  elevated_shell_items_ = std::make_unique<SimShellItems>(c, *gdi_, /*elevated=*/true);
  elevated_view_ = std::make_unique<ElevatedView>(*this, *elevated_shell_items_, *elevated_files_);
  // The entry is copied under elevated_mu_ and run after the lock is released, so an entry that
  // takes long, or itself sets a new one, does not block on it. With none set, an empty function
  // is passed on.
  processes_->set_elevated_runner([this](const fs::path& program, const std::string& parameters) {
    std::function<int(const std::vector<std::string>&, platform::Platform&)> entry;
    {
      std::lock_guard l(elevated_mu_);
      entry = elevated_entry_;
    }
    return run_elevated_copy(*core_, processes_->own_image(), program, parameters, entry, *elevated_view_);
  });
  av_ = std::make_unique<AvLoader>();
  media_frames_ = std::make_unique<SimMediaFrames>(*av_);
  transcoding_ = std::make_unique<SimTranscoding>(c, *av_);
  libraries_ = std::make_unique<SimLibraries>(c);
  notifications_ = std::make_unique<SimNotifications>(
      known_folder_path(root, c.scenario.user, platform::KnownFolder::kLocalAppData) / "Microsoft" / "Windows" /
      "Notifications" / "wpndatabase.db");
  // A database damaged through the controls stays so until they make it readable again.
  if (auto s = notifications_->ensure(); !s) c.journal.add("notifications_unavailable", {{"reason", s.error()}});
  bluetooth_ = std::make_unique<SimBluetooth>(c.notifier);
  // Two areas answer for powershell, Bluetooth here and brightness below, so add_answer has to
  // keep more than one answer per program name.
  processes_->add_answer("powershell", [bt = bluetooth_.get()](const platform::RunRequest& req) { return bt->answer(req); });
  brightness_ = std::make_unique<SimBrightness>(c);
  processes_->add_answer("powershell", [b = brightness_.get()](const platform::RunRequest& req) { return b->answer(req); });
  radio_api_ = std::make_unique<SimRadioApi>(c.notifier, clock_);
  wlan_api_ = std::make_unique<SimWlanApi>(c.notifier, *radio_api_);
  bluetooth_api_ = std::make_unique<SimBluetoothApi>(*bluetooth_, *radio_api_, c.notifier, clock_);
  system_info_ = std::make_unique<SimSystemInfo>(c);
  processes_->add_answer("taskkill", [p = processes_.get()](const platform::RunRequest& req) { return answer_taskkill(*p, req); });
  file_drag_ = std::make_unique<SimFileDrag>();

  SimWindows* w = windows_.get();
  // Requests from other processes can arrive as soon as the server starts, and answering needs the
  // windows area, hence its place at the end of init.
  auto server = PeerServer::start(*peers_, [w](const Json& req) { return w->answer_peer(req); });
  if (server) {
    server_ = std::move(*server);
  } else {
    // Without it only other processes lose sight of our windows; the sim itself works.
    c.journal.add("peers_unavailable", {{"reason", server.error()}});
  }
  return {};
}

platform::Windows& SimPlatform::windows() { return *windows_; }
platform::Monitors& SimPlatform::monitors() { return *monitors_; }
platform::Input& SimPlatform::input() { return *input_; }
platform::HotKeys& SimPlatform::hot_keys() { return *hot_keys_; }
platform::Registry& SimPlatform::registry() { return *registry_; }
platform::Processes& SimPlatform::processes() { return *processes_; }
platform::Files& SimPlatform::files() { return *files_; }
platform::Sync& SimPlatform::sync() { return *sync_; }
platform::Power& SimPlatform::power() { return *power_; }
platform::Media& SimPlatform::media() { return *media_; }
platform::Audio& SimPlatform::audio() { return *audio_; }
platform::ShellItems& SimPlatform::shell_items() { return *shell_items_; }
platform::Gdi& SimPlatform::gdi() { return *gdi_; }
platform::MediaFrames& SimPlatform::media_frames() { return *media_frames_; }
platform::Transcoding& SimPlatform::transcoding() { return *transcoding_; }
platform::Libraries& SimPlatform::libraries() { return *libraries_; }
SimNotifications& SimPlatform::notifications() { return *notifications_; }

const fs::path& SimPlatform::root() const { return core_->root; }
base::Clock& SimPlatform::clock() { return clock_; }
SimBluetooth& SimPlatform::bluetooth() { return *bluetooth_; }
// The versions belong to the ordinary shell items, not to the elevated ones.
SimVersions& SimPlatform::versions() { return shell_items_->versions(); }
SimAudio& SimPlatform::sound() { return *audio_; }
SimBrightness& SimPlatform::brightness() { return *brightness_; }
platform::RadioApi& SimPlatform::radio_api() { return *radio_api_; }
// The same object as wlan_api, seen through its other interface.
platform::NetworkInformation& SimPlatform::network_information() { return *wlan_api_; }
platform::WlanApi& SimPlatform::wlan_api() { return *wlan_api_; }
platform::BluetoothApi& SimPlatform::bluetooth_api() { return *bluetooth_api_; }
SimFileDrag& SimPlatform::file_drag() { return *file_drag_; }
platform::SystemInfo& SimPlatform::system_info() { return *system_info_; }
SimSystemInfo& SimPlatform::system_figures() { return *system_info_; }

// The clock decides first: when it refuses, nothing is journaled and nobody is told. Power's sleep
// request also ends here, so the caller must not hold Core's mutex.
bool SimPlatform::suspend() {
  if (!clock_.suspend()) return false;
  {
    Lock l(core_->mu);
    core_->journal.add("suspend", Json::object());
  }
  core_->notifier.notify();
  return true;
}

// Journals the step but, unlike suspend and resume, does not call the notifier.
bool SimPlatform::advance_clock(std::chrono::seconds by) {
  if (!clock_.advance(by)) return false;
  {
    Lock l(core_->mu);
    core_->journal.add("advance", {{"seconds", by.count()}});
  }
  return true;
}

// After a suspend, resume(3600s) journals slept as 3600 and returns true; a second call finds the
// clock awake, returns false and leaves no record.
bool SimPlatform::resume(std::chrono::seconds slept) {
  if (!clock_.resume(slept)) return false;
  {
    Lock l(core_->mu);
    core_->journal.add("resume", {{"slept", slept.count()}});
  }
  core_->notifier.notify();
  return true;
}

// f runs with Core's mutex held, and that mutex is not recursive, so f must not call a public
// method that locks it. Its result is both the answer and the choice whether subscribers are told.
// The template is defined here, so other source files cannot instantiate it.
template <class F>
bool SimPlatform::change(F&& f) {
  bool changed = false;
  {
    Lock l(core_->mu);
    changed = f(core_->model);
  }
  if (changed) core_->notifier.notify();
  return changed;
}

// Only the step from up to down is a click: the calls true, true, false, true make two, on the
// first and the fourth. Without a value for left the button stays as it was. Subscribers are told
// even when the position is unchanged.
void SimPlatform::set_cursor(platform::Point p, std::optional<bool> left) {
  change([&](WindowModel& m) {
    core_->cursor = p;
    if (left) {
      const bool was_down = core_->keys_down.count(platform::vk::kLButton) > 0;
      if (*left && !was_down) m.note_click(p);
      if (*left)
        core_->keys_down.insert(platform::vk::kLButton);
      else
        core_->keys_down.erase(platform::vk::kLButton);
    }
    return true;
  });
}

// In this and the four methods below the model's verdict is returned as it is, and a refused
// action wakes no subscriber.
bool SimPlatform::activate(Hwnd h) {
  return change([&](WindowModel& m) { return m.user_activate(h); });
}
bool SimPlatform::move_window(Hwnd h, const platform::Rect& r) {
  return change([&](WindowModel& m) { return m.user_move(h, r); });
}
bool SimPlatform::minimize(Hwnd h) {
  return change([&](WindowModel& m) { return m.user_minimize(h); });
}
bool SimPlatform::maximize(Hwnd h) {
  return change([&](WindowModel& m) { return m.user_maximize(h); });
}
bool SimPlatform::restore(Hwnd h) {
  return change([&](WindowModel& m) { return m.user_restore(h); });
}

// The record is added under the same lock as the change, so the journal keeps the order in which
// changes took place, and a refused request leaves none.
bool SimPlatform::set_fullscreen(Hwnd h, bool on) {
  return change([&](WindowModel& m) {
    if (!m.user_fullscreen(h, on)) return false;
    core_->journal.add("user_fullscreen", {{"hwnd", hwnd_json(h)}, {"on", on}});
    return true;
  });
}

// One of our own windows is not destroyed here: it gets WM_CLOSE and stays in the model until the
// program acts on it. The message goes out after the lock is released because the handler may call
// back into the platform. Refused closes are not journaled.
base::Status SimPlatform::close(Hwnd h) {
  bool own = false;
  {
    Lock l(core_->mu);
    const Window* w = core_->model.get(h);
    if (!w) return base::err("no window " + std::to_string(h));
    if (w->role != Role::kApp && w->role != Role::kOwn) return base::err("the desktop's own windows cannot be closed");
    // Kept in a local because w points into the model and may not be used once the lock is gone.
    own = w->role == Role::kOwn;
    core_->journal.add("user_close", {{"hwnd", hwnd_json(h)}});
    if (!own) core_->model.destroy(h);
  }
  if (own)
    core_->deliver(h, platform::wm::kClose, 0, 0);
  else
    core_->notifier.notify();
  return {};
}


// The spec is read against the scenario's processes, which the mutex guards, so even the parsing
// happens under the lock. A bad spec changes nothing and tells nobody.
base::Result<Hwnd> SimPlatform::add_window(const Json& spec) {
  Hwnd h = 0;
  {
    Lock l(core_->mu);
    auto w = load_window_spec(spec, core_->scenario.processes);
    if (!w) return base::err("window: " + w.error());
    h = core_->model.add_app(*w);
  }
  core_->notifier.notify();
  return h;
}

// Stricter than close: our own windows are refused too, and no user_close record is made, since
// this is not an act of the user.
base::Status SimPlatform::remove_window(Hwnd h) {
  {
    Lock l(core_->mu);
    const Window* w = core_->model.get(h);
    if (!w) return base::err("no window " + std::to_string(h));
    if (w->role != Role::kApp) return base::err("only application windows can be removed");
    core_->model.destroy(h);
  }
  core_->notifier.notify();
  return {};
}

void SimPlatform::set_layout(Layout layout) {
  change([&](WindowModel& m) {
    // The model returns the windows that lost their place through the switch; they are journaled
    // as detached.
    auto orphans = m.set_layout(layout);
    Json list = Json::array();
    for (Hwnd o : orphans) list.push_back(hwnd_json(o));
    core_->journal.add("set_layout", {{"layout", layout_name(layout)}, {"detached", list}});
    return true;
  });
}

Layout SimPlatform::layout() {
  Lock l(core_->mu);
  return core_->model.layout();
}

// The monitors are turned into the scenario's JSON form and read back, so that a change at run
// time passes the same checks as a start. This happens before the lock, and a refused list leaves
// the present monitors in force. A rect from left 100 to right 2020 is passed as x 100 and width
// 1920.
base::Status SimPlatform::set_monitors(const std::vector<MonitorSpec>& monitors) {
  Json j = Json::array();
  for (const auto& m : monitors)
    j.push_back({{"x", m.rect.left}, {"y", m.rect.top}, {"width", m.rect.width()}, {"height", m.rect.height()},
                 {"scale", m.scale}, {"primary", m.primary}, {"name", m.name}});
  auto checked = load_monitors(j);
  if (!checked) return base::err("monitors: " + checked.error());
  change([&](WindowModel& m) {
    m.set_monitors(*checked);
    return true;
  });
  return {};
}

// Neither journaled nor announced.
void SimPlatform::set_foreground_rule(ForegroundRule rule) {
  Lock l(core_->mu);
  core_->model.set_rule(rule);
}

// The scenario's power record doubles as the live state, which power_spec reads back. An unknown
// percentage is journaled as null.
void SimPlatform::set_power(const PowerSpec& power) {
  {
    Lock l(core_->mu);
    core_->scenario.power = power;
    core_->journal.add("power", {{"battery", power.battery}, {"charger", power.charger},
                                 {"percent", power.percent ? Json(*power.percent) : Json()}, {"saver", power.saver}});
  }
  core_->notifier.notify();
}

PowerSpec SimPlatform::power_spec() {
  Lock l(core_->mu);
  return core_->scenario.power;
}

// Core's wallpaper and the registry value change under one lock, so a reader holding it does not
// find one without the other. The key and value name are those init uses for the default.
void SimPlatform::set_desktop_wallpaper(const fs::path& path) {
  {
    Lock l(core_->mu);
    core_->wallpaper = path;
    (void)core_->registry.set_value(platform::Hive::kCurrentUser, "Control Panel\\Desktop", "Wallpaper",
                                    platform::RegValue::sz(path.string()));
    core_->journal.add("user_desktop_wallpaper", {{"path", path.string()}});
  }
  core_->notifier.notify();
}

base::Status SimPlatform::fail_next(const std::string& op, int count) {
  Lock l(core_->mu);
  return core_->fail.arm(op, count);
}

base::Status SimPlatform::set_responder(const std::string& program, Responder fn) {
  return processes_->set_responder(program, std::move(fn));
}

void SimPlatform::set_command_line(std::vector<std::string> argv) { processes_->set_command_line(std::move(argv)); }

void SimPlatform::set_system_metric(int index, int value) { gdi_->set_system_metric(index, value); }

SimFileSecurity& SimPlatform::file_security() { return *file_security_; }

// Takes effect from the next elevated run; one already under way works on its own copy.
void SimPlatform::set_elevated_entry(std::function<int(const std::vector<std::string>&, platform::Platform&)> entry) {
  std::lock_guard l(elevated_mu_);
  elevated_entry_ = std::move(entry);
}

void SimPlatform::set_own_image(const fs::path& image) { processes_->set_own_image(image); }

void SimPlatform::set_shell_pictures(const fs::path& file, ShellPictures pictures) {
  shell_items_->set_pictures(file, std::move(pictures));
}

void SimPlatform::set_message_handler(MessageHandler handler) { core_->set_message_handler(std::move(handler)); }

// The records are returned by value, so the caller can read them without the lock while new ones
// are added.
std::vector<JournalRecord> SimPlatform::journal(std::uint64_t since) {
  Lock l(core_->mu);
  return core_->journal.since(since);
}

// Core's mutex is not taken here, and the code above notifies with it released, so a callback may
// ask for the journal or the layout.
std::uint64_t SimPlatform::subscribe(std::function<void()> fn) { return core_->notifier.subscribe(std::move(fn)); }
void SimPlatform::unsubscribe(std::uint64_t id) { core_->notifier.unsubscribe(id); }
std::uint64_t SimPlatform::version() const { return core_->notifier.version(); }
std::size_t SimPlatform::live_gdi_objects() { return gdi_->live_objects(); }

}  // namespace sim
