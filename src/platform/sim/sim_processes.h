// The Processes area: the Windows programs the core starts are answered by responders (a
// working reg, the rest recorded and successful unless a test installs its own); other programs
// run for real when PATH has them. Every start is journalled.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/sim/core.h"
#include "platform/sim/process_runner.h"
#include "platform/system.h"

namespace sim {

class SimRegistry;

using Responder = std::function<platform::RunOutput(const platform::RunRequest&)>;

// "reg" for "reg", "REG.EXE" or "C:\\Windows\\System32\\reg.exe"; empty for other programs.
std::string windows_program(const std::string& argv0);

class SimProcesses final : public platform::Processes {
 public:
  SimProcesses(Core& core, SimRegistry& registry) : core_(core), registry_(registry) {}

  base::Result<platform::RunOutput> run(const platform::RunRequest& req) override;
  base::Result<platform::Pid> spawn_detached(const std::vector<std::string>& argv, bool no_window = false) override;
  // Journalled as spawn_detached is: the command line as given, and the arguments a program's
  // run-time would read from it.
  base::Result<platform::Pid> spawn_detached_verbatim(const std::string& program, const std::string& arguments,
                                                      bool no_window = false) override;
  base::Result<std::unique_ptr<platform::ChildProcess>> start_piped(const platform::RunRequest& req) override;
  // Journals the target, the parameter string and the arguments a program would read from it.
  base::Status shell_open(const std::string& target, const std::string& parameters, const std::string& directory) override;
  // Journalled ("activate_for_files"); an application is installed when a process of the
  // scenario has its id, and every file must be on the sim's drive.
  base::Result<platform::Pid> activate_for_files(const std::string& app_id, const std::vector<std::string>& files) override;
  std::vector<platform::ProcessEntry> list() override;
  std::optional<std::filesystem::path> image_path(platform::Pid pid) override;
  std::optional<std::string> app_user_model_id(platform::Pid pid) override;
  bool terminate(platform::Pid pid, int exit_code) override;
  platform::Pid current_pid() override { return core_.own_pid; }
  std::vector<std::string> command_line() override;
  base::Status register_restart(const std::string& args) override;
  base::Result<int> run_elevated(const std::filesystem::path& exe, const std::string& parameters) override;

  // What run_elevated does; set before use (without one, nothing starts elevated).
  using ElevatedRunner = std::function<base::Result<int>(const std::filesystem::path& exe, const std::string& parameters)>;
  void set_elevated_runner(ElevatedRunner fn) { elevated_runner_ = std::move(fn); }
  // The image path this process has (/proc/self/exe unless a test installs it elsewhere).
  void set_own_image(std::filesystem::path image);
  std::filesystem::path own_image();

  // `name` as windows_program gives it ("powershell"); an empty function removes it.
  base::Status set_responder(const std::string& name, Responder fn);
  // One of the sim's own answers to a Windows program, tried after a test's responder: a
  // command line it does not know gives nullopt.
  using Answer = std::function<std::optional<platform::RunOutput>(const platform::RunRequest&)>;
  void add_answer(const std::string& name, Answer fn);
  void set_command_line(std::vector<std::string> argv);

 private:
  // Journals the start and takes the "run" failure point.
  base::Status begin(const char* how, const std::vector<std::string>& argv, const std::optional<std::filesystem::path>& cwd,
                     base::Json extra = base::Json::object());
  platform::RunOutput respond(const std::string& program, const platform::RunRequest& req);
  // A detached start of `argv`, which CreateProcess is given as `command_line`.
  base::Result<platform::Pid> start_detached(const std::vector<std::string>& argv, const std::string& command_line,
                                             bool no_window);
  // Whether ShellExecute would find the target: a URL, or a file of the sim's drive.
  bool shell_target_exists(const std::string& target);
  // The file of the sim's drive that a path names: "C:\\..." or an absolute path of this machine.
  std::optional<std::filesystem::path> drive_file(const std::string& path);
  base::Result<std::filesystem::path> locate(const std::string& argv0, const std::optional<std::filesystem::path>& cwd);

  Core& core_;
  SimRegistry& registry_;
  ProcessRunner runner_;
  std::map<std::string, Responder> responders_;  // under core_.mu
  std::vector<std::pair<std::string, Answer>> answers_;  // set before use
  platform::Pid next_stand_in_pid_ = 20000;      // under core_.mu
  std::optional<std::filesystem::path> own_image_;  // under core_.mu
  ElevatedRunner elevated_runner_;
};

}  // namespace sim
