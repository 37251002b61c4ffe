// The web shell on the simulated desktop with a handful of test commands in place of the
// product's dispatcher. Page tests and the round-trip benchmark drive it.
//
//   qb_shell_host --sim-root DIR [--page-port N] [--asset-port N] [--view-token T] [--echo]
//                 [--isolate] [--scenario FILE] [--max-unadmitted N] [--unadmitted-idle-ms N]
//                 [--asset-streams N]
//
// The last three lower the servers' connection limits, for the tests of floods.
//
// Prints one JSON line {"view":…,"token":…,"pagePort":…,"assetPort":…,"appData":…} when ready.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "base/file.h"
#include "base/os/heap.h"
#include "context/page_store.h"
#include "app_resources.h"
#include "shell/context_setup.h"
#include "platform/sim/sim_platform.h"
#include "shell/web/sim_desktop.h"
#include "shell_web_view_page_table.h"
#include "shell/web/web_shell.h"
#include "ui_page_table.h"

namespace {

using base::Json;

// The tray handler in main appends to the list and the "tray_events" command reads it; both hold
// the mutex while they do.
struct Recorder {
  std::mutex mu;
  Json tray_events = Json::array();
};

void dispatch(shell::web::WebShell& sh, Recorder& rec, shell::Invocation call, shell::Reply reply);

// This list and the branches in dispatch must match. A branch whose name is not here is not
// reached, and a name without a branch would have its reply taken and left unanswered.
bool known(const std::string& c) {
  static const std::set<std::string> names = {"echo", "emit_all", "emit_to", "emit_to_each", "open_window",
                                              "close_window", "click_through", "tray_events", "confirm",
                                              "open_files", "slow", "app_data", "quit"};
  return names.count(c) > 0;
}

// Owns both the call and the reply. A branch either settles the reply before it returns or moves
// it into a callback or thread that settles it later.
void dispatch(shell::web::WebShell& sh, Recorder& rec, shell::Invocation call, shell::Reply reply) {
  // The arguments go back as they came, moved rather than copied, into an object built member by
  // member rather than from an initialiser list (which copies its elements): the round-trip
  // benchmark's trivial call does no work of its own.
  if (call.command == "echo") {
    Json out(Json::value_t::object);
    out["args"] = std::move(call.args);
    out["label"] = std::move(call.label);
    return reply.resolve(std::move(out));
  }
  // Refers into call, which ends with this function, so the branches that answer later copy out
  // what they need. Echo comes first because it moves the arguments away.
  const Json& a = call.args;
  if (call.command == "emit_all") {
    sh.emit_all(a.value("event", ""), a.value("payload", Json()));
    return reply.resolve(nullptr);
  }
  if (call.command == "emit_to") {
    sh.emit_to(a.value("label", ""), a.value("event", ""), a.value("payload", Json()));
    return reply.resolve(nullptr);
  }
  if (call.command == "emit_to_each") {
    sh.emit_to_each(a.value("labels", std::vector<std::string>{}), a.value("event", ""), a.value("payload", Json()));
    return reply.resolve(nullptr);
  }
  if (call.command == "open_window") {
    shell::WindowOptions o;
    o.label = a.value("label", "");
    o.page = a.value("page", "index.html");
    // The label doubles as the default title, so it has to be set first.
    o.title = a.value("title", o.label);
    o.width = a.value("width", 400.0);
    o.height = a.value("height", 300.0);
    // A position is set only when the page sent one, so a missing x stays distinct from x = 0.
    if (a.contains("x")) o.x = a.value("x", 0.0);
    if (a.contains("y")) o.y = a.value("y", 0.0);
    o.decorations = false;
    o.transparent = a.value("transparent", false);
    o.skip_taskbar = a.value("skipTaskbar", false);
    o.always_on_top = a.value("alwaysOnTop", false);
    o.focused = false;
    if (auto st = sh.create_window(o); !st) return reply.reject(st.error());
    // The window is addressed by its label and has to exist by now. The result is dropped, so the
    // command still succeeds if only this step fails.
    if (a.value("clickThrough", false)) (void)sh.set_ignore_cursor_events(o.label, true);
    return reply.resolve(nullptr);
  }
  if (call.command == "close_window") {
    if (auto st = sh.destroy(a.value("label", "")); !st) return reply.reject(st.error());
    return reply.resolve(nullptr);
  }
  if (call.command == "click_through") {
    if (auto st = sh.set_ignore_cursor_events(a.value("label", ""), a.value("on", true)); !st) return reply.reject(st.error());
    return reply.resolve(nullptr);
  }
  if (call.command == "tray_events") {
    std::lock_guard lock(rec.mu);
    return reply.resolve(rec.tray_events);
  }
  if (call.command == "confirm") {
    // The answer comes after this function has returned. The reply moves to the heap, where the
    // callback and any copies of it share one object.
    auto shared = std::make_shared<shell::Reply>(std::move(reply));
    return sh.confirm("Quillbeam", a.value("text", ""), [shared](bool ok) { shared->resolve(ok); });
  }
  if (call.command == "open_files") {
    auto shared = std::make_shared<shell::Reply>(std::move(reply));
    shell::OpenDialog d;
    d.title = a.value("title", "Open");
    d.multiple = a.value("multiple", true);
    d.filters.push_back({"Media", {"mp4", "webm", "png", "jpg"}});
    return sh.open_files(d, [shared](std::optional<std::vector<std::filesystem::path>> paths) {
      // No list at all is answered with null, while a list of chosen files becomes an array of
      // path strings.
      if (!paths) return shared->resolve(nullptr);
      Json out = Json::array();
      for (const auto& p : *paths) out.push_back(p.string());
      shared->resolve(out);
    });
  }
  if (call.command == "slow") {
    // Answers from another thread after a while, as a task command does.
    const int ms = a.value("ms", 10);
    // The lambda owns its copy of ms and the reply, since the call is gone before the sleep ends.
    // It is mutable because resolving needs a reply that is not const.
    std::thread([ms, r = std::move(reply)]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      r.resolve(ms);
    }).detach();
    return;
  }
  if (call.command == "app_data") {
    auto dir = sh.app_data_dir();
    if (!dir) return reply.reject(dir.error());
    return reply.resolve(dir->string());
  }
  if (call.command == "quit") {
    sh.request_exit(a.value("code", 0));
    return reply.resolve(nullptr);
  }
}

}  // namespace

// Returns 2 when the simulation directory is not given and 1 when a part cannot be built;
// otherwise the result of the shell's loop. The signal mask, the platform, the page stores and the
// shell are set up in that order because each relies on what came before.
int main(int argc, char** argv) {
  // As the product does.
  base::os::keep_freed_memory(2u << 20);
  base::os::share_heaps(4);
  // SIGTERM and SIGINT end the loop through a thread that waits for them.
  sigset_t stop_signals;
  // New threads inherit the mask, so this comes before the shell is built. A thread started
  // earlier could receive SIGTERM with its default action, which ends the process at once instead
  // of leaving it to sigwait.
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::filesystem::path root, scenario_file;
  shell::web::WebShellOptions opts;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument and moves i past it, so a value is not read as an option. At
    // the end of the line it gives an empty string: a final --sim-root leaves root empty and ends
    // in the usage message.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--sim-root") root = next();
    else if (a == "--page-port") opts.page_port = static_cast<std::uint16_t>(std::stoi(next()));
    else if (a == "--asset-port") opts.asset_port = static_cast<std::uint16_t>(std::stoi(next()));
    else if (a == "--view-token") opts.view_token = next();
    else if (a == "--echo") opts.echo_endpoint = true;
    else if (a == "--isolate") opts.cross_origin_isolated = true;
    else if (a == "--scenario") scenario_file = next();
    else if (a == "--max-unadmitted")
      opts.page_limits.max_unadmitted = opts.asset_limits.connections.max_unadmitted = std::stoul(next());
    else if (a == "--unadmitted-idle-ms")
      opts.page_limits.unadmitted_idle = opts.asset_limits.connections.unadmitted_idle =
          std::chrono::milliseconds(std::stoul(next()));
    else if (a == "--asset-streams") opts.asset_limits.max_streams_per_window = std::stoul(next());
  }
  if (root.empty()) {
    std::cerr << "usage: qb_shell_host --sim-root DIR\n";
    return 2;
  }
  std::optional<Json> scenario;
  if (!scenario_file.empty()) {
    auto text = base::read_file(scenario_file);
    // A read failure is wrapped in the same result type as a parse failure, so one check below
    // reports either.
    auto parsed = text ? base::parse_json(*text) : base::Result<Json>(base::err(text.error()));
    if (!parsed) {
      std::cerr << "scenario: " << parsed.error() << "\n";
      return 1;
    }
    scenario = std::move(*parsed);
  }
  sim::SimOptions sim_options{root, std::move(scenario)};
  // Held in a variable so that begin() and end() refer to the same range.
  const auto icon = app_icon_group();
  sim_options.icon_groups[kAppIconGroupId].assign(icon.begin(), icon.end());
  auto sim = sim::SimPlatform::create(std::move(sim_options));
  if (!sim) {
    std::cerr << "simulated desktop: " << sim.error() << "\n";
    return 1;
  }
  shell::web::SimDesktop desktop(**sim);

  static const context::PageStore view(shell::web::view_page_table());
  auto ctx = context::context_thread_main(ui_page_table(), (*sim)->gdi());
  // Taken before ctx is moved from in the next statement. The arguments of a call have no fixed
  // order, so reading ctx.page_store there could find it already moved away. The store behind the
  // pointer keeps its address.
  const context::PageStore& pages = *ctx.page_store;
  auto made = shell::web::WebShell::create(shell::setup_from_context(std::move(ctx), {"dialog", "updater"}), **sim,
                                           desktop, pages, view, opts);
  if (!made) {
    std::cerr << "web shell: " << made.error() << "\n";
    return 1;
  }
  auto& sh = **made;
  Recorder rec;
  // An unknown command returns false with call and reply untouched, so the shell can still deal
  // with them. Only after the name check are both moved into dispatch.
  sh.set_command_handler([&](shell::Invocation& c, shell::Reply& r) {
    if (!known(c.command)) return false;
    dispatch(sh, rec, std::move(c), std::move(r));
    return true;
  });
  sh.set_window_event_hook([](const std::string&, shell::WindowEvent&) {});
  sh.set_setup_hook([&]() -> base::Status {
    shell::TrayModel tray;
    tray.tooltip = "Dravo OS Quillbeam";
    tray.icon.width = tray.icon.height = 16;
    // 16 × 16 pixels of 4 bytes make 1024 bytes, which has to agree with the width and height set
    // above.
    tray.icon.rgba.assign(16 * 16 * 4, 0xC0);
    tray.items = {{"open", "Abrir"}, {"sep", "", true}, {"pause", "Pausar todo", false, true, true, false},
                  {"quit", "Salir"}};
    sh.set_tray(tray);
    sh.set_tray_handler([&](const shell::TrayEvent& e) {
      // Indexed by the number of the event's kind, so the names must keep the order of that enum,
      // and a new kind needs a name here.
      static const char* kinds[] = {"click", "double_click", "right_click", "menu"};
      std::lock_guard lock(rec.mu);
      rec.tray_events.push_back({{"kind", kinds[static_cast<int>(e.kind)]}, {"id", e.item_id}});
    });
    // The directory is created before the ready line is printed, so a test can use it as soon as
    // it has read the path. If the path cannot be found the host still starts and reports an empty
    // one.
    auto dir = sh.app_data_dir();
    if (dir) std::filesystem::create_directories(*dir);
    // The token is whatever follows "?k=" in the view's address, to its end: an address ending in
    // "?k=abc" gives "abc".
    Json ready{{"view", sh.view_url()},
               {"token", sh.view_url().substr(sh.view_url().find("?k=") + 3)},
               {"pagePort", sh.page_port()},
               {"assetPort", sh.asset_port()},
               {"appData", dir ? dir->string() : ""}};
    // std::endl also flushes. A test reading through a pipe waits for this line, which could
    // otherwise sit in the buffer.
    std::cout << base::to_json(ready) << std::endl;
    return {};
  });
  // Turns a blocked signal into an ordinary exit request with code 0, so the loop ends by its
  // normal path. It is detached because without a signal it waits until the process ends.
  std::thread([&sh, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    sh.request_exit(0);
  }).detach();
  return sh.run(nullptr);
}
