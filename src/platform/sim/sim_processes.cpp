/*
 * Answers process requests for the simulated computer. A start by command line is journalled first
 * and may meet an injected failure; then a known Windows program gets a simulated result, while
 * another program is looked up on PATH and handed to the real process runner. Opening through the
 * shell or activating an app starts nothing: it checks the target or files and records the
 * attempt. Process queries combine the scenario's processes, this process itself and the runner's
 * children. Journal, scenario and responders share core_.mu, which is not held while a responder
 * or a real program is started.
 */
#include "platform/sim/sim_processes.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "base/path_text.h"
#include "base/win_command_line.h"
#include "platform/sim/console_tool.h"
#include "platform/sim/reg_tool.h"
#include "platform/sim/sim_system.h"

namespace sim {
using base::Json;
namespace fs = std::filesystem;
using Lock = std::unique_lock<std::mutex>;

namespace {

// Names in the form windows_program reduces them to: lower case, no folder, no ".exe". A program
// listed here is no longer looked up on PATH, and respond gives it a default result until
// something answers for it.
constexpr std::array<const char*, 8> kWindowsPrograms = {"reg", "powershell", "taskkill", "explorer",
                                                         "rundll32", "shutdown", "winget", "cmd"};

}  // namespace

std::string windows_program(const std::string& argv0) {
  const auto cut = argv0.find_last_of("\\/");
  std::string name = ascii_lower(cut == std::string::npos ? argv0 : argv0.substr(cut + 1));
  // The length test keeps the subtraction from wrapping and leaves a file named just ".exe" whole.
  // "reg.exe" has 7 characters and is cut to 3, "reg".
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  for (const char* p : kWindowsPrograms)
    if (name == p) return name;
  // Callers take the empty string to mean a real program, to be found with locate.
  return {};
}

// Shared first step of run, start_piped and the detached starts. It has to succeed before a caller
// reads argv[0], because it is what rejects an empty argv. The attempt is journalled before the
// failure point is taken, so a start that is made to fail still shows in the journal.
base::Status SimProcesses::begin(const char* how, const std::vector<std::string>& argv,
                                 const std::optional<fs::path>& cwd, Json extra) {
  if (argv.empty() || argv[0].empty()) return base::err("no program to start");
  Json record{{"argv", argv}, {"cwd", cwd ? Json(cwd->string()) : Json()}};
  // A key in `extra` replaces a field of the same name set above.
  for (auto& [k, v] : extra.items()) record[k] = std::move(v);
  Lock l(core_.mu);
  core_.journal.add(how, std::move(record));
  // The failure point is named "run" whatever `how` says, so piped and detached starts take it
  // too, as does shell_open.
  if (core_.fail_now("run")) return base::err("cannot start " + argv[0] + ": the system cannot find the file specified");
  return {};
}

// Asks in a fixed order: the installed responder, the added answers, then the built-in reg, winget
// and cmd. What is left, such as "shutdown" with no responder, gets a default RunOutput.
platform::RunOutput SimProcesses::respond(const std::string& program, const platform::RunRequest& req) {
  // Copied under the lock and called after its release. A responder that calls back into the sim
  // would otherwise deadlock on the mutex, and set_responder may replace the map entry in the
  // meantime.
  Responder fn;
  {
    Lock l(core_.mu);
    if (auto it = responders_.find(program); it != responders_.end()) fn = it->second;
  }
  if (fn) return fn(req);
  // An answer that gives nullopt passes the request on to the next one of the same name, in the
  // order they were added.
  for (const auto& [name, answer] : answers_)
    if (name == program)
      if (auto out = answer(req)) return *out;
  if (program == "reg") return run_reg(registry_, req);
  // Skips the program name. begin has already checked that argv has a first element, so begin() +
  // 1 is valid.
  if (program == "winget") return run_winget({req.argv.begin() + 1, req.argv.end()});
  if (program == "cmd") {
    auto run = run_cmd(req);
    // Only a cmd run with a window title leaves a console entry. The entry joins both streams,
    // errors last, while the caller still gets them apart.
    if (run.window_title) {
      Lock l(core_.mu);
      core_.journal.add("console", {{"title", *run.window_title}, {"output", run.result.out + run.result.err},
                                    {"exitCode", run.result.exit_code}});
    }
    return run.result;
  }
  return {};
}

// An unset PATH counts as empty. The folder check uses an error code, so a folder that cannot be
// examined is reported as missing instead of throwing.
base::Result<fs::path> SimProcesses::locate(const std::string& argv0, const std::optional<fs::path>& cwd) {
  const char* path = std::getenv("PATH");
  auto exe = find_program(argv0, path ? path : "");
  if (!exe) return base::err("cannot start " + argv0 + ": the program was not found");
  std::error_code ec;
  if (cwd && !fs::is_directory(*cwd, ec)) return base::err("cannot start " + argv0 + ": no folder " + cwd->string());
  return *exe;
}

base::Result<platform::RunOutput> SimProcesses::run(const platform::RunRequest& req) {
  QB_TRY_OK(begin("run", req.argv, req.cwd));
  // A Windows program returns before locate, so its working folder is journalled but not checked
  // here.
  if (auto program = windows_program(req.argv[0]); !program.empty()) return respond(program, req);
  QB_TRY(exe, locate(req.argv[0], req.cwd));
  return runner_.run(*exe, req);
}

base::Result<std::unique_ptr<platform::ChildProcess>> SimProcesses::start_piped(const platform::RunRequest& req) {
  QB_TRY_OK(begin("start_piped", req.argv, req.cwd));
  if (auto program = windows_program(req.argv[0]); !program.empty()) {
    platform::Pid pid = 0;
    {
      Lock l(core_.mu);
      // Taken in a short lock of its own, because respond locks core_.mu again. The counter starts
      // at 20000 and is raised first, so the pids run 20004, 20008 and so on, shared with the
      // detached starts.
      pid = next_stand_in_pid_ += 4;
    }
    // respond has finished by the time the child object is made, so its whole output is known up
    // front.
    return finished_child(pid, respond(program, req));
  }
  QB_TRY(exe, locate(req.argv[0], req.cwd));
  return runner_.start_piped(*exe, req);
}

base::Result<platform::Pid> SimProcesses::spawn_detached(const std::vector<std::string>& argv, bool no_window) {
  return start_detached(argv, base::windows_command_line(argv), no_window);
}

base::Result<platform::Pid> SimProcesses::spawn_detached_verbatim(const std::string& program, const std::string& arguments,
                                                                  bool no_window) {
  std::vector<std::string> argv{program};
  // Only the arguments are split; the program stays whole as argv[0], even with spaces in its
  // path. For a.exe and `/x "b c"`, argv becomes a.exe, /x, b c, while the command line keeps the
  // quotes as given.
  for (auto& a : base::split_windows_args(arguments)) argv.push_back(std::move(a));
  return start_detached(argv, base::quote_windows_arg(program) + " " + arguments, no_window);
}

// The command line goes to the journal only; a real program is started from argv. A Windows
// program is answered on the spot and its output is dropped, since the caller gets just a pid.
base::Result<platform::Pid> SimProcesses::start_detached(const std::vector<std::string>& argv,
                                                         const std::string& command_line, bool no_window) {
  // What CreateProcess would be given.
  QB_TRY_OK(begin("spawn_detached", argv, std::nullopt, {{"commandLine", command_line}, {"noWindow", no_window}}));
  if (auto program = windows_program(argv[0]); !program.empty()) {
    platform::RunRequest req;
    req.argv = argv;
    respond(program, req);
    Lock l(core_.mu);
    return next_stand_in_pid_ += 4;
  }
  QB_TRY(exe, locate(argv[0], std::nullopt));
  return runner_.spawn_detached(*exe, argv);
}

// Translates without checking that the file exists. "C:\Windows\a.txt" becomes Windows/a.txt below
// the root, and a path starting with "/" is kept as it is. "D:\a.txt", "a.txt" and "C:a.txt" all
// give nullopt.
std::optional<fs::path> SimProcesses::drive_file(const std::string& path) {
  if (path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    // A path of the system drive, C:.
    if (std::toupper(static_cast<unsigned char>(path[0])) != 'C') return std::nullopt;
    std::string rest = path.substr(3);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return core_.root / base::to_path(rest);
  }
  if (!path.empty() && path[0] == '/') return fs::path(path);
  return std::nullopt;
}

bool SimProcesses::shell_target_exists(const std::string& target) {
  // A URL or URI ("https:", "mailto:"): its scheme is longer than a drive letter.
  const auto colon = target.find(':');
  if (colon != std::string::npos && colon >= 2 &&
      target.find_first_of("\\/") > colon && std::isalpha(static_cast<unsigned char>(target[0])))
    return true;
  auto file = drive_file(target);
  // A bare program name is looked for where Windows keeps its own programs.
  if (!file && target.find_first_of("\\/:") == std::string::npos) file = core_.root / "Windows" / "System32" / base::to_path(target);
  std::error_code ec;
  return file && fs::exists(*file, ec);
}

base::Status SimProcesses::shell_open(const std::string& target, const std::string& parameters,
                                      const std::string& directory) {
  if (target.empty()) return base::err("ShellExecute answered 2: nothing to open");
  // Looked up before the lock is taken, so core_.mu is not held during disk access.
  const bool found = shell_target_exists(target);
  Lock l(core_.mu);
  core_.journal.add("shell_open", {{"target", target},
                                   {"parameters", parameters},
                                   {"directory", directory},
                                   {"args", base::split_windows_args(parameters)},
                                   {"found", found}});
  // An injected failure is reported ahead of a missing target. Both are in the journal by now;
  // only an empty target leaves no entry.
  if (core_.fail_now("run")) return base::err("ShellExecute answered 31: no application is associated");
  if (!found) return base::err("ShellExecute answered 2: the system cannot find the file specified");
  return {};
}

base::Result<platform::Pid> SimProcesses::activate_for_files(const std::string& app_id,
                                                             const std::vector<std::string>& files) {
  // all_of is true for an empty list, so emptiness is tested apart: activation without files ends
  // as file not found.
  const bool all_there = !files.empty() && std::all_of(files.begin(), files.end(), [&](const std::string& f) {
    const auto file = drive_file(f);
    std::error_code ec;
    return file && fs::exists(*file, ec);
  });
  std::optional<platform::Pid> pid;
  Lock l(core_.mu);
  // The loop does not stop at a match, so when several processes share the id, the last one's pid
  // is returned. Case is ignored.
  for (const auto& p : core_.scenario.processes)
    if (p.app_id && ascii_lower(*p.app_id) == ascii_lower(app_id)) pid = p.pid;
  const bool failed = core_.fail_now("activate_for_files");
  core_.journal.add("activate_for_files", {{"appId", app_id}, {"files", files}, {"ok", pid && all_there && !failed}});
  if (failed) return base::err("ActivateForFile: the app didn't start (0x80270233)");
  if (!pid) return base::err("ActivateForFile: the application is not registered (0x80270254)");
  if (!all_there) return base::err("The system cannot find the file specified. (0x80070002)");
  return *pid;
}

std::vector<platform::ProcessEntry> SimProcesses::list() {
  // Comes first so that children that have ended are cleared before running() is read below.
  runner_.reap();
  std::vector<platform::ProcessEntry> out;
  {
    Lock l(core_.mu);
    for (const auto& p : core_.scenario.processes)
      out.push_back({p.pid, p.parent, p.exe, p.path.empty() ? fs::path() : core_.root / base::to_path(p.path)});
  }
  // own_image locks core_.mu itself, so this entry has to wait until the scope above has released
  // it.
  out.push_back({core_.own_pid, static_cast<platform::Pid>(::getppid()), core_.own_exe, own_image()});
  for (auto& c : runner_.running()) out.push_back({c.pid, core_.own_pid, c.exe.filename().string(), c.exe});
  return out;
}

std::optional<fs::path> SimProcesses::image_path(platform::Pid pid) {
  if (pid == core_.own_pid) {
    auto p = own_image();
    if (p.empty()) return std::nullopt;
    return p;
  }
  {
    Lock l(core_.mu);
    // A scenario process without a path ends the search with nullopt; the runner's children are
    // not tried for that pid.
    for (const auto& p : core_.scenario.processes)
      if (p.pid == pid) return p.path.empty() ? std::nullopt : std::optional<fs::path>(core_.root / base::to_path(p.path));
  }
  for (auto& c : runner_.running())
    if (c.pid == pid) return c.exe;
  return std::nullopt;
}

std::optional<std::string> SimProcesses::app_user_model_id(platform::Pid pid) {
  Lock l(core_.mu);
  for (const auto& p : core_.scenario.processes)
    if (p.pid == pid) return p.app_id;
  return std::nullopt;
}

// Scenario processes are only data, so ending one removes its entry and its app windows. A pid not
// found there goes to the runner, which is also the only user of the exit code beyond the journal.
bool SimProcesses::terminate(platform::Pid pid, int exit_code) {
  if (pid == core_.own_pid) return false;
  bool ended = false;
  {
    Lock l(core_.mu);
    core_.journal.add("terminate", {{"pid", pid}, {"exitCode", exit_code}});
    if (guarded(core_, pid)) return false;  // access is denied
    auto& procs = core_.scenario.processes;
    const auto before = procs.size();
    std::erase_if(procs, [&](const ProcessSpec& p) { return p.pid == pid; });
    if (procs.size() != before) {
      ended = true;
      // Handles are collected first, because destroying windows while walking the paint order
      // would change what is being walked. Windows of this pid in other roles stay.
      std::vector<platform::Hwnd> doomed;
      for (auto h : core_.model.paint_order()) {
        const Window* w = core_.model.get(h);
        if (w && w->pid == pid && w->role == Role::kApp) doomed.push_back(h);
      }
      for (auto h : doomed) core_.model.destroy(h);
    }
  }
  if (ended) {
    // Called with the lock released, so that a listener can take core_.mu.
    core_.notifier.notify();
    return true;
  }
  return runner_.terminate(pid, exit_code);
}

std::vector<std::string> SimProcesses::command_line() {
  Lock l(core_.mu);
  return core_.command_line;
}

void SimProcesses::set_command_line(std::vector<std::string> argv) {
  Lock l(core_.mu);
  core_.command_line = std::move(argv);
}

base::Status SimProcesses::register_restart(const std::string& args) {
  Lock l(core_.mu);
  core_.journal.add("register_restart", {{"args", args}});
  return {};
}

base::Status SimProcesses::set_responder(const std::string& name, Responder fn) {
  // Normalised, so "REG.EXE" and "reg" share one entry.
  const std::string program = windows_program(name);
  if (program.empty()) return base::err("`" + name + "` is not one of the Windows programs the sim answers");
  Lock l(core_.mu);
  if (fn)
    responders_[program] = std::move(fn);
  else
    responders_.erase(program);
  return {};
}

// Passes the runner's result on unchanged, without a journal entry or the "run" failure point.
base::Result<int> SimProcesses::run_elevated(const fs::path& exe, const std::string& parameters) {
  if (!elevated_runner_) return base::err("ShellExecuteEx: nothing starts elevated on the simulated computer");
  return elevated_runner_(exe, parameters);
}

void SimProcesses::set_own_image(fs::path image) {
  Lock l(core_.mu);
  own_image_ = std::move(image);
}

// Locks core_.mu, so the caller must not hold it. If the link cannot be read the path is empty,
// which image_path turns into nullopt.
fs::path SimProcesses::own_image() {
  {
    Lock l(core_.mu);
    if (own_image_) return *own_image_;
  }
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

// Stored under the normalised name, which respond compares directly. A name may have several
// answers.
void SimProcesses::add_answer(const std::string& name, Answer fn) { answers_.emplace_back(windows_program(name), std::move(fn)); }

}  // namespace sim
