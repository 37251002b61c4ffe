// The Processes area over CreateProcessW, ShellExecuteW and the process snapshot.
#pragma once

#include "platform/system.h"

namespace win32 {

class WinProcesses final : public platform::Processes {
 public:
  // The program is looked for as CreateProcessW does: the executable's folder, the current one,
  // the system folders, then PATH, with ".exe" added when the name has no extension.
  base::Result<platform::RunOutput> run(const platform::RunRequest& req) override;
  base::Result<platform::Pid> spawn_detached(const std::vector<std::string>& argv, bool no_window = false) override;
  base::Result<platform::Pid> spawn_detached_verbatim(const std::string& program, const std::string& arguments,
                                                      bool no_window = false) override;
  base::Result<std::unique_ptr<platform::ChildProcess>> start_piped(const platform::RunRequest& req) override;
  base::Status shell_open(const std::string& target, const std::string& parameters, const std::string& directory) override;
  // Not yet run: Wine has no ApplicationActivationManager, so this fails there with its HRESULT.
  base::Result<platform::Pid> activate_for_files(const std::string& app_id, const std::vector<std::string>& files) override;
  std::vector<platform::ProcessEntry> list() override;
  std::optional<std::filesystem::path> image_path(platform::Pid pid) override;
  std::optional<std::string> app_user_model_id(platform::Pid pid) override;
  bool terminate(platform::Pid pid, int exit_code) override;
  platform::Pid current_pid() override;
  std::vector<std::string> command_line() override;
  base::Status register_restart(const std::string& args) override;
  base::Result<int> run_elevated(const std::filesystem::path& exe, const std::string& parameters) override;
};

}  // namespace win32
